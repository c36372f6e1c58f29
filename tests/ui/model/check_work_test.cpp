// The check window's work over in-memory files: a converted file compared with the run of its
// source (the same, a changed byte named by record and field, a file too short), and the detail's
// reports of a fitting, a foreign and a missing file.
#include "ui/model/check_work.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/conversion_run.h"
#include "tests/support/edition_params.h"
#include "tests/support/memory_files.h"
#include "tests/support/record_builder.h"
#include "tests/support/record_generator.h"

namespace tolmar {
namespace {

// Host for the run that makes out.dat. Notices and finished records are dropped, because the tests
// look only at the bytes written and at the run's summary.
class TSilentHost final : public IRunHost {
 public:
  void ShowNotice(std::string_view) override {}
  // Compare is given default settings, so this date has to agree with the cutoff they imply.
  // Otherwise records dated between the two could be converted in one run and not in the other.
  TCalendarDate CutoffDate() override { return kDefaultCutoffDate; }
  void RecordDone(const TRecordDone&) override {}
};

// Googletest builds a new fixture for each test and edition, so a file changed by one test is not
// seen by another.
class CheckWorkTest : public ::testing::TestWithParam<TEdition> {
 protected:
  testing::MemoryFileServices files;
  // Members are initialised in the order they are declared, so files has to stay above this one.
  std::unique_ptr<ICheckWork> work = MakeCheckWork(files, *TDatePattern::Parse("dd.MM.yyyy"));
  inspection::TCheckSettings settings;

