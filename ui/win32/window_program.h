// The start of every edition on Windows: common controls, the application window, the form, the message loop.
#pragma once

#include <windows.h>

#include "ui/model/window_editions.h"

namespace tolmar::win32 {

// Runs the program of one edition to its end and returns its exit code. The command line is not read.
int RunWindowProgram(const TWindowEdition& edition);

// One message of the program's loop: the form's input table first (TForm1::PreTranslate: Enter,
// Escape, F1), the form's keyboard navigation (Tab, Shift+Tab, the arrow keys) next, then the
// usual translation and dispatch.
void DispatchProgramMessage(HWND form, MSG& message);

}  // namespace tolmar::win32
