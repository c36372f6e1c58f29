// The start of tolmar-check: the application, Qt's own translations, the icon, the check window.
#pragma once

namespace tolmar {

// Runs the check window to its end and returns its exit code. The arguments after the program's
// name are paths to scan at the start (a folder, or files).
int RunCheckProgram(int argc, char* argv[]);

}  // namespace tolmar
