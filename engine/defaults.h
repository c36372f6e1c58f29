// The starting values every front end shares: the cut-off date and the two item rate rules.
#pragma once

#include <string_view>

#include "engine/extended.h"
#include "engine/packed_date.h"
#include "engine/remap.h"

namespace tolmar {

// The cut-off date a window shows when it opens, and the one a command line runs with unless told.
inline constexpr TCalendarDate kDefaultCutoffDate{2011, 1, 1};

namespace defaults_detail {

// The value of a text of decimal digits, for texts that are written once here.
constexpr TExtended WholeNumber(std::string_view digits) {
  TExtended value = 0;
  for (const char digit : digits) value = value * 10 + (digit - '0');
  return value;
}

constexpr bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace defaults_detail

// A default rule: the item rate identifier From becomes To. Whole numbers, so that the texts read
// the same in every number notation: a window's fields show them, the usage text names them.
struct TDefaultRule {
  std::string_view FromText;
  std::string_view ToText;

  constexpr TRemapRule Rule() const {
    return {defaults_detail::WholeNumber(FromText), defaults_detail::WholeNumber(ToText)};
  }
};

inline constexpr TDefaultRule kDefaultRule1{"4", "0"};
inline constexpr TDefaultRule kDefaultRule2{"6", "0"};

static_assert(defaults_detail::AllDigits(kDefaultRule1.FromText) && defaults_detail::AllDigits(kDefaultRule1.ToText) &&
                  defaults_detail::AllDigits(kDefaultRule2.FromText) && defaults_detail::AllDigits(kDefaultRule2.ToText),
              "a default rule's texts are whole numbers, which every notation writes alike");

}  // namespace tolmar
