// The wrappers' methods that need more than one line.
#include "ui/win32/controls.h"

#include <algorithm>
#include <cstdint>

namespace tolmar::win32 {

// Puts the system's control messages, window subclasses and text measuring behind small functions
// for the windows built on them. The wrapper methods mostly fill a structure, send one message and
// hand back the answer, keeping no copy of the control's state. KeepFocusOnClick and
// LeaveTabToTheDialog attach window procedures that change how a control treats the focus and Tab,
// and that detach themselves at WM_NCDESTROY. TextInkWidth builds on RightmostInk and DrawnPixels:
// the text is drawn into a bitmap in memory and its pixels are searched for the true right edge.
bool RegisterWindowClass(const TWindowClass& kind) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW found{};
  found.cbSize = sizeof found;
  // Registering the same name twice fails, so a class already there counts as success and a second
  // window can use it.
  if (GetClassInfoExW(instance, kind.Name, &found)) return true;
  WNDCLASSEXW registered{};
  registered.cbSize = sizeof registered;
  registered.style = kind.Style;
  registered.lpfnWndProc = kind.Procedure;
  registered.hInstance = instance;
  if (kind.ProgramIcon) registered.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  if (kind.Cursor) registered.hCursor = LoadCursorW(nullptr, kind.Cursor);
  // The system takes a colour index plus one in place of a brush, so that index 0 differs from no
  // brush: COLOR_BTNFACE, 15, is passed as 16. A negative Background leaves the class without one.
  if (kind.Background >= 0) registered.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(kind.Background + 1));
  registered.lpszClassName = kind.Name;
  return RegisterClassExW(&registered) != 0;
}