  // The edition's source of 20 records, and what the converter writes of it with the settings.
  inspection::TCheckedFile SourceAndItsConversion() {
    const TEdition& edition = GetParam();
    // The fixed seed gives the same records each time. The count of 20 is relied on below, by
    // RecordsWritten and by the text naming record 20.
    files.PutFile("in.dat", testing::GenerateRecordFile(*edition.Profile, {.Seed = 3, .Records = 20}));
    // The rules come from the same settings that the tests later hand to Compare, so both runs
    // change the same identifiers.
    const inspection::TRunRules rules = inspection::RunRules(settings, *edition.Profile);
    TSilentHost host;
    // The ISO pattern differs from the one work was made with, yet the results must be identical,
    // so the pattern must not affect the written bytes.
    const TRunSummary run = RunConversion("in.dat", "out.dat", *edition.Profile, rules.First, rules.Second,
                                          TDatePattern::Iso(), host, files);
    // EXPECT rather than ASSERT, since the fatal macros return without a value and this function
    // returns one.
    EXPECT_TRUE(run.Completed) << run.FailureText;
    inspection::TCheckedFile file = inspection::CheckFile("in.dat", "in.dat", settings, files);
    EXPECT_EQ(file.Edition, FindEdition(edition.ProgramName));
    return file;
  }
};

TEST_P(CheckWorkTest, TheConvertersOwnResultIsTheSame) {
  const inspection::TCheckedFile file = SourceAndItsConversion();
  // The conversion has already written out.dat, so its count is compared with this snapshot.
  // in.dat was only put in place, which does not count as a change, hence the plain 0 below.
  const int changesBefore = files.Changes("out.dat");
  const TResultComparison comparison = work->Compare(file, "out.dat", settings, {});
  EXPECT_TRUE(comparison.Finished);
  EXPECT_TRUE(comparison.Identical);
  EXPECT_EQ(comparison.RecordsWritten, 20u);
  EXPECT_EQ(files.Changes("out.dat"), changesBefore) << "the converted file is only read";
  EXPECT_EQ(files.Changes("in.dat"), 0);
}

TEST_P(CheckWorkTest, AChangedDateIsNamedByItsRecordAndField) {
  const inspection::TCheckedFile file = SourceAndItsConversion();
  std::vector<std::uint8_t> converted = *files.Contents("out.dat");
  // Skips two whole records and lands on the first date byte of the third. With records of 100
  // bytes and the date at 10 this would be 210. The message counts records from one but gives this
  // offset from zero.
  const std::size_t offset = 2 * GetParam().Profile->RecordSize + GetParam().Profile->DateOffset;
  // Flipping a bit changes the byte whatever it held, while a fixed value might equal the old one.
  converted[offset] ^= 0x01;
  files.PutFile("out.dat", converted);
  const TResultComparison comparison = work->Compare(file, "out.dat", settings, {});
  ASSERT_TRUE(comparison.First);
  EXPECT_EQ(comparison.First->Offset, offset);
  EXPECT_EQ(ComparisonText(comparison, "out.dat"),
            "Plik „out.dat” różni się od wyniku konwersji z obecnymi ustawieniami: pierwsza różnica w rekordzie 3, "
            "pole „data dokumentu” (bajt " +
                std::to_string(offset) + " pliku).");
}

TEST_P(CheckWorkTest, AShortFileEndsWhereTheRunWritesOn) {
  const inspection::TCheckedFile file = SourceAndItsConversion();
  std::vector<std::uint8_t> converted = *files.Contents("out.dat");
  // One byte less leaves 19 whole records and a cut twentieth. What remains still matches, so the
  // difference is the file's end and not a changed byte.
  converted.resize(converted.size() - 1);
  files.PutFile("out.dat", converted);
  const TResultComparison comparison = work->Compare(file, "out.dat", settings, {});
  ASSERT_TRUE(comparison.First);
  EXPECT_EQ(comparison.First->Kind, inspection::TDifference::TKind::DestinationEnds);
  EXPECT_NE(ComparisonText(comparison, "out.dat").find("kończy się w rekordzie 20"), std::string::npos);
}

TEST_P(CheckWorkTest, TheDetailIsThePolishPreviewOfItsEdition) {
  const inspection::TCheckedFile file = SourceAndItsConversion();
  const std::vector<std::string> lines = work->Report(file, settings, {});
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.front().starts_with("źródło: in.dat")) << lines.front();
}

TEST_P(CheckWorkTest, AStoppedReportEndsWithNothing) {
  const inspection::TCheckedFile file = SourceAndItsConversion();
  std::stop_source stop;
  // Stopped before Report begins, so the token is already set at its first look. The result must
  // be empty, not a partial list.
  stop.request_stop();
  EXPECT_TRUE(work->Report(file, settings, stop.get_token()).empty());
}

INSTANTIATE_TEST_SUITE_P(Editions, CheckWorkTest, ::testing::ValuesIn(kEditions), testing::EditionTestName);

// A document whose converted record lacks VAT summary entries that held amounts is named in the
// detail, with the amounts, as the converter leaves them out without a word.
TEST(CheckWork, TheDetailNamesDocumentsThatLoseVatEntries) {
  testing::MemoryFileServices files;
  const std::unique_ptr<ICheckWork> work = MakeCheckWork(files, *TDatePattern::Parse("dd.MM.yyyy"));
  const TRecordProfile& profile = *FindEdition("purchase-convert")->Profile;
  std::vector<std::uint8_t> file(2 * profile.RecordSize, 0);
  // The entries' rates are 0/100 = 0%, 220/1000 = 22% and 110/500 = 22%. The first has no slot and
  // the second gives way to the third, so one document loses two entries.
  testing::RecordIn(profile, file, 0).Date({2012, 3, 1}).Number("FZ/7").VatEntry(0, 100.0, 0.0)
      .VatEntry(1, 1000.0, 220.0).VatEntry(2, 500.0, 110.0);
  // A single entry at 22/100 = 22% collides with nothing, so this document must stay out of the
  // count.
  testing::RecordIn(profile, file, 1).Date({2012, 3, 2}).Number("FZ/8").VatEntry(0, 100.0, 22.0);
  files.PutFile("zakupy.dat", file);
  const inspection::TCheckSettings settings;
  const inspection::TCheckedFile checked = inspection::CheckFile("zakupy.dat", "zakupy.dat", settings, files);
  ASSERT_EQ(checked.Edition, FindEdition("purchase-convert"));
  const std::vector<std::string> lines = work->Report(checked, settings, {});
  const auto header = std::ranges::find(lines, "wpisy z kwotami nieprzeniesione, bez komunikatu: 2, dokumentów: 1");
  ASSERT_NE(header, lines.end()) << ::testing::PrintToString(lines);
  // The header could be the last line, so this must hold before header[1] is read.
  ASSERT_NE(header + 1, lines.end());
  EXPECT_EQ(header[1],
            "  rekord 1, 01.03.2012, dokument FZ/7: miejsce 0 (netto 100,00, VAT 0,00: stawka 0%, która nie ma "
            "miejsca); miejsce 1 (netto 1000,00, VAT 220,00: zastąpiony wpisem z miejsca 2 o tej samej stawce 22%)");
}

// A rule the converters refuse is said in the detail, instead of the identifiers it would wrap.
TEST(CheckWork, TheDetailSaysARuleTheConvertersRefuse) {
  testing::MemoryFileServices files;
  const std::unique_ptr<ICheckWork> work = MakeCheckWork(files, *TDatePattern::Parse("dd.MM.yyyy"));
  const TRecordProfile& profile = *FindEdition("sales-convert")->Profile;
  files.PutFile("sprzedaz.dat", testing::GenerateRecordFile(profile, {.Seed = 3, .Records = 20}));
  inspection::TCheckSettings settings;
  // 300 does not fit the one byte of an identifier and would wrap to 300 - 256 = 44.
  settings.Rule1 = {4, 300};
  const inspection::TCheckedFile checked = inspection::CheckFile("sprzedaz.dat", "sprzedaz.dat", settings, files);
  ASSERT_EQ(checked.Edition, FindEdition("sales-convert"));
  const std::vector<std::string> lines = work->Report(checked, settings, {});
  EXPECT_NE(std::ranges::find(lines, "reguła 1 (4:300): identyfikator docelowy nie zaokrągla się do liczby od 0 do "
                                     "255; konwertery odmówią tej reguły i niczego nie przekonwertują"),
            lines.end())
      << ::testing::PrintToString(lines);
  // The source may well hold items with identifier 4, so a line announcing their change would
  // promise something the refused rule never does.
  EXPECT_EQ(std::ranges::count_if(lines, [](const std::string& line) { return line.find("zmienia się na") != std::string::npos; }), 0)
      << "no identifier a refused rule would write";
}

TEST(CheckWork, ForeignAndMissingFilesAreToldInPolish) {
  testing::MemoryFileServices files;
  const std::unique_ptr<ICheckWork> work = MakeCheckWork(files, TDatePattern::Iso());
  files.PutFile("notatki.txt", std::vector<std::uint8_t>(5000, 'x'));
  // Filled in by hand instead of by CheckFile, so no edition is set. Size repeats the 5000 bytes
  // put above.
  inspection::TCheckedFile foreign;
  foreign.Path = foreign.Name = "notatki.txt";
  foreign.Size = 5000;
  EXPECT_FALSE(work->Report(foreign, {}, {}).empty());
  inspection::TCheckedFile missing;
  // Nothing was put under this name, and the report must be this one line alone.
  missing.Path = missing.Name = "brak.dat";
  EXPECT_EQ(work->Report(missing, {}, {}), std::vector<std::string>{"plik nie istnieje"});
}

}  // namespace
}  // namespace tolmar
