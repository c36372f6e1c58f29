// Packed dates: the cut-off comparison, the date text and the date patterns.
#include "engine/packed_date.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/run_error.h"

namespace tolmar {
namespace {

// Takes the bytes in stored order: day, month, low byte of the year, high byte of the year. The
// tests can so write patterns that name no calendar date. For example (0x1F, 0x0C, 0xDA, 0x07) is
// day 31, month 12, year 0x07DA = 2010.
TPackedDate FromBytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
  const std::uint8_t bytes[4] = {b0, b1, b2, b3};
  return TPackedDate::Load(bytes);
}

TEST(PackedDate, StoresDayMonthAndLittleEndianYear) {
  const TPackedDate date = PackDate({2011, 1, 1});
  std::uint8_t bytes[4] = {};
  date.Store(bytes);
  // 2011 is 0x07DB, so the low byte DB comes before the high byte 07.
  EXPECT_EQ(bytes[0], 0x01);
  EXPECT_EQ(bytes[1], 0x01);
  EXPECT_EQ(bytes[2], 0xDB);
  EXPECT_EQ(bytes[3], 0x07);
  EXPECT_EQ(date.SignedValue(), 131793153);  // 1 + 256 + 65536 * 2011
  // Load must undo Store exactly, whatever the byte order of the machine.
  EXPECT_EQ(TPackedDate::Load(bytes), date);
}

// The year fills the upper 16 bits, then month, then day, so comparing the signed values orders by
// year, month and day without checking that the date exists. From year 32768 on the sign bit is
// set, and such a record sorts before the cut-off.
TEST(PackedDate, CutoffTestIsOneSignedComparison) {
  struct Case {
    const char* name;
    TPackedDate record;
    bool before;  // against the cut-off 1 January 2011
  };
  // The comparison is strict: a record equal to the cut-off is not before it. Day 0 month 0 of
  // 2011 is 65536 * 2011 = 131792896, which is 257 below the cut-off's 131793153, so it counts as
  // before.
  const Case cases[] = {
      {"on the cut-off day", FromBytes(0x01, 0x01, 0xDB, 0x07), false},
      {"31 December 2010", FromBytes(0x1F, 0x0C, 0xDA, 0x07), true},
      {"no date (0)", FromBytes(0, 0, 0, 0), true},
      {"day 0 month 0 of 2011", FromBytes(0, 0, 0xDB, 0x07), true},
      {"month 13 of 2010", FromBytes(1, 13, 0xDA, 0x07), true},
      {"year 32768 is negative", FromBytes(1, 1, 0x00, 0x80), true},
      {"year 65535 is negative", FromBytes(31, 12, 0xFF, 0xFF), true},
      {"2 January 2011", FromBytes(2, 1, 0xDB, 0x07), false},
      {"year 32767", FromBytes(1, 1, 0xFF, 0x7F), false},
  };
  const TPackedDate cutoff = PackDate({2011, 1, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsBeforeCutoff(c.record, cutoff), c.before);
  }
  // Month 13 of 2010 sorts after every day of December 2010.
  EXPECT_FALSE(IsBeforeCutoff(FromBytes(1, 13, 0xDA, 0x07), PackDate({2010, 12, 31})));
}

TEST(PackedDate, TextFollowsThePatternAndRefusesImpossibleDates) {
  const auto dmy = *TDatePattern::Parse("dd.MM.yyyy");
  const auto iso = TDatePattern::Iso();
  struct Case {
    const char* name;
    TPackedDate date;
    // A reference, so dmy and iso have to be declared ahead of the table and outlive it.
    const TDatePattern& pattern;
    const char* text;  // nullptr: "Invalid argument to date encode"
  };
  // Only the all-zero value gets a substitute date; day 0 month 0 with a year set is refused. The
  // year bytes at the limits are 0x270F = 9999, the last accepted, and 0x2710 = 10000, the first
  // refused. 1900 is divisible by 100 but not by 400, so it has no 29 February.
  const Case cases[] = {
      {"iso", FromBytes(5, 1, 0xDB, 0x07), iso, "2011-01-05"},
      {"dmy", FromBytes(5, 1, 0xDB, 0x07), dmy, "05.01.2011"},
      {"zero reads as 2 January 1979", FromBytes(0, 0, 0, 0), iso, "1979-01-02"},
      {"29 February of a leap year", FromBytes(29, 2, 0xD0, 0x07), iso, "2000-02-29"},
      {"year 1", FromBytes(1, 1, 1, 0), iso, "0001-01-01"},
      {"year 9999", FromBytes(31, 12, 0x0F, 0x27), iso, "9999-12-31"},
      {"day 0 month 0", FromBytes(0, 0, 0xDB, 0x07), iso, nullptr},
      {"29 February 1900", FromBytes(29, 2, 0x6C, 0x07), iso, nullptr},
      {"31 April", FromBytes(31, 4, 0xDB, 0x07), iso, nullptr},
      {"month 13", FromBytes(1, 13, 0xDA, 0x07), iso, nullptr},
      {"year 0", FromBytes(1, 1, 0, 0), iso, nullptr},
      {"year 10000", FromBytes(1, 1, 0x10, 0x27), iso, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.text) {
      EXPECT_EQ(PackedDateText(c.date, c.pattern), c.text);
    } else {
      // Caught by hand because the message is compared as well as the type. ADD_FAILURE marks the
      // case as failed if the call returns normally, and the loop still goes on to the next case.
      try {
        PackedDateText(c.date, c.pattern);
        ADD_FAILURE() << "no failure";
      } catch (const TRunError& e) {
        EXPECT_EQ(e.Text(), "Invalid argument to date encode");
      }
    }
  }
}

TEST(DatePattern, FormatsEveryToken) {
  struct Case {
    const char* pattern;
    TCalendarDate date;
    const char* text;
  };
  // A single d or M drops the leading zero, a double one pads to two digits. Both y and yy give
  // the last two digits of the year, while yyyy pads to four, so 987 becomes 0987. Quoted text is
  // copied without its quotes, which keeps the d of 'de' from being read as a day.
  const Case cases[] = {
      {"d.M.yy", {2005, 3, 7}, "7.3.05"},
      {"dd/MM/yyyy", {2005, 3, 7}, "07/03/2005"},
      {"yyyy-MM-dd", {987, 11, 23}, "0987-11-23"},
      {"M/d/y", {2011, 1, 5}, "1/5/11"},
      {"dd 'de' MM yyyy", {2011, 1, 5}, "05 de 01 2011"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const auto pattern = TDatePattern::Parse(c.pattern);
    // Stops the test here, since the next line dereferences the result.
    ASSERT_TRUE(pattern);
    EXPECT_EQ(pattern->Format(c.date), c.text);
  }
  // Refused are day and month names (ddd, MMM), patterns that lack the day, month or year, and a
  // quote that is never closed.
  for (const char* notNumeric : {"ddd dd.MM.yyyy", "dd MMM yyyy", "dd.MM", "yyyy", "'dd"}) {
    SCOPED_TRACE(notNumeric);
    EXPECT_FALSE(TDatePattern::Parse(notNumeric));
  }
}

TEST(DatePattern, ReadsTheCLibraryDateFormat) {
  struct Case {
    const char* format;
    const char* text;  // of 5 January 2011; nullptr when not numeric
  };
  // %F stands for %Y-%m-%d and %D for %m/%d/%y. strftime pads %e with a blank, but the expected
  // text here is "5.01.11" without one. A month name (%b) and the locale's own format (%x) give no
  // pattern.
  const Case cases[] = {
      {"%d.%m.%Y", "05.01.2011"},  // pl_PL, de_DE
      {"%m/%d/%Y", "01/05/2011"},  // en_US
      {"%Y-%m-%d", "2011-01-05"},
      {"%F", "2011-01-05"},
      {"%D", "01/05/11"},
      {"%e.%m.%y", "5.01.11"},
      {"%d %b %Y", nullptr},
      {"%x", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const auto pattern = TDatePattern::FromStrftime(c.format);
    if (!c.text) {
      EXPECT_FALSE(pattern);
      continue;
    }
    ASSERT_TRUE(pattern);
    EXPECT_EQ(pattern->Format({2011, 1, 5}), c.text);
  }
}

TEST(Calendar, MonthLengthsFollowTheGregorianLeapYears) {
  struct Row {
    int year, month, days;
  };
  // February covers each branch of the leap year rule: 2012 and 9996 divide by 4, 1900 by 100 but
  // not 400, 2000 by 400.
  const Row rows[] = {{2011, 1, 31}, {2011, 2, 28}, {2012, 2, 29}, {1900, 2, 28}, {2000, 2, 29},
                      {2011, 4, 30}, {2011, 12, 31}, {1, 2, 28}, {9996, 2, 29}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.year) + "-" + std::to_string(row.month));
    EXPECT_EQ(DaysInMonth(row.year, row.month), row.days);
    EXPECT_TRUE(IsValidCalendarDate(row.year, row.month, row.days));
    // One day past the month's end must be refused, not carried into the next month; this also
    // ties the validity check to DaysInMonth.
    EXPECT_FALSE(IsValidCalendarDate(row.year, row.month, row.days + 1));
  }
}

TEST(Calendar, IsoDatesAreTenCharactersNamingADay) {
  EXPECT_EQ(ParseIsoDate("2011-01-01"), (TCalendarDate{2011, 1, 1}));
  EXPECT_EQ(ParseIsoDate("0001-01-01"), (TCalendarDate{1, 1, 1}));
  EXPECT_EQ(ParseIsoDate("9999-12-31"), (TCalendarDate{9999, 12, 31}));
  EXPECT_EQ(ParseIsoDate("2000-02-29"), (TCalendarDate{2000, 2, 29}));
  // The first six have the right shape but name no day; the rest break the shape. "+011-01-01" is
  // ten characters long with its dashes in place, so only a check that each remaining character is
  // a digit refuses it.
  for (const char* text : {"1900-02-29", "2011-04-31", "2011-13-01", "2011-00-10", "2011-01-00", "0000-01-01",
                           "2011-01-1", "2011/01/01", " 2011-01-01", "2011-01-01 ", "20110101", "2011", "2011-01",
                           "+011-01-01", "2011-0a-01", ""}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseIsoDate(text));
  }
}

}  // namespace
}  // namespace tolmar