std::wstring TWindow::Text() const {
  // One character more than the text, for the terminating null that WM_GETTEXT writes. Its result
  // does not count the null, so the resize below cuts it off: 5 characters use a buffer of 6 and
  // come back as 5.
  std::wstring text(static_cast<std::size_t>(TextLength()) + 1, L'\0');
  const LRESULT copied = Send(WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

RECT TWindow::RectInParent() const {
  RECT rect{};
  GetWindowRect(handle_, &rect);
  // Converts the rectangle as two points, from screen coordinates to those of the parent's client
  // area.
  MapWindowPoints(HWND_DESKTOP, GetParent(handle_), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::pair<int, int> TEdit::Sel() const {
  DWORD start = 0;
  DWORD end = 0;
  // The positions are fetched through pointers because the message's return value has 16 bits for
  // each, too few for text beyond 65535 characters.
  Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {static_cast<int>(start), static_cast<int>(end)};
}

int THeader::Format(int column) const {
  HDITEMW item{};
  item.mask = HDI_FORMAT;
  Send(HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
  return item.fmt;
}

void THeader::SetFormat(int column, int format) {
  HDITEMW item{};
  // The mask limits the change to the format, so the column's title and width stay.
  item.mask = HDI_FORMAT;
  item.fmt = format;
  Send(HDM_SETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
}

RECT THeader::ItemRect(int column) const {
  RECT rect{};
  Send(HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&rect));
  return rect;
}

void TListView::InsertColumn(int column, const std::wstring& title, int width, bool rightAligned) {
  // The structure wants a pointer to writable text, hence the copy.
  std::wstring text = title;
  LVCOLUMNW item{};
  item.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
  item.fmt = rightAligned ? LVCFMT_RIGHT : LVCFMT_LEFT;
  item.cx = width;
  item.pszText = text.data();
  item.iSubItem = column;
  Send(LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
}

std::wstring TListView::ItemText(int row, int column) const {
  // Returns at most 1023 characters, as the buffer also holds the null. For a list that keeps no
  // texts, the system asks the parent window for the cell during this call.
  std::wstring text(1024, L'\0');
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text.data();
  item.cchTextMax = static_cast<int>(text.size());
  const LRESULT length = Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

void TListView::SetSelected(int row, bool selected) {
  LVITEMW state{};
  // The mask names the bits to change and state gives their new values. Selection and focus move
  // together, so the arrow keys go on from the selected row. A row of -1 applies the change to all
  // rows.
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = selected ? LVIS_SELECTED | LVIS_FOCUSED : 0;
  Send(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

void TListView::ShowSortArrow(int column, bool ascending) {
  THeader header = Header();
  for (int each = 0; each < header.Count(); ++each) {
    // Both arrow bits are cleared on each column before one is set, so the arrow leaves the column
    // sorted before. The other bits, such as the alignment, are kept.
    const int unsorted = header.Format(each) & ~(HDF_SORTUP | HDF_SORTDOWN);
    header.SetFormat(each, each != column ? unsorted : unsorted | (ascending ? HDF_SORTUP : HDF_SORTDOWN));
  }
}

bool TListView::SelectionChanged(const NMHDR& header) {
  const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
  // The exclusive or finds whether the selected bit itself differs. A row that only gains the
  // focus mark changes its state but gives false.
  return (change.uChanged & LVIF_STATE) != 0 && ((change.uOldState ^ change.uNewState) & LVIS_SELECTED) != 0;
}

void TListView::GiveCellText(const NMHDR& header,
                             const std::function<std::wstring(std::size_t, std::size_t)>& text) {
  // The answer is written back into the notification, so the constness of the header has to be
  // cast away.
  LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header))->item;
  if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) return;
  if (item.iItem < 0 || item.iSubItem < 0) return;
  // Copied into the list's own buffer, which it reads before it asks again.
  const std::wstring cell = text(static_cast<std::size_t>(item.iItem), static_cast<std::size_t>(item.iSubItem));
  // Copies at most cchTextMax - 1 characters and ends them with a null. In a buffer of 260 a
  // longer cell is cut at 259.
  lstrcpynW(item.pszText, cell.c_str(), item.cchTextMax);
}

namespace {

// The control a click is being handed to now, which the thread's hook refuses the focus.
thread_local HWND gRefusedFocus = nullptr;
// Both variables are per thread, as the hook is. They are set only while ClickWithoutFocus passes
// on a click.
thread_local HHOOK gFocusHook = nullptr;

LRESULT CALLBACK RefuseFocus(int code, WPARAM wParam, LPARAM lParam) {
  // A result other than 0 from a CBT hook stops the focus change. wParam is the window about to
  // gain the focus, so changes to other windows pass.
  if (code == HCBT_SETFOCUS && reinterpret_cast<HWND>(wParam) == gRefusedFocus) return 1;
  return CallNextHookEx(gFocusHook, code, wParam, lParam);
}

LRESULT CALLBACK ClickWithoutFocus(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  // The subclass must go before the window does; the message itself is still passed on below.
  if (message == WM_NCDESTROY) RemoveWindowSubclass(control, ClickWithoutFocus, 0);
  if (message != WM_LBUTTONDOWN && message != WM_LBUTTONDBLCLK)
    return DefSubclassProc(control, message, wParam, lParam);
  gRefusedFocus = control;
  // The hook lasts just for the control's own handling of the press: the button still goes down,
  // but its attempt to take the focus is refused. Tab and SetFocus work as before at other times.
  gFocusHook = SetWindowsHookExW(WH_CBT, RefuseFocus, nullptr, GetCurrentThreadId());
  const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
  UnhookWindowsHookEx(gFocusHook);
  gFocusHook = nullptr;
  gRefusedFocus = nullptr;
  return result;
}

LRESULT CALLBACK TabToTheDialog(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message == WM_GETDLGCODE) {
    // The dialog handling asks with the key's message in lParam, or with null when it asks in
    // general. A Tab is answered with 0, so the dialog moves the focus.
    const auto* key = reinterpret_cast<const MSG*>(lParam);
    if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_TAB) return 0;
    // Other requests lose the claim to all keys and to Tab but keep the rest, such as the claim to
    // the arrow keys that scroll the text.
    return DefSubclassProc(edit, message, wParam, lParam) & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB);
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(edit, TabToTheDialog, 0);
  return DefSubclassProc(edit, message, wParam, lParam);
}

}  // namespace

// A subclass is known by its procedure and id together, so id 0 here and in LeaveTabToTheDialog do
// not clash on one control. A repeated call does not stack a second one.
void KeepFocusOnClick(HWND control) { SetWindowSubclass(control, ClickWithoutFocus, 0, 0); }

void LeaveTabToTheDialog(HWND edit) { SetWindowSubclass(edit, TabToTheDialog, 0, 0); }

LOGFONTW MessageFont(int dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  // Asks for the font at the given density; if that fails, the plain call gives the system's own
  // metrics.
  if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi)))
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return metrics.lfMessageFont;
}

HFONT CreateFixedFont(const LOGFONTW& font) {
  // Takes over only the height of the given font, so its weight and slant do not carry over.
  return CreateFontW(font.lfHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New");
}

SYSTEMTIME TDatePicker::Time() const {
  SYSTEMTIME time{};
  Send(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
  return time;
}

int TTextExtents::Width(std::wstring_view text) const {
  SIZE extent{};
  // Adds up the characters' advances in the selected font. Ink that leans past the last advance is
  // not counted; TextInkWidth is for that.
  GetTextExtentPoint32W(screen_.Get(), text.data(), static_cast<int>(text.size()), &extent);
  return extent.cx;
}

// Gives width * height pixels, row by row from the top, or an empty vector when a size is not
// positive or the bitmap cannot be made.
std::vector<std::uint32_t> DrawnPixels(int width, int height, const std::function<void(HDC)>& draw, HWND like) {
  std::vector<std::uint32_t> pixels;
  if (width <= 0 || height <= 0) return pixels;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const TWindowDC device(like);
  const HDC dc = CreateCompatibleDC(device.Get());
  if (dc == nullptr) return pixels;
  void* bits = nullptr;
  TGdiObject<HBITMAP> bitmap(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (bitmap.Get() != nullptr && bits != nullptr) {
    // Ends with this block, so the bitmap is out of the device context before either of them is
    // deleted.
    const TSelection selected(dc, bitmap.Get());
    draw(dc);
    // GDI may hold drawing calls back in a batch. They must be finished before the bitmap's memory
    // is read directly.
    GdiFlush();
    // The bitmap's pixels are blue, green, red from the lowest byte up: 0xRRGGBB as they stand.
    const auto* drawn = static_cast<const std::uint32_t*>(bits);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    pixels.reserve(count);
    // The top byte carries no colour, so it is masked off to let pixels compare equal to values
    // such as 0xFFFFFF.
    for (std::size_t i = 0; i < count; ++i) pixels.push_back(drawn[i] & 0xFFFFFF);
  }
  DeleteDC(dc);
  return pixels;
}

int RightmostInk(int width, int height, const std::function<void(HDC)>& draw, std::optional<std::uint32_t> background,
                 HWND like) {
  const std::vector<std::uint32_t> pixels = DrawnPixels(width, height, draw, like);
  if (pixels.empty()) return 0;
  // Without a given background, the top right pixel is taken for it.
  const std::uint32_t unlike = background.value_or(pixels[static_cast<std::size_t>(width) - 1]);
  int ink = 0;
  // Each row is searched from the right and only down to the best column so far. At width 10, ink
  // at x = 3 in the first row gives 4; the next row looks at 9 to 4, and ink at 6 gives 7. The
  // result is a width, and 0 means no ink.
  for (int y = 0; y < height; ++y)
    for (int x = width - 1; x >= ink; --x)
      if (pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] !=
          unlike) {
        ink = x + 1;
        break;
      }
  return ink;
}

int TextInkWidth(HFONT font, std::wstring_view text) {
  SIZE extent{};
  TEXTMETRICW metrics{};
  {
    const TWindowDC screen(nullptr);
    const TSelection selected(screen.Get(), font);
    GetTextExtentPoint32W(screen.Get(), text.data(), static_cast<int>(text.size()), &extent);
    GetTextMetricsW(screen.Get(), &metrics);
  }
  // Drawn black on white on room enough, the rightmost pixel that is not white.
  const int width = extent.cx + extent.cx / 4 + 16;
  const int height = metrics.tmHeight;
  const int ink = RightmostInk(
      width, height,
      [&](HDC dc) {
        RECT all{0, 0, width, height};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        const TSelection drawn(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        DrawTextW(dc, text.data(), static_cast<int>(text.size()), &all, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
      },
      0xFFFFFF);
  // The larger of the two counts. Slanted letters can reach past an advance of 100 to 103, while
  // trailing spaces leave no ink and are covered by the advance.
  return std::max<int>(extent.cx, ink);
}

int SystemDpi() {
  const TWindowDC screen(nullptr);
  const int dpi = GetDeviceCaps(screen.Get(), LOGPIXELSY);
  // 96 is the system's standard density, used when the device gives none.
  return dpi > 0 ? dpi : 96;
}

SYSTEMTIME SystemDate(TCalendarDate date) {
  // The time of day and the weekday stay zero; CalendarDate likewise reads back only year, month
  // and day.
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(date.Year);
  time.wMonth = static_cast<WORD>(date.Month);
  time.wDay = static_cast<WORD>(date.Day);
  return time;
}

TCalendarDate CalendarDate(const SYSTEMTIME& time) { return TCalendarDate{time.wYear, time.wMonth, time.wDay}; }

}  // namespace tolmar::win32
