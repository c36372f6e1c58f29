// The preview's two halves: which layout a file has, and what a run of one edition would do.
#include "inspection/preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>

#include "documents/purchase/purchase_profiles.h"
#include "engine/bytes.h"
#include "engine/run_error.h"
#include "tests/support/record_builder.h"
#include "tests/support/record_generator.h"
#include "tests/support/test_support.h"

namespace tolmar::inspection {
namespace {

using testing::Bytes;

// The name has to be one that FindEdition finds, because the result is dereferenced at once. What
// comes back is a reference to the entry itself, so tests can keep its address and compare
// editions by pointer.
const TEdition& EditionOf(std::string_view name) { return *FindEdition(name); }

// The first bytes of a generated file of any size and its size, without making the whole file:
// the generator makes records one after the other, so the head of a long file is the head of
// a short one with the same seed.
struct THead {
  // Holds at most LayoutHeadSize() bytes, and fewer when the file itself is shorter.
  testing::Bytes Data;
  // The length of the whole file, which may be far more than Data holds. The ranking takes both,
  // since records and trailing bytes are counted from the length.
  std::uint64_t Size = 0;
};

// Returns what the ranking needs of a file of the given number of records plus a trailing part. A
// file too long to be worth making is generated only as far as its head reaches, and its size is
// worked out instead.
THead GeneratedHead(const TRecordProfile& profile, std::uint64_t records, std::uint64_t trailing,
                    std::uint64_t seed = 1) {
  // The division rounds down, so the one record more makes the generated data longer than the
  // head. For a head of 10000 bytes and records of 4642, 10000 / 4642 + 1 gives 3 records, which
  // are 13926 bytes.
  const std::uint64_t enough = LayoutHeadSize() / profile.RecordSize + 1;
  THead head;
  if (records <= enough) {
    // A short file is made whole, trailing part included, because that part may lie within the
    // head.
    head.Data = testing::GenerateRecordFile(profile, {.Seed = seed, .Records = records, .TrailingBytes = trailing});
    head.Size = head.Data.size();
  } else {
    // The trailing part is left out here: it lies behind more records than the head can hold, so
    // it counts in the size alone. 40 records of 4642 bytes with 17 trailing bytes give a size of
    // 185697.
    head.Data = testing::GenerateRecordFile(profile, {.Seed = seed, .Records = enough});
    head.Size = records * profile.RecordSize + trailing;
  }
  // The minimum keeps this from ever lengthening the data. A plain resize would pad a short file
  // with zeros that the file does not have.
  head.Data.resize(std::min<std::size_t>(head.Data.size(), LayoutHeadSize()));
  return head;
}

// Writes the ranking in its order for failure messages, with a plus after an edition that fits and
// a minus after one that does not, as in "sales-convert+ transfer-convert- ".
std::string Names(const std::vector<TLayoutFit>& fits) {
  std::string names;
  for (const TLayoutFit& fit : fits) names += std::string(fit.Edition->ProgramName) + (fit.Fits() ? "+ " : "- ");
  return names;
}

// --- which layout --------------------------------------------------------------------------

TEST(LayoutFitTest, AGeneratedFileOfEachEditionFitsItsOwnEditionBest) {
  // Every edition is tried with general shapes and with lengths picked to look right for each
  // other edition, so that the length alone cannot give the answer away.
  for (const TEdition& edition : Editions()) {
    const std::size_t size = edition.Profile->RecordSize;
    struct TShape {
      std::string name;
      // The trailing part stays below one record of the edition. A longer one would hold another
      // whole record, and the expected count of records would be wrong.
      std::uint64_t records, trailing;
    };
    // The last shape has the longest part that is still no record: one byte less than a record.
    std::vector<TShape> shapes = {{"one record", 1, 0},          {"one record and a part", 1, 17},
                                  {"two records", 2, 0},         {"sixteen records", 16, 0},
                                  {"40 records and a part", 40, 17}, {"a part of almost a record", 3, size - 1}};
    for (const TEdition& other : Editions()) {
      if (&other == &edition) continue;
      // Dividing the other size by the greatest common divisor gives the smallest number of
      // records whose total is also a multiple of the other size. For 4642 and 4332 the divisor is
      // 2, so 2166 records make 10054572 bytes, which are whole records of both.
      const std::size_t otherSize = other.Profile->RecordSize;
      // Exactly as long as a whole number of the other edition's records too.
      const std::uint64_t records = otherSize / std::gcd(size, otherSize);
      shapes.push_back({"as long as whole " + std::string(other.ProgramName) + " records", records, 0});
      // A trailing part that makes the file a whole number of the other edition's records.
      const std::uint64_t missing = (otherSize - 40 * size % otherSize) % otherSize;
      // For 40 records of 4642 bytes against 4332: 185680 leaves 3736 over, so 596 more bytes make
      // 43 whole records of the other. The outer remainder turns a full otherSize into 0 when
      // nothing is missing. A part as long as a record of this edition is left out, since it would
      // be a record more.
      if (missing < size) {
        shapes.push_back({"a part that makes whole " + std::string(other.ProgramName) + " records", 40, missing});
      }
      // One record and a part: one record of the longer other edition with a smaller part.
      if (otherSize > size && otherSize - size + 10 < size) {
        // With sizes 4332 and 4642 the part is 320 bytes and the file 4652. Read as the other
        // edition, that is one record with only 10 bytes over, so the smaller remainder speaks for
        // the wrong layout and the contents have to outweigh it.
        shapes.push_back({"one record and more than one " + std::string(other.ProgramName) + " record", 1,
                          otherSize - size + 10});
      }
    }
    for (const TShape& shape : shapes) {
      // Several seeds, so that the result does not hang on the contents of one generated file.
      for (std::uint64_t seed : {1, 2, 3}) {
        SCOPED_TRACE(std::string(edition.ProgramName) + ", " + shape.name + ", seed " + std::to_string(seed));
        const THead head = GeneratedHead(*edition.Profile, shape.records, shape.trailing, seed);
        // Checks the helper before the ranking is judged: the size worked out for a long file must
        // agree with the formula for a file made whole.
        ASSERT_EQ(head.Size, shape.records * size + shape.trailing);
        const std::vector<TLayoutFit> fits = RankLayoutFits(head.Data, head.Size);
        // The ranking lists the editions that do not fit as well, so its length is the number of
        // editions and fits[1] can be read below.
        ASSERT_EQ(fits.size(), Editions().size());
        EXPECT_EQ(fits[0].Edition, &edition) << Names(fits);
        EXPECT_TRUE(fits[0].Fits());
        // Coming first is not enough. If the first two fitted alike, their order would say nothing
        // about which edition the file belongs to.
        EXPECT_FALSE(FitsAlike(fits[0], fits[1])) << Names(fits);
        EXPECT_EQ(fits[0].Records, shape.records);
        EXPECT_EQ(fits[0].TrailingBytes, shape.trailing);
        // The ranking looks into no more than kExaminedRecords records, while Records still counts
        // those of the whole file.
        EXPECT_EQ(fits[0].Examined, std::min<std::uint64_t>(shape.records, kExaminedRecords));
      }
    }
  }
}

// Each thing that speaks against a layout, put into the third record of a sales file.
TEST(LayoutFitTest, WhatTheFirstRecordsSayOfALayout) {
  const TRecordProfile& profile = *EditionOf("sales-convert").Profile;
  struct TCase {
    const char* name;
    std::function<void(testing::TRecordBuilder&)> change;  // of the third record
    bool fits;
    // The three date counts add up to the 4 records in each row, as a date is plausible, absent or
    // implausible. Numbers are counted apart from dates, so a record with a long number still has
    // its plausible date.
    std::size_t plausible, none, implausible, tooLong;
  };
  // A missing date does not spoil the fit, but one implausible date or one number longer than its
  // field does. The rows for the year 2100 and for a number of length 10 stand at the last value
  // that is still accepted.
  const TCase cases[] = {
      {"as generated", [](testing::TRecordBuilder&) {}, true, 4, 0, 0, 0},
      {"no date", [](testing::TRecordBuilder& r) { r.Date({0, 0, 0}); }, true, 3, 1, 0, 0},
      {"no calendar date", [](testing::TRecordBuilder& r) { r.Date({2011, 0, 0}); }, false, 3, 0, 1, 0},
      {"a year long after the documents", [](testing::TRecordBuilder& r) { r.Date({2500, 1, 1}); }, false, 3, 0, 1, 0},
      {"a year long before them", [](testing::TRecordBuilder& r) { r.Date({1900, 1, 1}); }, false, 3, 0, 1, 0},
      {"the last plausible year", [](testing::TRecordBuilder& r) { r.Date({2100, 12, 31}); }, true, 4, 0, 0, 0},
      {"a number longer than its field", [](testing::TRecordBuilder& r) { r.NumberLength(11); }, false, 4, 0, 0, 1},
      {"a number that fills its field", [](testing::TRecordBuilder& r) { r.NumberLength(10); }, true, 4, 0, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Four records with none before the cut-off: the one changed below is then the only odd one,
    // and each count differs from the generated row by at most one.
    Bytes file = testing::GenerateRecordFile(profile, {.Records = 4, .PercentBeforeCutoff = 0});
    // Records are indexed from 0, so 2 is the third. The builder writes into the bytes of the
    // file, which is why the ranking below sees the change without anything being copied back.
    testing::TRecordBuilder third = testing::RecordIn(profile, file, 2);
    c.change(third);
    const std::vector<TLayoutFit> fits = RankLayoutFits(file, file.size());
    // Looks the edition up by its profile rather than taking the first place for granted. A wrong
    // order then fails in the last check alone, and the counts are still checked.
    const auto own = std::find_if(fits.begin(), fits.end(), [&](const TLayoutFit& f) { return f.Edition->Profile == &profile; });
    ASSERT_NE(own, fits.end());
    EXPECT_EQ(own->Fits(), c.fits);
    EXPECT_EQ(own->DatesPlausible, c.plausible);
    EXPECT_EQ(own->DatesNone, c.none);
    EXPECT_EQ(own->DatesImplausible, c.implausible);
    EXPECT_EQ(own->NumbersTooLong, c.tooLong);
    // 4 records with 40 item slots each make 160 identifiers. The changes to dates and numbers
    // leave this count as it is.
    EXPECT_EQ(own->ItemIds, 4u * 40u);
    EXPECT_EQ(own->ItemIdsUsual, own->ItemIds) << "the generator writes only usual identifiers";
    // One odd record among the first is not enough to make another edition look better.
    EXPECT_EQ(fits[0].Edition->Profile, &profile) << Names(fits);
  }
}

// Whole records are what a Tolmar file holds; identifiers are only a hint.
TEST(LayoutFitTest, AWholeNumberOfRecordsCountsBeforeUsualIdentifiers) {
  // One export record is given identifiers that speak against its own layout and for the shorter
  // sales layout. The export layout must still come first, because it leaves no bytes over.
  const TRecordProfile& exportLayout = *EditionOf("sales-convert-export").Profile;
  const TRecordProfile& salesLayout = *EditionOf("sales-convert").Profile;
  Bytes file = testing::GenerateRecordFile(exportLayout, {.Records = 1});
  for (std::size_t i = 0; i < 40; ++i) {
    // 100 counts as an unusual identifier and 0 as a usual one. All 40 places of the export layout
    // get the first and all 40 places of the sales layout the second, which leads to the counts 0
    // and 40 below.
    file[exportLayout.ItemRateIdOffsetOf(i)] = 100;
    file[salesLayout.ItemRateIdOffsetOf(i)] = 0;
  }
  const std::vector<TLayoutFit> fits = RankLayoutFits(file, file.size());
  ASSERT_GE(fits.size(), 2u);
  EXPECT_EQ(fits[0].Edition->Profile, &exportLayout) << Names(fits);
  EXPECT_EQ(fits[0].ItemIdsUsual, 0u);
  EXPECT_EQ(fits[1].Edition->Profile, &salesLayout) << Names(fits);
  // The file is one export record of 5962 bytes. Read as sales records it is one of 4642 bytes,
  // and 1320 are left.
  EXPECT_EQ(fits[1].TrailingBytes, 1320u);
  EXPECT_EQ(fits[1].ItemIdsUsual, 40u);
}

// Zeros fit every layout (no date, an empty number, identifier 0): what is left decides.
TEST(LayoutFitTest, TheLastWordsAmongLayoutsThatFitAlike) {
  // Each row is a file of zeros in which both named editions fit, so only the later criteria can
  // order them. In the last row, 4652 bytes leave 10 over for the sales layout and 320 for the
  // transfer layout, and the smaller part wins.
  const struct {
    const char* name;
    std::uint64_t size;
    std::function<void(Bytes&)> change;
    const char* best;
    const char* second;
  } rows[] = {
      // 10054572 bytes are whole records of 4332 and of 4642 bytes; a date in the second record
      // of one layout lies where the other has no field.
      {"whole records of both: the one with a date", 10054572,
       [](Bytes& b) { testing::RecordIn(*EditionOf("sales-convert").Profile, b, 1).Date({2011, 1, 5}); },
       "sales-convert", "transfer-convert"},
      {"the same, dated at the other's place", 10054572,
       [](Bytes& b) { testing::RecordIn(*EditionOf("transfer-convert").Profile, b, 1).Date({2011, 1, 5}); },
       "transfer-convert", "sales-convert"},
      {"a part after one record of either: the smaller part", 4642 + 10, [](Bytes&) {}, "sales-convert",
       "transfer-convert"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Only the head is really there, and the size is given apart from it, so that a file of ten
    // million bytes need not be made. The dated rows need a head that reaches into the second
    // record.
    Bytes head(std::min<std::uint64_t>(row.size, LayoutHeadSize()), 0);
    row.change(head);
    const std::vector<TLayoutFit> fits = RankLayoutFits(head, row.size);
    EXPECT_EQ(fits[0].Edition->ProgramName, std::string_view(row.best)) << Names(fits);
    EXPECT_EQ(fits[1].Edition->ProgramName, std::string_view(row.second)) << Names(fits);
    // The second edition has to fit as well. Otherwise the first would win merely by fitting, and
    // the criteria meant here would not be tested.
    EXPECT_TRUE(fits[1].Fits());
    EXPECT_FALSE(FitsAlike(fits[0], fits[1]));
  }
}

// Checks the text of the layout report for a clear fit, a tie, no fit at all and an empty file.
// Only the lines that matter are given word for word, and the number of lines guards the rest.
TEST(LayoutFitTest, ReportsTheBestFitOrWhyThereIsNone) {
  const struct {
    const char* name;
    Bytes head;
    // Given apart from the head, since the head of a long file is shorter than the file. The sales
    // row stands for 185697 bytes.
    std::uint64_t size;
    std::vector<std::string> expectedLines;  // among the report's lines
  } rows[] = {
      {"a sales file", GeneratedHead(*EditionOf("sales-convert").Profile, 40, 17).Data, 40 * 4642 + 17,
       {"best fit: sales-convert", "what a run would do: tolmar-convert --preview --edition sales-convert SOURCE"}},
      // Zeros are no date, an empty number and identifier 0 in every layout: only the sizes differ,
      // and 4330 × 4332 / 2 bytes are whole records of both.
      {"zeros as long as both 4330- and 4332-byte records", Bytes(LayoutHeadSize(), 0), 9378780,
       {"best fit: purchase-convert-export or transfer-convert (the first records do not tell them apart)"}},
      {"noise", [] {
         Bytes noise(LayoutHeadSize());
         // A fixed start gives the same noise in every run, so the expected answer cannot change
         // from one run to the next.
         std::uint32_t x = 12345;
         // Unsigned arithmetic wraps around without undefined behaviour. The shift takes the top
         // eight bits because the low bits of such a generator repeat after a short period and
         // would make patterned bytes.
         for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
         return noise;
       }(),
       LayoutHeadSize(), {"best fit: none; no edition's record layout fits this file"}},
      {"too short for any record", Bytes(100, 0), 100, {"best fit: none; no edition's record layout fits this file",
                                                         "  purchase-convert: does not fit, smaller than one record of 3941 bytes"}},
      {"empty", {}, 0, {"the file is empty: it holds no record of any edition"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<std::string> lines = LayoutFitReport("S.dat", row.size, RankLayoutFits(row.head, row.size));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "source: S.dat, " + std::to_string(row.size) + (row.size == 1 ? " byte" : " bytes"));
    for (const std::string& expected : row.expectedLines) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    }
    // A report that names a fit, even a tie between two editions, is one line longer than a report
    // that names none. The empty file is left out because its report has a form of its own.
    if (row.size > 0) {
      EXPECT_EQ(lines.size(), 3 + Editions().size() + (lines[1].starts_with("best fit: none") ? 0 : 1));
    }
  }
}

// --- what a run would do -------------------------------------------------------------------

class PreviewEditionTest : public ::testing::Test {
 protected:
  // Sets only the edition and the source. The cut-off, the rules and the date pattern keep the
  // defaults of TPreviewedRun until a test changes them, so each test states the settings it
  // depends on.
  TPreviewedRun Options(std::string_view edition) {
    TPreviewedRun options;
    options.Edition = &EditionOf(edition);
    options.Source = source;
    return options;
  }

  // The engine's own run of the same file into a real destination.
  struct TEngineRun {
    // The counts and the failure text of the run. The previews are measured against these rather
    // than against numbers written into the tests.
    TRunSummary Summary;
    // Stays empty when the run left no destination file behind.
    Bytes Destination;
    testing::RecordingHost Host;
  };
  // Runs the conversion with the same settings as the preview, reads the destination into memory
  // and deletes it, so that the next call in the same test starts without one.
  TEngineRun Engine(const TPreviewedRun& options) {
    TEngineRun run;
    // The cut-off reaches the engine through its host and not as an argument. Without this line
    // the engine would sort the records by another date than the preview does.
    run.Host.Cutoff = options.Inputs.Cutoff;
    const std::string destination = folder.Path("engine.dat");
    const TRemapRule none{};
    // An edition without rules gets empty ones, whatever the options hold, so a test can set rules
    // for every edition in one loop.
    run.Summary = RunConversion(source, destination, *options.Edition->Profile,
                                options.Edition->HasRules ? options.Inputs.Rule1 : none,
                                options.Edition->HasRules ? options.Inputs.Rule2 : none, options.Inputs.DatePattern, run.Host,
                                SystemFileServices());
    // A run that fails early may leave no destination, and reading it then would fail the test for
    // the wrong reason.
    if (std::filesystem::exists(destination)) {
      run.Destination = testing::ReadBytes(destination);
      std::filesystem::remove(destination);
    }
    return run;
  }

  // Has to be declared before the source path: members are initialised in the order of their
  // declaration, and the path is made from this folder.
  testing::ScratchFolder folder;
  // Only a path. No file lies there until a test writes one, and one test relies on that.
  std::string source = folder.Path("source.dat");
};

// Runs preview and engine on the same file, for every edition and two sets of rules. Totals are
// compared with the summary of the engine, and figures the engine does not report are counted
// again from the source and the destination.
TEST_F(PreviewEditionTest, EveryFigureIsThatOfTheRunItself) {
  struct TSettings {
    const char* name;
    TCalendarDate cutoff;
    TRemapRule rule1, rule2;
  };
  const TSettings settings[] = {
      {"the window's starting values", {2011, 1, 1}, {4, 0}, {6, 0}},
      // Chained: 4 becomes 6 and then 8; 6 becomes 8; 8.5 is stored as 8 (half to even).
      {"chained rules, later cut-off", {2011, 7, 1}, {4, 6}, {6, 8.5L}},
  };
  for (const TEdition& edition : Editions()) {
    for (const TSettings& s : settings) {
      SCOPED_TRACE(std::string(edition.ProgramName) + ", " + s.name);
      const TRecordProfile& profile = *edition.Profile;
      // 150 records lie on both sides of either cut-off, which the checks for more than 0
      // converted and unchanged records confirm. The 33 trailing bytes belong to no record and
      // must show up only as such.
      const Bytes file = testing::GenerateRecordFile(
          profile, {.Seed = 7, .Records = 150, .WithNotices = true, .TrailingBytes = 33});
      testing::WriteBytes(source, file);
      TPreviewedRun options = Options(edition.ProgramName);
      options.Inputs.Cutoff = s.cutoff;
      options.Inputs.Rule1 = s.rule1;
      options.Inputs.Rule2 = s.rule2;

      std::uint64_t recordsDone = 0;
      // The callback has to come once for each record, copied or converted, so the count must
      // reach 150.
      const TEditionPreview preview = PreviewEdition(options, SystemFileServices(), [&] { ++recordsDone; });
      const TEngineRun engine = Engine(options);
      ASSERT_TRUE(engine.Summary.Completed) << engine.Summary.FailureText;
      EXPECT_TRUE(preview.Run.Completed);
      EXPECT_FALSE(preview.Stop);
      EXPECT_EQ(preview.FileSize, file.size());
      EXPECT_EQ(preview.Records, 150u);
      EXPECT_EQ(preview.TrailingBytes, 33u);
      EXPECT_EQ(recordsDone, 150u);
      EXPECT_EQ(preview.Run.RecordsConverted, engine.Summary.RecordsConverted);
      EXPECT_EQ(preview.Run.RecordsUnchanged, engine.Summary.RecordsUnchanged);
      EXPECT_GT(preview.Run.RecordsConverted, 0u);
      EXPECT_GT(preview.Run.RecordsUnchanged, 0u);
      // The engine keeps one total of the notices shown, while the preview counts error notices
      // and tells the completion notice apart. The two only compare after adding.
      EXPECT_EQ(preview.ErrorNotices + (preview.CompletionNotice ? 1 : 0), engine.Summary.NoticesShown);
      EXPECT_EQ(preview.CompletionNotice, profile.ShowCompletionNotice);
      // The preview must not leave a file of its own beside the source.
      EXPECT_FALSE(std::filesystem::exists(source + ".preview"));

      // Dates and identifiers, counted here from the file and the engine's destination.
      const TPackedDate cutoff = PackDate(s.cutoff);
      // Kept as packed values, which order like the dates: 5 January 2011 is 0x07DB0105, with the
      // year in the upper half, then the month, then the day. Empty until the first dated record.
      std::optional<std::int32_t> earliest, latest;
      std::uint64_t undated = 0;
      std::array<std::uint64_t, 256> counts{};
      for (std::size_t r = 0; r < 150; ++r) {
        const std::uint8_t* record = file.data() + r * profile.RecordSize;
        const TPackedDate date = TPackedDate::Load(record + profile.DateOffset);
        // Zero means no date. Such a record is counted apart, as it would otherwise pass for the
        // earliest date in the file.
        if (date.SignedValue() == 0) {
          ++undated;
        } else {
          // value_or lets the first dated record compare with itself, so no starting value has to
          // be invented.
          earliest = std::min(earliest.value_or(date.SignedValue()), date.SignedValue());
          latest = std::max(latest.value_or(date.SignedValue()), date.SignedValue());
        }
        // Records before the cut-off are copied unchanged, so their identifiers are not counted.
        // The skip comes after the date counts, which cover every record.
        if (IsBeforeCutoff(date, cutoff)) continue;
        for (const std::size_t at : profile.ItemRateIdPlaces()) {
          // Counted by the value in the source, before any rule has changed it.
          ++counts[record[at]];
          // Records keep their size and place in the destination, so the same offset finds the
          // converted byte. Since this is checked at every place, one source value must turn into
          // the same result throughout the file.
          EXPECT_EQ(preview.ItemIdBecomes[record[at]], engine.Destination[r * profile.RecordSize + at])
              << "identifier " << int(record[at]);
        }
      }
      EXPECT_EQ(preview.Undated, undated);
      // Both must be there before they are dereferenced in the next lines.
      ASSERT_TRUE(preview.Earliest && preview.Latest);
      EXPECT_EQ(PackDate(*preview.Earliest).SignedValue(), *earliest);
      EXPECT_EQ(PackDate(*preview.Latest).SignedValue(), *latest);
      EXPECT_EQ(preview.ItemIdCounts, counts);
      // Picks the chained settings, the only ones whose first rule writes 6. There 4 becomes 6 by
      // rule 1 and then 8 by rule 2, which would stay 6 if each rule looked at the source value.
      if (profile.ItemRateIdOffset && s.rule1.ToValue == 6) {
        EXPECT_EQ(preview.ItemIdBecomes[4], 8) << "rule 2 sees what rule 1 left";
        EXPECT_EQ(preview.ItemIdBecomes[6], 8);
      }

      // Each entry left out with a notice gives one "Error" notice; entries that rebuild places
      // go to their rate's slot.
      std::uint64_t reported = preview.EntriesOfOtherRates;
      // Entries fall into three groups: those without a rate, those of other rates, and those
      // listed by rate. Together they must give every entry examined, so that none is lost or
      // counted twice.
      std::uint64_t entries = preview.EntriesWithoutRate + preview.EntriesOfOtherRates;
      for (const auto& [rate, row] : preview.Rates) {
        entries += row.Entries;
        if (row.Kind == TVatSumEntryPlacement::TKind::Reported) reported += row.Entries;
        if (row.Kind == TVatSumEntryPlacement::TKind::Placed) {
          // The slot is the index: slot 0 takes 22%, slot 1 takes 23%, slot 2 takes 5% and slot 3
          // takes 8%.
          constexpr std::int64_t kRateOfSlot[] = {22, 23, 5, 8};
          EXPECT_EQ(rate, kRateOfSlot[row.Slot]);
        }
      }
      EXPECT_EQ(reported, preview.ErrorNotices);
      // Only converted records have their summary rebuilt, and each gives kExaminedSourceSlots
      // entries. An edition without a VAT summary gives none.
      EXPECT_EQ(entries, profile.VatSummaryOffset ? kExaminedSourceSlots * preview.Run.RecordsConverted : 0u);
      if (profile.VatSummaryOffset) {
        EXPECT_GT(preview.ErrorNotices, 0u) << "the file has rates without a slot";
      }
    }
  }
}

// Spoils one record, or sets a rule value that cannot be rounded, and checks that the preview
// stops at the same record, with the same text and the same counts, as the engine does.
TEST_F(PreviewEditionTest, ARecordThatWouldStopTheRunEndsTheCountsThere) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct TCase {
    const char* name;
    const char* edition;
    std::size_t record;  // counted from 0
    std::function<void(testing::TRecordBuilder&)> change;  // of that record
    TRemapRule rule1;
    const char* text;
  };
  // In the second row the year sets the top bit of the packed date. Read as a signed number,
  // 0x80000101 is negative and so smaller than any cut-off of ordinary years. The last row changes
  // no record: the run stops because of the rule.
  const TCase cases[] = {
      {"no calendar date, to be converted", "sales-convert", 4,
       [](testing::TRecordBuilder& r) { r.Date({2011, 0, 0}); }, {4, 0},
       "Invalid argument to date encode"},
      {"a year of 32768 and more is before every cut-off, and no calendar date", "transfer-convert", 2,
       [](testing::TRecordBuilder& r) { r.Date({0x8000, 1, 1}); }, {4, 0},  // 0x80000101
       "Invalid argument to date encode"},
      {"the first record", "purchase-convert", 0,
       [](testing::TRecordBuilder& r) { r.Date({2011, 2, 31}); }, {4, 0},
       "Invalid argument to date encode"},
      {"a net amount that is no number", "purchase-convert-export", 3,
       [nan](testing::TRecordBuilder& r) { r.VatEntry(0, nan, 1.0); }, {4, 0},
       "Invalid floating point operation"},
      {"a rule value too large to round, at the first identifier it matches", "sales-convert-export", 8,
       [](testing::TRecordBuilder&) {}, {4, 1e20L}, "Invalid floating point operation"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TRecordProfile& profile = *EditionOf(c.edition).Profile;
    // Nine records, with some before the cut-off, so that a run can count both copied and
    // converted records before it stops.
    Bytes file = testing::GenerateRecordFile(profile, {.Seed = 3, .Records = 9, .PercentBeforeCutoff = 30});
    testing::TRecordBuilder record = testing::RecordIn(profile, file, c.record);
    c.change(record);
    testing::WriteBytes(source, file);
    TPreviewedRun options = Options(c.edition);
    options.Inputs.Rule1 = c.rule1;

    const TEditionPreview preview = PreviewEdition(options, SystemFileServices());
    const TEngineRun engine = Engine(options);
    ASSERT_FALSE(engine.Summary.Completed);
    ASSERT_TRUE(preview.Stop);
    EXPECT_EQ(preview.Stop->Text, c.text);
    EXPECT_EQ(engine.Summary.FailureText, c.text);
    // The preview numbers records from 1, and the record that stops the run is the one after the
    // last written. With index 4 spoiled, 4 records are written and the stop is at record 5.
    EXPECT_EQ(preview.Stop->Record, engine.Summary.RecordsWritten + 1);
    // An upper bound and not an exact number, because a rule value that cannot be rounded stops
    // the run at the first record to convert that holds identifier 4, wherever that lies.
    EXPECT_LE(preview.Stop->Record, c.record + 1);
    // Goes back from the number counted from 1 to an offset. Record 5 of a sales file starts at 4
    // × 4642 = 18568, and the date lies DateOffset bytes further on.
    const std::size_t dateAt = (preview.Stop->Record - 1) * profile.RecordSize + profile.DateOffset;
    EXPECT_TRUE(std::equal(preview.Stop->DateBytes.begin(), preview.Stop->DateBytes.end(), file.begin() + dateAt));
    EXPECT_EQ(preview.Run.RecordsConverted, engine.Summary.RecordsConverted);
    EXPECT_EQ(preview.Run.RecordsUnchanged, engine.Summary.RecordsUnchanged);
    EXPECT_EQ(preview.ErrorNotices, engine.Summary.NoticesShown);
    EXPECT_FALSE(preview.CompletionNotice);
    // The number of records in the file does not shrink when the run stops early. Only the counts
    // of converted and unchanged records end there.
    EXPECT_EQ(preview.Records, 9u);
  }
}

// Makes the source immutable and shows that the preview still reads it to the end, while the
// engine is refused.
TEST_F(PreviewEditionTest, TheSourceIsOpenedForReadingOnly) {
  testing::WriteRecordFile(source, *EditionOf("transfer-convert").Profile, {.Records = 5});
  const Bytes before = testing::ReadBytes(source);
  // Root ignores permission bits; an immutable file refuses writers even to root.
  struct TImmutable {
    explicit TImmutable(const std::string& path) : Path(path) {
      // The attribute holds only if the command succeeded, which depends on the tool, the rights
      // and the file system.
      Holds = std::system(("chattr +i '" + path + "' 2>/dev/null").c_str()) == 0;
    }
    // Takes the attribute off again at the end of the test body, also when the test is skipped or
    // an assertion leaves it early. That comes before the fixture removes its folder, which could
    // not delete an immutable file.
    ~TImmutable() {
      if (Holds) std::system(("chattr -i '" + Path + "' 2>/dev/null").c_str());
    }
    std::string Path;
    bool Holds = false;
  } immutable(source);
  if (!immutable.Holds) GTEST_SKIP() << "no chattr here";
  const TPreviewedRun options = Options("transfer-convert");
  // An optional declared outside the macro, so that the result can be used after it. It stays
  // empty if the preview throws, and the assertion below then ends the test before it is
  // dereferenced.
  std::optional<TEditionPreview> preview;
  EXPECT_NO_THROW(preview = PreviewEdition(options, SystemFileServices()));
  const TEngineRun engine = Engine(options);
  ASSERT_TRUE(preview);
  EXPECT_TRUE(preview->Run.Completed);
  EXPECT_EQ(preview->Run.RecordsRead, 5u);
  EXPECT_EQ(engine.Summary.FailureText, "File access denied") << "a run opens its source for writing too";
  EXPECT_EQ(testing::ReadBytes(source), before);
}

// No file was written at the source path, so the preview has to throw. A report of zero records
// would read like a look at an empty file.
TEST_F(PreviewEditionTest, AFileThatCannotBeReadIsAFailureNotAReport) {
  try {
    PreviewEdition(Options("sales-convert"), SystemFileServices());
    ADD_FAILURE() << "no failure";
  } catch (const TRunError& failure) {
    EXPECT_EQ(failure.Text(), "File not found");
  }
}

// What the report says of the layout when the edition given may be the wrong one.
TEST_F(PreviewEditionTest, AWordOnTheLayoutWhenAnotherEditionLooksLikelier) {
  // Ends each hint that is expected below, so it is written once.
  const std::string compare = " (--preview without --edition compares every edition)";
  auto generated = [](std::string_view edition, std::uint64_t records, std::uint64_t trailing = 0) {
    return testing::GenerateRecordFile(*EditionOf(edition).Profile, {.Records = records, .TrailingBytes = trailing});
  };
  // One record without a calendar date is enough to keep a layout from fitting, yet the file still
  // looks most like its own edition. The hint then says "looks most like" where it would otherwise
  // say "fits best".
  Bytes oneBrokenRecord = generated("purchase-convert-export", 12);
  testing::RecordIn(*EditionOf("purchase-convert-export").Profile, oneBrokenRecord, 5).Date({2011, 0, 0});
  Bytes noise(30000);
  std::uint32_t x = 7;
  for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
  // In the last row, 4332 + 320 = 4652 bytes are also one sales record of 4642 with 10 bytes over.
  // The sales layout therefore fits, and has the smaller part, but the hint must still name the
  // transfer edition.
  const struct {
    const char* name;
    Bytes file;
    const char* edition;
    std::string hint;  // empty: none
  } rows[] = {
      {"its own edition", generated("sales-convert", 20, 5), "sales-convert", ""},
      {"its own edition, one record broken", oneBrokenRecord, "purchase-convert-export", ""},
      {"another edition's file", generated("purchase-convert", 20), "sales-convert",
       "the file does not look like sales-convert records; it fits purchase-convert best" + compare},
      {"another edition's file, one record broken", oneBrokenRecord, "purchase-convert",
       "the file does not look like purchase-convert records; it looks most like purchase-convert-export records" +
           compare},
      {"noise", noise, "transfer-convert", "the file does not look like transfer-convert records" + compare},
      // The header fields are at the same places: only the item identifiers speak against it.
      {"fits, but another edition better", generated("transfer-convert", 1, 320), "sales-convert",
       "the file fits transfer-convert better than sales-convert" + compare},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TPreviewedRun options = Options(row.edition);
    // The preview is left empty because the hint comes from the edition chosen and the ranking.
    // The counts in the other lines of the report mean nothing here and are filtered out.
    const std::vector<std::string> lines =
        EditionPreviewReport(options, TEditionPreview{}, RankLayoutFits(row.file, row.file.size()));
    std::vector<std::string> hints;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(hints),
                 [](const std::string& line) { return line.starts_with("the file "); });
    // Compares the whole list, so a second hint, or one where none is due, fails the test as well.
    EXPECT_EQ(hints, row.hint.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.hint});
  }
}

// The report of a small file whose every figure is known, as the user reads it.
// The list of documents to look at after the run: one line per document, however many of its VAT
// entries have no place; a later document under the same number is another line.
TEST_F(PreviewEditionTest, ADocumentWithSeveralErrorNoticesIsListedOnceWithTheirCount) {
  const TRecordProfile& profile = *EditionOf("purchase-convert").Profile;
  Bytes file(3 * profile.RecordSize, 0);
  // The first and the third record share a number on purpose: the list must not merge them, as
  // they are two documents.
  const struct {
    const char* number;
    int entriesWithoutPlace;  // of 17%, which no slot takes
  } records[] = {{"FZ/1", 2}, {"FZ/2", 1}, {"FZ/1", 1}};
  for (std::size_t r = 0; r < 3; ++r) {
    testing::TRecordBuilder record = testing::RecordIn(profile, file, r);
    record.Date({2011, 2, 1}).Number(records[r].number).VatEntry(0, 100.0, 23.0);
    // These entries start at slot 1, so they leave the 23% entry in slot 0 alone. The amounts grow
    // together, 100 with 17 and 200 with 34, so the rate stays 17% each time.
    for (int e = 0; e < records[r].entriesWithoutPlace; ++e) record.VatEntry(1 + e, 100.0 * (e + 1), 17.0 * (e + 1));
  }
  testing::WriteBytes(source, file);
  TPreviewedRun options = Options("purchase-convert");
  options.Inputs.Cutoff = {2011, 1, 1};
  const TEditionPreview preview = PreviewEdition(options, SystemFileServices());
  std::vector<std::string> listed;
  for (const std::string& line :
       EditionPreviewReport(options, preview, RankLayoutFits(testing::ReadBytes(source), file.size()))) {
    if (line.starts_with("\"Error\"") || line.starts_with("  document ")) listed.push_back(line);
  }
  // 2 + 1 + 1 entries make the 4 notices. The count in brackets stands only behind a document that
  // has more than one.
  EXPECT_EQ(listed, (std::vector<std::string>{"\"Error\" notices 4", "  document FZ/1 (2 notices)", "  document FZ/2",
                                              "  document FZ/1"}));
}

// Entries the rebuild leaves out without a notice are listed by document, with their amounts, as
// the run tells them: only for records that are converted and written, never for the carried slot.
TEST_F(PreviewEditionTest, DocumentsThatLoseVatEntriesAreListedWithTheAmounts) {
  const TRecordProfile& profile = *EditionOf("purchase-convert-export").Profile;
  // The record index in the code starts at 0 and the record number in the report at 1, so index 1
  // is the report's record 2.
  Bytes file(4 * profile.RecordSize, 0);
  // Copied unchanged: it loses nothing.
  testing::RecordIn(profile, file, 0).Date({2010, 12, 31}).Number("FZ/0").VatEntry(0, 100.0, 0.0);
  // The issue's own record: only (500, 110) is written.
  testing::RecordIn(profile, file, 1).Date({2011, 2, 1}).Number("FZ/1").VatEntry(0, 100.0, 0.0)
      .VatEntry(1, 1000.0, 220.0).VatEntry(2, 500.0, 110.0);
  // Slot 3 always reaches slot 4, whatever its rate and whatever replaces it in slot 0.
  testing::RecordIn(profile, file, 2).Date({2011, 2, 2}).Number("FZ/2").VatEntry(3, 100.0, 0.0)
      .VatEntry(4, 0.3, 0.07);
  // This document loses nothing and must be missing from the list. 4.40 on 20.00 is 22% and gets
  // the slot of that rate, while slot 3 is carried over by its place, so its own 22% does not
  // count as replaced.
  testing::RecordIn(profile, file, 3).Date({2011, 2, 3}).Number("FZ/3").VatEntry(3, 10.0, 2.2)
      .VatEntry(5, 20.0, 4.4);
  testing::WriteBytes(source, file);
  TPreviewedRun options = Options("purchase-convert-export");
  options.Inputs.Cutoff = {2011, 1, 1};
  options.Inputs.DatePattern = *TDatePattern::Parse("dd.MM.yyyy");
  const TEditionPreview preview = PreviewEdition(options, SystemFileServices());
  // Two documents, FZ/1 with two entries and FZ/2 with one, make the 3 entries counted in the next
  // line.
  EXPECT_EQ(preview.RecordsWithUncarriedEntries, 2u);
  EXPECT_EQ(preview.UncarriedEntries, 3u);
  std::vector<std::string> listed;
  bool inList = false;
  for (const std::string& line :
       EditionPreviewReport(options, preview, RankLayoutFits(testing::ReadBytes(source), file.size()))) {
    if (line.starts_with("entries with amounts")) inList = true;
    // Gathers everything from the heading on except the closing line of the report, so an entry
    // too many fails the comparison just as a missing one does.
    if (inList && !line.starts_with("the run ends")) listed.push_back(line);
  }
  EXPECT_EQ(listed, (std::vector<std::string>{
                        "entries with amounts not carried over, without a notice: 3, documents 2",
                        "  record 2, 01.02.2011, document FZ/1: slot 0 (net 100.00, VAT 0.00: rate 0%, which has no "
                        "slot); slot 1 (net 1000.00, VAT 220.00: replaced by slot 2 of the same rate 22%)",
                        "  record 3, 02.02.2011, document FZ/2: slot 4 (net 0.30, VAT 0.07: net amount rounds to 0, so "
                        "no rate)",
                    }));
}

// A rule the converters refuse is said so, in place of the wrapped identifiers a run would write;
// a source value outside the range is no refusal.
TEST_F(PreviewEditionTest, ARuleTheConvertersRefuseIsSaidInsteadOfItsItems) {
  // One record with identifier 4 in its first item slot and 0 in the other 39, which gives the
  // counts 39 and 1 in the last row.
  const TRecordProfile& profile = *EditionOf("transfer-convert").Profile;
  Bytes file(profile.RecordSize, 0);
  testing::RecordIn(profile, file, 0).Date({2011, 2, 1}).Number("MM-1").ItemRateId(0, 4);
  testing::WriteBytes(source, file);
  // The target is judged after rounding: 255.4 gives 255 and is accepted, while 300 would wrap to
  // 300 - 256 = 44 and is refused. When both rules are refused, each gets its own line.
  const struct {
    const char* name;
    TRemapRule rule1, rule2;
    std::vector<std::string> said;  // the lines from the items' heading on, up to the run's end
  } rows[] = {
      {"300 would be written as 44", {4, 300}, {6, 0},
       {"rule 1 (4:300): TO does not round to a rate identifier from 0 to 255; the converters refuse this rule and "
        "convert nothing"}},
      {"-0.51 rounds to -1, 1e19 to nothing", {4, -0.51L}, {6, 1e19L},
       {"rule 1 (4:-0.51): TO does not round to a rate identifier from 0 to 255; the converters refuse this rule and "
        "convert nothing",
        "rule 2 (6:1e+19): TO does not round to a rate identifier from 0 to 255; the converters refuse this rule and "
        "convert nothing"}},
      {"255.4 is 255; a source of 300 matches nothing", {4, 255.4L}, {300, 0},
       {"item rate identifiers in the records to convert (rule 1 4:255.4, then rule 2 300:0):",
        "  0: items 39, stays 0", "  4: items 1, becomes 255"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TPreviewedRun options = Options("transfer-convert");
    options.Inputs.Cutoff = {2011, 1, 1};
    options.Inputs.Rule1 = row.rule1;
    options.Inputs.Rule2 = row.rule2;
    TEditionPreview preview;
    // A refused rule has to come back as text in the report. If the preview throws instead, the
    // test fails with the failure's own words and ends there.
    try {
      preview = PreviewEdition(options, SystemFileServices());
    } catch (const TRunError& failure) {
      FAIL() << failure.Text();
    }
    const std::vector<std::string> lines =
        EditionPreviewReport(options, preview, RankLayoutFits(testing::ReadBytes(source), file.size()));
    std::vector<std::string> said;
    for (const std::string& line : lines) {
      // Takes the refusals, the heading of the items and the indented lines below it. The items
      // therefore show up in the comparison if they are listed in spite of a refused rule.
      if (line.starts_with("rule ") || line.starts_with("item rate") || line.starts_with("  ")) said.push_back(line);
    }
    EXPECT_EQ(said, row.said);
  }
}

// Amounts as a bookkeeper writes them, never rounded into another amount.
TEST(AmountTextTest, TwoDecimalsWhereTheySayTheAmountExactly) {
  // Two decimals are used only where they name the very same amount. 0.3 becomes 0.30, but 0.004
  // would turn into 0.00, so it keeps its own digits. The mark replaces the decimal point, and
  // values that are no finite number come out as words.
  const struct {
    double amount;
    const char* mark;
    const char* text;
  } rows[] = {
      {100, ".", "100.00"},        {0.3, ".", "0.30"},     {0.07, ",", "0,07"},
      {-12.5, ".", "-12.50"},      {1000000.01, ",", "1000000,01"},
      {0.004, ".", "0.004"},       {100.125, ".", "100.125"},  // two decimals would show another amount
      {1e-300, ".", "1e-300"},     {0, ".", "0.00"},
      {std::numeric_limits<double>::quiet_NaN(), ".", "nan"},
      {-std::numeric_limits<double>::infinity(), ".", "-inf"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(AmountText(row.amount, row.mark), row.text);
  }
}

// Compares the complete report, line by line and in order, so any change to its wording or
// sequence shows up here.
TEST_F(PreviewEditionTest, TheReportOfAKnownFile) {
  const TRecordProfile& profile = *EditionOf("transfer-convert").Profile;
  // 3 × 4332 + 5 = 13001 bytes, the size in the first line of the report. The zeros stand for no
  // date, an empty number and identifier 0 wherever nothing is written below.
  Bytes file(3 * profile.RecordSize + 5, 0);
  const struct {
    int day, month, year;
    std::uint8_t items[3];  // the rest of the 40 item slots hold 0
  } records[] = {{30, 12, 2010, {4, 6, 7}}, {5, 1, 2011, {4, 4, 9}}, {0, 0, 0, {6, 255, 0}}};
  for (std::size_t r = 0; r < 3; ++r) {
    testing::TRecordBuilder record = testing::RecordIn(profile, file, r);
    // The third row has year 0 and keeps its zero bytes, which makes it the undated record. The
    // table lists the day first, while Date takes the year first.
    if (records[r].year) record.Date({records[r].year, records[r].month, records[r].day});
    record.Number("MM-" + std::to_string(r + 1));
    for (std::size_t i = 0; i < 3; ++i) record.ItemRateId(i, records[r].items[i]);
  }
  testing::WriteBytes(source, file);
  TPreviewedRun options = Options("transfer-convert");
  options.Inputs.Cutoff = {2011, 1, 1};
  // The two rules are chained: identifier 4 becomes 6 and then 8, which is why the report says
  // "becomes 8". The identifiers 6, 7 and 255 occur only in records that are copied, so they are
  // missing from the report.
  options.Inputs.Rule1 = {4, 6};
  options.Inputs.Rule2 = {6, 8};
  options.Inputs.DatePattern = *TDatePattern::Parse("dd.MM.yyyy");
  const TEditionPreview preview = PreviewEdition(options, SystemFileServices());
  const std::vector<std::string> lines =
      EditionPreviewReport(options, preview, RankLayoutFits(testing::ReadBytes(source), file.size()));
  // Only the record of 5 January 2011 is converted: its identifiers 4, 4, 9 and 37 zeros.
  const std::vector<std::string> expected = {
      "source: " + source + ", 13001 bytes",
      "edition: transfer-convert, records of 4332 bytes",
      "records 3, trailing bytes ignored 5",
      "dates from 30.12.2010 to 05.01.2011, undated 1 (logged as 02.01.1979)",
      "cut-off 01.01.2011: copied unchanged 2, converted 1",
      "first record whose date stops the run: none",
      "item rate identifiers in the records to convert (rule 1 4:6, then rule 2 6:8):",
      "  0: items 37, stays 0",
      "  4: items 2, becomes 8",
      "  9: items 1, stays 9",
      "the run ends normally",
  };
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace tolmar::inspection
