// Counts, plurals, bytes and file names as the reports write them.
#include "inspection/report_texts.h"

#include "engine/control_pictures.h"

namespace tolmar::inspection {

namespace {

// Indexed with half a byte, 0 to 15: 0xDB gives 'D' from its high four bits and 'B' from its low
// four.
constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

std::string Count(std::uint64_t n) { return std::to_string(n); }

// Exactly 1 takes the singular; 0 takes the plural, as in "0 records".
std::string Plural(std::uint64_t count, std::string_view one, std::string_view many) {
  return Count(count) + " " + std::string(count == 1 ? one : many);
}

std::string Hex(std::uint8_t byte) { return std::string("0x") + kHexDigits[byte >> 4] + kHexDigits[byte & 0xF]; }

std::string HexBytes(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (std::uint8_t b : bytes) {
    // Empty input gives an empty text.
    if (!text.empty()) text += ' ';
    text += kHexDigits[b >> 4];
    text += kHexDigits[b & 0xF];
  }
  return text;
}

std::string Named(std::string_view path) { return ShownVisibly(path); }

}  // namespace tolmar::inspection
