// Rule values from field texts, the replacement byte, and the chained remapping of item slots.
#include "engine/remap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>
#include <limits>
#include <optional>
#include <ranges>
#include <vector>

#include "engine/run_error.h"

namespace tolmar {
namespace {

constexpr TRecordProfile kItemsProfile{
    .RecordSize = 300,
    .DateOffset = 19,
    .NumberOffset = 8,
    .NumberCapacity = 10,
    .IdOffset = 4,
    .ItemRateIdOffset = 20 + 1,  // odd offsets on purpose: the layout is packed
    .ItemStride = 7,
    .ItemCount = 4,
    .ConvertedSteps = {ConversionStep::RemapItemRateIds, ConversionStep::AppendLogLine},
};
static_assert(IsConsistentProfile(kItemsProfile));

std::vector<std::uint8_t> RecordWithItems(std::initializer_list<std::uint8_t> ids) {
  std::vector<std::uint8_t> record(kItemsProfile.RecordSize, 0xA5);
  std::size_t i = 0;
  for (std::uint8_t id : ids) record[kItemsProfile.ItemRateIdOffsetOf(i++)] = id;
  return record;
}

std::vector<std::uint8_t> ItemIds(const std::vector<std::uint8_t>& record) {
  std::vector<std::uint8_t> ids;
  for (const std::size_t at : kItemsProfile.ItemRateIdPlaces()) ids.push_back(record[at]);
  return ids;
}

TEST(RecordProfile, ItemRateIdsAreStrideApartFromTheFirst) {
  struct Row {
    std::size_t offset;
    std::optional<std::size_t> item;
  };
  // Items at 21, 28, 35 and 42 in the 300-byte profile above.
  const Row rows[] = {{20, {}}, {21, 0}, {22, {}}, {27, {}}, {28, 1}, {35, 2}, {42, 3}, {49, {}}, {299, {}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.offset);
    EXPECT_EQ(kItemsProfile.ItemWithRateIdAt(row.offset), row.item);
    if (row.item) {
      EXPECT_EQ(kItemsProfile.ItemRateIdOffsetOf(*row.item), row.offset);
    }
  }
  EXPECT_EQ(kItemsProfile.LastItemRateIdOffset(), 42u);
  EXPECT_FALSE(TRecordProfile{.RecordSize = 300}.ItemWithRateIdAt(21)) << "a layout without items";

  // The walk of the places visits each item once, in order, and stops after the last.
  const TItemRateIdPlaces places = kItemsProfile.ItemRateIdPlaces();
  EXPECT_EQ(std::vector<std::size_t>(places.begin(), places.end()), (std::vector<std::size_t>{21, 28, 35, 42}));
  static_assert(std::ranges::distance(kItemsProfile.ItemRateIdPlaces()) == 4);
  EXPECT_TRUE(TRecordProfile{.RecordSize = 300}.ItemRateIdPlaces().empty()) << "a layout without items";
  EXPECT_EQ(TRecordProfile{.RecordSize = 300}.ItemRateIdPlaces().begin(),
            TRecordProfile{.RecordSize = 300}.ItemRateIdPlaces().end());
}

TEST(RemapItemRateIds, AppliesTheTwoRulesChainedPerSlot) {
  struct Case {
    const char* name;
    TRemapRule rule1, rule2;
    std::vector<std::uint8_t> before, after;
  };
  const Case cases[] = {
      {"defaults 4->0, 6->0", {4, 0}, {6, 0}, {4, 6, 5, 0}, {0, 0, 5, 0}},
      {"4->6 then 6->8", {4, 6}, {6, 8}, {4, 6, 8, 1}, {8, 8, 8, 1}},
      {"4->6 then 4->9: rule 2 never fires", {4, 6}, {4, 9}, {4, 9, 6, 4}, {6, 9, 6, 6}},
      {"4->6 then 6->4: back to 4", {4, 6}, {6, 4}, {4, 6, 7, 4}, {4, 4, 7, 4}},
      {"fractional From matches nothing", {4.5L, 9}, {6, 0}, {4, 5, 6, 7}, {4, 5, 0, 7}},
      {"negative From matches nothing", {-1, 9}, {256, 9}, {255, 0, 1, 6}, {255, 0, 1, 6}},
      {"From 0 rewrites every 0 slot", {0, 13}, {6, 0}, {0, 0, 6, 3}, {13, 13, 0, 3}},
      {"From -0 equals 0", {-0.0L, 13}, {6, 0}, {0, 4, 6, 3}, {13, 4, 0, 3}},
      {"From NaN matches nothing", {std::numeric_limits<TExtended>::quiet_NaN(), 9}, {6, 1}, {0, 4, 6, 255},
       {0, 4, 1, 255}},
      {"From 255 matches the top byte, 255.5 nothing", {255, 1}, {255.5L, 2}, {255, 254, 0, 1}, {1, 254, 0, 1}},
      {"From just below a whole number matches nothing", {4 - 1e-18L, 9}, {5.000000000000000001L, 9}, {4, 5, 3, 3},
       {4, 5, 3, 3}},
      {"rule 2 tests the rounded replacement of rule 1", {4, 5.5L}, {6, 1}, {4, 6, 5, 4}, {1, 1, 5, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> record = RecordWithItems({c.before[0], c.before[1], c.before[2], c.before[3]});
    const std::vector<std::uint8_t> original = record;
    RemapItemRateIds(record, kItemsProfile, c.rule1, c.rule2);
    EXPECT_EQ(ItemIds(record), c.after);
    for (std::size_t i = 0; i < record.size(); ++i) {
      if (!kItemsProfile.ItemWithRateIdAt(i)) {
        ASSERT_EQ(record[i], original[i]) << "byte " << i;
      }
    }
    // The run's remap, kept from record to record, gives the same bytes on every record.
    TItemRateRemap remap(kItemsProfile, c.rule1, c.rule2);
    for (int round = 0; round < 2; ++round) {
      std::vector<std::uint8_t> again = original;
      remap.Apply(again);
      EXPECT_EQ(again, record) << "record " << round;
    }
  }
}

// A target inside 0 to 255 rounds as it always did; one that rounds outside would wrap, and is
// refused before any run (IsStorableRuleTarget).
TEST(RemapItemRateIds, ReplacementRoundsHalfToEvenThenKeepsTheLow8Bits) {
  struct Case {
    TExtended to;
    std::uint8_t stored;
    bool storable;
  };
  const Case cases[] = {{2.5L, 2, true},     {3.5L, 4, true},      {4.51L, 5, true},    {-0.5L, 0, true},
                        {-1, 255, false},    {256, 0, false},      {300, 44, false},    {0.49L, 0, true},
                        {-1.5L, 254, false}, {255.5L, 0, false},   {255.4L, 255, true}, {254.5L, 254, true},
                        {-0.51L, 255, false}, {0, 0, true},        {255, 255, true},    {1e18L, 0, false},
                        {-9223372036854775808.0L, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.to));
    EXPECT_EQ(ReplacementByte(c.to), c.stored);
    EXPECT_EQ(IsStorableRuleTarget(c.to), c.storable);
  }
  // Values the run cannot round at all are no identifier either.
  constexpr TExtended kInfinity = std::numeric_limits<TExtended>::infinity();
  for (TExtended unroundable : {1e19L, -1e19L, std::numeric_limits<TExtended>::quiet_NaN(), kInfinity, -kInfinity}) {
    SCOPED_TRACE(static_cast<double>(unroundable));
    EXPECT_FALSE(IsStorableRuleTarget(unroundable));
  }
}

TEST(RemapItemRateIds, AnUnroundableReplacementFailsOnlyWhenItsRuleMatches) {
  std::vector<std::uint8_t> record = RecordWithItems({1, 2, 3, 5});
  const auto untouched = record;
  RemapItemRateIds(record, kItemsProfile, {4, 1e19L}, {6, 0});  // matches nothing: harmless
  EXPECT_EQ(record, untouched);

  record = RecordWithItems({1, 4, 3, 4});
  for (TExtended bad : {1e19L, -1e19L, 9223372036854775808.0L}) {
    SCOPED_TRACE(static_cast<double>(bad));
    try {
      RemapItemRateIds(record, kItemsProfile, {4, bad}, {6, 0});
      ADD_FAILURE() << "no failure";
    } catch (const TRunError& e) {
      EXPECT_EQ(e.Text(), "Invalid floating point operation");
    }
  }
  EXPECT_EQ(ReplacementByte(9223372036854775807.0L - 1024), 255);  // 2^63 - 1025: just inside the range

  // The run's remap: records that do not match pass; the first that matches fails.
  TItemRateRemap remap(kItemsProfile, {4, 1e19L}, {6, 0});
  std::vector<std::uint8_t> passing = RecordWithItems({1, 2, 3, 5});
  remap.Apply(passing);
  EXPECT_EQ(passing, untouched);
  std::vector<std::uint8_t> failing = RecordWithItems({1, 4, 3, 4});
  EXPECT_THROW(remap.Apply(failing), TRunError);
}

// The run's remap takes the slots several at a time; whatever the count of slots and wherever a
// rule first matches, a run of records comes out as the slot-by-slot rules make it, and an
// unroundable replacement fails on the same record.
TEST(RemapItemRateIds, TheRunsRemapMatchesTheRulesOnEveryRecordOfARun) {
  struct Rules {
    TRemapRule rule1, rule2;
  };
  const Rules rules[] = {{{4, 6}, {6, 8}}, {{4, 6}, {6, 4}}, {{0, 13}, {13, 2}}, {{7, 5.5L}, {6, 1}},
                         {{9, 1e19L}, {3, 0}}, {{2, 3}, {200, -1e19L}}, {{300, 1}, {-1, 2}}};
  for (const std::size_t count : {1u, 3u, 4u, 5u, 8u, 9u, 40u}) {
    const TRecordProfile profile{.RecordSize = 400,
                                 .DateOffset = 0,
                                 .NumberOffset = 4,
                                 .NumberCapacity = 10,
                                 .ItemRateIdOffset = 17,
                                 .ItemStride = 9,
                                 .ItemCount = count,
                                 .ConvertedSteps = {ConversionStep::RemapItemRateIds, ConversionStep::AppendLogLine}};
    for (const Rules& r : rules) {
      SCOPED_TRACE(testing::Message() << count << " slots, rules " << static_cast<double>(r.rule1.FromValue) << ", "
                                      << static_cast<double>(r.rule2.FromValue));
      TItemRateRemap remap(profile, r.rule1, r.rule2);
      std::uint32_t seed = 12345;
      for (int record = 0; record < 60; ++record) {
        std::vector<std::uint8_t> original(profile.RecordSize);
        for (std::uint8_t& byte : original) {
          seed = seed * 1103515245u + 12345u;
          // Mostly the rules' own values, so that matches come early, late and in every place.
          const std::uint8_t values[] = {0, 2, 3, 4, 6, 7, 9, 13, 200, static_cast<std::uint8_t>(seed >> 24)};
          byte = values[(seed >> 16) % std::size(values)];
        }
        std::vector<std::uint8_t> expected = original;
        bool expectedFailure = false;
        try {
          RemapItemRateIds(expected, profile, r.rule1, r.rule2);
        } catch (const TRunError&) {
          expectedFailure = true;
        }
        std::vector<std::uint8_t> got = original;
        bool failed = false;
        try {
          remap.Apply(got);
        } catch (const TRunError&) {
          failed = true;
        }
        ASSERT_EQ(failed, expectedFailure) << "record " << record;
        if (failed) break;  // a run ends at its failure
        ASSERT_EQ(got, expected) << "record " << record;
      }
    }
  }
}

TEST(RoundHalfEvenToInt64, RefusesNanInfinityAndOutOfRange) {
  for (TExtended bad : {std::numeric_limits<TExtended>::quiet_NaN(), std::numeric_limits<TExtended>::infinity(),
                        -std::numeric_limits<TExtended>::infinity(), 9223372036854775807.5L, -9223372036854775809.0L}) {
    SCOPED_TRACE(static_cast<double>(bad));
    EXPECT_THROW(RoundHalfEvenToInt64(bad), TRunError);
  }
  EXPECT_EQ(RoundHalfEvenToInt64(-9223372036854775808.0L), INT64_MIN);
  EXPECT_EQ(RoundHalfEvenToInt64(22.5L), 22);
  EXPECT_EQ(RoundHalfEvenToInt64(-22.5L), -22);
  EXPECT_EQ(RoundHalfEvenToInt64(-23.5L), -24);
}

// The rounding as it was written before its short way for values below 2^62: floor, fraction
// and parity through the library. Every value must round to the same integer, or fail alike.
std::optional<std::int64_t> RoundedTheLongWay(TExtended value) {
  if (!std::isfinite(value)) return std::nullopt;
  TExtended whole = std::floor(value);
  const TExtended fraction = value - whole;
  if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0.0L)) whole += 1.0L;
  constexpr TExtended kTwoTo63 = 9223372036854775808.0L;
  if (whole < -kTwoTo63 || whole >= kTwoTo63) return std::nullopt;
  return static_cast<std::int64_t>(whole);
}

std::optional<std::int64_t> Rounded(TExtended value) {
  try {
    return RoundHalfEvenToInt64(value);
  } catch (const TRunError&) {
    return std::nullopt;
  }
}

TEST(RoundHalfEvenToInt64, RoundsEveryValueAsTheLongWayDoes) {
  std::vector<TExtended> values = {0.0L, -0.0L, 0.5L, -0.5L, 1.5L, -1.5L, 2.5L, -2.5L, 0.49999999999999999997L,
                                   std::numeric_limits<TExtended>::denorm_min(),
                                   -std::numeric_limits<TExtended>::denorm_min(),
                                   std::numeric_limits<TExtended>::min(), std::numeric_limits<TExtended>::max(),
                                   std::numeric_limits<TExtended>::lowest(), std::numeric_limits<TExtended>::infinity(),
                                   std::numeric_limits<TExtended>::quiet_NaN()};
  // Halves, whole numbers and their neighbours at every size up to past the 64-bit range, where
  // the short way ends (2^62) and where the range does (2^63).
  for (int exponent = 0; exponent <= 65; ++exponent) {
    const TExtended power = std::ldexp(1.0L, exponent);
    for (const TExtended base : {power, power - 1.0L, power + 1.0L, power - 0.5L, power + 0.5L, power * 1.5L}) {
      for (const TExtended value : {base, std::nextafter(base, 0.0L), std::nextafter(base, base * 4)}) {
        values.push_back(value);
        values.push_back(-value);
      }
    }
  }
  // Random bit patterns: any significand, sizes from 2^-70 to 2^70.
  std::mt19937_64 random(20111);
  for (int i = 0; i < 200000; ++i) {
    const auto significand = static_cast<TExtended>(random() | (std::uint64_t{1} << 63));
    const int exponent = static_cast<int>(random() % 141) - 70 - 63;
    const TExtended value = std::ldexp(significand, exponent);
    values.push_back((random() & 1) ? value : -value);
  }
  for (const TExtended value : values) {
    ASSERT_EQ(Rounded(value), RoundedTheLongWay(value)) << static_cast<double>(value);
  }
}

TEST(RuleValueFromText, ReadsFieldTextsUnderTheUsersSeparators) {
  const TNumberSeparators polish{",", "\xC2\xA0"};  // decimal comma, no-break space grouping
  const TNumberSeparators english{".", ","};
  const TNumberSeparators plainC{".", ""};
  struct Case {
    const char* name;
    const TNumberSeparators& separators;
    const char* text;
    TExtended value;
  };
  const Case cases[] = {
      {"plain", polish, "4", 4},
      {"spaces around", polish, "  4  ", 4},
      {"empty", polish, "", 0},
      {"only spaces", polish, "   ", 0},
      {"lone minus", polish, "-", 0},
      {"comma decimal", polish, "4,5", 4.5L},
      {"full stop typed as decimal", polish, "4.5", 4.5L},
      {"grouping removed", polish, "1\xC2\xA0" "234,5", 1234.5L},
      {"not a number", polish, "abc", 0},
      {"tab is not trimmed", polish, "\t4", 0},
      {"two decimals", polish, "4,5,6", 0},
      {"exponent", polish, "1e3", 1000},
      {"negative", polish, "-6", -6},
      {"plus sign", polish, "+6", 6},
      {"leading decimal", polish, ",5", 0.5L},
      {"too large", polish, "1e5000", 0},
      {"no hex", polish, "0x10", 0},
      {"no inf", polish, "inf", 0},
      {"no nan", polish, "nan", 0},
      {"english full stop", english, "4.5", 4.5L},
      {"english comma is grouping", english, "4,5", 45},
      {"C locale comma typed as decimal", plainC, "4,5", 4.5L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RuleValueFromText(c.text, c.separators), c.value);
  }
  // Read into the extended type directly: 0.1 is not the double 0.1.
  EXPECT_EQ(RuleValueFromText("0.1", english), 0.1L);
  EXPECT_NE(RuleValueFromText("0.1", english), static_cast<TExtended>(0.1));
}

// One grammar for what a rule field may hold: typed a key at a time in the window, or given whole
// on the command line. The typed form is the narrower: no blanks, no grouping, only the user's
// own decimal separator, and the half-typed steps on the way to a number.
TEST(IsRateIdentifierText, TypedAndGivenTextsUnderTheUsersSeparators) {
  const TNumberSeparators polish{",", "\xC2\xA0"};
  const TNumberSeparators english{".", ","};
  const TNumberSeparators noDecimal{"", ""};
  struct Case {
    const char* name;
    const TNumberSeparators& separators;
    const char* text;
    bool typed;
    bool given;
  };
  const Case cases[] = {
      {"empty", polish, "", true, true},
      {"lone minus", polish, "-", true, true},
      {"digits", polish, "125", true, true},
      {"negative", polish, "-3", true, true},
      {"two decimals", polish, "12,56", true, true},
      {"third decimal", polish, "12,567", false, false},
      {"separator without digits after", polish, "12,", true, true},
      {"separator alone", polish, ",", true, false},
      {"minus and separator", polish, "-,", true, false},
      {"separator first", polish, ",5", true, true},
      {"second separator", polish, "1,5,", false, false},
      {"minus after a digit", polish, "3-", false, false},
      {"second minus", polish, "--", false, false},
      {"plus", polish, "+4", false, false},
      {"letter", polish, "4a", false, false},
      {"exponent", polish, "1e2", false, false},
      {"blanks around", polish, " 4 ", false, true},
      {"tab is no blank", polish, "\t4", false, false},
      {"full stop for the comma", polish, "4.5", false, true},
      {"grouped thousands", polish, "1\xC2\xA0" "000,5", false, true},
      {"a group of two digits", polish, "1\xC2\xA0" "00", false, false},
      {"english comma groups", english, "1,000", false, true},
      {"english comma is no decimal mark", english, "4,5", false, false},
      {"english full stop", english, "4.5", true, true},
      {"no decimal separator set", noDecimal, "4.5", false, true},
      {"no decimal separator set, digits", noDecimal, "45", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsRateIdentifierText(c.text, c.separators, TRateTextSource::Typing), c.typed);
    EXPECT_EQ(IsRateIdentifierText(c.text, c.separators, TRateTextSource::Given), c.given);
  }
}

}  // namespace
}  // namespace tolmar
