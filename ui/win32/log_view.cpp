// The log view on Win32: paints the lines in sight, scrolls a line at a time, and answers screen
// readers through the system's own proxy of a read-only multi-line edit.
#include "ui/win32/log_view.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "ui/win32/controls.h"
#include "ui/win32/input_table.h"
#include "ui/win32/named_accessible.h"
#include "ui/win32/text.h"

namespace tolmar::win32 {

namespace {

constexpr int kMargin = 2;  // room between the edge and the text, as an edit control keeps

// The style bits an edit control would carry: the system's edit proxy reads them to tell a
// screen reader that the text is read-only and has several lines. They mean nothing else here.
constexpr DWORD kEditLikeStyle = ES_MULTILINE | ES_READONLY;

// RowsOf measures with these flags and OnPaint draws with them, so the rows counted for a line are
// the rows it fills. DT_NOPREFIX keeps an ampersand in the text from turning into an underline.
constexpr UINT kWrapFormat = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS;
constexpr UINT kLineFormat = DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS;

constexpr UINT_PTR kDragRepeatTimer = 1;

}  // namespace

bool TLogView::Register() {
  return RegisterWindowClass({.Name = kLogViewClass,
                              .Procedure = WindowProc,
                              .Style = CS_DBLCLKS,
                              .Cursor = IDC_IBEAM,
                              .Background = COLOR_WINDOW});
}

// Attaches to a window that already exists and keeps lines by reference, so the lines must outlive
// the view. The window stores this object's address, so the view must stay where it was built.
// SetFont comes last because it measures the row height and lays out the lines for the first time.
TLogView::TLogView(HWND window, const TLogLines& lines, bool wordWrap)
    : window_(window), lines_(lines), wordWrap_(wordWrap), state_(lines) {
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongW(window_, GWL_STYLE, GetWindowLongW(window_, GWL_STYLE) | static_cast<LONG>(kEditLikeStyle));
  SetFont(nullptr);  // until the form hands over its font with WM_SETFONT
}

// The window may outlive the view: clearing its pointer sends later messages to the default
// procedure instead of a dead object. After WM_NCDESTROY window_ is null and there is nothing to
// clear.
TLogView::~TLogView() {
  if (IsWindow(window_)) SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
}

// Messages sent while the window is being created come before the constructor has stored the
// pointer and take the default path. WM_NCDESTROY, the window's last message, cuts the link on
// both sides.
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
    case WM_GETDLGCODE:
      // Arrows and letters come here; Tab goes to the dialog manager, which moves the focus on.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      if (state_.Key(KeyPressOf(wParam, lParam)) == TLogKeyResult::Copy) CopySelection();
      Refresh();
      return 0;
    case WM_CHAR:
      return 0;  // the log takes no typed text
    case WM_VSCROLL:
      OnVScroll(LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      state_.Wheel(GET_WHEEL_DELTA_WPARAM(wParam), WheelLinesPerNotch());
      Refresh();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetFocus(window_);
      // The capture keeps mouse moves coming once the pointer leaves the window; without it a drag
      // could not go past an edge.
      SetCapture(window_);
      state_.Press(PointerPressOf(wParam, lParam));
      Refresh();
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() != window_) return 0;
      state_.DragTo(GET_Y_LPARAM(lParam));
      if (state_.DraggingPastAnEdge()) {
        // Setting the timer again under the same id restarts it, so further moves past the edge
        // add no second one. It keeps the drag going while the mouse stands still.
        SetTimer(window_, kDragRepeatTimer, TLogViewState::kDragRepeatMilliseconds, nullptr);
      } else {
        KillTimer(window_, kDragRepeatTimer);
      }
      Refresh();
      return 0;
    case WM_TIMER:
      if (wParam != kDragRepeatTimer) break;
      state_.DragRepeat();
      Refresh();
      return 0;
    case WM_LBUTTONUP:
      // ReleaseCapture brings WM_CAPTURECHANGED, where the drag is ended, so letting the button go
      // and losing the capture to another window take the same way out.
      if (GetCapture() == window_) ReleaseCapture();
      return 0;
    case WM_CAPTURECHANGED:
      state_.Release();
      KillTimer(window_, kDragRepeatTimer);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // OnPaint chooses the selection colours and the focus mark by the focus, so gaining or
      // losing it repaints.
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
      // Read as a read-only multi-line edit (the lines joined by CR LF) under the log's own name.
      if (static_cast<LONG>(lParam) == OBJID_CLIENT) {
        if (const LRESULT object = NamedClientObject(window_, wParam, Wide(kLogAccessibleName), true)) return object;
      }
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

// Takes the font without owning it; null stands for the stock DEFAULT_GUI_FONT. The row height is
// at least 1 because RowsOf divides by it, and a new height changes how many rows fit, hence
// UpdateRoom.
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
  // Rounds the measured height up to whole rows: at a row height of 13, 26 pixels give (26 + 12) /
  // 13 = 2 and 27 give 3. A line that measures nothing still takes one row.
  return std::max<int>(1, (box.bottom - box.top + lineHeight_ - 1) / lineHeight_);
}

