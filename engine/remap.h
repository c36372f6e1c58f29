// Item VAT rate identifier remapping by two chained rules, and rule values read from field texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "extended.h"
#include "record_profile.h"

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

// The byte stored for a rule's ToValue: rounded half-even to a signed 64-bit integer,
// then its low 8 bits. Throws "Invalid floating point operation" when it cannot be rounded.
std::uint8_t ReplacementByte(TExtended value);

// Applies rule1, then rule2 (to what rule1 left) to every item slot's identifier byte.
void RemapItemRateIds(TRecordBytes record, const TRecordProfile& profile, const TRemapRule& rule1,
                      const TRemapRule& rule2);

}  // namespace tolmar
