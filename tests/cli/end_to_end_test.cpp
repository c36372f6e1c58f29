// tolmar-convert as a user runs it: the built program started through the shell, its exit
// status, what it prints on each stream, and the files it leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <fstream>
#include <sstream>

#include "documents/editions.h"
#include "engine/conversion_run.h"
#include "engine/file_pair_checks.h"
#include "engine/run_error.h"
#include "tests/support/program_run_posix.h"
#include "tests/support/record_generator.h"
#include "tests/support/record_builder.h"
#include "tests/support/test_support.h"

namespace tolmar {
namespace {

using testing::Bytes;

// Written out as numbers, not taken from the program's constants: scripts see the numbers, so a
// changed status has to fail here.
constexpr int kCompleted = 0, kFailed = 1, kRefused = 2, kDiffers = 3;

using TResult = testing::TProgramResult;

// The last line gets its line feed too, and an empty list gives an empty text, so the result
// compares directly with all a program printed.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A closing line feed adds no empty entry at the end, while blank lines in the middle are kept.
// Text without its closing line feed gives the same list, so a test that cares about that has to
// compare the text itself.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The result of FindEdition is dereferenced unchecked, so the name must be one that exists.
const TRecordProfile& ProfileOf(std::string_view edition) { return *FindEdition(edition)->Profile; }

// Run starts the built program, and Engine performs the same conversion in process to give the
// bytes, log lines and notices to expect. Source writes the input for both. All files lie in a
// scratch folder of the test's own, and destination is just a path there until a run creates it.
class EndToEndTest : public ::testing::Test {
 protected:
  // Runs the program in the C locale (ISO dates, "." decimals) with no terminal attached.
  TResult Run(const std::vector<std::string>& arguments) {
    return testing::RunProgram(TOLMAR_CONVERT_PROGRAM, arguments, folder, "LC_ALL=C.UTF-8 ");
  }

  // What the engine itself makes of the same file, with the same settings.
  struct TEngineResult {
    TRunSummary Summary;
    Bytes Destination;
    testing::RecordingHost Host;
  };
  // The default arguments have to equal the program's own starting values: many tests run the
  // program without options and compare it with Engine called without settings.
  TEngineResult Engine(const std::string& source, const TRecordProfile& profile, TRemapRule rule1 = {4, 0},
                       TRemapRule rule2 = {6, 0}, TCalendarDate cutoff = {2011, 1, 1},
                       const TDatePattern& pattern = TDatePattern::Iso()) {
    TEngineResult result;
    result.Host.Cutoff = cutoff;
    // A name of its own, so the engine's file never collides with the destination the program
    // writes in the same folder.
    const std::string destination = folder.Path("engine.dat");
    result.Summary = RunConversion(source, destination, profile, rule1, rule2, pattern, result.Host,
                                   SystemFileServices());
    // Read whether or not the run completed. After a failure these are the records written before
    // it, which is what the failure test compares.
    result.Destination = testing::ReadBytes(destination);
    // Leaves the folder as it was: the dry run test counts the folder's entries after calling
    // Engine, and a leftover file would look like one the dry run created.
    std::filesystem::remove(destination);
    return result;
  }

  // The path is the same for every call, so a test that loops over editions replaces its source
  // each time and must call this before the run that reads it.
  std::string Source(std::string_view edition, testing::TRecordFileOptions options = {.Records = 40}) {
    const std::string path = folder.Path("source.dat");
    testing::WriteRecordFile(path, ProfileOf(edition), options);
    return path;
  }

  bool Exists(const std::string& path) { return std::filesystem::exists(path); }

