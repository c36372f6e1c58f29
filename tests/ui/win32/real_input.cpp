// SendInput and the program's message loop for the Win32 window tests.
#include "tests/ui/win32/real_input.h"

#include "ui/win32/input_table.h"
#include "ui/win32/window_program.h"

namespace tolmar::testing {

namespace {

TDispatch gDispatch = win32::DispatchProgramMessage;

// The release the tests wait for, noted when a loop takes it off the queue.
struct TAwaitedRelease {
  HHOOK Hook = nullptr;
  WORD VirtualKey = 0;
  bool Taken = false;
};
TAwaitedRelease gAwaited;

LRESULT CALLBACK NoteRelease(int code, WPARAM wParam, LPARAM lParam) {
  const bool released = (static_cast<unsigned long>(lParam) & 0x80000000UL) != 0;
  if (code == HC_ACTION && released && wParam == gAwaited.VirtualKey) gAwaited.Taken = true;
  return CallNextHookEx(gAwaited.Hook, code, wParam, lParam);
}

}  // namespace

void UseDispatch(TDispatch dispatch) { gDispatch = dispatch; }

INPUT KeyInput(WORD virtualKey, bool release) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
  return input;
}

void ServeMessages(HWND form, DWORD waitMilliseconds) {
  if (waitMilliseconds > 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, waitMilliseconds, QS_ALLINPUT);
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;  // the tests' loop outlives every window
    gDispatch(form, message);
  }
}

namespace {

// The mouse message the tests wait for, noted when a loop takes it off the queue.
struct TAwaitedMouse {
  HHOOK Hook = nullptr;
  bool Taken = false;
};
TAwaitedMouse gMouse;

LRESULT CALLBACK NoteMouse(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) gMouse.Taken = true;
  return CallNextHookEx(gMouse.Hook, code, wParam, lParam);
}

}  // namespace

INPUT MouseInput(HWND window, POINT client, DWORD flags, DWORD data) {
  POINT screen = client;
  ClientToScreen(window, &screen);
  INPUT input{};
  input.type = INPUT_MOUSE;
  // Absolute places run from 0 to 65535 across the primary screen.
  input.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  input.mi.mouseData = data;
  return input;
}

bool SendMouse(HWND form, const std::vector<INPUT>& inputs) {
  gMouse.Taken = false;
  gMouse.Hook = SetWindowsHookExW(WH_MOUSE, NoteMouse, nullptr, GetCurrentThreadId());
  std::vector<INPUT> sent = inputs;
  const UINT accepted = SendInput(static_cast<UINT>(sent.size()), sent.data(), sizeof(INPUT));
  for (int i = 0; accepted == sent.size() && i < 200 && !gMouse.Taken; ++i) ServeMessages(form, 25);
  UnhookWindowsHookEx(gMouse.Hook);
  // The rest of what the inputs bring (a drag's capture, a scroll bar's loop) is served too.
  ServeMessages(form, 50);
  ServeMessages(form);
  return accepted == sent.size() && gMouse.Taken;
}

bool SendKeys(HWND form, const std::vector<INPUT>& inputs) {
  if (inputs.empty()) return true;
  gAwaited.VirtualKey = inputs.back().ki.wVk;
  gAwaited.Taken = false;
  gAwaited.Hook = SetWindowsHookExW(WH_KEYBOARD, NoteRelease, nullptr, GetCurrentThreadId());
  std::vector<INPUT> sent = inputs;
  const UINT accepted = SendInput(static_cast<UINT>(sent.size()), sent.data(), sizeof(INPUT));
  for (int i = 0; accepted == sent.size() && i < 200 && !gAwaited.Taken; ++i) ServeMessages(form, 25);
  UnhookWindowsHookEx(gAwaited.Hook);
  ServeMessages(form);
  return accepted == sent.size() && gAwaited.Taken;
}

bool TypeText(HWND form, std::wstring_view text) {
  for (const wchar_t character : text) {
    // The key of the keyboard layout that types the character, with Shift where it needs it.
    const SHORT scan = character == L'\x1b' ? win32::VirtualKeyOf(TKey::Escape) : character == L'\b' ? VK_BACK : VkKeyScanW(character);
    if (scan == -1 || (scan & 0x0600) != 0) return false;  // not on the layout, or needs Ctrl or Alt
    const WORD key = LOBYTE(scan);
    const bool shift = (scan & 0x0100) != 0;
    std::vector<INPUT> inputs;
    if (shift) inputs.push_back(KeyInput(VK_SHIFT, false));
    inputs.push_back(KeyInput(key, false));
    inputs.push_back(KeyInput(key, true));
    if (shift) inputs.push_back(KeyInput(VK_SHIFT, true));
    if (!SendKeys(form, inputs)) return false;
  }
  return true;
}

}  // namespace tolmar::testing
