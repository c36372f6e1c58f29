// Rule values and the chained replacement of item rate identifiers.
#include "engine/remap.h"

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

// Only blanks (code 32) go, from the end and then from the start; other white space stays.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

std::size_t SkipDigits(std::string_view text, std::size_t& i) {
  const std::size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i - start;
}

// A thousands separator followed by exactly three digits.
bool IsDigitGroupAt(std::string_view text, std::size_t i, std::string_view thousands) {
  if (text.substr(i, thousands.size()) != thousands) return false;
  i += thousands.size();
  std::size_t end = i;
  return SkipDigits(text, end) == 3;
}

// The length of the decimal mark at i: the user's decimal separator, or, in a given text, "."
// or ",", which RuleValueFromText reads as it, unless that character groups thousands. 0 when
// there is none.
std::size_t DecimalMarkAt(std::string_view text, std::size_t i, const TNumberSeparators& separators,
                          TRateTextSource source) {
  const std::string_view rest = text.substr(i);
  if (!separators.Decimal.empty() && rest.starts_with(separators.Decimal)) return separators.Decimal.size();
  if (source == TRateTextSource::Typing) return 0;
  for (std::string_view mark : {std::string_view("."), std::string_view(",")}) {
    if (mark != separators.Thousands && rest.starts_with(mark)) return 1;
  }
  return 0;
}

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
  std::string s(TrimBlanks(text));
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

bool IsRateIdentifierText(std::string_view text, const TNumberSeparators& separators, TRateTextSource source) {
  const bool given = source == TRateTextSource::Given;
  if (given) text = TrimBlanks(text);
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  if (text.empty()) return true;
  std::size_t i = 0;
  const std::size_t integerDigits = SkipDigits(text, i);
  const std::string& thousands = separators.Thousands;
  if (given && !thousands.empty() && thousands != separators.Decimal && integerDigits >= 1 && integerDigits <= 3) {
    while (IsDigitGroupAt(text, i, thousands)) i += thousands.size() + 3;
  }
  std::size_t decimals = 0;
  if (const std::size_t mark = DecimalMarkAt(text, i, separators, source)) {
    i += mark;
    decimals = SkipDigits(text, i);
    if (decimals > 2) return false;
  }
  if (i != text.size()) return false;
  // Typing passes through a mark without digits ("-,"); a whole text holds at least one digit.
  return !given || integerDigits + decimals > 0;
}

std::uint8_t ReplacementByte(TExtended value) {
  return static_cast<std::uint8_t>(static_cast<std::uint64_t>(RoundHalfEvenToInt64(value)) & 0xFFu);
}

bool IsStorableRuleTarget(TExtended toValue) {
  // Outside these bounds no value rounds into the range; inside them every value can be rounded.
  // The comparisons are false for NaN.
  if (!(toValue >= kLowestRuleTarget - 0.5L && toValue <= kHighestRuleTarget + 0.5L)) return false;
  const std::int64_t rounded = RoundHalfEvenToInt64(toValue);
  return rounded >= kLowestRuleTarget && rounded <= kHighestRuleTarget;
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

TItemRateRemap::TRule TItemRateRemap::Reduce(const TRemapRule& rule) {
  TRule reduced;
  reduced.ToValue = rule.ToValue;
  // As TByteRule: only a whole number from 0 to 255 equals a byte (-0 equals 0; NaN nothing).
  const TExtended from = rule.FromValue;
  if (from >= 0 && from <= 255) {
    const auto whole = static_cast<std::uint8_t>(from);
    if (static_cast<TExtended>(whole) == from) reduced.From = whole;
  }
  return reduced;
}

TItemRateRemap::TItemRateRemap(const TRecordProfile& profile, const TRemapRule& rule1, const TRemapRule& rule2)
    : profile_(profile), rule1_(Reduce(rule1)), rule2_(Reduce(rule2)) {
  assert(profile.HasItemRateIds() && "profile has no item slots");
  FillTable();
}

void TItemRateRemap::ApplyRule(TRule& rule, std::uint8_t& id) {
  if (id != rule.From) return;
  if (rule.To < 0) rule.To = ReplacementByte(rule.ToValue);
  id = static_cast<std::uint8_t>(rule.To);
}

// Rule 2 sees what rule 1 left.
void TItemRateRemap::ApplyRules(std::uint8_t& id) {
  ApplyRule(rule1_, id);
  ApplyRule(rule2_, id);
}

void TItemRateRemap::FillTable() {
  for (unsigned value = 0; value < becomes_.size(); ++value) {
    unsigned id = value;
    std::uint16_t& becomes = becomes_[value];
    becomes = kNotYetRounded;
    if (static_cast<int>(id) == rule1_.From) {
      if (rule1_.To < 0) continue;
      id = static_cast<unsigned>(rule1_.To);
    }
    if (static_cast<int>(id) == rule2_.From) {
      if (rule2_.To < 0) continue;
      id = static_cast<unsigned>(rule2_.To);
    }
    becomes = static_cast<std::uint16_t>(id);
  }
}

void TItemRateRemap::Apply(TRecordBytes record) {
  const TItemRateIdPlaces places = profile_.ItemRateIdPlaces();
  assert(places.Last() < record.size() && "item slots run past the record");
  // The walk of the places by hand, four items at a time: the hot loop of a run.
  std::uint8_t* id = record.data() + places.First();
  const std::size_t stride = places.Stride();
  const std::size_t count = places.size();
  const std::uint16_t* const becomes = becomes_.data();
  std::size_t i = 0;
  // Four slots at a time, all four looked up before any is stored; where one of them needs the
  // rules themselves, the rest of the record goes slot by slot.
  for (; i + 4 <= count; i += 4, id += 4 * stride) {
    std::uint8_t* const a = id;
    std::uint8_t* const b = id + stride;
    std::uint8_t* const c = id + 2 * stride;
    std::uint8_t* const d = id + 3 * stride;
    const std::uint16_t wa = becomes[*a], wb = becomes[*b], wc = becomes[*c], wd = becomes[*d];
    if ((wa | wb | wc | wd) & kNotYetRounded) [[unlikely]] break;
    *a = static_cast<std::uint8_t>(wa);
    *b = static_cast<std::uint8_t>(wb);
    *c = static_cast<std::uint8_t>(wc);
    *d = static_cast<std::uint8_t>(wd);
  }
  for (; i < count; ++i, id += stride) {
    const std::uint16_t value = becomes_[*id];
    if (value == kNotYetRounded) {
      // A rule's first match in the run: its replacement is rounded here, or the run fails here.
      ApplyRules(*id);
      FillTable();
      continue;
    }
    *id = static_cast<std::uint8_t>(value);
  }
}

void RemapItemRateIds(TRecordBytes record, const TRecordProfile& profile, const TRemapRule& rule1,
                      const TRemapRule& rule2) {
  assert(profile.HasItemRateIds() && "profile has no item slots");
  assert(profile.LastItemRateIdOffset() < record.size() && "item slots run past the record");
  // The rules are compared as bytes: a record has 40 slots, and a run many records.
  TByteRule byteRule1(rule1);
  TByteRule byteRule2(rule2);
  for (const std::size_t at : profile.ItemRateIdPlaces()) {
    std::uint8_t& id = record[at];
    // Rule 2 sees what rule 1 left.
    byteRule1.Apply(id);
    byteRule2.Apply(id);
  }
}

}  // namespace tolmar
