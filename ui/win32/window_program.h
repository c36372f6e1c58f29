// The start of every edition on Windows: common controls, the window, the message loop.
#pragma once

#include "ui/model/window_editions.h"

namespace tolmar::win32 {

// Runs the program of one edition to its end and returns its exit code. The command line is not read.
int RunWindowProgram(const TWindowEdition& edition);

}  // namespace tolmar::win32
