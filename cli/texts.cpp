// The lines of tolmar-convert's own: its name before them, a box's text as one line.
#include "cli/texts.h"

#include "cli/options.h"

namespace tolmar::cli {

std::string Prefixed(std::string_view text) { return std::string(kProgramName) + ": " + std::string(text); }

std::string AboutFile(std::string_view path, std::string_view text) {
  return Prefixed(inspection::Named(path) + ": " + std::string(text));
}

std::string OneLine(std::string_view boxText) {
  std::string line;
  // A break is only remembered here and written as one blank when more text follows, so a box
  // ending in breaks leaves no trailing blank. "A  \r\n\r\n  B" loses the blanks after A, merges
  // both breaks, skips the blanks before B and gives "A B".
  bool pendingBlank = false;
  for (std::size_t i = 0; i < boxText.size(); ++i) {
    const bool lineBreak = boxText[i] == '\r' && i + 1 < boxText.size() && boxText[i + 1] == '\n';
    if (lineBreak) {
      ++i;
      while (!line.empty() && line.back() == ' ') line.pop_back();
      pendingBlank = !line.empty();
      continue;
    }
    if (pendingBlank && boxText[i] == ' ') continue;
    if (pendingBlank) line += ' ';
    pendingBlank = false;
    line += boxText[i];
  }
  return line;
}

}  // namespace tolmar::cli