  testing::ScratchFolder folder;
  std::string destination = folder.Path("destination.dat");
};

// --- the conversion is the engine's, byte for byte ---------------------------------------

TEST_F(EndToEndTest, EveryEditionWritesLogsAndNotifiesExactlyAsTheEngine) {
  struct TSettings {
    const char* name;
    // Kept apart from the other arguments because an edition without rules refuses --rule1 and
    // --rule2 as a usage error.
    std::vector<std::string> ruleArguments;  // left out for the edition without rules
    std::vector<std::string> arguments;
    TRemapRule rule1, rule2;
    TCalendarDate cutoff;
    const char* pattern;
  };
  const TSettings defaults{"the window's starting values", {}, {}, {4, 0}, {6, 0}, {2011, 1, 1}, "yyyy-MM-dd"};
  // The second rule is typed with a decimal comma, "6:8,5", and must arrive as 8.5.
  const TSettings chosen{"rules, cut-off and date pattern chosen",
                         {"--rule1", "4:6", "--rule2", "6:8,5"},
                         {"--cutoff", "2011-07-01", "--date-format", "dd.MM.yy"},
                         {4, 6},
                         {6, 8.5L},
                         {2011, 7, 1},
                         "dd.MM.yy"};
  for (const TEdition& edition : Editions()) {
    // A copy, because the rule arguments are appended to it below; the two originals stay
    // unchanged for the next edition.
    for (TSettings settings : {defaults, chosen}) {
      SCOPED_TRACE(std::string(edition.ProgramName) + ", " + settings.name);
      if (edition.HasRules) {
        settings.arguments.insert(settings.arguments.end(), settings.ruleArguments.begin(), settings.ruleArguments.end());
      }
      // The 17 trailing bytes do not make up a record, so the run also has to cope with a source
      // that does not end on a record's boundary.
      const std::string source = Source(edition.ProgramName, {.Seed = 11, .Records = 120, .WithNotices = true,
                                                              .TrailingBytes = 17});
      std::vector<std::string> arguments = {"--edition", std::string(edition.ProgramName)};
      arguments.insert(arguments.end(), settings.arguments.begin(), settings.arguments.end());
      arguments.insert(arguments.end(), {source, destination});
      const TResult cli = Run(arguments);
      const TEngineResult engine = Engine(source, *edition.Profile, settings.rule1, settings.rule2, settings.cutoff,
                                          *TDatePattern::Parse(settings.pattern));
      // These assertions are about the test's own input. The file must hold both converted and
      // unchanged records, and notices where the edition has a VAT summary; without them an equal
      // result would prove little.
      ASSERT_TRUE(engine.Summary.Completed) << engine.Summary.FailureText;
      ASSERT_GT(engine.Summary.RecordsConverted, 0u);
      ASSERT_GT(engine.Summary.RecordsUnchanged, 0u);
      if (edition.Profile->VatSummaryOffset) {
        ASSERT_GT(engine.Summary.NoticesShown, 0u) << "the file gives \"Error \" notices";
      }

      EXPECT_EQ(cli.Status, kCompleted) << cli.Err;
      EXPECT_TRUE(testing::ReadBytes(destination) == engine.Destination) << "the destination differs from the engine's";
      EXPECT_EQ(cli.Out, Lines(engine.Host.Lines));
      // Each notice on a line of its own that names the source, and a step's notice its record;
      // each record written without VAT summary entries a line that starts so (its words are
      // those of the preview's list, tested there), in the order the engine told them.
      std::vector<std::string> expected;
      // Events gives the order in which things were told but not their details, which lie in two
      // separate lists. Each index moves on when an event of its kind is met, so the expected
      // lines come out in the order of the events.
      std::size_t notice = 0, uncarried = 0;
      for (const std::string& event : engine.Host.Events) {
        if (event.starts_with("notice:")) {
          // The notices that belong to a record come first. With three notices and two record
          // numbers, the third gets no "record N: " part, as with the "Koniec" that closes a run.
          const std::string record = notice < engine.Host.NoticeRecords.size()
                                         ? "record " + std::to_string(engine.Host.NoticeRecords[notice]) + ": "
                                         : std::string();
          // The index moves on only here, after the record number for the same notice has been
          // looked up.
          expected.push_back("tolmar-convert: " + source + ": " + record + engine.Host.Notices[notice++]);
        } else if (event.starts_with("uncarried:")) {
          const auto& told = engine.Host.Uncarried[uncarried++];
          // The text stops at "(net ", because this test checks where the line begins, which
          // record it names and its first slot; the amounts are left open.
          expected.push_back("tolmar-convert: " + source + ": record " + std::to_string(told.Record) + ": VAT summary " +
                             (told.Entries.size() == 1 ? "entry" : "entries") + " not carried over: slot " +
                             std::to_string(told.Entries[0].SourceSlot) + " (net ");
        }
      }
      if (edition.Profile->VatSummaryOffset) {
        EXPECT_GT(uncarried, 0u) << "the file has entries that reach no slot";
      }
      const std::vector<std::string> err = SplitLines(cli.Err);
      // Has to be an assertion that stops the test: the loop below uses the same index for both
      // lists.
      ASSERT_EQ(err.size(), expected.size()) << cli.Err;
      for (std::size_t i = 0; i < err.size(); ++i) {
        EXPECT_TRUE(err[i].starts_with(expected[i])) << err[i] << "\nexpected: " << expected[i];
      }
      // The next round runs without --overwrite and would be refused if this destination were
      // still there.
      std::filesystem::remove(destination);
    }
  }
}

// In a loop over many files a script reads standard error line by line: every line names the
// program and the file it is about, the overwrite question and its answer included.
TEST_F(EndToEndTest, TheLogGoesToStandardOutputAndEverythingElseToStandardError) {
  const std::string source =
      Source("purchase-convert-export", {.Seed = 5, .Records = 300, .WithNotices = true, .TrailingBytes = 10});
  // An existing destination is what brings up the question, and --overwrite then answers it, so
  // both lines appear in standard error.
  testing::WriteBytes(destination, {'o', 'l', 'd'});
  const TResult result =
      Run({"--edition", "purchase-convert-export", "--overwrite", "--summary", source, destination});
  ASSERT_EQ(result.Status, kCompleted) << result.Err;

  const std::vector<std::string> out = SplitLines(result.Out);
  EXPECT_EQ(out.size(), 300u) << "one line per record";
  for (const std::string& line : out) {
    EXPECT_TRUE(line.starts_with("zapis:") || line.starts_with("b/z:")) << line;
  }
  const std::vector<std::string> err = SplitLines(result.Err);
  // The least there can be: the question, its answer, one notice, "Koniec" and the summary. The
  // checks below count from both ends of the list and rely on it.
  ASSERT_GE(err.size(), 5u);
  const std::string aboutSource = "tolmar-convert: " + source + ": ";
  const std::string aboutDestination = "tolmar-convert: " + destination + ": ";
  EXPECT_EQ(err[0], aboutDestination +
                        "Plik docelowy już istnieje. Kontynuowanie spowoduje jego zastąpienie. Czy na pewno chcesz "
                        "rozpocząc konwersję?");
  EXPECT_EQ(err[1], aboutDestination + "yes (--overwrite): the destination is replaced");
  // Covers both kinds of line a record can cause. The slot is limited to 0 to 5, and the text
  // after it must not be empty.
  const std::regex notice(
      "^tolmar-convert: .+: record [0-9]+: (Error .+|VAT summary entr(y|ies) not carried over: slot [0-5] .+)$");
  // Leaves out the first two and the last two lines, which have checks of their own: of ten lines
  // it looks at those with index 2 to 7.
  for (std::size_t i = 2; i + 2 < err.size(); ++i) {
    EXPECT_TRUE(err[i].starts_with(aboutSource) && std::regex_match(err[i], notice)) << err[i];
  }
  EXPECT_EQ(err[err.size() - 2], aboutSource + "Koniec");
  const TEngineResult engine = Engine(source, ProfileOf("purchase-convert-export"));
  // The summary's last part is expected to give counts above 0, so the generated file must really
  // contain entries that are left out.
  ASSERT_GT(engine.Summary.UncarriedVatEntries, 0u);
  EXPECT_EQ(err.back(), "tolmar-convert: " + source + ": records read 300, converted " +
                            std::to_string(engine.Summary.RecordsConverted) + ", copied unchanged " +
                            std::to_string(engine.Summary.RecordsUnchanged) + ", notices shown " +
                            std::to_string(engine.Summary.NoticesShown) + ", trailing bytes ignored 10" +
                            ", VAT summary entries not carried over " +
                            std::to_string(engine.Summary.UncarriedVatEntries) + " in " +
                            std::to_string(engine.Summary.RecordsWithUncarriedVatEntries) + " records");
  EXPECT_EQ(result.Err.find('\r'), std::string::npos) << "no progress line when standard error is a file";
}

// A purchase record whose summary holds (100, 0), (1000, 220) and (500, 110) is written with only
// (500, 110), as the new version reads it: the run completes, and standard error says what is
// not there, with the amounts; --summary counts it. A copied record and the carried slot lose nothing.
TEST_F(EndToEndTest, VatSummaryEntriesLeftOutAreToldWithTheirAmounts) {
  const TRecordProfile& profile = ProfileOf("purchase-convert");
  // Three records filled with zeros; the calls below set just the fields this test is about.
  Bytes file(3 * profile.RecordSize, 0);
  // Dated before the cut-off of 2011-01-01, so the record is copied as it is. Its entry with rate
  // 0 must not be reported, because nothing of a copied record is lost.
  testing::RecordIn(profile, file, 0).Date({2010, 5, 5}).Number("FZ/0").VatEntry(0, 100.0, 0.0);
  // 220 of 1000 and 110 of 500 are both 22%. The two entries compete for one slot, the later one
  // stays, and slot 1 is reported as replaced by slot 2.
  testing::RecordIn(profile, file, 1).Date({2011, 2, 1}).Number("FZ/1").VatEntry(0, 100.0, 0.0)
      .VatEntry(1, 1000.0, 220.0).VatEntry(2, 500.0, 110.0);
  // Slot 4 has a net amount of 0.30, which rounds to 0 and leaves nothing to divide the VAT by. In
  // slot 5, 0.004 of 12.50 comes to a rate of 0%. Slot 3 is not among the entries reported.
  testing::RecordIn(profile, file, 2).Date({2011, 2, 2}).Number("FZ/2").VatEntry(3, 100.0, 0.0)
      .VatEntry(4, 0.3, 0.07).VatEntry(5, 12.5, 0.004);
  const std::string source = folder.Path("source.dat");
  testing::WriteBytes(source, file);
  const TResult result = Run({"--edition", "purchase-convert", "--summary", source, destination});
  EXPECT_EQ(result.Status, kCompleted) << result.Err;
  EXPECT_EQ(testing::ReadBytes(destination), Engine(source, profile).Destination) << "the bytes are the engine's";
  const std::string about = "tolmar-convert: " + source + ": ";
  // The whole of standard error, in order. The summary adds up what the lines above it tell: two
  // entries in record 2 and two in record 3 make 4 in 2 records, while the copied record counts as
  // unchanged.
  EXPECT_EQ(SplitLines(result.Err),
            (std::vector<std::string>{
                about + "record 2: VAT summary entries not carried over: slot 0 (net 100.00, VAT 0.00: rate 0%, which "
                        "has no slot); slot 1 (net 1000.00, VAT 220.00: replaced by slot 2 of the same rate 22%)",
                about + "record 3: VAT summary entries not carried over: slot 4 (net 0.30, VAT 0.07: net amount rounds "
                        "to 0, so no rate); slot 5 (net 12.50, VAT 0.004: rate 0%, which has no slot)",
                about + "records read 3, converted 2, copied unchanged 1, notices shown 0, trailing bytes ignored 0, VAT "
                        "summary entries not carried over 4 in 2 records",
            }));
}

// Blanks would split a name into several arguments on the way through the shell, and the Polish
// letters take more than one byte each. The files must be found and created under exactly these
// names.
TEST_F(EndToEndTest, PathsWithPolishLettersAndBlanks) {
  const std::string source = folder.Path("źródło zakupów.dat");
  testing::WriteRecordFile(source, ProfileOf("sales-convert"), {.Records = 3});
  const std::string target = folder.Path("wynik ż.dat");
  const TResult result = Run({"--edition", "sales-convert", source, target});
  EXPECT_EQ(result.Status, kCompleted) << result.Err;
  EXPECT_EQ(testing::ReadBytes(target), Engine(source, ProfileOf("sales-convert")).Destination);
}

// --- exit statuses ------------------------------------------------------------------------

TEST_F(EndToEndTest, UsageErrorsAreRefusedBeforeAnyFileIsTouched) {
  // The source exists and is valid, so a refusal can come from the arguments alone.
  const std::string source = Source("transfer-convert");
  // Each row breaks one rule of the command line. A rate identifier is written as one byte: 300
  // would become 300 - 256 = 44 and -1 would become 255, so both are refused instead of being cut
  // to fit.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
  } rows[] = {
      {"no edition", {source, destination}},
      {"unknown edition", {"--edition", "transfer", source, destination}},
      {"impossible cut-off", {"--edition", "transfer-convert", "--cutoff", "2011-02-30", source, destination}},
      {"rules for purchase-convert", {"--edition", "purchase-convert", "--rule1", "4:0", source, destination}},
      {"a rule that would write 44 for 300", {"--edition", "transfer-convert", "--rule1", "4:300", source, destination}},
      {"a rule that would write 255 for -1", {"--edition", "transfer-convert", "--rule2", "6:-1", source, destination}},
      {"rule that is no number", {"--edition", "transfer-convert", "--rule2", "six:0", source, destination}},
      {"date pattern with a month name", {"--edition", "transfer-convert", "--date-format", "MMM", source, destination}},
      {"two modes", {"--edition", "transfer-convert", "--dry-run", "--verify", source, destination}},
      {"unknown option", {"--edition", "transfer-convert", "-f", source, destination}},
      {"no destination", {"--edition", "transfer-convert", source}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TResult result = Run(row.arguments);
    EXPECT_EQ(result.Status, kRefused);
    EXPECT_EQ(result.Out, "");
    EXPECT_TRUE(result.Err.starts_with("tolmar-convert: ")) << result.Err;
    // The message must point to --help, which sets a usage error apart from the other refusals
    // with the same status.
    EXPECT_NE(result.Err.find("--help"), std::string::npos) << result.Err;
    EXPECT_FALSE(Exists(destination));
  }
}

TEST_F(EndToEndTest, FailedChecksShowTheWindowsMessageAndOpenNothing) {
  const std::string source = Source("sales-convert-export");
  // A second name for the same file: the two paths differ as text, so a comparison of the paths
  // alone would not notice that the run is about to overwrite its own source.
  std::filesystem::create_hard_link(source, folder.Path("second name.dat"));
  // The name appears as it was typed: the row with blanks around the path expects them in the
  // message too. A folder given as the source gets two lines, the window's text and the reason
  // behind it.
  const struct {
    const char* name;
    std::string source, destination;
    std::string message;  // each line names the file it is about
  } rows[] = {
      {"the same path", source, source, "tolmar-convert: " + source + ": " + std::string(kSamePathText)},
      {"the same path but for blanks", source, "  " + source + " ",
       "tolmar-convert:   " + source + " : " + std::string(kSamePathText)},
      {"no source", folder.Path("missing.dat"), destination,
       "tolmar-convert: " + folder.Path("missing.dat") + ": " + std::string(kSourceMissingText)},
      {"a folder as source", folder.Root().string(), destination,
       "tolmar-convert: " + folder.Root().string() + ": " + std::string(kSourceMissingText) + "\ntolmar-convert: " +
           folder.Root().string() + ": the source is a folder, not a regular file"},
      {"the source under a second name", source, folder.Path("second name.dat"),
       "tolmar-convert: " + folder.Path("second name.dat") + ": " + std::string(kSameFileText)},
  };
  const Bytes before = testing::ReadBytes(source);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // With --overwrite the existing file is no reason to refuse, so these refusals must come from
    // the checks on the pair of files.
    const TResult result = Run({"--edition", "sales-convert-export", "--overwrite", row.source, row.destination});
    EXPECT_EQ(result.Status, kRefused);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, std::string(row.message) + "\n");
    EXPECT_FALSE(Exists(destination));
    // In most rows a run that went ahead could damage the source itself, so its bytes are compared
    // after every row.
    EXPECT_TRUE(testing::ReadBytes(source) == before);
  }
}

