// Keys for the Win32 window tests through the system's real input path: SendInput, then the
// program's own message loop (DispatchProgramMessage) until the window has handled them.
#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

namespace tolmar::testing {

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

// Serves the messages there are, as the program's loop does; with a wait, waits first for more.
void ServeMessages(HWND form, DWORD waitMilliseconds = 0);

}  // namespace tolmar::testing
