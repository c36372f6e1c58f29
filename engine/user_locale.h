// The user's regional settings as the engine uses them: the short date pattern and the number separators.
#pragma once

#include "engine/packed_date.h"
#include "engine/platform/platform.h"
#include "engine/remap.h"

namespace tolmar {

struct TUserLocale {
  TDatePattern ShortDate = TDatePattern::Iso();
  TNumberSeparators Separators;
};

// The settings the system states (UserLocaleSettings), read once. A short date setting that is
// not numeric (day or month names), or none at all, gives yyyy-MM-dd.
TUserLocale UserLocale();

// The same reading of any stated settings.
TUserLocale UserLocaleFrom(const TLocaleSettings& settings);

}  // namespace tolmar