TEST_F(EndToEndTest, AFailureDuringTheRunEndsItWithTheRecordsBeforeItWritten) {
  const std::string source = folder.Path("source.dat");
  const TRecordProfile& profile = ProfileOf("sales-convert");
  // With no record before the cut-off, every record is to be converted, so the run has to work
  // with the broken date instead of copying the record.
  Bytes file = testing::GenerateRecordFile(profile, {.Records = 5, .PercentBeforeCutoff = 0});
  // Month and day 0 exist in no calendar. The index counts from 0, so the message speaks of record
  // 3.
  testing::RecordIn(profile, file, 2).Date({2011, 0, 0});  // 00 00 DB 07
  testing::WriteBytes(source, file);

  const TResult result = Run({"--edition", "sales-convert", "--summary", source, destination});
  EXPECT_EQ(result.Status, kFailed);
  // One log line for each of the two records that were finished before the failure.
  EXPECT_EQ(SplitLines(result.Out).size(), 2u);
  EXPECT_EQ(SplitLines(result.Err).at(0), "tolmar-convert: " + source + ": record 3: " + std::string(kInvalidDateText) + ".");
  EXPECT_EQ(testing::ReadBytes(destination), Engine(source, profile).Destination);
  // The two finished records stay in the destination, whole, and nothing of the third follows
  // them.
  EXPECT_EQ(testing::ReadBytes(destination).size(), 2 * profile.RecordSize);

  // The same failure status for a run that cannot even begin: the system's error arises when the
  // destination is to be created.
  const TResult missingFolder =
      Run({"--edition", "sales-convert", source, folder.Path("no such folder/destination.dat")});
  EXPECT_EQ(missingFolder.Status, kFailed);
  const std::string named = "tolmar-convert: " + folder.Path("no such folder/destination.dat") + ": ";
  // The reason comes from strerror in the test's own process, so the program has to speak the same
  // language; Run sets its locale for that.
  EXPECT_EQ(missingFolder.Err, named + "cannot create: " + std::string(kInvalidFilenameText) + ".\n" + named +
                                   "a folder on its path does not exist (" + std::strerror(ENOENT) + ")\n");
}

