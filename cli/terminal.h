// What the command line needs from the console beyond standard C++: one small file per OS.
// The build compiles exactly one implementation: terminal_posix.cpp or terminal_win32.cpp.
#pragma once

#include <string>
#include <vector>

namespace tolmar::cli {

enum class TStandardStream { Output, Error };

// True when the stream is an interactive terminal, false for a file, a pipe or nothing.
bool IsTerminal(TStandardStream stream);

// The program's arguments after its own name, as UTF-8 (the engine's paths are UTF-8).
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Lets a console show the UTF-8 text the program writes. Called once, before any output.
void PrepareConsoleForUtf8();

}  // namespace tolmar::cli
