// Keys and the mouse for the Win32 window tests through the system's real input path: SendInput,
// then the program's own message loop (DispatchProgramMessage) until the window has handled them;
// and the tests' fixed regional settings.
#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

#include "engine/user_locale.h"

namespace tolmar::testing {

// The regional settings of the Win32 window tests, whatever Wine's are: ISO dates, "." and ",".
inline TUserLocale FixedLocale() {
  TUserLocale locale;
  locale.ShortDate = TDatePattern::Iso();
  locale.Separators = TNumberSeparators{".", ","};
  return locale;
}

// One step of a program's message loop, given the window whose keys it routes.
using TDispatch = void (*)(HWND window, MSG& message);
// The loop the tests serve messages with: the converters' (win32::DispatchProgramMessage) unless
// a test of another window sets its own.
void UseDispatch(TDispatch dispatch);

// A key by its virtual-key code, pressed or let go.
INPUT KeyInput(WORD virtualKey, bool release);

// Sends the inputs and serves the thread's messages as the program's loop serves them (form's
// dialog handling first) until the last input's release has been taken off the queue, by this
// loop or a box's own, and then whatever it brought. False when the keys never arrived.
bool SendKeys(HWND form, const std::vector<INPUT>& inputs);

// Each character of text typed with the key that types it on the keyboard layout (Shift added
// where needed; "\x1b" is Escape, "\b" Backspace). False for a character the layout cannot type
// or keys that never arrived.
bool TypeText(HWND form, std::wstring_view text);

// The mouse at a point of window's client area, with flags (MOUSEEVENTF_LEFTDOWN, _LEFTUP, _WHEEL
// with data the wheel's turn; none: a move), as the system's absolute input.
INPUT MouseInput(HWND window, POINT client, DWORD flags = 0, DWORD data = 0);

// Sends the mouse's inputs and serves the thread's messages, as SendKeys does, until a window has
// taken one and the rest has been served. False when they never arrived.
bool SendMouse(HWND form, const std::vector<INPUT>& inputs);

// Serves the messages there are, as the program's loop does; with a wait, waits first for more.
void ServeMessages(HWND form, DWORD waitMilliseconds = 0);

}  // namespace tolmar::testing