// In a batch every failure line names its file and what was being done, then the window's text.
TEST_F(EndToEndTest, FailureLinesNameTheFileAndWhatWasBeingDone) {
  const std::string source = folder.Path("ZAKUPY.DAT");
  // Builds the line for the edition asked for, not for the one the file belongs to: the hint tells
  // which layout did not fit.
  const auto hint = [&source](std::string_view edition) {
    return "tolmar-convert: " + source + ": the file does not look like " + std::string(edition) +
           " records; 'tolmar-convert --preview " + source + "' names the program it belongs to";
  };
  // The hint is expected when record 1 already fails, a sign of the wrong edition. When record 3
  // fails, two records have been read well under the same layout, and the failure line stands
  // alone.
  const struct {
    const char* name;
    std::string fileEdition;             // the layout the file is written in
    std::optional<std::size_t> broken;   // the record (from 0) whose date bytes become 00 00 DB 07
    std::vector<std::string> arguments;  // before SOURCE DESTINATION
    std::string destination;
    std::vector<std::string> err;
    int status;
  } rows[] = {
      {"a record's date in the middle", "sales-convert", 2, {"--edition", "sales-convert"}, destination,
       {"tolmar-convert: " + source + ": record 3: Invalid argument to date encode."}, kFailed},
      {"the first record's date: a hint to the preview", "sales-convert", 0, {"--edition", "sales-convert"},
       destination, {"tolmar-convert: " + source + ": record 1: Invalid argument to date encode.", hint("sales-convert")},
       kFailed},
      {"a dry run's destination in a missing folder", "transfer-convert", std::nullopt,
       {"--edition", "transfer-convert", "--dry-run"}, folder.Path("nowhere/ZAKUPY-3.DAT"),
       {"tolmar-convert: " + folder.Path("nowhere/ZAKUPY-3.DAT") + ": cannot create: Invalid filename.",
        "tolmar-convert: " + folder.Path("nowhere/ZAKUPY-3.DAT") + ": a folder on its path does not exist (" +
            std::strerror(ENOENT) + ")"},
       kFailed},
      {"nothing to verify", "transfer-convert", std::nullopt, {"--edition", "transfer-convert", "--verify"}, destination,
       {"tolmar-convert: " + destination + ": --verify: there is no destination to compare with"}, kRefused},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TRecordProfile& profile = ProfileOf(row.fileEdition);
    Bytes file = testing::GenerateRecordFile(profile, {.Records = 4, .PercentBeforeCutoff = 0});
    // Tests whether a record was named at all, not its number, so index 0 breaks the first record
    // and nullopt leaves the file whole.
    if (row.broken) testing::RecordIn(profile, file, *row.broken).Date({2011, 0, 0});
    testing::WriteBytes(source, file);
    std::vector<std::string> arguments = row.arguments;
    arguments.insert(arguments.end(), {source, row.destination});
    const TResult result = Run(arguments);
    EXPECT_EQ(result.Status, row.status);
    EXPECT_EQ(SplitLines(result.Err), row.err) << result.Err;
    // A run that fails in the middle leaves the records it finished. Without this, the next row
    // would be refused for an existing destination; where there is none, the call does nothing.
    std::filesystem::remove(destination);
  }

  // The program the hint points to names the file's own edition.
  testing::WriteRecordFile(source, ProfileOf("purchase-convert"), {.Records = 4});
  const TResult brief = Run({"--preview", "--brief", source});
  EXPECT_EQ(brief.Status, kCompleted) << brief.Err;
  // With --brief the answer is the bare edition name on one line, ready to be passed to --edition
  // by a script.
  EXPECT_EQ(brief.Out, "purchase-convert\n");
}

