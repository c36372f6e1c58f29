// What the Win32 log view (mmo_1) adds to the log contract: the system's line break in the clipboard
// and the window text, a memo's line count, and what a screen reader gets.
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

// Keys as the window reads them: the modifiers held in the thread's key state while the key comes.
void PressKey(HWND window, WPARAM key, bool control = false, bool shift = false) {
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
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* characters = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = characters;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// A log of `count` lines in a view of the memo's purchase size, in the window's font, on a window of its own.
class TShownLog {
 public:
  explicit TShownLog(std::size_t count, bool wrap = false, int width = 369, int height = 241)
      : font_(CreateWindowFont(96)) {
    TLogView::Register();
    frame_ = CreateWindowExW(0, L"STATIC", L"log", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width + 40, height + 60,
                             nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    const HWND log = CreateWindowExW(WS_EX_CLIENTEDGE, kLogViewClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL,
                                     8, 8, width, height, frame_, nullptr, GetModuleHandleW(nullptr), nullptr);
    view = std::make_unique<TLogView>(log, lines, wrap);
    SendMessageW(log, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    Append(count);
  }
  ~TShownLog() {
    DestroyWindow(frame_);
  }
  void Append(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) lines.Append(NumberedLine(lines.Count()));
    view->Follow(TLogChange::End);
  }
  HWND Log() const { return view->Handle(); }
  int ClientHeight() const {
    RECT client{};
    GetClientRect(Log(), &client);
    return client.bottom;
  }
  LPARAM PointOn(std::size_t line) const {
    const RECT box = view->LineRect(line);
    return MAKELPARAM(10, (box.top + box.bottom) / 2);
  }

  TLogLines lines;
  std::unique_ptr<TLogView> view;

 private:
  TFont font_;
  HWND frame_ = nullptr;
};

// The clipboard and the window text have the system's line break; a memo's line count is the lines'.
TEST(Win32LogView, TheClipboardAndTheWindowTextJoinTheLinesWithCrLf) {
  TShownLog log(50);
  SetFocus(log.Log());
  PressKey(log.Log(), 'A', true);
  PressKey(log.Log(), 'C', true);
  EXPECT_EQ(ClipboardText(), log.view->Text(0, 49));
  EXPECT_EQ(ClipboardText(), TWindow(log.Log()).Text());
  EXPECT_EQ(ClipboardText().substr(0, ClipboardText().find(L"\r\n")), Wide(NumberedLine(0)));
  EXPECT_EQ(SendMessageW(log.Log(), EM_GETLINECOUNT, 0, 0), 50);
  log.lines.Clear();
  log.view->Follow(TLogChange::Lines);
  EXPECT_EQ(TWindow(log.Log()).TextLength(), 0);
  EXPECT_EQ(SendMessageW(log.Log(), EM_GETLINECOUNT, 0, 0), 1) << "an empty memo has one empty line";
}

bool UnderWine() {
  const HMODULE system = GetModuleHandleW(L"ntdll.dll");
  return system != nullptr && GetProcAddress(system, "wine_get_version") != nullptr;
}

// What a screen reader reads: the log's name, and the lines as a read-only text: the window text
// (the lines joined by CR LF) and, through the system's proxy of an edit control, a read-only text
// object. Wine's oleacc has no such proxy: there the name comes with Wine's default object, and the
// proxy's role, state and value are not asked.
TEST(Win32LogView, ScreenReadersGetTheLogsNameAndAReadOnlyTextOfTheLines) {
  TShownLog log(3);
  EXPECT_EQ(TWindow(log.Log()).Text(), Wide(NumberedLine(0) + "\r\n" + NumberedLine(1) + "\r\n" + NumberedLine(2)));
  EXPECT_EQ(GetWindowLongW(log.Log(), GWL_STYLE) & (ES_MULTILINE | ES_READONLY), ES_MULTILINE | ES_READONLY);
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IAccessible* accessible = nullptr;
  ASSERT_EQ(AccessibleObjectFromWindow(log.Log(), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                       reinterpret_cast<void**>(&accessible)),
            S_OK);
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  EXPECT_EQ(accessible->get_accName(self, &name), S_OK);
  EXPECT_EQ(std::wstring(name ? name : L""), Wide(kLogAccessibleName));
  SysFreeString(name);
  if (!UnderWine()) {
    VARIANT role{};
    EXPECT_EQ(accessible->get_accRole(self, &role), S_OK);
    EXPECT_EQ(role.vt, VT_I4);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_TEXT);
    VARIANT state{};
    EXPECT_EQ(accessible->get_accState(self, &state), S_OK);
    EXPECT_TRUE(state.lVal & STATE_SYSTEM_READONLY);
    BSTR value = nullptr;
    EXPECT_EQ(accessible->get_accValue(self, &value), S_OK);
    EXPECT_EQ(std::wstring(value ? value : L""), log.view->Text(0, 2));
    SysFreeString(value);
  }
  accessible->Release();
  if (SUCCEEDED(com)) CoUninitialize();
}

}  // namespace
}  // namespace tolmar::win32
