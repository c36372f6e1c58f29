// The Win32 view's one input table: the system's keys, mouse presses, scroll bar codes and wheel as the window model's input.
#pragma once

#include <windows.h>

#include <optional>

#include "ui/model/log_view_state.h"
#include "ui/model/window_input.h"

namespace tolmar::win32 {

// A WM_KEYDOWN's virtual key with the modifiers held now and whether the key repeats (flags: the
// message's lParam).
TKeyPress KeyPressOf(WPARAM virtualKey, LPARAM flags);
// The modifiers held now, for a WM_CHAR (its key is TKey::Other).
TKeyPress ModifiersNow();
// A WM_LBUTTONDOWN or WM_LBUTTONDBLCLK (its wParam and lParam) in the model's words.
TPointerPress PointerPressOf(WPARAM keys, LPARAM point);
// The virtual key of a model key, for the tests that press it through the system's input.
WORD VirtualKeyOf(TKey key);

// A WM_VSCROLL code that moves by lines or pages or to an end; the thumb's codes are not among them.
std::optional<TScrollMove> ScrollMoveOf(int code);
// The lines a notch of the wheel scrolls; 0 for a page.
int WheelLinesPerNotch();

}  // namespace tolmar::win32