// --summary in a batch says which file its counts are of.
TEST_F(EndToEndTest, TheSummaryNamesItsSource) {
  const std::string source = Source("transfer-convert", {.Records = 3, .PercentBeforeCutoff = 0});
  const TResult result = Run({"--edition", "transfer-convert", "--summary", source, destination});
  EXPECT_EQ(result.Status, kCompleted) << result.Err;
  // Compared as a whole, so it also shows that this edition's summary ends after the trailing
  // bytes, without the part on VAT summary entries.
  EXPECT_EQ(result.Err, "tolmar-convert: " + source +
                            ": records read 3, converted 3, copied unchanged 0, notices shown 0, trailing bytes "
                            "ignored 0\n");
}

TEST_F(EndToEndTest, HelpAndVersion) {
  const TResult help = Run({"--help"});
  // Asking for help counts as success and prints to standard output, unlike the usage errors,
  // which go to standard error with a refusal.
  EXPECT_EQ(help.Status, kCompleted);
  EXPECT_TRUE(help.Out.starts_with("Usage: tolmar-convert --edition NAME")) << help.Out;
  // Goes through the list of editions itself, so a newly added edition fails here until the help
  // names it.
  for (const TEdition& edition : Editions()) EXPECT_NE(help.Out.find(edition.ProgramName), std::string::npos);
  EXPECT_EQ(help.Err, "");

  const TResult version = Run({"--version"});
  EXPECT_EQ(version.Status, kCompleted);
  // TOLMAR_VERSION is joined to the text beside it by the compiler and therefore has to be a
  // string literal.
  EXPECT_EQ(version.Out, "tolmar-convert " TOLMAR_VERSION "\n");
}

// --- an existing destination ------------------------------------------------------------

TEST_F(EndToEndTest, AnExistingDestinationIsReplacedOnlyWithOverwrite) {
  const std::string source = Source("transfer-convert");
  const Bytes old = {'o', 'l', 'd'};
  testing::WriteBytes(destination, old);
  // The time is kept along with the bytes: a run that opened the file and wrote the same content
  // again would pass the comparison of bytes alone.
  const auto stamp = std::filesystem::last_write_time(destination);

  // Without --overwrite the question counts as answered with no, and the run ends as refused, not
  // as failed.
  const TResult refused = Run({"--edition", "transfer-convert", source, destination});
  EXPECT_EQ(refused.Status, kRefused);
  EXPECT_EQ(refused.Out, "") << "no record was read";
  // The question and its answer, one line each.
  const std::vector<std::string> err = SplitLines(refused.Err);
  ASSERT_EQ(err.size(), 2u) << refused.Err;
  EXPECT_EQ(err[0], "tolmar-convert: " + destination +
                        ": Plik docelowy już istnieje. Kontynuowanie spowoduje jego zastąpienie. Czy na pewno chcesz "
                        "rozpocząc konwersję?");
  EXPECT_TRUE(err[1].starts_with("tolmar-convert: " + destination + ": not replaced: ")) << err[1];
  // The refusal has to name the option that would allow the replacement.
  EXPECT_NE(err[1].find("--overwrite"), std::string::npos);
  EXPECT_TRUE(testing::ReadBytes(destination) == old);
  EXPECT_EQ(std::filesystem::last_write_time(destination), stamp);

  // The same command with one more option: now the question is followed by a yes, and the run
  // replaces the file.
  const TResult replaced = Run({"--edition", "transfer-convert", "--overwrite", source, destination});
  EXPECT_EQ(replaced.Status, kCompleted) << replaced.Err;
  EXPECT_TRUE(replaced.Err.starts_with("tolmar-convert: " + destination + ": " + std::string(kOverwriteText.substr(0, 28))))
      << replaced.Err;
  EXPECT_NE(replaced.Err.find("tolmar-convert: " + destination + ": yes (--overwrite): the destination is replaced\n"),
            std::string::npos)
      << replaced.Err;
  EXPECT_EQ(testing::ReadBytes(destination), Engine(source, ProfileOf("transfer-convert")).Destination);
}

// --- a dry run ----------------------------------------------------------------------------

TEST_F(EndToEndTest, ADryRunShowsTheSameLogAndNoticesAndCreatesNothing) {
  const std::string source = Source("purchase-convert", {.Seed = 2, .Records = 80, .WithNotices = true});
  const TResult dry = Run({"--edition", "purchase-convert", "--dry-run", source, destination});
  EXPECT_EQ(dry.Status, kCompleted) << dry.Err;
  EXPECT_FALSE(Exists(destination));
  const TEngineResult engine = Engine(source, ProfileOf("purchase-convert"));
  EXPECT_EQ(dry.Out, Lines(engine.Host.Lines));
  std::vector<std::string> notices;
  for (std::size_t i = 0; i < engine.Host.Notices.size(); ++i) {
    // at() throws for a notice without a record number, so this loop suits an edition whose
    // notices all belong to a record.
    notices.push_back("tolmar-convert: " + source + ": record " + std::to_string(engine.Host.NoticeRecords.at(i)) +
                      ": " + engine.Host.Notices[i]);
  }
  // The notices, and the entries left out, as the run itself tells them.
  std::vector<std::string> dryNotices;
  // The recording host keeps left-out VAT entries in a list of their own, not among its notices,
  // so their lines are taken out before the comparison. They are checked further down, against the
  // real run.
  for (const std::string& line : SplitLines(dry.Err)) {
    if (line.find(": VAT summary entr") == std::string::npos) dryNotices.push_back(line);
  }
  EXPECT_EQ(Lines(dryNotices), Lines(notices));
  // Engine has already deleted its own file at this point, so anything beside the source would be
  // the dry run's doing.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Root()), {}), 1) << "the source alone";
  // Makes sure there are lines about left-out entries, so that comparing the two runs' standard
  // error covers them too.
  ASSERT_FALSE(engine.Host.Uncarried.empty());
  const TResult real = Run({"--edition", "purchase-convert", source, folder.Path("real.dat")});
  // The two runs name different destinations, yet their standard error must be equal: these lines
  // are about the source.
  EXPECT_EQ(dry.Err, real.Err);
  std::filesystem::remove(folder.Path("real.dat"));

  // An existing destination is left as it is, byte for byte.
  const Bytes old = {1, 2, 3};
  testing::WriteBytes(destination, old);
  // No --overwrite is given and none is needed: a dry run writes nothing, so it has nothing to ask
  // about.
  const TResult overExisting = Run({"--edition", "purchase-convert", "--dry-run", source, destination});
  EXPECT_EQ(overExisting.Status, kCompleted) << overExisting.Err;
  EXPECT_EQ(overExisting.Out, dry.Out);
  EXPECT_TRUE(testing::ReadBytes(destination) == old);
}

