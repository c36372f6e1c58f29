// Rule values and the chained replacement of item rate identifiers.
#include "remap.h"

#include <cassert>
#include <locale>
#include <sstream>

namespace tolmar {

namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Accepts [sign] digits [D digits] [(e|E) [sign] digits], with at least one mantissa digit,
// and rewrites it with "." as the decimal point. Nothing else (no hex, inf or nan) is a number.
bool NormaliseNumber(std::string_view text, std::string_view decimal, std::string& plain) {
  std::size_t i = 0;
  plain.clear();
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') plain += '-';
    ++i;
  }
  std::size_t mantissaDigits = 0;
  while (i < text.size() && IsDigit(text[i])) { plain += text[i++]; ++mantissaDigits; }
  if (!decimal.empty() && text.substr(i, decimal.size()) == decimal) {
    i += decimal.size();
    plain += '.';
    while (i < text.size() && IsDigit(text[i])) { plain += text[i++]; ++mantissaDigits; }
  }
  if (mantissaDigits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    std::size_t exponentDigits = 0;
    while (i < text.size() && IsDigit(text[i])) { plain += text[i++]; ++exponentDigits; }
    if (exponentDigits == 0) return false;
  }
  return i == text.size();
}

}  // namespace

TExtended RuleValueFromText(std::string_view text, const TNumberSeparators& separators) {
  const std::string& d = separators.Decimal;
  const std::string& t = separators.Thousands;
  // 1. Spaces (code 32 only) go from the end, then from the start.
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  std::string s(text);
  // 2.-4. Grouping characters go; "." and "," both stand for the decimal separator
  //       unless one of them is a separator of the user's own.
  if (d != t) ReplaceAll(s, t, "");
  if (d != "." && t != ".") ReplaceAll(s, ".", d);
  if (d != "," && t != ",") ReplaceAll(s, ",", d);
  // 5.
  if (s.empty()) s = "0";
  if (s == "-") s = "-0";
  // 6. Parsed straight into the extended type, correctly rounded; out of range reads as 0.
  std::string plain;
  if (!NormaliseNumber(s, d, plain)) return 0;
  // Not std::from_chars: MinGW-w64's libstdc++ reads a long double through double there, so
  // 0.1 would not be the extended 0.1. A stream in the classic locale reads it with strtold
  // under "C" on every library, whatever locale the process has set.
  std::istringstream in(plain);
  in.imbue(std::locale::classic());
  TExtended value = 0;
  in >> value;
  if (in.fail() || !in.eof()) return 0;  // overflow sets failbit
  return value;
}

std::uint8_t ReplacementByte(TExtended value) {
  return static_cast<std::uint8_t>(static_cast<std::uint64_t>(RoundHalfEvenToInt64(value)) & 0xFFu);
}

namespace {

// One rule as it applies to identifier bytes: the one byte value its FromValue equals, if
// any, and its replacement byte, rounded when the rule first matches (rounding may fail, and
// must fail only then).
class TByteRule {
 public:
  explicit TByteRule(const TRemapRule& rule) : toValue_(rule.ToValue) {
    // The real value equals a byte's value exactly only when it is a whole number from 0 to
    // 255 (-0 equals 0); a NaN fails every comparison and equals nothing.
    const TExtended from = rule.FromValue;
    if (from >= 0 && from <= 255) {
      const auto whole = static_cast<std::uint8_t>(from);  // truncates: equal only if whole
      matches_ = static_cast<TExtended>(whole) == from;
      from_ = whole;
    }
  }

  void Apply(std::uint8_t& id) {
    if (!matches_ || id != from_) return;
    if (!rounded_) {
      to_ = ReplacementByte(toValue_);
      rounded_ = true;
    }
    id = to_;
  }

 private:
  TExtended toValue_;
  bool matches_ = false;
  std::uint8_t from_ = 0;
  bool rounded_ = false;
  std::uint8_t to_ = 0;
};

}  // namespace

void RemapItemRateIds(TRecordBytes record, const TRecordProfile& profile, const TRemapRule& rule1,
                      const TRemapRule& rule2) {
  assert(profile.HasItemRateIds() && "profile has no item slots");
  assert(profile.LastItemRateIdOffset() < record.size() && "item slots run past the record");
  // The rules are compared as bytes: a record has 40 slots, and a run many records.
  TByteRule byteRule1(rule1);
  TByteRule byteRule2(rule2);
  for (std::size_t i = 0; i < *profile.ItemCount; ++i) {
    std::uint8_t& id = record[profile.ItemRateIdOffsetOf(i)];
    // Rule 2 sees what rule 1 left.
    byteRule1.Apply(id);
    byteRule2.Apply(id);
  }
}

}  // namespace tolmar
