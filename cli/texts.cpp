// Counts, plurals and bytes as tolmar-convert's reports write them.
#include "cli/texts.h"

#include "cli/options.h"
#include "engine/control_pictures.h"

namespace tolmar::cli {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

std::string Count(std::uint64_t n) { return std::to_string(n); }

std::string Plural(std::uint64_t count, std::string_view one, std::string_view many) {
  return Count(count) + " " + std::string(count == 1 ? one : many);
}

std::string Hex(std::uint8_t byte) { return std::string("0x") + kHexDigits[byte >> 4] + kHexDigits[byte & 0xF]; }

std::string HexBytes(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (std::uint8_t b : bytes) {
    if (!text.empty()) text += ' ';
    text += kHexDigits[b >> 4];
    text += kHexDigits[b & 0xF];
  }
  return text;
}

std::string Prefixed(std::string_view text) { return std::string(kProgramName) + ": " + std::string(text); }

std::string Named(std::string_view path) { return ShownVisibly(path); }

std::string AboutFile(std::string_view path, std::string_view text) {
  return Prefixed(Named(path) + ": " + std::string(text));
}

std::string OneLine(std::string_view boxText) {
  std::string line;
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
