// The small texts every report writes alike: counts, plurals, bytes in hexadecimal and file names
// made safe for a terminal.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tolmar::inspection {

// A count in decimal: 1234.
std::string Count(std::uint64_t n);
// A count and its noun: "1 record", "2 records".
std::string Plural(std::uint64_t count, std::string_view one, std::string_view many);
// One byte as the comparison names it: 0x0A.
std::string Hex(std::uint8_t byte);
// Bytes as a hex dump shows them: 00 00 DB 07.
std::string HexBytes(std::span<const std::uint8_t> bytes);
// A file as every line of a report names it (the run's, the preview's, the scan's list):
// as given, but nothing in it may drive the terminal, split the line or turn it around. C0
// controls become their pictures (U+2400 + code), DEL U+2421; the C1 controls, the line and
// paragraph separators and the format characters (the bidirectional controls among them) are
// written "U+202E"; a byte that is no part of valid UTF-8 (a raw 0x9B too) "\x9B". Shown twice,
// a name stays as shown once.
std::string Named(std::string_view path);

}  // namespace tolmar::inspection
