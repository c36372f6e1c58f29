// The wrappers' methods that need more than one line.
#include "ui/win32/controls.h"

namespace tolmar::win32 {

bool RegisterWindowClass(const TWindowClass& kind) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW found{};
  found.cbSize = sizeof found;
  if (GetClassInfoExW(instance, kind.Name, &found)) return true;
  WNDCLASSEXW registered{};
  registered.cbSize = sizeof registered;
  registered.style = kind.Style;
  registered.lpfnWndProc = kind.Procedure;
  registered.hInstance = instance;
  if (kind.ProgramIcon) registered.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  if (kind.Cursor) registered.hCursor = LoadCursorW(nullptr, kind.Cursor);
  if (kind.Background >= 0) registered.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(kind.Background + 1));
  registered.lpszClassName = kind.Name;
  return RegisterClassExW(&registered) != 0;
}

std::wstring TWindow::Text() const {
  std::wstring text(static_cast<std::size_t>(TextLength()) + 1, L'\0');
  const LRESULT copied = Send(WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

RECT TWindow::RectInParent() const {
  RECT rect{};
  GetWindowRect(handle_, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(handle_), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::pair<int, int> TEdit::Sel() const {
  DWORD start = 0;
  DWORD end = 0;
  Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {static_cast<int>(start), static_cast<int>(end)};
}

SYSTEMTIME TDatePicker::Time() const {
  SYSTEMTIME time{};
  Send(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
  return time;
}

int SystemDpi() {
  const TWindowDC screen(nullptr);
  const int dpi = GetDeviceCaps(screen.Get(), LOGPIXELSY);
  return dpi > 0 ? dpi : 96;
}

SYSTEMTIME SystemDate(TCalendarDate date) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(date.Year);
  time.wMonth = static_cast<WORD>(date.Month);
  time.wDay = static_cast<WORD>(date.Day);
  return time;
}

TCalendarDate CalendarDate(const SYSTEMTIME& time) { return TCalendarDate{time.wYear, time.wMonth, time.wDay}; }

}  // namespace tolmar::win32