void TLogView::UpdateRoom() {
  RECT client{};
  GetClientRect(window_, &client);
  state_.SetRoom(client.bottom, lineHeight_, [this](std::size_t line) { return RowsOf(line); });
  Refresh();
}

void TLogView::Refresh() {
  // A vertical scroll bar always, in lines: its position is the first line in sight.
  const TScrollBarState state = state_.ScrollBar();
  constexpr std::size_t kMost = std::numeric_limits<int>::max();
  SCROLLINFO bar{};
  bar.cbSize = sizeof bar;
  // SIF_DISABLENOSCROLL greys the bar out when there is nothing to scroll instead of hiding it; a
  // bar that came and went would change the client width and with it the wrapping.
  bar.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  bar.nMin = 0;
  // The system stops the thumb at nMax - nPage + 1, so the page is added to make Last the farthest
  // position: with Last 90 and Page 10, nMax is 99 and the thumb stops at 99 - 10 + 1 = 90.
  bar.nMax = static_cast<int>(std::min(state.Last + state.Page - 1, kMost));
  bar.nPage = static_cast<UINT>(std::min(state.Page, kMost));
  bar.nPos = static_cast<int>(std::min(state.Position, kMost));
  SetScrollInfo(window_, SB_VERT, &bar, TRUE);
  InvalidateRect(window_, nullptr, TRUE);
}

// The view does not watch its lines: whoever changes them has to call this, or the scroll bar and
// the painted rows stay as they were.
void TLogView::Follow(TLogChange change) {
  state_.Follow(change);
  Refresh();
}

RECT TLogView::LineRect(std::size_t line) const {
  const TLineSpan span = state_.SpanOf(line);
  if (span.Height == 0) return RECT{};
  RECT client{};
  GetClientRect(window_, &client);
  return RECT{0, span.Top, client.right, span.Top + span.Height};
}

void TLogView::OnPaint() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(window_, &paint);
  RECT client{};
  GetClientRect(window_, &client);
  const TSelection selected(dc, font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  const bool focused = GetFocus() == window_;
  for (const TLineSpan& span : state_.LinesDrawn()) {
    const std::wstring text = Wide(lines_.Line(span.Line));
    RECT box{0, span.Top, client.right, span.Top + span.Height};
    const bool highlighted = state_.IsSelected(span.Line);
    if (highlighted) FillRect(dc, &box, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(highlighted && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // Without wrapping the box runs far past the right edge, and the window clips what does not
    // fit.
    RECT textBox{kMargin, span.Top, wordWrap_ ? client.right - kMargin : std::numeric_limits<short>::max(), box.bottom};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textBox, wordWrap_ ? kWrapFormat : kLineFormat);
    if (focused && span.Line == state_.Caret()) DrawFocusRect(dc, &box);
  }
  EndPaint(window_, &paint);
}

void TLogView::OnVScroll(int code) {
  // The thumb's position is asked for with SIF_TRACKPOS because the message itself carries only 16
  // bits of it, too few for a log beyond 65535 lines.
  if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
    SCROLLINFO bar{};
    bar.cbSize = sizeof bar;
    bar.fMask = SIF_TRACKPOS;
    GetScrollInfo(window_, SB_VERT, &bar);
    state_.ScrollTo(static_cast<std::size_t>(std::max(0, bar.nTrackPos)));
  } else if (const std::optional<TScrollMove> move = ScrollMoveOf(code)) {
    state_.Scroll(*move);
  }
  Refresh();
}

// Both ends are included, so callers that want everything pass Count() - 1 and must rule out an
// empty log first, where that would wrap around.
std::wstring TLogView::Text(std::size_t first, std::size_t last) const {
  return Wide(lines_.Text(first, last, "\r\n"));
}

void TLogView::CopySelection() {
  if (!state_.HasSelection()) return;
  const std::wstring text = Text(state_.SelectionFirst(), state_.SelectionLast());
  // While another program holds the clipboard open the copy is dropped without a word, and the
  // selection stays.
  if (!OpenClipboard(window_)) return;
  EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* target = GlobalLock(memory)) {
      std::memcpy(target, text.c_str(), bytes);
      GlobalUnlock(memory);
      // Once SetClipboardData succeeds the system owns the memory and it must not be freed here;
      // after a failure it is still ours.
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

// The capacity counts the terminating null, the result does not: five characters into a capacity
// of 4 copy three, add the null and return 3.
LRESULT TLogView::WholeText(WPARAM capacity, wchar_t* buffer) const {
  if (buffer == nullptr || capacity == 0) return 0;
  const std::wstring text = lines_.Empty() ? std::wstring() : Text(0, lines_.Count() - 1);
  const std::size_t copied = std::min<std::size_t>(text.size(), capacity - 1);
  std::memcpy(buffer, text.data(), copied * sizeof(wchar_t));
  buffer[copied] = L'\0';
  return static_cast<LRESULT>(copied);
}

}  // namespace tolmar::win32
