// The log view on Win32: paints the lines in sight, scrolls a line at a time, and answers screen
// readers through the system's own proxy of a read-only multi-line edit.
#include "ui/win32/log_view.h"

#include <oleacc.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "ui/win32/controls.h"
#include "ui/win32/text.h"

namespace tolmar::win32 {

namespace {

constexpr int kMargin = 2;  // room between the edge and the text, as an edit control keeps

// The style bits an edit control would carry: the system's edit proxy reads them to tell a
// screen reader that the text is read-only and has several lines. They mean nothing else here.
constexpr DWORD kEditLikeStyle = ES_MULTILINE | ES_READONLY;

constexpr UINT kWrapFormat = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS;
constexpr UINT kLineFormat = DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS;

bool Pressed(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Wine's oleacc exports the edit proxy but aborts the program when it is called; there the system's
// default object of a window stands in (it reads no text). Asked once.
bool HasEditProxy() {
  static const bool has = [] {
    const HMODULE system = GetModuleHandleW(L"ntdll.dll");
    return system == nullptr || GetProcAddress(system, "wine_get_version") == nullptr;
  }();
  return has;
}

}  // namespace

bool TLogView::Register(HINSTANCE instance) {
  WNDCLASSEXW log{};
  log.cbSize = sizeof log;
  if (GetClassInfoExW(instance, kLogViewClass, &log)) return true;
  log = WNDCLASSEXW{};
  log.cbSize = sizeof log;
  log.style = CS_DBLCLKS;
  log.lpfnWndProc = WindowProc;
  log.hInstance = instance;
  log.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
  log.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  log.lpszClassName = kLogViewClass;
  return RegisterClassExW(&log) != 0;
}

TLogView::TLogView(HWND window, const TLogLines& lines, bool wordWrap)
    : window_(window), lines_(lines), wordWrap_(wordWrap), state_(lines) {
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongW(window_, GWL_STYLE, GetWindowLongW(window_, GWL_STYLE) | static_cast<LONG>(kEditLikeStyle));
  SetFont(nullptr);  // until the form hands over its font with WM_SETFONT
}

TLogView::~TLogView() {
  if (IsWindow(window_)) SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
}

LRESULT CALLBACK TLogView::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TLogView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->OnMessage(message, wParam, lParam);
}

LRESULT TLogView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_SIZE:
      UpdateRoom();
      return 0;
    case WM_SETFONT:
      SetFont(reinterpret_cast<HFONT>(wParam));
      if (LOWORD(lParam)) InvalidateRect(window_, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_GETDLGCODE: {
      // Arrows and letters come here; Tab goes to the dialog manager, which moves the focus on;
      // Escape stays here, where it does nothing.
      const auto* keys = reinterpret_cast<const MSG*>(lParam);
      if (keys && keys->message == WM_KEYDOWN && keys->wParam == VK_ESCAPE) return DLGC_WANTMESSAGE;
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    }
    case WM_KEYDOWN:
      OnKeyDown(wParam);
      return 0;
    case WM_CHAR:
      return 0;  // the log takes no typed text
    case WM_VSCROLL:
      OnVScroll(LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      OnWheel(GET_WHEEL_DELTA_WPARAM(wParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetFocus(window_);
      if (lines_.Empty()) return 0;
      SetCapture(window_);
      state_.Press(LineAt(GET_Y_LPARAM(lParam)), (wParam & MK_SHIFT) != 0);
      Refresh();
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() != window_ || lines_.Empty()) return 0;
      state_.DragTo(LineAt(GET_Y_LPARAM(lParam)));
      Refresh();
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == window_) ReleaseCapture();
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(window_, nullptr, TRUE);
      return 0;
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(std::min<std::size_t>(WholeTextLength(), std::numeric_limits<int>::max()));
    case WM_GETTEXT:
      return WholeText(wParam, reinterpret_cast<wchar_t*>(lParam));
    case WM_SETTEXT:
      return FALSE;  // the lines are the presenter's
    case EM_GETLINECOUNT:
      return static_cast<LRESULT>(std::max<std::size_t>(1, lines_.Count()));
    case WM_GETOBJECT:
      if (static_cast<LONG>(lParam) == OBJID_CLIENT && HasEditProxy()) {
        // The system's proxy of an edit control reads the text with WM_GETTEXT and the style bits.
        IAccessible* accessible = nullptr;
        if (SUCCEEDED(CreateStdAccessibleProxyW(window_, L"EDIT", OBJID_CLIENT, IID_IAccessible,
                                                reinterpret_cast<void**>(&accessible)))) {
          const LRESULT result = LresultFromObject(IID_IAccessible, wParam, accessible);
          accessible->Release();
          return result;
        }
      }
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void TLogView::SetFont(HFONT font) {
  font_ = font;
  const TWindowDC dc(window_);
  const TSelection selected(dc.Get(), font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc.Get(), &metrics);
  lineHeight_ = std::max<int>(1, metrics.tmHeight + metrics.tmExternalLeading);
  UpdateRoom();
}

int TLogView::TextWidth() const {
  RECT client{};
  GetClientRect(window_, &client);
  return std::max<int>(1, client.right - 2 * kMargin);
}

int TLogView::RowsOf(std::size_t line) const {
  if (!wordWrap_) return 1;
  const std::wstring text = Wide(lines_.Line(line));
  const TWindowDC dc(window_);
  const TSelection selected(dc.Get(), font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT));
  RECT box{0, 0, TextWidth(), 0};
  DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &box, kWrapFormat | DT_CALCRECT);
  return std::max<int>(1, (box.bottom - box.top + lineHeight_ - 1) / lineHeight_);
}

void TLogView::UpdateRoom() {
  RECT client{};
  GetClientRect(window_, &client);
  state_.SetRoom(client.bottom / lineHeight_, [this](std::size_t line) { return RowsOf(line); });
  Refresh();
}

void TLogView::Refresh() {
  // A vertical scroll bar always, in lines: its position is the first line in sight.
  SCROLLINFO bar{};
  bar.cbSize = sizeof bar;
  bar.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  const std::size_t inSight = std::max<std::size_t>(1, state_.LinesInSight());
  const std::size_t last = state_.LastTop() + inSight - 1;
  bar.nMin = 0;
  bar.nMax = static_cast<int>(std::min<std::size_t>(last, std::numeric_limits<int>::max()));
  bar.nPage = static_cast<UINT>(std::min<std::size_t>(inSight, std::numeric_limits<int>::max()));
  bar.nPos = static_cast<int>(std::min<std::size_t>(state_.Top(), std::numeric_limits<int>::max()));
  SetScrollInfo(window_, SB_VERT, &bar, TRUE);
  InvalidateRect(window_, nullptr, TRUE);
}

void TLogView::LinesChanged() {
  state_.LinesChanged();
  Refresh();
}

void TLogView::ShowEnd() {
  state_.ShowEnd();
  Refresh();
}

std::size_t TLogView::LineAt(int y) const {
  if (lines_.Empty()) return 0;
  if (y < 0) return state_.Top() > 0 ? state_.Top() - 1 : 0;  // above: the line before
  RECT client{};
  GetClientRect(window_, &client);
  int bottom = 0;
  for (std::size_t line = state_.Top(); line < lines_.Count(); ++line) {
    bottom += RowsOf(line) * lineHeight_;
    if (y < bottom || bottom >= client.bottom) return line;
  }
  return lines_.Count() - 1;
}

RECT TLogView::LineRect(std::size_t wanted) const {
  RECT client{};
  GetClientRect(window_, &client);
  int y = 0;
  for (std::size_t line = state_.Top(); line < lines_.Count() && y < client.bottom; ++line) {
    const int height = RowsOf(line) * lineHeight_;
    if (line == wanted) return RECT{0, y, client.right, y + height};
    y += height;
  }
  return RECT{};
}

void TLogView::OnPaint() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(window_, &paint);
  RECT client{};
  GetClientRect(window_, &client);
  const TSelection selected(dc, font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  const bool focused = GetFocus() == window_;
  int y = 0;
  for (std::size_t line = state_.Top(); line < lines_.Count() && y < client.bottom; ++line) {
    const std::wstring text = Wide(lines_.Line(line));
    const int height = RowsOf(line) * lineHeight_;
    RECT box{0, y, client.right, y + height};
    const bool highlighted = state_.IsSelected(line);
    if (highlighted) FillRect(dc, &box, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(highlighted && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT textBox{kMargin, y, wordWrap_ ? client.right - kMargin : std::numeric_limits<short>::max(), y + height};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textBox, wordWrap_ ? kWrapFormat : kLineFormat);
    if (focused && line == state_.Caret()) DrawFocusRect(dc, &box);
    y += height;
  }
  EndPaint(window_, &paint);
}

void TLogView::OnKeyDown(WPARAM key) {
  const bool shift = Pressed(VK_SHIFT);
  const bool control = Pressed(VK_CONTROL);
  switch (key) {
    case VK_UP: state_.Key(TLogKey::Up, shift); break;
    case VK_DOWN: state_.Key(TLogKey::Down, shift); break;
    case VK_PRIOR: state_.Key(TLogKey::PageUp, shift); break;
    case VK_NEXT: state_.Key(TLogKey::PageDown, shift); break;
    case VK_HOME:
      if (!control) return;
      state_.Key(TLogKey::Home, shift);
      break;
    case VK_END:
      if (!control) return;
      state_.Key(TLogKey::End, shift);
      break;
    case 'A':
      if (!control) return;
      state_.SelectAll();
      break;
    case 'C':
    case VK_INSERT:
      if (control) CopySelection();
      return;
    default:
      return;  // Escape among them: nothing happens
  }
  Refresh();
}

void TLogView::OnVScroll(int code) {
  SCROLLINFO bar{};
  bar.cbSize = sizeof bar;
  bar.fMask = SIF_ALL;
  GetScrollInfo(window_, SB_VERT, &bar);
  const std::size_t top = state_.Top();
  const std::size_t page = std::max<std::size_t>(1, state_.LinesInSight() > 1 ? state_.LinesInSight() - 1 : 1);
  switch (code) {
    case SB_LINEUP: state_.ScrollBy(-1); break;
    case SB_LINEDOWN: state_.ScrollBy(1); break;
    case SB_PAGEUP: state_.ScrollBy(-static_cast<std::ptrdiff_t>(page)); break;
    case SB_PAGEDOWN: state_.ScrollBy(static_cast<std::ptrdiff_t>(page)); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: state_.ScrollTo(static_cast<std::size_t>(std::max(0, bar.nTrackPos))); break;
    case SB_TOP: state_.ScrollTo(0); break;
    case SB_BOTTOM: state_.ScrollTo(state_.LastTop()); break;
    default: return;
  }
  if (state_.Top() != top) Refresh();
}

void TLogView::OnWheel(int delta) {
  UINT linesPerNotch = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &linesPerNotch, 0);
  if (linesPerNotch == WHEEL_PAGESCROLL) linesPerNotch = static_cast<UINT>(std::max<std::size_t>(1, state_.LinesInSight()));
  wheelRest_ += delta;
  const int notches = wheelRest_ / WHEEL_DELTA;
  wheelRest_ -= notches * WHEEL_DELTA;
  if (notches == 0) return;
  state_.ScrollBy(-static_cast<std::ptrdiff_t>(notches) * static_cast<std::ptrdiff_t>(linesPerNotch));
  Refresh();
}

std::wstring TLogView::Text(std::size_t first, std::size_t last) const {
  return Wide(lines_.Text(first, last, "\r\n"));
}

void TLogView::CopySelection() {
  if (!state_.HasSelection()) return;
  const std::wstring text = Text(state_.SelectionFirst(), state_.SelectionLast());
  if (!OpenClipboard(window_)) return;
  EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* target = GlobalLock(memory)) {
      std::memcpy(target, text.c_str(), bytes);
      GlobalUnlock(memory);
      if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    } else {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

std::size_t TLogView::WholeTextLength() const {
  return lines_.Empty() ? 0 : Text(0, lines_.Count() - 1).size();
}

LRESULT TLogView::WholeText(WPARAM capacity, wchar_t* buffer) const {
  if (buffer == nullptr || capacity == 0) return 0;
  const std::wstring text = lines_.Empty() ? std::wstring() : Text(0, lines_.Count() - 1);
  const std::size_t copied = std::min<std::size_t>(text.size(), capacity - 1);
  std::memcpy(buffer, text.data(), copied * sizeof(wchar_t));
  buffer[copied] = L'\0';
  return static_cast<LRESULT>(copied);
}

}  // namespace tolmar::win32
