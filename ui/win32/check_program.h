// The start of tolmar-check on Windows: common controls, COM for the folder dialog, the check window, the message loop.
#pragma once

namespace tolmar::win32 {

// Runs the check window to its end and returns its exit code. The command line's arguments after
// the program's name are paths to scan at the start (a folder, or files).
int RunCheckProgram();

}  // namespace tolmar::win32
