// The lines tolmar-convert writes of its own: the program's name before a line, a box's text as
// one line. Counts, plurals and file names come from the reports' texts (inspection/report_texts.h).
#pragma once

#include <string>
#include <string_view>

#include "inspection/report_texts.h"

namespace tolmar::cli {

// A line of tolmar-convert's own: "tolmar-convert: " and the text.
std::string Prefixed(std::string_view text);
// A line about one file, GNU-style: "tolmar-convert: FILE: text", the file as Named names it.
std::string AboutFile(std::string_view path, std::string_view text);

// A box's text as one line: its line breaks ("\r\n", the blanks around them, an empty line between
// paragraphs) become one blank, so that a script reading standard error line by line gets it whole.
std::string OneLine(std::string_view boxText);

}  // namespace tolmar::cli
