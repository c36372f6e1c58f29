// VAT summary rebuild of converted purchase records: slot plan, computed rates, notices, failures.
#include "documents/purchase/vat_summary.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "documents/purchase/purchase_profiles.h"
#include "engine/bytes.h"
#include "engine/extended.h"
#include "engine/run_error.h"
#include "tests/support/record_builder.h"
#include "tests/support/test_support.h"

namespace tolmar {
namespace {

using testing::Bytes;

struct CollectedNotices : INotices {
  std::vector<std::string> Texts;
  std::vector<std::vector<TUncarriedVatEntry>> Uncarried;  // one list per call
  void ShowNotice(std::string_view text) override { Texts.emplace_back(text); }
  void StepLeftOutVatEntries(std::span<const TUncarriedVatEntry> entries) override {
    Uncarried.emplace_back(entries.begin(), entries.end());
  }
};

// An uncarried entry as one line, its amounts by their bits: a NaN must equal itself.
std::string Described(const TUncarriedVatEntry& e) {
  return "slot " + std::to_string(e.SourceSlot) + " net " + std::to_string(std::bit_cast<std::uint64_t>(e.NetAmount)) +
         " vat " + std::to_string(std::bit_cast<std::uint64_t>(e.VatAmount)) + " reason " +
         std::to_string(static_cast<int>(e.Reason)) + " rate " + std::to_string(e.Rate) + " by " +
         std::to_string(e.ReplacedBy);
}
std::vector<std::string> Described(const std::vector<std::vector<TUncarriedVatEntry>>& calls) {
  std::vector<std::string> lines;
  for (const auto& call : calls) {
    for (const TUncarriedVatEntry& e : call) lines.push_back(Described(e));
    lines.push_back("--");  // the end of one call
  }
  return lines;
}

struct Entry {
  double Net;
  double Vat;
  std::uint64_t Third = 0;  // travels with the entry; never a number to the step
};

const TRecordProfile& kProfile = PurchaseProfile;
const std::size_t kSummary = *PurchaseProfile.VatSummaryOffset;
const std::size_t kTable = *PurchaseProfile.RateIdTableOffset;

Bytes EntryBytes(const Entry& e) {
  Bytes bytes(kVatSumEntrySize);
  StoreLE64(bytes.data(), std::bit_cast<std::uint64_t>(e.Net));
  StoreLE64(bytes.data() + 8, std::bit_cast<std::uint64_t>(e.Vat));
  StoreLE64(bytes.data() + 16, e.Third);
  return bytes;
}

Bytes Zeros() { return Bytes(kVatSumEntrySize, 0); }

Bytes SlotOf(const Bytes& record, std::size_t slot) {
  const auto* at = record.data() + kSummary + slot * kVatSumEntrySize;
  return Bytes(at, at + kVatSumEntrySize);
}

// A source record full of noise outside the summary, with the given entries in slots 0.. and
// noise in the rate identifier table and the byte after it (the step never reads them).
Bytes SourceWith(const std::vector<std::optional<Entry>>& slots, const std::string& number = "FV/1/2011",
                 int lengthByte = -1) {
  Bytes record(kProfile.RecordSize);
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>(0x3C + i * 13);
  std::memset(record.data() + kSummary, 0, kVatSummarySlots * kVatSumEntrySize);
  for (std::size_t k = 0; k < slots.size(); ++k) {
    if (!slots[k]) continue;
    const Bytes bytes = EntryBytes(*slots[k]);
    std::memcpy(record.data() + kSummary + k * kVatSumEntrySize, bytes.data(), bytes.size());
  }
  testing::TRecordBuilder build(kProfile, record);
  build.Number(number);
  if (lengthByte >= 0) build.NumberLength(static_cast<std::uint8_t>(lengthByte));
  return record;
}

struct Outcome {
  Bytes destination;
  std::vector<std::string> notices;
  std::vector<std::vector<TUncarriedVatEntry>> uncarried;
};

Outcome Reslot(const Bytes& source) {
  Bytes destination = source;
  CollectedNotices notices;
  ReslotVatSummary(source, destination, kProfile, notices);
  // The run rebuilds the summary in the record it read: the same bytes and notices.
  Bytes record = source;
  CollectedNotices inPlaceNotices;
  ReslotVatSummary(record, record, kProfile, inPlaceNotices);
  EXPECT_EQ(record, destination) << "rebuilt in the record read";
  EXPECT_EQ(inPlaceNotices.Texts, notices.Texts);
  EXPECT_EQ(Described(inPlaceNotices.Uncarried), Described(notices.Uncarried));
  return {destination, notices.Texts, notices.Uncarried};
}

TEST(ReslotVatSummary, PlacesEntriesByTheirComputedRate) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<std::optional<Entry>> source;           // slots 0..
    std::vector<std::optional<std::size_t>> placement;  // destination slots 0..4: source slot, or zero
    std::size_t notices;
  };
  const Case cases[] = {
      {"22, 23, 5, 8 in order", {Entry{100, 22}, Entry{200, 46}, Entry{50, 2.5}, Entry{10, 0.8}}, {0, 1, 2, 3, 3}, 0},
      {"8, 5, 23, 22 reversed", {Entry{10, 0.8}, Entry{50, 2.5}, Entry{200, 46}, Entry{100, 22}}, {3, 2, 1, 0, 3}, 0},
      {"rate 7 in slot 0: message, dropped", {Entry{100, 7}}, {{}, {}, {}, {}, {}}, 1},
      {"rate 3 in slot 3: message, still in slot 4", {{}, {}, {}, Entry{100, 3}}, {{}, {}, {}, {}, 3}, 1},
      {"rate 0 dropped silently", {Entry{100, 0}}, {{}, {}, {}, {}, {}}, 0},
      {"rate 0.5% rounds to 0: silent", {Entry{100, 0.5}}, {{}, {}, {}, {}, {}}, 0},
      {"rate 0 in slot 3 reaches slot 4", {{}, {}, {}, Entry{100, 0}}, {{}, {}, {}, {}, 3}, 0},
      {"two 23s: the later wins", {{}, Entry{100, 23}, {}, {}, Entry{300, 69}}, {{}, 4, {}, {}, {}}, 0},
      {"slot 5 is examined", {{}, {}, {}, {}, {}, Entry{100, 8}}, {{}, {}, {}, 5, {}}, 0},
      {"slots 6 to 9 never reach the destination", {{}, {}, {}, {}, {}, {}, Entry{100, 22}, Entry{100, 23}, Entry{1, 0.05}, Entry{100, 8}},
       {{}, {}, {}, {}, {}}, 0},
      {"net 0.5 skipped even with a NaN VAT", {Entry{0.5, nan}, Entry{-0.5, 1}}, {{}, {}, {}, {}, {}}, 0},
      {"net 0.51 with 0.12 is 24%: message", {Entry{0.51, 0.12}}, {{}, {}, {}, {}, {}}, 1},
      // Extended precision: in double these would round the other way.
      {"(2.0, 0.15) is 7, not 8", {Entry{2.0, 0.15}}, {{}, {}, {}, {}, {}}, 1},
      {"(1.0, 0.225) is 23, not 22", {Entry{1.0, 0.225}}, {{}, 0, {}, {}, {}}, 0},
      {"(200, 45) is exactly 22.5: 22", {Entry{200, 45}}, {0, {}, {}, {}, {}}, 0},
      {"(8, 1) is exactly 12.5: 12, message", {Entry{8, 1}}, {{}, {}, {}, {}, {}}, 1},
      {"(-100, -23) is 23", {Entry{-100, -23}}, {{}, 0, {}, {}, {}}, 0},
      {"(100, -23) is -23: message", {Entry{100, -23}}, {{}, {}, {}, {}, {}}, 1},
      {"every entry unplaceable: one message each", {Entry{100, 7}, Entry{100, 3}, Entry{100, 7}}, {{}, {}, {}, {}, {}}, 3},
      {"all zero", {}, {{}, {}, {}, {}, {}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes source = SourceWith(c.source);
    const Outcome out = Reslot(source);
    for (std::size_t slot = 0; slot < 5; ++slot) {
      SCOPED_TRACE("destination slot " + std::to_string(slot));
      EXPECT_EQ(SlotOf(out.destination, slot), c.placement[slot] ? SlotOf(source, *c.placement[slot]) : Zeros());
    }
    for (std::size_t slot = 5; slot < kVatSummarySlots; ++slot) EXPECT_EQ(SlotOf(out.destination, slot), Zeros());
    const Bytes table(out.destination.begin() + kTable, out.destination.begin() + kTable + 11);
    EXPECT_EQ(table, (Bytes{0, 13, 15, 14, 2, 3, 255, 255, 255, 255, 5}));
    EXPECT_EQ(out.notices.size(), c.notices);
    for (const std::string& text : out.notices) EXPECT_EQ(text, "Error FV/1/2011");
  }
}

// An entry that holds an amount and reaches no slot of the rebuilt summary without an "Error"
// notice is told, with its slot, its amounts and why; the bytes stay as the table above has them.
TEST(ReslotVatSummary, TellsTheEntriesWithAmountsThatReachNoSlot) {
  using enum TUncarriedReason;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<std::optional<Entry>> source;  // slots 0..
    std::vector<TUncarriedVatEntry> told;      // in slot order; empty: no call at all
  };
  const Case cases[] = {
      {"(100, 0), (1000, 220), (500, 110): only the last is written",
       {Entry{100, 0}, Entry{1000, 220}, Entry{500, 110}},
       {{0, 100, 0, RateZero, 0, 0}, {1, 1000, 220, Replaced, 22, 2}}},
      {"rate 0 from a tiny VAT amount", {Entry{100, 0.004}}, {{0, 100, 0.004, RateZero, 0, 0}}},
      {"net under half a unit with amounts", {{}, Entry{0.3, 0.07}}, {{1, 0.3, 0.07, NetUnderHalf, 0, 0}}},
      {"net 0 with a VAT amount", {Entry{0, 5}}, {{0, 0, 5, NetUnderHalf, 0, 0}}},
      {"net -0.5 with VAT 0", {Entry{-0.5, 0}}, {{0, -0.5, 0, NetUnderHalf, 0, 0}}},
      {"a NaN VAT under a net that rounds to 0", {Entry{0.5, nan}}, {{0, 0.5, nan, NetUnderHalf, 0, 0}}},
      {"three of 23%: the first two replaced by the last",
       {Entry{100, 23}, Entry{200, 46}, {}, {}, Entry{300, 69}},
       {{0, 100, 23, Replaced, 23, 4}, {1, 200, 46, Replaced, 23, 4}}},
      {"slot 5 replaces slot 0", {Entry{10, 0.8}, {}, {}, {}, {}, Entry{20, 1.6}}, {{0, 10, 0.8, Replaced, 8, 5}}},
      {"slot 3 is never lost: rate 0", {{}, {}, {}, Entry{100, 0}}, {}},
      {"slot 3 is never lost: replaced in slot 0 by slot 5", {{}, {}, {}, Entry{100, 22}, {}, Entry{200, 44}}, {}},
      {"slot 3 replaces an earlier entry of its rate", {Entry{50, 11}, {}, {}, Entry{100, 22}},
       {{0, 50, 11, Replaced, 22, 3}}},
      {"slot 3 under half a unit", {{}, {}, {}, Entry{0.2, 0.1}}, {}},
      {"an unplaceable rate gets its notice, not this", {Entry{100, 7}, Entry{100, 7}}, {}},
      {"zeros are no amounts, nor is a negative zero", {Entry{0, 0}, Entry{-0.0, -0.0}, Entry{0, 0, 0xFFFF}}, {}},
      {"slots 6 to 9 are not examined", {{}, {}, {}, {}, {}, {}, Entry{100, 0}, Entry{0.3, 1}}, {}},
      {"placed entries of four rates lose nothing", {Entry{100, 22}, Entry{200, 46}, Entry{50, 2.5}, Entry{10, 0.8}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome out = Reslot(SourceWith(c.source));
    std::vector<std::vector<TUncarriedVatEntry>> expected;
    if (!c.told.empty()) expected.push_back(c.told);
    EXPECT_EQ(Described(out.uncarried), Described(expected));
  }
}

// The facts come after the record's notices, once.
TEST(ReslotVatSummary, TellsUncarriedEntriesAfterTheNotices) {
  struct Ordered : INotices {
    std::vector<std::string> Events;
    void ShowNotice(std::string_view text) override { Events.emplace_back(text); }
    void StepLeftOutVatEntries(std::span<const TUncarriedVatEntry> entries) override {
      Events.push_back("uncarried " + std::to_string(entries.size()));
    }
  } notices;
  Bytes record = SourceWith({Entry{100, 0}, Entry{100, 7}, {}, {}, Entry{0.2, 0.1}});
  ReslotVatSummary(record, record, kProfile, notices);
  EXPECT_EQ(notices.Events, (std::vector<std::string>{"Error FV/1/2011", "uncarried 2"}));
}

TEST(ReslotVatSummary, MovesEntriesAsRawBytes) {
  // A negative zero and a NaN payload in ThirdValue, and a VAT amount that is not the product
  // of the rate: all arrive bit for bit.
  const Entry odd{100, 22.4, 0x7FF8DEADBEEF0001ull};
  const Entry negZeroThird{10, 0.8, 0x8000000000000000ull};
  const Bytes source = SourceWith({odd, {}, {}, negZeroThird});
  const Outcome out = Reslot(source);
  EXPECT_EQ(SlotOf(out.destination, 0), EntryBytes(odd));
  EXPECT_EQ(SlotOf(out.destination, 3), EntryBytes(negZeroThird));
  EXPECT_EQ(SlotOf(out.destination, 4), EntryBytes(negZeroThird));
}

TEST(ReslotVatSummary, NoticeNamesTheDocumentWithAtMostTwentyCharacters) {
  struct Case {
    const char* name;
    std::string number;
    int lengthByte;
    const char* notice;
  };
  const Case cases[] = {
      {"plain", "FV/7", -1, "Error FV/7"},
      {"empty number", "", 0, "Error "},
      {"Polish letters", "\xAF\xF3\xB3w", -1, "Error Żółw"},  // Windows-1250
      {"length 25 shows 20", "ABCDEFGHIJKLMNOPQRST", 25, "Error ABCDEFGHIJKLMNOPQRST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome out = Reslot(SourceWith({Entry{100, 7}}, c.number, c.lengthByte));
    ASSERT_EQ(out.notices.size(), 1u);
    EXPECT_EQ(out.notices[0], c.notice);
  }
}

TEST(ReslotVatSummary, ValuesThatCannotBeRoundedFail) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<std::optional<Entry>> source;
  };
  const Case cases[] = {
      {"NaN net", {Entry{nan, 1}}},
      {"infinite net", {{}, {}, {}, {}, {}, Entry{-inf, 1}}},
      {"net beyond 64 bits", {Entry{1e19, 1}}},
      {"NaN VAT", {Entry{100, nan}}},
      {"infinite VAT", {Entry{100, inf}}},
      {"rate beyond 64 bits", {Entry{1, 1e300}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes destination = SourceWith(c.source);
    CollectedNotices notices;
    try {
      ReslotVatSummary(SourceWith(c.source), destination, kProfile, notices);
      ADD_FAILURE() << "no failure";
    } catch (const TRunError& e) {
      EXPECT_EQ(e.Text(), "Invalid floating point operation");
    }
  }
  // A NaN in a slot that is not examined does no harm.
  EXPECT_NO_THROW(Reslot(SourceWith({{}, {}, {}, {}, {}, {}, Entry{nan, nan}})));
}

// The verdict on one entry, without changing anything, must be what the rebuild then does
// with that entry: a preview relies on it.
TEST(PlaceVatSumEntry, TellsWhatTheRebuildDoesWithAnEntry) {
  using TKind = TVatSumEntryPlacement::TKind;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    Entry entry;
    TKind kind;
    std::int64_t rate;
    std::size_t slot;  // for Placed
  };
  const Case cases[] = {
      {"22 to slot 0", {100, 22}, TKind::Placed, 22, 0},
      {"23 to slot 1", {200, 46}, TKind::Placed, 23, 1},
      {"5 to slot 2", {50, 2.5}, TKind::Placed, 5, 2},
      {"8 to slot 3", {10, 0.8}, TKind::Placed, 8, 3},
      {"(1.0, 0.225) is 23 in extended precision", {1.0, 0.225}, TKind::Placed, 23, 1},
      {"7 is reported", {100, 7}, TKind::Reported, 7, 0},
      {"(2.0, 0.15) is 7 in extended precision", {2.0, 0.15}, TKind::Reported, 7, 0},
      {"-23 is reported", {100, -23}, TKind::Reported, -23, 0},
      {"0 is dropped", {100, 0}, TKind::Dropped, 0, 0},
      {"0.5% rounds to 0: dropped", {100, 0.5}, TKind::Dropped, 0, 0},
      {"net 0.5 is skipped, even with a NaN VAT", {0.5, nan}, TKind::Skipped, 0, 0},
      {"an empty entry is skipped", {0, 0}, TKind::Skipped, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes entry = EntryBytes(c.entry);
    const TVatSumEntryPlacement placement = PlaceVatSumEntry(std::span(entry).first<kVatSumEntrySize>());
    EXPECT_EQ(placement.Kind, c.kind);
    EXPECT_EQ(placement.Rate, c.rate);
    if (c.kind == TKind::Placed) {
      EXPECT_EQ(placement.Slot, c.slot);
    }

    // The same entry in source slot 0 of a record: placed where it was told, or not at all.
    const Bytes source = SourceWith({c.entry});
    const Outcome out = Reslot(source);
    EXPECT_EQ(out.notices.size(), c.kind == TKind::Reported ? 1u : 0u);
    for (std::size_t slot = 0; slot < 4; ++slot) {
      const bool here = c.kind == TKind::Placed && slot == c.slot;
      EXPECT_EQ(SlotOf(out.destination, slot), here ? entry : Zeros()) << "destination slot " << slot;
    }
    EXPECT_EQ(kSlotPlan[c.slot].RateId, out.destination[kTable + c.slot]);
  }
  const Bytes unroundable = EntryBytes({100, nan});
  EXPECT_THROW(PlaceVatSumEntry(std::span(unroundable).first<kVatSumEntrySize>()), TRunError);
}

// Whether an entry is skipped is decided without rounding its net amount; the verdict and the
// failure must be those of the rounding itself, for every double: the edges, then bit patterns of
// every kind (NaN, infinities, subnormals, the ends of the signed 64-bit range).
TEST(PlaceVatSumEntry, SkipsExactlyTheNetAmountsThatRoundToZero) {
  using TKind = TVatSumEntryPlacement::TKind;
  const auto reference = [](double net) -> std::optional<bool> {
    try {
      return RoundHalfEvenToInt64(net) == 0;
    } catch (const TRunError&) {
      return std::nullopt;
    }
  };
  const auto placed = [](double net) -> std::optional<bool> {
    const Bytes entry = EntryBytes({net, 0});  // VAT 0: any entry that is not skipped is dropped
    try {
      return PlaceVatSumEntry(std::span(entry).first<kVatSumEntrySize>()).Kind == TKind::Skipped;
    } catch (const TRunError&) {
      return std::nullopt;
    }
  };
  const double two63 = 9223372036854775808.0;
  std::vector<double> nets = {0.0, -0.0, 0.5, -0.5, std::nextafter(0.5, 1.0), std::nextafter(-0.5, -1.0),
                              std::nextafter(0.5, 0.0), 1.5, -1.5, 2.5, 1.0, -1.0, two63, -two63,
                              std::nextafter(two63, 0.0), std::nextafter(-two63, -1e300), 1e300, -1e300,
                              std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()};
  std::uint64_t seed = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 200000; ++i) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    nets.push_back(std::bit_cast<double>(seed));
    // Near zero and near the range's ends, where the verdict turns.
    nets.push_back(static_cast<double>(static_cast<std::int64_t>(seed % 9) - 4) / 4.0);
    nets.push_back(std::ldexp(static_cast<double>(seed >> 11), static_cast<int>(seed % 16) - 53 + 63 - 8));
  }
  for (const double net : nets) {
    ASSERT_EQ(placed(net), reference(net)) << "net " << net << " (bits " << std::bit_cast<std::uint64_t>(net) << ")";
  }
}

TEST(ComputedRatePercent, RoundsQuotientAndProductToExtendedPrecision) {
  // Verified by hand with exact rational arithmetic on the doubles nearest to the decimals:
  // 0.15 / 2 * 100 = 7.4999999999999997224..., below 7.5 in 64-bit significand arithmetic.
  EXPECT_EQ(ComputedRatePercent(2.0, 0.15), 7);
  EXPECT_EQ(ComputedRatePercent(1.0, 0.225), 23);
  EXPECT_EQ(ComputedRatePercent(200, 45), 22);
  EXPECT_EQ(ComputedRatePercent(8, 1), 12);
  EXPECT_EQ(ComputedRatePercent(-100, -23), 23);
  EXPECT_EQ(ComputedRatePercent(100, -23), -23);
  // Identity check: the same rates through double arithmetic differ exactly in the two cases above.
  EXPECT_EQ(std::nearbyint(0.15 / 2.0 * 100.0), 8);
  EXPECT_EQ(std::nearbyint(0.225 / 1.0 * 100.0), 22);
}

}  // namespace
}  // namespace tolmar
