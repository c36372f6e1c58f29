// Packing, comparing and formatting of document dates.
#include "engine/packed_date.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>
#include <iterator>
#include <system_error>

#include "engine/bytes.h"
#include "engine/run_error.h"

namespace tolmar {

// Turns dates from one form into another: the four bytes of a record, a TPackedDate and text. A
// record's date comes in through Load, is compared as one integer by IsBeforeCutoff and becomes
// text through AppendPackedDateText, which checks it before a TDatePattern writes it. Iso and
// FromStrftime both lead to Parse, which splits a pattern into tokens that formatting later walks
// without changing them. Loading and packing check nothing, so an impossible date is noticed only
// when its text is asked for.
TPackedDate TPackedDate::Load(const std::uint8_t* bytes) {
  return TPackedDate{bytes[0], bytes[1], LoadLE16(bytes + 2)};
}

void TPackedDate::Store(std::uint8_t* bytes) const {
  bytes[0] = Day;
  bytes[1] = Month;
  StoreLE16(bytes + 2, Year);
}

std::int32_t TPackedDate::SignedValue() const {
  // Year takes the highest bits and Day the lowest, so comparing two values compares years, then
  // months, then days. 2 January 1979 gives 2 + 256 * 1 + 65536 * 1979 = 129696002. The parts are
  // widened to unsigned first, so that a large Year may reach the top bit.
  const std::uint32_t value = static_cast<std::uint32_t>(Day) | (static_cast<std::uint32_t>(Month) << 8) |
                              (static_cast<std::uint32_t>(Year) << 16);
  return static_cast<std::int32_t>(value);  // two's complement since C++20
}

// Narrows without checking: Day and Month keep their low 8 bits and Year its low 16, so a Year of
// 65537 would become 1. The caller passes a date already in range.
TPackedDate PackDate(const TCalendarDate& date) {
  return TPackedDate{static_cast<std::uint8_t>(date.Day), static_cast<std::uint8_t>(date.Month),
                     static_cast<std::uint16_t>(date.Year)};
}

bool IsBeforeCutoff(TPackedDate record, TPackedDate cutoff) {
  // Equal dates are not before the cut-off. A record without a date has the value 0 and so counts
  // as before every cut-off with a positive value.
  return cutoff.SignedValue() > record.SignedValue();
}

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The decimal digits of value (with its minus sign), zeros put in front up to width characters
// (width is at most 4). Built in place and appended at once: every log line has three of these,
// and a calendar date's parts (0 to 9999) take the short way, digit by digit.
void AppendZeroPadded(std::string& out, int value, int width) {
  assert(width <= 4 && "date tokens are at most four digits wide");
  if (value >= 0 && value <= 9999) {
    char text[4];
    const int digits = value >= 1000 ? 4 : value >= 100 ? 3 : value >= 10 ? 2 : 1;
    const int length = std::max(digits, width);
    // Fills from the right and goes on once value has run out, which makes the leading zeros: 7
    // with width 2 puts down '7', then '0', and reads "07".
    for (int i = length - 1; i >= 0; --i, value /= 10) text[i] = static_cast<char>('0' + value % 10);
    out.append(text, static_cast<std::size_t>(length));
    return;
  }
  // Only a negative value or one above 9999 gets here. Padding stops at four characters, so the
  // longest text is the 11 characters of -2147483648.
  char text[16];
  char digits[12];
  const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), value);
  assert(error == std::errc() && "an int has at most 11 characters");
  const int length = static_cast<int>(end - digits);
  char* p = text;
  for (int i = length; i < width; ++i) *p++ = '0';
  std::memcpy(p, digits, static_cast<std::size_t>(length));
  out.append(text, p + length);
}

}  // namespace

