// The entry of a Windows program; TOLMAR_EDITION names its edition in window_editions.h.
#include "apps/window_editions.h"
#include "ui/win32/window_program.h"

int main() { return tolmar::win32::RunWindowProgram(tolmar::TOLMAR_EDITION); }
