// The rate identifier fields' text rules.
#include "ui/win32/number_text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace tolmar::win32 {

namespace {

// Turns values into field text and judges text while it is being typed. The display and edit texts
// share NumberText and differ in digit grouping and in how zero looks. Separators are strings, so
// they are compared and skipped by their whole length.
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

std::string NumberText(TExtended value, const TNumberSeparators& separators, bool grouping) {
  if (!std::isfinite(value)) return "0";  // no field ever holds one
  // Room for the largest extended value written out in full with two decimals.
  std::array<char, 5000> buffer;
  // to_chars writes "." in every locale, so the split below can rely on it: 1234.5 gives
  // "1234.50", then whole "1234" and fraction "5".
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 2);
  if (error != std::errc()) return "0";
  std::string plain(buffer.data(), end);
  const bool negative = !plain.empty() && plain.front() == '-';
  if (negative) plain.erase(0, 1);
  const std::size_t point = plain.find('.');
  const std::string whole = plain.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : plain.substr(point + 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();

  std::string text;
  // -0.001 rounds to 0 and shows no sign.
  if (negative && (whole.find_first_not_of('0') != std::string::npos || !fraction.empty())) text += '-';
  const bool groups = grouping && !separators.Thousands.empty() && separators.Thousands != separators.Decimal;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // In 1234567 separators fall at i = 1 (six digits left) and i = 4 (three left), giving
    // 1,234,567 with a comma.
    if (groups && i > 0 && (whole.size() - i) % 3 == 0) text += separators.Thousands;
    text += whole[i];
  }
  if (!fraction.empty()) text += separators.Decimal + fraction;
  return text;
}

}  // namespace

bool IsAcceptableNumberText(std::string_view text, std::string_view decimalSeparator) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  while (i < text.size() && IsAsciiDigit(text[i])) ++i;
  if (i == text.size()) return true;
  if (decimalSeparator.empty() || !text.substr(i).starts_with(decimalSeparator)) return false;
  i += decimalSeparator.size();
  int decimals = 0;
  for (; i < text.size() && IsAsciiDigit(text[i]); ++i) ++decimals;
  // With "." as separator, "1.25" passes, "1.234" has a decimal too many and "1.5x" stops before
  // its end.
  return i == text.size() && decimals <= 2;
}

std::string TypedNumberCharacter(std::string_view character, const TNumberSeparators& separators) {
  if ((character == "." || character == ",") && character != separators.Thousands) return separators.Decimal;
  return std::string(character);
}

std::string NumberDisplayText(TExtended value, const TNumberSeparators& separators) {
  return NumberText(value, separators, true);
}

std::string NumberEditText(TExtended value, const TNumberSeparators& separators) {
  // Only an exact zero is empty; 0.001 rounds to the text "0".
  return value == 0 ? std::string() : NumberText(value, separators, false);
}

}  // namespace tolmar::win32