int DaysInMonth(int year, int month) {
  // The month indexes the table below, and an assert may be compiled out, so callers make sure of
  // the range first.
  assert(month >= 1 && month <= 12 && "a month is 1 to 12");
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidCalendarDate(int year, int month, int day) {
  // The month is checked before DaysInMonth is called, which needs it in range.
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  return day >= 1 && day <= DaysInMonth(year, month);
}

std::optional<TCalendarDate> ParseIsoDate(std::string_view text) {
  // The length comes first: it keeps the two index checks and every read of number inside the
  // text.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto number = [&text](std::size_t at, std::size_t width) -> std::optional<int> {
    int value = 0;
    for (std::size_t i = at; i < at + width; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
  // Digits alone are not enough: "2023-02-29" reads as 2023, 2 and 29 and is refused here, as that
  // February has 28 days.
  if (!year || !month || !day || !IsValidCalendarDate(*year, *month, *day)) return std::nullopt;
  return TCalendarDate{*year, *month, *day};
}

std::optional<TDatePattern> TDatePattern::Parse(std::string_view pattern) {
  TDatePattern result;
  result.text_ = std::string(pattern);
  bool hasDay = false, hasMonth = false, hasYear = false;
  // Joins neighbouring literal pieces into one token, so the ". " between two numbers is one token
  // although Parse meets it character by character.
  auto appendLiteral = [&result](std::string_view text) {
    if (!result.tokens_.empty() && result.tokens_.back().Kind == TTokenKind::Literal) {
      result.tokens_.back().Literal += text;
    } else {
      result.tokens_.push_back({TTokenKind::Literal, std::string(text)});
    }
  };
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\'') {
      const std::size_t close = pattern.find('\'', i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      // Two quotes side by side stand for one quote character; otherwise the text between the
      // quotes is taken as it is, letters d, M and y included.
      appendLiteral(close == i + 1 ? std::string_view("'") : pattern.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    if (c != 'd' && c != 'M' && c != 'y') {
      appendLiteral(pattern.substr(i, 1));
      ++i;
      continue;
    }
    // The length of a run of one letter picks the token, so the whole run is taken before
    // deciding.
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    i += run;
    if (c == 'd') {
      if (run > 2) return std::nullopt;  // day names are not numeric
      result.tokens_.push_back({run == 1 ? TTokenKind::Day : TTokenKind::Day2, {}});
      hasDay = true;
    } else if (c == 'M') {
      if (run > 2) return std::nullopt;  // month names are not numeric
      result.tokens_.push_back({run == 1 ? TTokenKind::Month : TTokenKind::Month2, {}});
      hasMonth = true;
    } else {
      // Three or more letters y all give the four-digit year.
      result.tokens_.push_back(
          {run == 1 ? TTokenKind::Year1 : run == 2 ? TTokenKind::Year2 : TTokenKind::Year4, {}});
      hasYear = true;
    }
  }
  if (!hasDay || !hasMonth || !hasYear) return std::nullopt;
  return result;
}

const TDatePattern& TDatePattern::Iso() {
  // The dereference relies on this fixed pattern parsing. It is parsed on the first call, and
  // later calls share the same object.
  static const TDatePattern iso = *Parse("yyyy-MM-dd");
  return iso;
}

std::optional<TDatePattern> TDatePattern::FromStrftime(std::string_view format) {
  // Rewrites the format in the notation of Parse, which then applies its own rules: "%d.%m.%Y"
  // becomes "dd.MM.yyyy", and a format without a year is refused there.
  std::string pattern;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%') {
      if (c == '\'') {
        pattern += "''";
      } else if (c == 'd' || c == 'M' || c == 'y') {
        // Quoted, or Parse would take the plain letter for a token.
        pattern += '\'';
        pattern += c;
        pattern += '\'';
      } else {
        pattern += c;
      }
      continue;
    }
    // Steps to the letter after the percent sign; a format that ends in a lone percent sign is
    // refused.
    if (++i == format.size()) return std::nullopt;
    switch (format[i]) {
      case 'd': pattern += "dd"; break;
      case 'e': pattern += "d"; break;
      case 'm': pattern += "MM"; break;
      case 'y': pattern += "yy"; break;
      case 'Y': pattern += "yyyy"; break;
      case 'D': pattern += "MM/dd/yy"; break;
      case 'F': pattern += "yyyy-MM-dd"; break;
      case '%': pattern += '%'; break;
      default: return std::nullopt;
    }
  }
  return Parse(pattern);
}

std::string TDatePattern::Format(const TCalendarDate& date) const {
  std::string text;
  AppendFormatted(text, date);
  return text;
}

void TDatePattern::AppendFormatted(std::string& out, const TCalendarDate& date) const {
  // Every log line has a date: its text is put together in a small buffer and appended at once.
  // A calendar date's parts take at most four digits; anything else takes the long way.
  constexpr std::size_t kRoom = 64;
  char text[kRoom];
  std::size_t used = 0;
  // Must run before anything is appended to out directly, or the pieces would come out in the
  // wrong order.
  const auto flush = [&] {
    out.append(text, used);
    used = 0;
  };
  const auto digits = [&](int value, int width) {
    if (value < 0 || value > 9999) {
      flush();
      AppendZeroPadded(out, value, width);
      return;
    }
    // Four is the most a number takes here, as the value is at most 9999 and the widths asked for
    // below are at most 4.
    if (used + 4 > kRoom) flush();
    const int count = std::max(value >= 1000 ? 4 : value >= 100 ? 3 : value >= 10 ? 2 : 1, width);
    for (int i = count - 1; i >= 0; --i, value /= 10) text[used + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    used += static_cast<std::size_t>(count);
  };
  for (const TToken& token : tokens_) {
    switch (token.Kind) {
      case TTokenKind::Literal:
        // A literal may be longer than the whole buffer, so one that does not fit goes straight to
        // out.
        if (used + token.Literal.size() > kRoom) {
          flush();
          out += token.Literal;
        } else {
          std::memcpy(text + used, token.Literal.data(), token.Literal.size());
          used += token.Literal.size();
        }
        break;
      case TTokenKind::Day: digits(date.Day, 1); break;
      case TTokenKind::Day2: digits(date.Day, 2); break;
      case TTokenKind::Month: digits(date.Month, 1); break;
      case TTokenKind::Month2: digits(date.Month, 2); break;
      // The short years keep the last two digits: 2005 gives "5" for y and "05" for yy.
      case TTokenKind::Year1: digits(date.Year % 100, 1); break;
      case TTokenKind::Year2: digits(date.Year % 100, 2); break;
      case TTokenKind::Year4: digits(date.Year, 4); break;
    }
  }
  flush();
}

std::string PackedDateText(TPackedDate date, const TDatePattern& pattern) {
  std::string text;
  AppendPackedDateText(text, date, pattern);
  return text;
}

void AppendPackedDateText(std::string& out, TPackedDate date, const TDatePattern& pattern) {
  // Checked before anything is appended, so out is unchanged when this throws.
  ThrowIfNoDateText(date);
  if (date.SignedValue() == 0) date = TPackedDate{2, 1, 1979};
  // The order of the parts turns round here: a packed date starts with the day, a calendar date
  // with the year.
  pattern.AppendFormatted(out, TCalendarDate{date.Year, date.Month, date.Day});
}

void ThrowIfNoDateText(TPackedDate date) {
  // Zero is let through first, as the calendar check would refuse its year 0.
  if (date.SignedValue() != 0 && !IsValidCalendarDate(date.Year, date.Month, date.Day)) {
    throw TRunError(std::string(kInvalidDateText));
  }
}

}  // namespace tolmar
