// The Qt view's one input table: Qt's keys, mouse presses and wheel as the window model's input.
#pragma once

#include "ui/model/window_input.h"

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace tolmar {

// The key of a Qt key event, with its modifiers and whether it repeats.
TKeyPress KeyPressOf(const QKeyEvent& event);
// A button press at the event's place in the receiving widget, with Shift as the event has it.
TPointerPress PointerPressOf(const QMouseEvent& event);
// The Qt key of a model key (Shift+Tab is Tab with Shift), for the tests that press it.
int QtKeyOf(TKey key);

// The wheel's vertical turn in the model's units (120 a notch), and the lines a notch scrolls.
int WheelDeltaOf(const QWheelEvent& event);
int WheelLinesPerNotch();

}  // namespace tolmar
