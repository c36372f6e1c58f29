// The rate identifier field's cases, one table for the field's rules (tests/ui/model) and for
// each view that draws the field: what typed keys leave, and the field's text with and without
// the focus.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "engine/extended.h"
#include "engine/remap.h"

namespace tolmar::testing {

inline const TNumberSeparators kPolishSeparators{",", "\xC2\xA0"};  // decimal comma, no-break space grouping
inline const TNumberSeparators kEnglishSeparators{".", ","};
inline const TNumberSeparators kGermanSeparators{",", "."};
inline const TNumberSeparators kPlainCSeparators{".", ""};  // the C locale: no grouping

inline constexpr std::size_t kCursorAtEnd = std::u16string::npos;

// Keys typed one by one into a text, the caret after each key taken.
struct TRateTypingCase {
  const char* Name;
  const TNumberSeparators& Separators;
  std::u16string Start;
  std::size_t Cursor;  // kCursorAtEnd: at the end
  std::u16string Keys;
  std::u16string Expected;
  int Refused;  // the keys the field refused
};

inline std::span<const TRateTypingCase> RateTypingCases() {
  static const TRateTypingCase cases[] = {
      {"digits", kPolishSeparators, u"", kCursorAtEnd, u"125", u"125", 0},
      {"comma types the separator", kPolishSeparators, u"12", kCursorAtEnd, u",", u"12,", 0},
      {"full stop types the separator", kPolishSeparators, u"12", kCursorAtEnd, u".", u"12,", 0},
      {"two decimals", kPolishSeparators, u"12", kCursorAtEnd, u".56", u"12,56", 0},
      {"third decimal refused", kPolishSeparators, u"12,56", kCursorAtEnd, u"7", u"12,56", 1},
      {"third decimal before the others refused", kPolishSeparators, u"12,56", 3, u"7", u"12,56", 1},
      {"digit before the separator", kPolishSeparators, u"2,56", 0, u"1", u"12,56", 0},
      {"letter refused", kPolishSeparators, u"4", kCursorAtEnd, u"a", u"4", 1},
      {"second separator refused", kPolishSeparators, u"1,5", kCursorAtEnd, u".", u"1,5", 1},
      {"separator first", kPolishSeparators, u"", kCursorAtEnd, u",5", u",5", 0},
      {"minus first", kPolishSeparators, u"", kCursorAtEnd, u"-3", u"-3", 0},
      {"minus after a digit refused", kPolishSeparators, u"3", kCursorAtEnd, u"-", u"3", 1},
      {"second minus refused", kPolishSeparators, u"-", kCursorAtEnd, u"-", u"-", 1},
      {"blank refused", kPolishSeparators, u"3", kCursorAtEnd, u" ", u"3", 1},
      {"plus refused", kPolishSeparators, u"", kCursorAtEnd, u"+", u"", 1},
      {"refusals change nothing between takes", kPolishSeparators, u"", kCursorAtEnd, u"1x2y,3z4", u"12,34", 3},
      {"no-break space, the grouping key, refused", kPolishSeparators, u"1", kCursorAtEnd, u"\u00A0", u"1", 1},
      {"english point", kEnglishSeparators, u"12", kCursorAtEnd, u".5", u"12.5", 0},
      {"english comma is the grouping key, refused", kEnglishSeparators, u"12", kCursorAtEnd, u",", u"12", 1},
      {"german comma", kGermanSeparators, u"12", kCursorAtEnd, u",25", u"12,25", 0},
      {"german point is the grouping key, refused", kGermanSeparators, u"12", kCursorAtEnd, u".", u"12", 1},
      {"C: comma types the point", kPlainCSeparators, u"4", kCursorAtEnd, u",5", u"4.5", 0},
  };
  return cases;
}

// A value given to the field: its text without and with the focus, and what that text reads back as.
struct TRateTextCase {
  const char* Name;
  const TNumberSeparators& Separators;
  TExtended Value;
  std::u16string Unfocused;
  std::u16string Focused;
  TExtended ReadBack;  // the value shown, as the run reads it from the text
};

inline std::span<const TRateTextCase> RateTextCases() {
  static const TRateTextCase cases[] = {
      {"4", kPolishSeparators, 4, u"4", u"4", 4},
      {"0 is empty with the focus", kPolishSeparators, 0, u"0", u"", 0},
      {"grouping", kPolishSeparators, 1234.5L, u"1\u00A0234,5", u"1234,5", 1234.5L},
      {"negative, two groups", kPolishSeparators, -1234567.25L, u"-1\u00A0234\u00A0567,25", u"-1234567,25",
       -1234567.25L},
      {"fraction below one", kPolishSeparators, 0.5L, u"0,5", u"0,5", 0.5L},
      {"rounded to two decimals", kPolishSeparators, 2.999L, u"3", u"3", 3},
      {"tiny negative shows no sign", kPolishSeparators, -0.001L, u"0", u"0", 0},
      {"english grouping", kEnglishSeparators, 1234.5L, u"1,234.5", u"1234.5", 1234.5L},
      {"three digits, no group", kEnglishSeparators, 999, u"999", u"999", 999},
      {"C: no grouping", kPlainCSeparators, 1234.5L, u"1234.5", u"1234.5", 1234.5L},
  };
  return cases;
}

}  // namespace tolmar::testing
