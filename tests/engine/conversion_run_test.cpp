// Whole runs on real files in a scratch folder: streaming, cut-off, failures and what stays behind.
#include "engine/conversion_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "engine/platform/forwarding_file_services.h"
#include "engine/run_error.h"
#include "tests/support/record_builder.h"
#include "tests/support/test_support.h"

namespace tolmar {
namespace {

using testing::Bytes;

// The offsets describe a record of 300 bytes: the id from 4, the number from 8, the date from 19
// and four item rate ids from 280 in steps of 5, thus at 280, 285, 290 and 295, the last still
// inside the record. The tests poke bytes 19 to 22 directly to make bad dates, so moving
// DateOffset means changing those indexes too.
constexpr TRecordProfile kProfile{
    .RecordSize = 300,
    .DateOffset = 19,
    .NumberOffset = 8,
    .NumberCapacity = 10,
    .IdOffset = 4,
    .ItemRateIdOffset = 280,
    .ItemStride = 5,
    .ItemCount = 4,
    .ConvertedSteps = {ConversionStep::RemapItemRateIds, ConversionStep::AppendLogLine},
};
// A copy made at compile time that differs from kProfile in the completion notice alone, so a test
// can switch between the two and put any difference in Notices down to that flag.
constexpr TRecordProfile kNoticeProfile = [] {
  TRecordProfile p = kProfile;
  p.ShowCompletionNotice = true;
  return p;
}();
// A layout that breaks the profile's own rules stops the build here, before a test could fail in a
// confusing way.
static_assert(IsConsistentProfile(kProfile) && IsConsistentProfile(kNoticeProfile));

// Item rate id 4 becomes 0 under this rule and 6 under the next one. Converted() spells out the
// same two replacements by hand, so the rules and that helper must change together.
const TRemapRule kRule1{4, 0};
const TRemapRule kRule2{6, 0};

// The whole record is first filled with a pattern, 7 more from byte to byte and shifted by the id,
// so bytes that no field covers still differ and a shifted or lost byte shows in a comparison. The
// builder then writes the fields over it. The default item id 4 matches kRule1, which makes a
// converted record differ from its source. Day, month and year are stored unchecked here, which is
// how 31 April gets into a file.
Bytes Record(int day, int month, int year, std::int32_t id, const std::string& number, std::uint8_t itemId = 4) {
  Bytes record(kProfile.RecordSize);
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>(i * 7 + id);
  testing::TRecordBuilder(kProfile, record).Date({year, month, day}).Id(id).Number(number).ItemRateIds(itemId);
  return record;
}

// Works out the expected bytes without calling the engine: only the item rate id places may
// change, and only where they hold 4 or 6. The record comes in by value, so the caller's original
// stays as it was for other comparisons.
Bytes Converted(Bytes record) {
  for (const std::size_t at : kProfile.ItemRateIdPlaces()) {
    std::uint8_t& id = record[at];
    if (id == 4 || id == 6) id = 0;
  }
  return record;
}

// Two runs of one source that must end alike: the same way, after the same records.
void ExpectSameEnd(const TRunSummary& run, const TRunSummary& expected) {
  EXPECT_EQ(run.Completed, expected.Completed);
  EXPECT_EQ(run.FailureText, expected.FailureText);
  EXPECT_EQ(run.RecordsWritten, expected.RecordsWritten);
  EXPECT_EQ(run.RecordsConverted, expected.RecordsConverted);
  EXPECT_EQ(run.TrailingBytes, expected.TrailingBytes);
}

// GoogleTest builds a new fixture for each test, so the folder, both paths and the host's
// recordings start afresh. Within one test the host keeps adding to its lists, and a test that
// runs twice has to allow for that or clear them.
class ConversionRunTest : public ::testing::Test {
 protected:
  TRunSummary Run(const TRecordProfile& profile = kProfile) {
    return RunConversion(source, destination, profile, kRule1, kRule2, TDatePattern::Iso(), host,
                         SystemFileServices());
  }

