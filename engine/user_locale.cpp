// The system's regional settings read into the engine's date pattern and number separators.
#include "engine/user_locale.h"

#include <mutex>

#include "engine/platform/platform.h"

namespace tolmar {

// Starts from the defaults of TUserLocale and overwrites only what is usable, so each value falls
// back by itself: a date pattern that is refused leaves ShortDate as it was and still lets a
// stated separator through.
TUserLocale UserLocaleFrom(const TLocaleSettings& settings) {
  TUserLocale locale;
  if (!settings.ShortDate.empty()) {
    const auto pattern = settings.ShortDateNotation == TLocaleSettings::TNotation::Strftime
                             ? TDatePattern::FromStrftime(settings.ShortDate)
                             : TDatePattern::Parse(settings.ShortDate);
    if (pattern) locale.ShortDate = *pattern;
  }
  if (settings.Decimal) locale.Separators.Decimal = *settings.Decimal;
  // Presence is tested, not content: a stated empty separator replaces the default ",".
  if (settings.Thousands) locale.Separators.Thousands = *settings.Thousands;
  return locale;
}

TUserLocale UserLocale() {
  static std::once_flag once;
  static TUserLocale locale;
  // Concurrent first callers wait here until locale is filled; if the reading throws, the flag
  // stays unset and the next call tries again.
  std::call_once(once, [] { locale = UserLocaleFrom(UserLocaleSettings()); });
  return locale;
}

}  // namespace tolmar