TEST_F(EndToEndTest, ADryRunFailsWhereTheRunWouldAndStillCreatesNothing) {
  const std::string source = folder.Path("source.dat");
  const TRecordProfile& profile = ProfileOf("sales-convert");
  Bytes file = testing::GenerateRecordFile(profile, {.Records = 3, .PercentBeforeCutoff = 0});
  // Day 31 and month 2 are each within their range, but February has no such day, so the date must
  // be checked as a whole. Index 1 is record 2 in the message.
  testing::RecordIn(profile, file, 1).Date({2011, 2, 31});
  testing::WriteBytes(source, file);
  const TResult result = Run({"--edition", "sales-convert", "--dry-run", source, destination});
  EXPECT_EQ(result.Status, kFailed);
  EXPECT_EQ(result.Err, "tolmar-convert: " + source + ": record 2: Invalid argument to date encode.\n");
  // Record 1 was handled before the failure and has its log line, just as in a real run.
  EXPECT_EQ(SplitLines(result.Out).size(), 1u);
  EXPECT_FALSE(Exists(destination));
}

// --- verification -------------------------------------------------------------------------

TEST_F(EndToEndTest, VerifyConfirmsADestinationThatThisRunWouldWrite) {
  const std::string source = Source("sales-convert-export", {.Seed = 4, .Records = 25});
  // Rule 4:5 makes this destination differ from what the default rule 4:0 writes, so the rows
  // below get a match or a difference just by giving the rule or leaving it out.
  const TResult run = Run({"--edition", "sales-convert-export", "--rule1", "4:5", source, destination});
  ASSERT_EQ(run.Status, kCompleted);
  const std::string runLog = run.Out;
  ASSERT_EQ(SplitLines(runLog).size(), 25u);
  const Bytes written = testing::ReadBytes(destination);
  ::chmod(destination.c_str(), 0444);  // a finished file may well be read-only
  // The verdict is one line whether or not the log is asked for; the log, when it is, is the run's.
  const struct {
    const char* name;
    std::vector<std::string> options;
    int status;
    std::string err;  // the whole of standard error, or a part of it
    bool wholeErr;
    bool log;
  } rows[] = {
      {"identical", {"--rule1", "4:5"}, kCompleted,
       "tolmar-convert: " + destination + ": identical: all 25 records match byte for byte\n", true, false},
      {"identical, with its log", {"--rule1", "4:5", "--log"}, kCompleted,
       "tolmar-convert: " + destination + ": identical: all 25 records match byte for byte\n", true, true},
      // The default rule 4:0 writes other bytes.
      {"a difference", {}, kDiffers, "rate identifier of item", false, false},
      {"a difference, with its log", {"--log"}, kDiffers, "rate identifier of item", false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> arguments = {"--edition", "sales-convert-export", "--verify"};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    arguments.insert(arguments.end(), {source, destination});
    const TResult result = Run(arguments);
    EXPECT_EQ(result.Status, row.status) << result.Err;
    // A match has one fixed line. For a difference only the field is checked here; its exact
    // position and bytes are the subject of the next test.
    if (row.wholeErr) {
      EXPECT_EQ(result.Err, row.err);
    } else {
      EXPECT_NE(result.Err.find(row.err), std::string::npos) << result.Err;
    }
    // The log equals the run's only when the rules are the same. With another rule the lines may
    // read differently, so just their number is checked.
    if (row.log && row.status == kCompleted) {
      EXPECT_EQ(result.Out, runLog) << "the same log as the run";
    } else if (row.log) {
      // The log of another rule: a line for every record, none of the verdict.
      EXPECT_EQ(SplitLines(result.Out).size(), 25u) << result.Out;
    } else {
      EXPECT_EQ(result.Out, "") << "no log line without --log";
    }
    EXPECT_TRUE(testing::ReadBytes(destination) == written);
  }

  // With nothing to compare the answer is a refusal, not a difference, and the missing file must
  // not be created by looking for it.
  const TResult missing = Run({"--edition", "sales-convert-export", "--verify", source, folder.Path("none.dat")});
  EXPECT_EQ(missing.Status, kRefused);
  EXPECT_EQ(missing.Out, "");
  EXPECT_FALSE(Exists(folder.Path("none.dat")));
}

// A destination changed after the conversion: the first changed byte is named with its
// record (counted from 1), its offset in the record and in the file, and its field.
TEST_F(EndToEndTest, VerifyNamesTheFirstDifferenceAndItsField) {
  // The file position in each text is record * RecordSize + offset, with the record counted from
  // 0. The VAT slot's offset is 399 + 4 * 24 + 9 = 504, and in the third record of 4330 bytes that
  // gives 2 * 4330 + 504 = 9164. The last row lies in no named field, so its text ends after the
  // position.
  const struct {
    const char* edition;
    std::size_t record;  // counted from 0
    std::size_t offset;  // in the record
    const char* expected;
  } rows[] = {
      {"purchase-convert", 1, 678, "record 2, byte 678 (byte 4619 of the file), rate identifier table (slot 0)"},
      {"purchase-convert", 0, 688, "record 1, byte 688 (byte 688 of the file), byte after the rate identifier table"},
      {"purchase-convert-export", 2, 399 + 4 * 24 + 9,
       "record 3, byte 504 (byte 9164 of the file), VAT summary slot 4 (VAT amount)"},
      {"purchase-convert-export", 0, 4281, "record 1, byte 4281 (byte 4281 of the file), rate identifier of item 39"},
      {"transfer-convert", 1, 21, "record 2, byte 21 (byte 4353 of the file), document date"},
      {"sales-convert", 0, 5, "record 1, byte 5 (byte 5 of the file), document identifier"},
      {"sales-convert-export", 3, 9, "record 4, byte 9 (byte 17895 of the file), document number"},
      {"sales-convert-export", 0, 5000, "record 1, byte 5000 (byte 5000 of the file)"},  // no field of its own
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.edition) + " " + row.expected);
    const TRecordProfile& profile = ProfileOf(row.edition);
    const std::string source = Source(row.edition, {.Seed = 9, .Records = 4, .PercentBeforeCutoff = 0});
    // The destination of the row before belongs to another run and would get this one refused.
    std::filesystem::remove(destination);
    ASSERT_EQ(Run({"--edition", row.edition, source, destination}).Status, kCompleted);
    Bytes tampered = testing::ReadBytes(destination);
    const std::size_t at = row.record * profile.RecordSize + row.offset;
    const std::uint8_t original = tampered[at];
    // XOR with a value other than 0 changes any byte, so the destination differs at this place
    // whatever stood there.
    tampered[at] ^= 0x5A;
    testing::WriteBytes(destination, tampered);

    const TResult result = Run({"--edition", row.edition, "--verify", source, destination});
    EXPECT_EQ(result.Status, kDiffers);
    const std::string hex = "0123456789ABCDEF";
    // The test forms the text of a byte by itself, so a mistake in the program's own formatting
    // cannot cancel itself out in the comparison.
    auto Hex = [&hex](std::uint8_t b) { return std::string("0x") + hex[b >> 4] + hex[b & 15]; };
    // The last line: purchase-convert-export shows "Koniec" before it, as every run of it does.
    EXPECT_EQ(SplitLines(result.Err).back(), "tolmar-convert: " + destination + ": differs at " + row.expected +
                                                 ": the destination holds " + Hex(tampered[at]) +
                                                 ", this run writes " + Hex(original));
    // The changed byte is still there: the difference is reported, not corrected.
    EXPECT_TRUE(testing::ReadBytes(destination) == tampered) << "verification never writes";
  }
}

