// Item VAT rate identifier remapping by two chained rules, and rule values read from field texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/extended.h"
#include "engine/record_profile.h"

namespace tolmar {

struct TRemapRule {
  TExtended FromValue = 0;
  TExtended ToValue = 0;
};

// The user's number separators (UTF-8 strings; the thousands separator may be empty).
struct TNumberSeparators {
  std::string Decimal = ".";
  std::string Thousands = ",";
};

// The value of a rate identifier field's text; never fails (a text that is no number reads as 0).
TExtended RuleValueFromText(std::string_view text, const TNumberSeparators& separators);

// How a rate identifier text reaches the program, which decides how much of the grammar it may use.
enum class TRateTextSource {
  // A field's text as the user types it, one key at a time: an optional minus sign, digits, and
  // the decimal separator followed by at most two digits. The steps typing passes through count
  // ("", "-", "4,"); blanks, grouping and other marks do not (the field turns "." and "," into
  // the decimal separator before it asks).
  Typing,
  // A whole text given at once (a command-line rule): the blanks RuleValueFromText drops may
  // surround it, digits may be grouped by threes with the thousands separator, and "." and ","
  // stand for the decimal separator unless one of them groups thousands; at most two decimals,
  // and at least one digit unless the text is empty or a lone minus sign (both read as 0).
  Given,
};

// Whether a rate identifier field may hold text (UTF-8): a number RuleValueFromText reads as
// the user meant it, with at most two decimals.
bool IsRateIdentifierText(std::string_view text, const TNumberSeparators& separators, TRateTextSource source);

// The byte stored for a rule's ToValue: rounded half-even to a signed 64-bit integer,
// then its low 8 bits. Throws "Invalid floating point operation" when it cannot be rounded.
std::uint8_t ReplacementByte(TExtended value);

// The rate identifiers a rule may write: an item's identifier is one byte.
inline constexpr int kLowestRuleTarget = 0;
inline constexpr int kHighestRuleTarget = 255;

// Whether a rule's ToValue, rounded as the run rounds it (half to even), is an identifier from
// kLowestRuleTarget to kHighestRuleTarget: 255.4 and -0.5 are (255 and 0), 255.5 and -0.51 are
// not (256 and -1), nor NaN, an infinity or a value too large to round. Every front end refuses a
// rule whose target is not, before anything is opened: the run would store the low 8 bits of
// the rounded value (300 as 44, -1 as 255), so that one typo rewrites every matching item to
// another rate, or stop at the first item that matches. A FromValue outside the range matches no
// identifier and is harmless.
bool IsStorableRuleTarget(TExtended toValue);

// Applies rule1, then rule2 (to what rule1 left) to every item slot's identifier byte.
void RemapItemRateIds(TRecordBytes record, const TRecordProfile& profile, const TRemapRule& rule1,
                      const TRemapRule& rule2);

// The same for every record of a run: each rule is reduced once to the one byte value it can
// equal, and its replacement is rounded when the rule first matches in the run (rounding may
// fail, and fails at the same slot of the same record as RemapItemRateIds would). A table then
// gives every byte value what the two rules make of it, so that a slot costs one look-up.
class TItemRateRemap {
 public:
  TItemRateRemap(const TRecordProfile& profile, const TRemapRule& rule1, const TRemapRule& rule2);
  void Apply(TRecordBytes record);

 private:
  struct TRule {
    int From = -1;  // the byte value the rule equals, or -1: none
    TExtended ToValue = 0;
    int To = -1;    // the rounded replacement, once the rule has matched
  };
  // In the table: a byte value whose slot must go through the rules themselves, as a rule it
  // meets has not rounded its replacement yet.
  static constexpr std::uint16_t kNotYetRounded = 0x100;

  static TRule Reduce(const TRemapRule& rule);
  static void ApplyRule(TRule& rule, std::uint8_t& id);
  void ApplyRules(std::uint8_t& id);
  void FillTable();

  const TRecordProfile& profile_;
  TRule rule1_;
  TRule rule2_;
  std::array<std::uint16_t, 256> becomes_{};  // what the rules make of each byte value, or kNotYetRounded
};

}  // namespace tolmar
