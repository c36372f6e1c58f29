// The 4-byte packed document date, the cut-off test and the date's text in a numeric pattern.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmar {

// A calendar date without time of day, as the cut-off date picker holds it.
struct TCalendarDate {
  int Year = 1;
  int Month = 1;
  int Day = 1;
  friend bool operator==(const TCalendarDate&, const TCalendarDate&) = default;
};

// The bytes of a packed date in a record.
inline constexpr std::size_t kPackedDateSize = 4;

// Day byte, Month byte, 16-bit little-endian Year. Read as one 32-bit little-endian
// integer the value is Day + 256 * Month + 65536 * Year; 0 means "no date".
struct TPackedDate {
  std::uint8_t Day = 0;
  std::uint8_t Month = 0;
  std::uint16_t Year = 0;

  static TPackedDate Load(const std::uint8_t* bytes);
  void Store(std::uint8_t* bytes) const;
  // The four bytes as one signed 32-bit integer: a Year of 32768 or more is negative.
  std::int32_t SignedValue() const;
  friend bool operator==(const TPackedDate&, const TPackedDate&) = default;
};

TPackedDate PackDate(const TCalendarDate& date);

// A record is dated before the cut-off only when its value, read as a signed 32-bit
// integer, is strictly less than the cut-off's. No field is validated first.
bool IsBeforeCutoff(TPackedDate record, TPackedDate cutoff);

// The Gregorian calendar: month 1 to 12; years 1 to 9999 are the ones a date may have.
int DaysInMonth(int year, int month);
bool IsValidCalendarDate(int year, int month, int day);
// A date written YYYY-MM-DD (exactly ten characters, digits only), or nullopt when the text is
// not one or names no calendar date.
std::optional<TCalendarDate> ParseIsoDate(std::string_view text);

// A numeric short date pattern: tokens d, dd, M, MM, y, yy, yyyy; everything else,
// and text in single quotes, is literal.
class TDatePattern {
 public:
  // Refuses (nullopt) a pattern with tokens that are not numeric (ddd, MMM, ...)
  // or without day, month and year.
  static std::optional<TDatePattern> Parse(std::string_view pattern);
  static const TDatePattern& Iso();  // yyyy-MM-dd
  // From a C library date format (nl_langinfo(D_FMT)): %d %e %m %y %Y %D %F and literals.
  // Anything else (month names, %x, ...) is not numeric: nullopt.
  static std::optional<TDatePattern> FromStrftime(std::string_view format);

  std::string Format(const TCalendarDate& date) const;
  // The same, appended to out: a run builds every log line in one buffer.
  void AppendFormatted(std::string& out, const TCalendarDate& date) const;
  const std::string& Text() const { return text_; }

 private:
  enum class TTokenKind { Literal, Day, Day2, Month, Month2, Year1, Year2, Year4 };
  struct TToken {
    TTokenKind Kind;
    std::string Literal;
  };
  std::string text_;
  std::vector<TToken> tokens_;
};

// The record's date as the user's short date: value 0 reads as 2 January 1979; a non-zero
// value that is not a calendar date (year 1..9999) throws TRunError "Invalid argument to date encode".
std::string PackedDateText(TPackedDate date, const TDatePattern& pattern);
// The same, appended to out.
void AppendPackedDateText(std::string& out, TPackedDate date, const TDatePattern& pattern);
// Throws as PackedDateText does, for a date it could give no text, without making the text.
void ThrowIfNoDateText(TPackedDate date);

}  // namespace tolmar
