// The log line of a record: prefix, date, blank, identifier where the layout has one, number.
#include <gtest/gtest.h>

#include "engine/conversion_run.h"
#include "engine/run_error.h"
#include "tests/support/record_builder.h"
#include "tests/support/test_support.h"

namespace tolmar {
namespace {

using testing::Bytes;

constexpr TRecordProfile kWithId{.RecordSize = 300, .DateOffset = 19, .NumberOffset = 8, .NumberCapacity = 10,
                                 .IdOffset = 4};
constexpr TRecordProfile kWithoutId{.RecordSize = 300, .DateOffset = 27, .NumberOffset = 6, .NumberCapacity = 20};
static_assert(IsConsistentProfile(kWithId) && IsConsistentProfile(kWithoutId));

TEST(LogLine, IsBuiltFromDateIdentifierAndNumber) {
  struct Case {
    const char* name;
    const TRecordProfile& profile;
    std::int32_t id;
    std::string number;  // Windows-1250 bytes
    int lengthByte;      // -1: the number's length
    const char* line;
  };
  const Case cases[] = {
      {"identifier then number", kWithId, 1234, "MM-17", -1, "zapis:2011-01-05 1234MM-17"},
      {"negative identifier", kWithId, -1, "A", -1, "zapis:2011-01-05 -1A"},
      {"largest identifier", kWithId, 2147483647, "", -1, "zapis:2011-01-05 2147483647"},
      {"empty number ends with the identifier", kWithId, 7, "XYZ", 0, "zapis:2011-01-05 7"},
      {"no identifier in the layout", kWithoutId, 99, "17/2011", -1, "zapis:2011-01-05 17/2011"},
      {"empty number ends with the blank", kWithoutId, 0, "", -1, "zapis:2011-01-05 "},
      {"Polish letters from Windows-1250", kWithoutId, 0, "\xA5\xB9\xC6\xE6\xCA\xEA\xA3\xB3\xD1\xF1\xD3\xF3\x8C\x9C\x8F\x9F\xAF\xBF",
       -1, "zapis:2011-01-05 ĄąĆćĘęŁłŃńÓóŚśŹźŻż"},
      // No character stands for it: shown as the replacement character, never as the C1 control
      // U+0081 of the same code, which a terminal may obey.
      {"unassigned byte", kWithoutId, 0, "\x81", -1, "zapis:2011-01-05 \uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes record(c.profile.RecordSize, 0);
    testing::TRecordBuilder build(c.profile, record);
    build.Date({2011, 1, 5}).Number(c.number);
    if (c.profile.IdOffset) build.Id(c.id);
    if (c.lengthByte >= 0) build.NumberLength(static_cast<std::uint8_t>(c.lengthByte));
    EXPECT_EQ(LogLine(TRecordOutcome::Converted, record, c.profile, TDatePattern::Iso()), c.line);
  }
}

TEST(LogLine, LengthByteAboveCapacityRunsOnIntoTheFollowingFields) {
  Bytes record(kWithId.RecordSize, 'x');
  testing::TRecordBuilder build(kWithId, record);
  build.Id(5).Number("0123456789").NumberLength(14);  // 10 characters, then the date's 4 bytes
  build.Date({0x4443, 'B', 'A'});                       // day 'A', month 'B': no calendar date...
  EXPECT_THROW(LogLine(TRecordOutcome::Copied, record, kWithId, TDatePattern::Iso()), TRunError);

  build.Date({2011, 1, 5});
  record[23] = 'Q';
  build.NumberLength(16);
  // ...so with a real date the text shows its bytes: 05 01 DB 07, then "Q" and "x"; the
  // control bytes 05, 01 and 07 as their pictures U+2405, U+2401, U+2407.
  EXPECT_EQ(LogLine(TRecordOutcome::Copied, record, kWithId, TDatePattern::Iso()),
            "b/z:2011-01-05 50123456789\u2405\u2401\xC5\xB0\u2407Qx");
}

// A number's bytes never break the line, forge another or reach a terminal as a command.
TEST(LogLine, ControlCharactersOfTheNumberAreShownAsTheirPictures) {
  struct Case {
    const char* name;
    std::string number;  // Windows-1250 bytes
    std::string shown;   // the number's part of the line
  };
  const Case cases[] = {
      {"a line break and a forged prefix", "A\nzapis:\x1B]", "A\u240Azapis:\u241B]"},
      {"carriage return and tab", "1\r2\t3", "1\u240D2\u24093"},
      {"the first and the last control byte, and DEL", std::string("\x00\x1F\x7F", 3), "\u2400\u241F\u2421"},
      {"letters beyond ASCII stay as they are", "\xA3\xF3" "d\x9F", "\u0141\u00F3d\u017A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes record(kWithoutId.RecordSize, 0);
    testing::TRecordBuilder(kWithoutId, record).Date({2010, 12, 30}).Number(c.number);
    EXPECT_EQ(LogLine(TRecordOutcome::Copied, record, kWithoutId, TDatePattern::Iso()), "b/z:2010-12-30 " + c.shown);
  }
}

TEST(LogLine, UsesTheDatePattern) {
  Bytes record(kWithoutId.RecordSize, 0);
  testing::TRecordBuilder(kWithoutId, record).Date({2010, 12, 30}).Number("17/2011");
  EXPECT_EQ(LogLine(TRecordOutcome::Copied, record, kWithoutId, *TDatePattern::Parse("dd.MM.yyyy")),
            "b/z:30.12.2010 17/2011");
}

}  // namespace
}  // namespace tolmar
