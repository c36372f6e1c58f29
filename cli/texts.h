// The small texts every report of tolmar-convert writes alike: counts, plurals, bytes in
// hexadecimal and the program's name before a line of its own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tolmar::cli {

// A count in decimal: 1234.
std::string Count(std::uint64_t n);
// A count and its noun: "1 record", "2 records".
std::string Plural(std::uint64_t count, std::string_view one, std::string_view many);
// One byte as the comparison names it: 0x0A.
std::string Hex(std::uint8_t byte);
// Bytes as a hex dump shows them: 00 00 DB 07.
std::string HexBytes(std::span<const std::uint8_t> bytes);
// A line of tolmar-convert's own: "tolmar-convert: " and the text.
std::string Prefixed(std::string_view text);
// A file as every line of tolmar-convert names it (the run's, the preview's, the scan's list):
// as given, but nothing in it may drive the terminal, split the line or turn it around. C0
// controls become their pictures (U+2400 + code), DEL U+2421; the C1 controls, the line and
// paragraph separators and the format characters (the bidirectional controls among them) are
// written "U+202E"; a byte that is no part of valid UTF-8 (a raw 0x9B too) "\x9B". Shown twice,
// a name stays as shown once.
std::string Named(std::string_view path);
// A line about one file, GNU-style: "tolmar-convert: FILE: text".
std::string AboutFile(std::string_view path, std::string_view text);

// A box's text as one line: its line breaks ("\r\n", the blanks around them, an empty line between
// paragraphs) become one blank, so that a script reading standard error line by line gets it whole.
std::string OneLine(std::string_view boxText);

}  // namespace tolmar::cli