TEST_F(EndToEndTest, VerifyNoticesADestinationOfAnotherLength) {
  const TRecordProfile& profile = ProfileOf("transfer-convert");
  const std::string source = Source("transfer-convert", {.Records = 3});
  ASSERT_EQ(Run({"--edition", "transfer-convert", source, destination}).Status, kCompleted);
  const Bytes written = testing::ReadBytes(destination);
  // The texts follow from the sizes. A record has 4332 bytes, so a file cut at 2 * 4332 + 19 =
  // 8683 ends inside record 3, and the field at byte 19 is named. A cut on a record's boundary
  // gives whole records and no field, and an empty file is the same case with 0 records.
  const struct {
    const char* name;
    std::size_t size;  // of the tampered destination; longer ones are filled with zeros
    const char* message;
  } rows[] = {
      {"a record missing", 2 * profile.RecordSize, "differs: the destination ends after 2 records; this run writes 3 records"},
      {"cut inside a record", 2 * profile.RecordSize + 19,
       "differs: the destination ends inside record 3, byte 19 (byte 8683 of the file), document date; "
       "this run writes 3 records"},
      {"empty", 0, "differs: the destination ends after 0 records; this run writes 3 records"},
      {"bytes after the last record", 3 * profile.RecordSize + 5,
       "differs: the destination has 5 bytes more after the 3 records this run writes"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from the complete destination again, so one row's cut does not carry over to
    // the next.
    Bytes tampered = written;
    tampered.resize(row.size);
    testing::WriteBytes(destination, tampered);
    const TResult result = Run({"--edition", "transfer-convert", "--verify", source, destination});
    EXPECT_EQ(result.Status, kDiffers);
    EXPECT_EQ(result.Err, "tolmar-convert: " + destination + ": " + row.message + "\n");
    EXPECT_EQ(testing::ReadBytes(destination).size(), row.size);
  }
}

// --- names shown on one line -------------------------------------------------------------

// What a line of tolmar-convert must not hold, whatever the file is named: a control character
// (a line feed only as the line's end, a tab only between the scan list's columns), DEL, a C1
// control, a byte that is no part of valid UTF-8, a line or paragraph separator or a
// bidirectional control. The first one found, described, or "" when there is none.
std::string FirstForbidden(const std::string& text, bool tabs) {
  // Plain char may be signed, and then a byte from 0x80 up would be negative and pass as ASCII in
  // the comparisons below.
  const auto at = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = at(i);
    const std::string where = " at byte " + std::to_string(i);
    if (lead < 0x80) {
      // A tab is accepted only when the caller expects the scan's list; a line feed is accepted in
      // all output, since it ends each line.
      if ((lead < 0x20 && lead != '\n' && !(tabs && lead == '\t')) || lead == 0x7F) {
        return "control byte " + std::to_string(lead) + where;
      }
      ++i;
      continue;
    }
    // The first byte tells how long the sequence is. A stray continuation byte (0x80 to 0xBF),
    // 0xC0, 0xC1 and everything above 0xF4 can begin no valid sequence and give 0.
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4                                 ? 4
                                                                                              : 0;
    // Also catches a sequence cut off by the end of the text, so the loop below does not read past
    // it.
    if (length == 0 || i + length > text.size()) return "a byte that is not UTF-8" + where;
    // Keeps the payload bits of the first byte: the mask is 0x1F for two bytes, 0x0F for three and
    // 0x07 for four.
    char32_t cp = lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
      if ((at(i + k) & 0xC0) != 0x80) return "a byte that is not UTF-8" + where;
      // Each further byte adds six bits. E2 80 AE starts as 2, becomes 0x80 and ends as 0x202E,
      // the right-to-left override.
      cp = (cp << 6) | (at(i + k) & 0x3F);
    }
    // The smallest code point that needs each length, with the length as the index. E0 80 AF has
    // the form of a three-byte sequence but yields 0x2F, below 0x800, so it is an overlong form
    // and not valid UTF-8.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // Beyond overlong forms this turns away surrogates and values past the last code point, which
    // can be written in the bit pattern but are not valid.
    if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return "a byte that is not UTF-8" + where;
    }
    const bool forbidden = (cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 || cp == 0x061C ||
                           cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
                           (cp >= 0x2066 && cp <= 0x2069);
    // These are valid UTF-8, so the decoding above lets them through; they are refused for what
    // they do to a line. The code point is reported in decimal.
    if (forbidden) return "code point " + std::to_string(static_cast<unsigned long>(cp)) + where;
    i += length;
  }
  return "";
}

