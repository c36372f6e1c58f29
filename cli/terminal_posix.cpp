// POSIX console: isatty only; arguments and terminals are UTF-8 already under a UTF-8 locale.
#include "cli/terminal.h"

#include <unistd.h>

namespace tolmar::cli {

bool IsTerminal(TStandardStream stream) {
  return ::isatty(stream == TStandardStream::Output ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void PrepareConsoleForUtf8() {}

}  // namespace tolmar::cli
