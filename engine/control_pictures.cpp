// Control characters shown as the pictures of the Unicode block U+2400.
#include "control_pictures.h"

#include <algorithm>

#include "windows1250.h"

namespace tolmar {

namespace {

bool IsControl(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code < 0x20 || code == 0x7F;
}

// U+2400 + code; U+2421 for DEL.
void AppendPicture(std::string& text, char c) {
  const auto code = static_cast<unsigned char>(c);
  AppendUtf8(text, code == 0x7F ? char32_t{0x2421} : char32_t{0x2400} + code);
}

}  // namespace

void ReplaceControlsWithPictures(std::string& text, std::size_t from) {
  const auto first = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(),
                                  IsControl);
  if (first == text.end()) return;  // the usual case: nothing to copy
  const std::size_t start = static_cast<std::size_t>(first - text.begin());
  std::string shown(text, 0, start);
  shown.reserve(text.size() + 8);
  for (std::size_t i = start; i < text.size(); ++i) {
    if (IsControl(text[i])) {
      AppendPicture(shown, text[i]);
    } else {
      shown += text[i];
    }
  }
  text = std::move(shown);
}

std::string WithControlPictures(std::string_view text) {
  std::string shown(text);
  ReplaceControlsWithPictures(shown);
  return shown;
}

}  // namespace tolmar