  // Must stay ahead of source and destination: members are initialised in the order of
  // declaration, and both paths are built from this folder.
  testing::ScratchFolder folder;
  std::string source = folder.Path("source.dat");
  std::string destination = folder.Path("destination.dat");
  testing::RecordingHost host;
};

// The cut-off is 1 January 2011, and the date itself already counts as converted. In the expected
// lines "zapis" marks a converted record and "b/z" a copied one; the id and the number follow the
// date with nothing between them, so id 1 with number A/1 reads "1A/1".
TEST_F(ConversionRunTest, ConvertsFromTheCutoffOnAndCopiesOlderRecords) {
  const Bytes older = Record(31, 12, 2010, 1, "A/1");
  const Bytes onCutoff = Record(1, 1, 2011, 2, "B/2");
  // Day, month and year all 0 mean a record without a date, which is copied and shown as
  // 1979-01-02. That differs from a date with only some parts 0, which ends a run.
  const Bytes undated = Record(0, 0, 0, -3, "C");
  testing::WriteBytes(source, testing::Concat({older, onCutoff, undated}));

  const TRunSummary summary = Run();

  EXPECT_TRUE(summary.Completed);
  EXPECT_EQ(testing::ReadBytes(destination), testing::Concat({older, Converted(onCutoff), undated}));
  EXPECT_EQ(host.Lines, (std::vector<std::string>{"b/z:2010-12-31 1A/1", "zapis:2011-01-01 2B/2",
                                                   "b/z:1979-01-02 -3C"}));
  EXPECT_TRUE(host.Notices.empty());
  EXPECT_EQ(summary.RecordsConverted, 1u);
  EXPECT_EQ(summary.RecordsUnchanged, 2u);
}

TEST_F(ConversionRunTest, TheHostIsToldEachRecordsNumberOutcomeAndDateWithItsLine) {
  const struct {
    const char* name;
    Bytes record;
    TRecordOutcome outcome;
    // The stored date, not the shown one: the undated row expects {0, 0, 0} here although its line
    // says 1979-01-02.
    TPackedDate date;
    const char* line;
  } rows[] = {
      {"the day before the cut-off", Record(31, 12, 2010, 1, "A"), TRecordOutcome::Copied, {31, 12, 2010}, "b/z:2010-12-31 1A"},
      {"the cut-off date", Record(1, 1, 2011, 2, "B"), TRecordOutcome::Converted, {1, 1, 2011}, "zapis:2011-01-01 2B"},
      {"no date", Record(0, 0, 0, 3, "C"), TRecordOutcome::Copied, {0, 0, 0}, "b/z:1979-01-02 3C"},
      {"a later year", Record(9, 5, 2024, 4, "D"), TRecordOutcome::Converted, {9, 5, 2024}, "zapis:2024-05-09 4D"},
  };
  std::vector<Bytes> records;
  for (const auto& row : rows) records.push_back(row.record);
  testing::WriteBytes(source, testing::Concat(records));
  ASSERT_TRUE(Run().Completed);
  // Both lists need one entry for each source record before the loop may index them side by side.
  ASSERT_EQ(host.Done.size(), std::size(rows));
  ASSERT_EQ(host.Lines.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(host.Done[i].Record, i + 1) << "counted from 1";
    EXPECT_EQ(host.Done[i].Outcome, rows[i].outcome);
    EXPECT_EQ(host.Done[i].Date, rows[i].date);
    EXPECT_EQ(host.Lines[i], rows[i].line) << "the line says the same outcome";
  }
}

TEST_F(ConversionRunTest, EveryRecordBeforeTheCutoffGivesAByteIdenticalCopy) {
  const Bytes all = testing::Concat({Record(1, 1, 2000, 1, "X"), Record(31, 12, 2010, 2, "Y"),
                                     Record(0, 0, 0, 3, "Z")});
  testing::WriteBytes(source, all);
  EXPECT_TRUE(Run().Completed);
  EXPECT_EQ(testing::ReadBytes(destination), all);
  // A search from the end that may match no later than position 0 finds the prefix only at the
  // very start, so this asks whether the line begins with it.
  for (const std::string& line : host.Lines) EXPECT_EQ(line.rfind("b/z:", 0), 0u) << line;
}

TEST_F(ConversionRunTest, EmptySourceGivesEmptyDestinationAndTheCompletionNoticeWhereAsked) {
  testing::WriteBytes(source, {});
  EXPECT_TRUE(Run().Completed);
  EXPECT_TRUE(testing::ReadBytes(destination).empty());
  EXPECT_TRUE(host.Lines.empty());
  EXPECT_TRUE(host.Notices.empty());

  // The second run goes over the same paths and the same host. The list of notices was still empty
  // after the first run, so the single "Koniec" comes from this profile.
  EXPECT_TRUE(Run(kNoticeProfile).Completed);
  EXPECT_EQ(host.Notices, std::vector<std::string>{"Koniec"});
}

TEST_F(ConversionRunTest, ATrailingPartOfARecordIsNeverRead) {
  Bytes all = testing::Concat({Record(1, 2, 2011, 1, "A"), Record(1, 3, 2011, 2, "B")});
  const Bytes whole = all;
  // Two records and 10 bytes make 610 bytes in the source. The run writes 600, shows two lines and
  // reports the 10 left over, and still counts as completed.
  all.insert(all.end(), 10, 0xEE);
  testing::WriteBytes(source, all);
  const TRunSummary summary = Run();
  EXPECT_TRUE(summary.Completed);
  EXPECT_EQ(testing::ReadBytes(destination).size(), 2 * kProfile.RecordSize);
  EXPECT_EQ(host.Lines.size(), 2u);
  EXPECT_EQ(summary.TrailingBytes, 10u);
}

TEST_F(ConversionRunTest, AnImpossibleDateEndsTheRunWithTheRecordsBeforeItWritten) {
  Bytes bad = Record(1, 1, 2011, 9, "BAD");
  // Bytes 19 and 20 are the day and the month; the year after them stays DB 07, which is 0x07DB or
  // 2011, low byte first. With a year present the four bytes are no longer the "no date" value, so
  // the record fails instead of being copied.
  bad[19] = 0;
  bad[20] = 0;  // 00 00 DB 07: not 0, not a date
  const Bytes before = testing::Concat({Record(1, 1, 2010, 1, "A"), Record(2, 2, 2011, 2, "B")});
  testing::WriteBytes(source, testing::Concat({before, bad, Record(3, 3, 2011, 3, "C")}));

  const TRunSummary summary = Run(kNoticeProfile);

  EXPECT_FALSE(summary.Completed);
  EXPECT_EQ(summary.FailureText, "Invalid argument to date encode");
  EXPECT_EQ(StandardErrorReportText(summary.FailureText), "Invalid argument to date encode.");
  // The two records ahead of the bad one stay in the destination, the first copied and the second
  // converted. Neither the bad record nor the good one after it arrives.
  EXPECT_EQ(testing::ReadBytes(destination),
            testing::Concat({Record(1, 1, 2010, 1, "A"), Converted(Record(2, 2, 2011, 2, "B"))}));
  EXPECT_EQ(host.Lines.size(), 2u);
  EXPECT_TRUE(host.Notices.empty()) << "no completion notice after a failure";
}

// The run keeps the texts of the dates it has shown in a small table: many dates (more than it
// holds, so some share a place), each coming back, and a date pattern too long to keep, all give
// the line each record gives alone.
TEST_F(ConversionRunTest, EveryLineShowsItsOwnDateWhateverDatesCameBefore) {
  std::vector<Bytes> records;
  for (int round = 0; round < 2; ++round) {
    // Days run from 1 to 28 so that they exist in every month. Day 28 gives 1 February 2010 and
    // day 336 gives 1 January 2011, so one round holds 400 different dates, the first 336 before
    // the cut-off. The second round repeats them, each coming back after 399 others.
    for (int day = 0; day < 400; ++day) records.push_back(Record(1 + day % 28, 1 + day / 28 % 12, 2010 + day / 336, day, "N"));
  }
  records.push_back(Record(0, 0, 0, 1, "U"));
  testing::WriteBytes(source, testing::Concat(records));
  // The quoted parts are literal words and only dd, MM and yyyy are filled in, so the shown date
  // is much longer than an ISO one.
  const std::optional<TDatePattern> longPattern =
      TDatePattern::Parse("'the day 'dd' of the month 'MM' in the year 'yyyy");
  ASSERT_TRUE(longPattern.has_value());
  for (const TDatePattern& pattern : {TDatePattern::Iso(), *longPattern}) {
    SCOPED_TRACE(pattern.Text());
    // The host adds to its lists, so without clearing them the second pattern's lines would come
    // after the first pattern's and the size check below would fail.
    host.Lines.clear();
    host.Done.clear();
    std::filesystem::remove(destination);
    ASSERT_TRUE(RunConversion(source, destination, kProfile, kRule1, kRule2, pattern, host, SystemFileServices())
                    .Completed);
    ASSERT_EQ(host.Lines.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      // The expected line is built for one record on its own, with no run around it and so nothing
      // kept from earlier dates. It uses the record as it was in the source together with the
      // outcome the host was told.
      const std::string alone = LogLine(host.Done[i].Outcome, records[i], kProfile, pattern);
      ASSERT_EQ(host.Lines[i], alone) << "record " << i;
    }
  }
}

// A host that shows no log (a preview) is told the same records, and the run writes the same
// bytes and ends the same way: at the same record, for the same reason, as with the lines built.
TEST_F(ConversionRunTest, AHostThatShowsNoLinesGetsTheSameRunWithoutThem) {
  // Still records what it is told, so the outcomes, dates and notices can be compared with those
  // of the ordinary host; only the answer about log lines differs.
  struct QuietHost : testing::RecordingHost {
    bool ShowsLogLines() const override { return false; }
  };
  Bytes monthZero = Record(1, 1, 2011, 7, "M0");
  monthZero[19] = 0;
  monthZero[20] = 0;  // 00 00 DB 07: not 0, not a date, and before the cut-off
  Bytes farYear = Record(1, 1, 2011, 8, "Y");
  farYear[21] = 0x00;
  farYear[22] = 0x80;  // year 32768: a negative value, so copied, and no calendar date
  const Bytes fine = testing::Concat({Record(31, 12, 2010, 1, "A"), Record(0, 0, 0, 2, "B"), Record(1, 1, 2011, 3, "C")});
  // The bad records stand after good ones, so an early end leaves something written to compare. In
  // the last row the second record has both an id that meets the unroundable rule and an
  // impossible date: the failure text shows which is met first, and it must be the same with and
  // without lines.
  const struct {
    const char* name;
    Bytes source;
    TRemapRule rule1;
  } rows[] = {
      {"dates that all show", fine, kRule1},
      {"a copied record of month 0", testing::Concat({fine, monthZero, fine}), kRule1},
      {"a copied record of year 32768", testing::Concat({fine, farYear}), kRule1},
      {"a converted record of 31 April", testing::Concat({fine, Record(31, 4, 2011, 4, "D"), fine}), kRule1},
      {"an unroundable rule fails a record before its date is looked at",
       testing::Concat({Record(1, 1, 2010, 5, "E", 4), Record(31, 4, 2011, 6, "F", 4)}), TRemapRule{4, 1e19L}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing::WriteBytes(source, row.source);
    testing::RecordingHost shown;
    const TRunSummary withLines = RunConversion(source, destination, kNoticeProfile, row.rule1, kRule2,
                                                TDatePattern::Iso(), shown, SystemFileServices());
    // Read before the second run, which writes to the same destination and would replace these
    // bytes.
    const Bytes writtenWithLines = testing::ReadBytes(destination);
    QuietHost quiet;
    const TRunSummary withoutLines = RunConversion(source, destination, kNoticeProfile, row.rule1, kRule2,
                                                   TDatePattern::Iso(), quiet, SystemFileServices());
    ExpectSameEnd(withoutLines, withLines);
    EXPECT_EQ(testing::ReadBytes(destination), writtenWithLines);
    EXPECT_EQ(quiet.Notices, shown.Notices);
    ASSERT_EQ(quiet.Done.size(), shown.Done.size());
    for (std::size_t i = 0; i < shown.Done.size(); ++i) {
      EXPECT_EQ(quiet.Done[i].Record, shown.Done[i].Record);
      EXPECT_EQ(quiet.Done[i].Outcome, shown.Done[i].Outcome);
      EXPECT_EQ(quiet.Done[i].Date, shown.Done[i].Date);
      EXPECT_EQ(quiet.Lines[i], "") << "no line is built";
    }
  }
}

// A source that holds its records in memory hands them to the run there, and the run converts
// them where they lie: the same bytes written, the same lines, the same failure at the same record,
// whichever records it holds and which it leaves to Read.
TEST_F(ConversionRunTest, RecordsHeldInTheSourcesMemoryAreConvertedThereAsIfRead) {
  // Serves the records from its own copy of the bytes, partly by handing out a pointer and partly
  // through Read. Both ways advance the same position, so the run can switch between them at any
  // record without skipping or repeating one.
  class THeldSource final : public TForwardingFile {
   public:
    THeldSource(std::unique_ptr<IFile> file, Bytes bytes, std::size_t recordSize)
        : TForwardingFile(std::move(file)), bytes_(std::move(bytes)), recordSize_(recordSize) {}
    // A null result means that the caller has to use Read for this piece, and the position does
    // not move. With records of 300 bytes, positions 600 and 1500, the third and sixth record, are
    // refused, and so is a tail shorter than a record. Otherwise the pointer leads into bytes_,
    // where the run converts the record in place.
    std::uint8_t* ReadInPlace(std::size_t count) override {
      // Every third record, and a part of one, is left to Read.
      if (count != recordSize_ || next_ + count > bytes_.size() || next_ / recordSize_ % 3 == 2) return nullptr;
      std::uint8_t* record = bytes_.data() + next_;
      next_ += count;
      return record;
    }
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
      // Cut to what is left, so a tail of 5 bytes returns 5 and the next call returns 0.
      const std::size_t take = std::min(count, bytes_.size() - next_);
      std::copy_n(bytes_.data() + next_, take, buffer);
      next_ += take;
      return take;
    }

   private:
    Bytes bytes_;
    std::size_t recordSize_;
    std::size_t next_ = 0;
  };
  class THeldFiles final : public TForwardingFileServices {
   public:
    using TForwardingFileServices::TForwardingFileServices;
    std::unique_ptr<IFile> OpenExisting(const std::string& path) override {
      // The real file is opened as well, which gives the forwarding base a handle for the calls
      // not overridden here. The bytes come from a separate reading, so conversion in memory
      // cannot reach the file.
      return std::make_unique<THeldSource>(Wrapped().OpenExisting(path), testing::ReadBytes(path), kProfile.RecordSize);
    }
  };
  Bytes badDate = Record(1, 1, 2011, 9, "BAD");
  badDate[19] = 0;  // day 0 of a month: no calendar date
  std::vector<Bytes> records;
  // Even indexes give January 2010 and are copied, odd ones February 2011 and are converted. Among
  // the records left to Read are index 2, copied, and index 5, converted, so both outcomes occur
  // by both ways of reading.
  for (int i = 0; i < 7; ++i) records.push_back(Record(1 + i, 1 + i % 2, 2010 + i % 2, i, "N" + std::to_string(i)));
  const Bytes whole = testing::Concat(records);
  Bytes trailing = whole;
  trailing.insert(trailing.end(), 5, 0xAB);
  const struct {
    const char* name;
    Bytes source;
  } rows[] = {
      {"records copied and converted", whole},
      {"a part of a record after them", trailing},
      {"a bad date in a record held in memory", testing::Concat({records[0], records[1], badDate, records[2]})},
      {"a bad date in a record left to Read", testing::Concat({records[0], badDate, records[2]})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing::WriteBytes(source, row.source);
    testing::RecordingHost read;
    const TRunSummary fromReads = RunConversion(source, destination, kNoticeProfile, kRule1, kRule2,
                                                TDatePattern::Iso(), read, SystemFileServices());
    const Bytes writtenFromReads = testing::ReadBytes(destination);
    testing::RecordingHost held;
    THeldFiles files(SystemFileServices());
    const TRunSummary fromMemory = RunConversion(source, destination, kNoticeProfile, kRule1, kRule2,
                                                 TDatePattern::Iso(), held, files);
    ExpectSameEnd(fromMemory, fromReads);
    EXPECT_EQ(testing::ReadBytes(destination), writtenFromReads);
    EXPECT_EQ(held.Lines, read.Lines);
    EXPECT_EQ(held.Notices, read.Notices);
    EXPECT_EQ(testing::ReadBytes(source), row.source) << "the source file itself is never written";
  }
}

TEST_F(ConversionRunTest, AnUnroundableRuleEndsTheRunWithTheRecordUnwritten) {
  // The first record's items have id 9, which neither rule matches, so the rule's value is not
  // needed and the record is written with its bytes unchanged. The second has id 4, meets the
  // value 1e19, which is beyond a signed 64-bit integer, and ends the run before any of it is
  // written.
  testing::WriteBytes(source, testing::Concat({Record(1, 2, 2011, 1, "A", 9), Record(1, 2, 2011, 2, "B", 4)}));
  const TRunSummary summary = RunConversion(source, destination, kProfile, {4, 1e19L}, kRule2, TDatePattern::Iso(),
                                            host, SystemFileServices());
  EXPECT_EQ(summary.FailureText, "Invalid floating point operation");
  EXPECT_EQ(testing::ReadBytes(destination), Record(1, 2, 2011, 1, "A", 9));
  EXPECT_EQ(host.Lines.size(), 1u);
}

TEST_F(ConversionRunTest, ALongPathIsUsedWhole) {
  std::string deep = folder.Root().string();
  // Each turn adds a separator and 60 letters and makes that one folder, since create_directory
  // does not create missing parents. The length passes 259, the longest path under the classic
  // Windows limit, which the assertion below confirms.
  while (deep.size() < 400) {
    deep += "/" + std::string(60, 'k');
    std::filesystem::create_directory(deep);
  }
  const std::string longSource = deep + "/source.dat";
  const std::string longDestination = deep + "/destination.dat";
  ASSERT_GT(longDestination.size(), 259u);
  testing::WriteBytes(longSource, Record(1, 1, 2010, 1, "A"));
  EXPECT_TRUE(RunConversion(longSource, longDestination, kProfile, kRule1, kRule2, TDatePattern::Iso(), host,
                            SystemFileServices())
                  .Completed);
  EXPECT_EQ(testing::ReadBytes(longDestination), Record(1, 1, 2010, 1, "A"));
}

TEST_F(ConversionRunTest, OneFileUnderTwoNamesIsNeverEmptied) {
  const Bytes original = testing::Concat({Record(1, 1, 2011, 1, "A"), Record(1, 1, 2012, 2, "B")});
  testing::WriteBytes(source, original);
  const std::string hardLink = folder.Path("hard.dat");
  std::filesystem::create_hard_link(source, hardLink);
  // Symbolic links, letter case and short names are tried where the system has them
  // (tests/engine/posix, tests/engine/win32).
  for (const std::string& other : {hardLink, folder.Path("./source.dat")}) {
    SCOPED_TRACE(other);
    const TRunSummary summary =
        RunConversion(source, other, kProfile, kRule1, kRule2, TDatePattern::Iso(), host, SystemFileServices());
    EXPECT_FALSE(summary.Completed);
    EXPECT_EQ(summary.FailureText, "Plik źródłowy i docelowy to ten sam plik!");
    EXPECT_EQ(testing::ReadBytes(source), original);
  }
}

TEST_F(ConversionRunTest, AReplacedDestinationStartsEmpty) {
  // 5000 old bytes against one new record of 300: anything not cut off would remain behind the
  // record and show in the comparison.
  testing::WriteBytes(destination, Bytes(5000, 0x77));
  testing::WriteBytes(source, Record(1, 1, 2010, 1, "A"));
  EXPECT_TRUE(Run().Completed);
  EXPECT_EQ(testing::ReadBytes(destination), Record(1, 1, 2010, 1, "A"));
}

// Only the last character decides. A letter beyond ASCII such as "ź", two bytes in UTF-8, counts
// as a letter, and an empty text stays empty instead of becoming a lone full stop.
TEST(StandardErrorReportText, AddsAFullStopAfterALetterOrDigitOnly) {
  EXPECT_EQ(StandardErrorReportText("Disk full"), "Disk full.");
  EXPECT_EQ(StandardErrorReportText("I/O error 32"), "I/O error 32.");
  EXPECT_EQ(StandardErrorReportText("Done."), "Done.");
  EXPECT_EQ(StandardErrorReportText("Stop!"), "Stop!");
  EXPECT_EQ(StandardErrorReportText("(x)"), "(x)");  // ")" sorts before "."
  EXPECT_EQ(StandardErrorReportText("plik ź"), "plik ź.");
  EXPECT_EQ(StandardErrorReportText(""), "");
}

}  // namespace
}  // namespace tolmar