// A file's name may hold anything but "/" and NUL. Every line that shows it (the run's, the dry
// run's, the verification's, the preview's, the scan's list, the summary, the failures and the
// usage errors) shows it escaped the one way: a terminal's title or screen stays as it is, no line
// is split and none is turned around, and the user still sees which file is meant.
TEST_F(EndToEndTest, EveryLineShowsANameEscapedOnOneLine) {
  const struct {
    const char* name;
    std::string part, shown;  // in the name, and as the lines show it
  } names[] = {
      {"a terminal's title (OSC ... BEL)", "\x1B]0;owned\x07", "\u241B]0;owned\u2407"},
      {"a cleared screen (ESC [2J)", "\x1B[2J", "\u241B[2J"},
      {"a line feed and a carriage return", "\nline\r", "\u240Aline\u240D"},
      {"a tab and DEL", "\t\x7F", "\u2409\u2421"},
      {"a raw byte 0x9B (CSI of 8-bit terminals)", "\x9B" "2J", "\\x9B2J"},
      {"the C1 controls U+009B and U+0085", "\u009B2J\u0085", "U+009B2JU+0085"},
      {"the right-to-left override U+202E", "\u202Etad.exe", "U+202Etad.exe"},
      {"line and paragraph separators", "\u2028\u2029", "U+2028U+2029"},
      {"bidirectional isolates and marks", "\u2066\u2067\u2068\u2069\u200E\u200F\u061C",
       "U+2066U+2067U+2068U+2069U+200EU+200FU+061C"},
      {"bytes that are not UTF-8", "\xFF\xC0\xAF", "\\xFF\\xC0\\xAF"},
  };
  const std::string edition = "sales-convert";
  for (const auto& row : names) {
    SCOPED_TRACE(row.name);
    // The part sits between plain letters, different for each role: d and e for the folder, x and
    // y for the source, p and q for the target, m and n for the missing file. The endings let the
    // checks below tell which name a line shows.
    const std::string folderName = "d" + row.part + "e", sourceName = "x" + row.part + "y.dat";
    std::filesystem::create_directory(folder.Path(folderName));
    const std::string source = folder.Path(folderName + "/" + sourceName);
    const std::string target = folder.Path("p" + row.part + "q.dat");
    // No file is created under this name; it serves the commands that must complain about a file.
    const std::string missing = folder.Path("m" + row.part + "n.dat");
    testing::WriteRecordFile(source, ProfileOf(edition), {.Seed = 3, .Records = 5, .WithNotices = true});
    // The part of a line each name shows: the folder's and the file's names both escaped.
    const std::string shownSource = folder.Path("d" + row.shown + "e/x" + row.shown + "y.dat");
    const std::string shownTarget = folder.Path("p" + row.shown + "q.dat");
    const std::string shownMissing = folder.Path("m" + row.shown + "n.dat");
    // The order matters. The first command creates the target, the second is refused because of
    // it, the third replaces it, and the verification finds it identical. The scan lists files
    // without their folder, so its expected text starts at the file's own name.
    const struct {
      const char* name;
      std::vector<std::string> arguments;
      std::string expected;  // a part of the output that shows the name
      bool tabs;             // standard output is the scan's tab-separated list
    } commands[] = {
        {"the run and its summary", {"--edition", edition, "--summary", source, target},
         shownSource + ": records read 5"},
        {"a run refused before an existing destination", {"--edition", edition, source, target}, shownTarget + ": "},
        {"a run with --overwrite", {"--edition", edition, "--overwrite", source, target},
         shownTarget + ": yes (--overwrite)"},
        {"the dry run", {"--edition", edition, "--dry-run", "--summary", source, target},
         shownSource + ": records read 5"},
        {"the verification", {"--edition", edition, "--verify", source, target}, shownTarget + ": identical"},
        {"a missing source", {"--edition", edition, missing, target}, shownMissing + ": "},
        {"the preview of the layouts", {"--preview", source}, "source: " + shownSource + ", "},
        {"the preview of a run", {"--preview", "--edition", edition, source}, "source: " + shownSource + ", "},
        {"a usage error", {"--preview", source, missing}, "\"" + shownMissing + "\" is one too many"},
        {"the scan's list", {"--scan", folder.Path(folderName)}, "x" + row.shown + "y.dat\t" + edition, true},
        {"the scan of a folder with a name that is one too many", {"--scan", folder.Path(folderName), missing},
         "\"" + shownMissing + "\""},
        {"the scan of a missing folder", {"--scan", missing}, shownMissing + ": "},
    };
    for (const auto& command : commands) {
      SCOPED_TRACE(command.name);
      const TResult result = Run(command.arguments);
      // Both streams are searched together, since the scan and the preview show the name on
      // standard output and the others on standard error.
      EXPECT_NE((result.Out + result.Err).find(command.expected), std::string::npos)
          << command.expected << "\n---\n" << result.Out << result.Err;
      EXPECT_EQ(FirstForbidden(result.Out, command.tabs), "") << result.Out;
      // Tabs are refused on standard error for every command, also for the scan, whose columns go
      // to standard output.
      EXPECT_EQ(FirstForbidden(result.Err, false), "") << result.Err;
      // A line that holds the end of a name holds all of it: no name was split over two lines.
      for (const std::string& line : SplitLines(result.Out + result.Err)) {
        // The source is looked up by its file name alone, because the scan's list shows no folder;
        // the other two must appear with their full path.
        for (const auto& [end, shown] : {std::pair{"y.dat", "x" + row.shown + "y.dat"},
                                         std::pair{"q.dat", shownTarget}, std::pair{"n.dat", shownMissing}}) {
          // A line without this ending does not show the name. One that has the ending must hold
          // the whole name before it, which fails if a line feed in the name had split it.
          if (line.find(end) == std::string::npos) continue;
          EXPECT_NE(line.find(shown), std::string::npos) << line;
        }
      }
    }
    std::filesystem::remove(target);
  }
}

}  // namespace
}  // namespace tolmar
