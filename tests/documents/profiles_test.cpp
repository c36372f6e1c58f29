// Whole records of each edition: which bytes a conversion may change, and nothing else.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "documents/editions.h"
#include "documents/purchase/purchase_profiles.h"
#include "documents/purchase/vat_summary.h"
#include "documents/sales/sales_profiles.h"
#include "documents/transfer/transfer_profile.h"
#include "engine/conversion_run.h"
#include "engine/platform/platform.h"
#include "tests/support/changeable_bytes.h"
#include "tests/support/edition_params.h"
#include "tests/support/record_builder.h"
#include "tests/support/test_support.h"

namespace tolmar {
namespace {

using testing::Bytes;

// Random bytes from a fixed seed, with a valid date and a number that fits, and amounts in the
// VAT summary that exercise placement without notices (the random doubles would be noise).
Bytes RandomRecord(const TRecordProfile& profile, std::uint32_t seed, int day, int month, int year) {
  std::mt19937 random(seed);
  Bytes record(profile.RecordSize);
  for (std::uint8_t& b : record) b = static_cast<std::uint8_t>(random());
  testing::TRecordBuilder fields(profile, record);
  fields.Date({year, month, day}).NumberLength(static_cast<std::uint8_t>(random() % (profile.NumberCapacity + 1)));
  if (profile.VatSummaryOffset) {
    const double amounts[6][2] = {{100, 22}, {100, 23}, {50, 2.5}, {10, 0.8}, {0.2, 99}, {300, 69}};
    for (std::size_t k = 0; k < 6; ++k) fields.VatEntry(k, amounts[k][0], amounts[k][1]);
  }
  if (profile.HasItemRateIds()) {
    const std::uint8_t ids[] = {0, 4, 6, 13, 255};
    for (std::size_t i = 0; i < *profile.ItemCount; ++i) fields.ItemRateId(i, ids[i % 5]);
  }
  return record;
}

class EditionRecordTest : public ::testing::TestWithParam<TEdition> {
 protected:
  TRunSummary Convert(const Bytes& all) {
    testing::WriteBytes(source, all);
    return RunConversion(source, destination, *GetParam().Profile, {4, 0}, {6, 0}, TDatePattern::Iso(), host,
                         SystemFileServices());
  }
  testing::ScratchFolder folder;
  std::string source = folder.Path("in.dat");
  std::string destination = folder.Path("out.dat");
  testing::RecordingHost host;
};

TEST_P(EditionRecordTest, OnlyTheProfilesBytesChangeInAConvertedRecord) {
  const TRecordProfile& profile = *GetParam().Profile;
  const std::vector<bool> changeable = testing::ChangeableBytes(profile);
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Bytes older = RandomRecord(profile, seed, 31, 12, 2010);
    const Bytes newer = RandomRecord(profile, seed + 1000, 1, 1, 2011);
    ASSERT_TRUE(Convert(testing::Concat({older, newer})).Completed);
    const Bytes out = testing::ReadBytes(destination);
    ASSERT_EQ(out.size(), 2 * profile.RecordSize);
    EXPECT_TRUE(std::equal(older.begin(), older.end(), out.begin())) << "a record before the cut-off is copied";
    std::size_t changed = 0;
    for (std::size_t i = 0; i < profile.RecordSize; ++i) {
      if (out[profile.RecordSize + i] == newer[i]) continue;
      ++changed;
      ASSERT_TRUE(changeable[i]) << "byte " << i << " changed";
    }
    EXPECT_GT(changed, 0u) << "the conversion did something";
    EXPECT_TRUE(host.Notices.empty() || profile.ShowCompletionNotice);
  }
}

TEST_P(EditionRecordTest, ItemIdentifiersAreRemappedExactlyWhereTheProfileSays) {
  const TRecordProfile& profile = *GetParam().Profile;
  Bytes record = RandomRecord(profile, 7, 2, 2, 2012);
  for (std::size_t i = 0; i < record.size(); ++i)
    if (record[i] == 4 || record[i] == 6) record[i] = 5;  // only item slots will hold 4 or 6
  if (profile.ItemRateIdOffset) {
    testing::TRecordBuilder(profile, record).ItemRateIds(4);
  }
  ASSERT_TRUE(Convert(record).Completed);
  const Bytes out = testing::ReadBytes(destination);
  if (!profile.ItemRateIdOffset) {
    // The purchase register layout has no items: byte 771 and the rest are not remapped.
    record[771] = 4;
    ASSERT_TRUE(Convert(record).Completed);
    EXPECT_EQ(testing::ReadBytes(destination)[771], 4);
    return;
  }
  for (const std::size_t at : profile.ItemRateIdPlaces()) EXPECT_EQ(out[at], 0) << "the item rate identifier at " << at;
  const std::size_t last = profile.LastItemRateIdOffset();
  EXPECT_TRUE(std::equal(out.begin() + last + 1, out.end(), record.begin() + last + 1));
}

// A command line says which record each "Error" notice is about; the completion notice is about none.
TEST_P(EditionRecordTest, EachNoticeOfAStepNamesTheRecordItIsAbout) {
  const TRecordProfile& profile = *GetParam().Profile;
  if (!profile.VatSummaryOffset) GTEST_SKIP() << "no VAT summary, no notices in this layout";
  std::vector<Bytes> records;
  for (int r = 0; r < 4; ++r) {
    Bytes record(profile.RecordSize);
    testing::TRecordBuilder fields(profile, record);
    fields.Date({2011, 3, 1 + r}).Number("FZ/" + std::to_string(r + 1)).VatEntry(0, 100, 23);
    // The second record has two entries of a rate without a place, the fourth one.
    if (r == 1) fields.VatEntry(1, 100, 17).VatEntry(2, 200, 34);
    if (r == 3) fields.VatEntry(1, 100, 17);
    records.push_back(record);
  }
  ASSERT_TRUE(Convert(testing::Concat(records)).Completed);
  EXPECT_EQ(host.NoticeRecords, (std::vector<std::uint64_t>{2, 2, 4}));
  EXPECT_EQ(host.Notices.size(), 3u + (profile.ShowCompletionNotice ? 1 : 0));
}

// Entries a record's rebuilt VAT summary lacks are told once the record is written, and never for
// a record the run fails at: that record is not written, so it loses nothing.
TEST_P(EditionRecordTest, EntriesLeftOutAreToldOnceTheRecordIsWritten) {
  const TRecordProfile& profile = *GetParam().Profile;
  if (!profile.VatSummaryOffset) GTEST_SKIP() << "no VAT summary in this layout";
  std::vector<Bytes> records;
  for (int r = 0; r < 3; ++r) {
    Bytes record(profile.RecordSize);
    testing::TRecordBuilder fields(profile, record);
    fields.Date({2011, 3, 1 + r}).Number("FZ/" + std::to_string(r + 1)).VatEntry(0, 100, 0).VatEntry(1, 100, 23);
    if (r == 1) fields.Date({2011, 4, 31});  // no calendar date: the run stops at this record
    records.push_back(record);
  }
  const TRunSummary summary = Convert(testing::Concat(records));
  EXPECT_EQ(summary.FailureText, "Invalid argument to date encode");
  ASSERT_EQ(host.Uncarried.size(), 1u);
  EXPECT_EQ(host.Uncarried[0].Record, 1u);
  EXPECT_EQ(host.Uncarried[0].Entries,
            (std::vector<TUncarriedVatEntry>{{0, 100, 0, TUncarriedReason::RateZero, 0, 0}}));
  EXPECT_EQ(host.Events.back(), "uncarried:1") << "after the record's line, once it is written";
  EXPECT_EQ(summary.RecordsWithUncarriedVatEntries, 1u);
  EXPECT_EQ(summary.UncarriedVatEntries, 1u);
}

TEST_P(EditionRecordTest, StepsRunInTheProfilesOrder) {
  // The export purchase edition logs before it remaps; a failing remap after the log line
  // leaves that line in the log while the record stays unwritten.
  const TRecordProfile& profile = *GetParam().Profile;
  if (!profile.ItemRateIdOffset) GTEST_SKIP() << "no remapping in this layout";
  Bytes record = RandomRecord(profile, 3, 2, 2, 2012);
  record[*profile.ItemRateIdOffset] = 4;
  testing::WriteBytes(source, record);
  const TRunSummary summary = RunConversion(source, destination, profile, {4, 1e19L}, {6, 0}, TDatePattern::Iso(),
                                            host, SystemFileServices());
  EXPECT_EQ(summary.FailureText, "Invalid floating point operation");
  EXPECT_EQ(testing::ReadBytes(destination).size(), 0u);
  const bool logsFirst = *profile.ConvertedSteps.begin() != ConversionStep::RemapItemRateIds;
  EXPECT_EQ(host.Lines.size(), logsFirst ? 1u : 0u);
  EXPECT_EQ(logsFirst, &profile == &PurchaseExportProfile);
}

INSTANTIATE_TEST_SUITE_P(AllEditions, EditionRecordTest, ::testing::ValuesIn(Editions().begin(), Editions().end()),
                         testing::EditionTestName);

TEST(Editions, CarryTheirProfilesStepsAndNotice) {
  struct Case {
    const char* program;
    const TRecordProfile* profile;
    std::size_t recordSize;
    bool notice;
  };
  const Case cases[] = {
      {"purchase-convert", &PurchaseProfile, 3941, false},
      {"purchase-convert-export", &PurchaseExportProfile, 4330, true},
      {"transfer-convert", &TransferProfile, 4332, false},
      {"sales-convert", &SalesProfile, 4642, false},
      {"sales-convert-export", &SalesExportProfile, 5962, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const TEdition* edition = FindEdition(c.program);
    ASSERT_NE(edition, nullptr);
    EXPECT_EQ(edition->Profile, c.profile);
    EXPECT_EQ(edition->Profile->RecordSize, c.recordSize);
    EXPECT_EQ(edition->Profile->ShowCompletionNotice, c.notice);
    EXPECT_EQ(edition->HasRules, edition->Profile->ItemRateIdOffset.has_value());
  }
  EXPECT_EQ(FindEdition("purchase"), nullptr);
}

TEST(Editions, ASalesFileGivenToTheExportEditionIsReadInItsOwnRecordSize) {
  testing::ScratchFolder folder;
  testing::RecordingHost host;
  // Three sales records (3 * 4642 = 13926 bytes) are two export records and 2002 trailing bytes.
  Bytes all;
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    const Bytes r = RandomRecord(SalesProfile, seed, 1, 6, 2011);
    all.insert(all.end(), r.begin(), r.end());
  }
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] == 4) all[i] = 5;
  // The second export record's date lies in a sales record's body.
  testing::RecordIn(SalesExportProfile, all, 1).Date({2011, 6, 1});
  all[455] = 4;             // the export layout's first item
  all[5962 + 455 + 106] = 4;  // the second export record's second item
  testing::WriteBytes(folder.Path("in.dat"), all);
  const TRunSummary summary = RunConversion(folder.Path("in.dat"), folder.Path("out.dat"), SalesExportProfile,
                                            {4, 0}, {6, 0}, TDatePattern::Iso(), host, SystemFileServices());
  ASSERT_TRUE(summary.Completed) << summary.FailureText;
  const Bytes out = testing::ReadBytes(folder.Path("out.dat"));
  ASSERT_EQ(out.size(), 2u * 5962);
  EXPECT_EQ(summary.TrailingBytes, 13926u - 2 * 5962);
  EXPECT_EQ(out[455], 0);
  EXPECT_EQ(out[5962 + 455 + 106], 0);
  EXPECT_EQ(out[434], all[434]) << "the sales layout's first item is not the export's";
  EXPECT_EQ(host.Lines.size(), 2u);
}

}  // namespace
}  // namespace tolmar
