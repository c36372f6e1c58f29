// The Win32 log view (mmo_1): lines in order with the last in sight, word wrap, selection and copy
// with CR LF, keys and the wheel, an emptied log, and what a screen reader gets.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <cstring>
#include <memory>
#include <string>

#include "ui/model/log_lines.h"
#include "ui/win32/controls.h"
#include "ui/win32/form1.h"
#include "ui/win32/log_view.h"
#include "ui/win32/text.h"

namespace tolmar::win32 {
namespace {

std::string NumberedLine(std::size_t i) { return "zapis:2011-01-05 " + std::to_string(i) + "FV/" + std::to_string(i); }

SCROLLINFO ScrollBar(HWND window) {
  SCROLLINFO bar{};
  bar.cbSize = sizeof bar;
  bar.fMask = SIF_ALL;
  GetScrollInfo(window, SB_VERT, &bar);
  return bar;
}

// The highest position a scroll bar with a page can reach: with nMax 999 and nPage 17 it is 983,
// which leaves 983 to 999 in sight. nPage is unsigned, hence the cast before subtracting.
int LastPosition(const SCROLLINFO& bar) { return bar.nMax - static_cast<int>(bar.nPage) + 1; }

// Keys as the window reads them: the modifiers held in the thread's key state while the key comes.
void PressKey(HWND window, WPARAM key, bool control = false, bool shift = false) {
  // SendMessageW bypasses the input queue, so Ctrl and Shift have to be written into the key state
  // by hand; 0x80 is the "down" bit. Both old values are put back at the end, or the modifier
  // would still count as held for the next key.
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  const BYTE saved[2] = {keys[VK_CONTROL], keys[VK_SHIFT]};
  keys[VK_CONTROL] = control ? 0x80 : 0;
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  SetKeyboardState(keys);
  SendMessageW(window, WM_KEYDOWN, key, 1);
  SendMessageW(window, WM_KEYUP, key, 0xC0000001);
  keys[VK_CONTROL] = saved[0];
  keys[VK_SHIFT] = saved[1];
  SetKeyboardState(keys);
}

std::wstring ClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return L"(clipboard not opened)";
  // The handle stays the clipboard's property, so it is only locked and copied from, not freed.
  // Without Unicode text on the clipboard the result is empty, which differs from the marker for a
  // failed open.
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* characters = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = characters;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void SetClipboardText(const std::wstring& text) {
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // The clipboard needs movable memory, and the extra character holds the terminating null:
  // L"kept" takes five. Once SetClipboardData accepts the block it belongs to the system, so it is
  // not freed here.
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

// A log of `count` lines in a view of the memo's purchase size, in the window's font, on a window of its own.
class TShownLog {
 public:
  explicit TShownLog(std::size_t count, bool wrap = false, int width = 369, int height = 241)
      : font_(CreateWindowFont(96)) {
    // The class has to be registered before a window of it can be created below.
    TLogView::Register(GetModuleHandleW(nullptr));
    frame_ = CreateWindowExW(0, L"STATIC", L"log", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width + 40, height + 60,
                             nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    const HWND log = CreateWindowExW(WS_EX_CLIENTEDGE, kLogViewClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL,
                                     8, 8, width, height, frame_, nullptr, GetModuleHandleW(nullptr), nullptr);
    view = std::make_unique<TLogView>(log, lines, wrap);
    SendMessageW(log, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    Append(count);
  }
  ~TShownLog() {
    // Destroying the frame destroys the log window with it. This runs before the members go, so
    // the view, the lines and the font still exist while the window is being torn down.
    DestroyWindow(frame_);
  }
  void Append(std::size_t count) {
    // Numbering continues from the present count: after 1000 lines, five more get 1000 to 1004.
    // Adding to the lines does not by itself update the view, so LinesChanged must follow, and
    // ShowEnd after it.
    for (std::size_t i = 0; i < count; ++i) lines.Append(NumberedLine(lines.Count()));
    view->LinesChanged();
    view->ShowEnd();
  }
  HWND Log() const { return view->Handle(); }
  int ClientHeight() const {
    RECT client{};
    GetClientRect(Log(), &client);
    return client.bottom;
  }
  // A client point in the middle of a line's height. The line must be in sight, since LineRect
  // follows the scroll position.
  LPARAM PointOn(std::size_t line) const {
    const RECT box = view->LineRect(line);
    return MAKELPARAM(10, (box.top + box.bottom) / 2);
  }

  // Declared before the view that is built on it, so it is destroyed after the view.
  TLogLines lines;
  std::unique_ptr<TLogView> view;

 private:
  TFont font_;
  HWND frame_ = nullptr;
};

TEST(Win32LogView, TheLastLineIsInSightAfterLinesAreAddedAndTheLinesAreInOrder) {
  TShownLog log(1000);
  const SCROLLINFO bar = ScrollBar(log.Log());
  EXPECT_EQ(bar.nPos, LastPosition(bar));
  EXPECT_GT(bar.nPos, 0);
  const RECT last = log.view->LineRect(999);
  EXPECT_LT(last.top, last.bottom);
  EXPECT_LE(last.bottom, log.ClientHeight());
  // Neighbouring lines meet without a gap or an overlap.
  EXPECT_EQ(log.view->LineRect(998).bottom, last.top);
  EXPECT_EQ(SendMessageW(log.Log(), EM_GETLINECOUNT, 0, 0), 1000);
  const std::wstring text = TWindow(log.Log()).Text();
  EXPECT_EQ(text.substr(0, text.find(L"\r\n")), Wide(NumberedLine(0)));
  EXPECT_EQ(text.substr(text.rfind(L"\r\n") + 2), Wide(NumberedLine(999)));

  log.Append(5);
  const SCROLLINFO after = ScrollBar(log.Log());
  EXPECT_EQ(after.nPos, LastPosition(after));
  EXPECT_LT(log.view->LineRect(1004).top, log.view->LineRect(1004).bottom);
}

TEST(Win32LogView, ALongLineWrapsOnlyInTheDocumentLayout) {
  for (const bool wrap : {false, true}) {
    SCOPED_TRACE(wrap ? "document layout: wrap" : "purchase layout: no wrap");
    TShownLog log(0, wrap, 409, 265);
    std::string longLine = "b/z:1979-01-02 ";
    // Makes a line of 445 characters, far too long for a window 409 pixels wide.
    for (int i = 0; i < 40; ++i) longLine += "FV/2011/" + std::to_string(i) + " ";
    log.lines.Append(longLine);
    log.lines.Append("short");
    log.view->LinesChanged();
    log.view->ShowEnd();
    const RECT shortLine = log.view->LineRect(1);
    const RECT wrapped = log.view->LineRect(0);
    // The short line gives the height of a single row; the long one must be taller exactly when
    // wrapping is on.
    EXPECT_EQ(wrapped.bottom - wrapped.top > shortLine.bottom - shortLine.top, wrap);
    EXPECT_FALSE(GetWindowLongW(log.Log(), GWL_STYLE) & WS_HSCROLL);
  }
}

TEST(Win32LogView, MouseAndShiftSelectWholeLinesAndCtrlCCopiesThemWithCrLf) {
  TShownLog log(50);
  PressKey(log.Log(), VK_HOME, true);
  SendMessageW(log.Log(), WM_LBUTTONDOWN, MK_LBUTTON, log.PointOn(2));
  SendMessageW(log.Log(), WM_LBUTTONUP, 0, log.PointOn(2));
  EXPECT_EQ(GetFocus(), log.Log());
  // Shift extends the selection from the line clicked before, giving 2 to 4; Shift+Down then moves
  // its end to 5.
  SendMessageW(log.Log(), WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, log.PointOn(4));
  SendMessageW(log.Log(), WM_LBUTTONUP, 0, log.PointOn(4));
  PressKey(log.Log(), 'C', true);
  EXPECT_EQ(ClipboardText(), Wide(NumberedLine(2) + "\r\n" + NumberedLine(3) + "\r\n" + NumberedLine(4)));

  PressKey(log.Log(), VK_DOWN, false, true);
  EXPECT_EQ(log.view->State().SelectionLast(), 5u);

  // A press without Shift drops the old selection and starts a new one at 6, which the drag
  // carries to 8.
  SendMessageW(log.Log(), WM_LBUTTONDOWN, MK_LBUTTON, log.PointOn(6));
  SendMessageW(log.Log(), WM_MOUSEMOVE, MK_LBUTTON, log.PointOn(8));
  SendMessageW(log.Log(), WM_LBUTTONUP, 0, log.PointOn(8));
  EXPECT_EQ(log.view->State().SelectionFirst(), 6u);
  EXPECT_EQ(log.view->State().SelectionLast(), 8u);

  PressKey(log.Log(), 'A', true);
  PressKey(log.Log(), 'C', true);
  // Both ends of Text are inclusive, so 0 to 49 is the whole log.
  EXPECT_EQ(ClipboardText(), log.view->Text(0, 49));
  EXPECT_EQ(ClipboardText(), TWindow(log.Log()).Text());
}

TEST(Win32LogView, KeysAndTheWheelScroll) {
  TShownLog log(500);
  const int end = ScrollBar(log.Log()).nPos;
  PressKey(log.Log(), VK_HOME, true);
  EXPECT_EQ(ScrollBar(log.Log()).nPos, 0);
  PressKey(log.Log(), VK_NEXT);
  const int page = ScrollBar(log.Log()).nPos;
  EXPECT_GT(page, 0);
  PressKey(log.Log(), VK_NEXT);
  EXPECT_GT(ScrollBar(log.Log()).nPos, page);
  PressKey(log.Log(), VK_PRIOR);
  PressKey(log.Log(), VK_PRIOR);
  // Already back at the top, so one more step up must not go past 0.
  PressKey(log.Log(), VK_UP);
  EXPECT_EQ(ScrollBar(log.Log()).nPos, 0);
  PressKey(log.Log(), VK_END, true);
  EXPECT_EQ(ScrollBar(log.Log()).nPos, end);
  EXPECT_EQ(log.view->State().Caret(), 499u);

  // A positive delta turns the wheel away from the user, which scrolls up.
  SendMessageW(log.Log(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_LT(ScrollBar(log.Log()).nPos, end);
  EXPECT_EQ(static_cast<int>(log.view->State().Top()), ScrollBar(log.Log()).nPos);
  EXPECT_EQ(log.view->State().Caret(), 499u);  // the wheel leaves the caret
  SendMessageW(log.Log(), WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(ScrollBar(log.Log()).nPos, end);
}

TEST(Win32LogView, AnEmptiedLogShowsNothingAndCopiesNothing) {
  TShownLog log(300);
  // Selecting everything first means the emptied log has a selection to drop.
  PressKey(log.Log(), 'A', true);
  log.lines.Clear();
  log.view->LinesChanged();
  EXPECT_EQ(ScrollBar(log.Log()).nPos, 0);
  EXPECT_FALSE(log.view->State().HasSelection());
  EXPECT_EQ(TWindow(log.Log()).TextLength(), 0);
  // Known text goes in first, so the check can tell a copy that leaves the clipboard alone from
  // one that empties it.
  SetClipboardText(L"kept");
  PressKey(log.Log(), 'C', true);
  EXPECT_EQ(ClipboardText(), L"kept");
}

bool UnderWine() {
  // ntdll is loaded in every Windows process, and only Wine's exports wine_get_version.
  const HMODULE system = GetModuleHandleW(L"ntdll.dll");
  return system != nullptr && GetProcAddress(system, "wine_get_version") != nullptr;
}

// What a screen reader reads: the window text (the lines joined by CR LF) and, through the system's
// proxy of an edit control, a read-only text. Wine's oleacc has no such proxy; there only the
// window text and the style bits the proxy reads are checked.
TEST(Win32LogView, ScreenReadersGetAReadOnlyTextOfTheLines) {
  TShownLog log(3);
  EXPECT_EQ(TWindow(log.Log()).Text(), Wide(NumberedLine(0) + "\r\n" + NumberedLine(1) + "\r\n" + NumberedLine(2)));
  EXPECT_EQ(GetWindowLongW(log.Log(), GWL_STYLE) & (ES_MULTILINE | ES_READONLY), ES_MULTILINE | ES_READONLY);
  if (UnderWine()) GTEST_SKIP() << "Wine's oleacc has no proxy of an edit control";
  // The result is kept because only a successful call, S_FALSE included, may be matched by
  // CoUninitialize.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IAccessible* accessible = nullptr;
  ASSERT_EQ(AccessibleObjectFromWindow(log.Log(), static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                       reinterpret_cast<void**>(&accessible)),
            S_OK);
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role{};
  EXPECT_EQ(accessible->get_accRole(self, &role), S_OK);
  EXPECT_EQ(role.vt, VT_I4);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_TEXT);
  VARIANT state{};
  EXPECT_EQ(accessible->get_accState(self, &state), S_OK);
  EXPECT_TRUE(state.lVal & STATE_SYSTEM_READONLY);
  BSTR value = nullptr;
  EXPECT_EQ(accessible->get_accValue(self, &value), S_OK);
  // A null BSTR stands for an empty string. The caller owns the returned one and frees it, and the
  // interface is released before COM is closed.
  EXPECT_EQ(std::wstring(value ? value : L""), log.view->Text(0, 2));
  SysFreeString(value);
  accessible->Release();
  if (SUCCEEDED(com)) CoUninitialize();
}

}  // namespace
}  // namespace tolmar::win32
