// tolmar-convert --preview as a user runs it: the built program on files made by
// tolmar-make-records, its exit status, its report, and the files it leaves alone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <optional>
#include <regex>
#include <sstream>

#include "documents/editions.h"
#include "engine/bytes.h"
#include "tests/support/program_run_posix.h"
#include "tests/support/record_generator.h"
#include "tests/support/test_support.h"

namespace tolmar {
namespace {

using testing::Bytes;

// The statuses a script can tell apart: done, failed while working, and refused before starting.
// --brief adds a fourth, 3, which its own test compares as a plain number.
constexpr int kCompleted = 0, kFailed = 1, kRefused = 2;

using TResult = testing::TProgramResult;

// A final line break does not add an empty line, so "a\nb\n" gives two lines, while blank lines in
// the middle are kept. The tests rely on this when they count or index lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The numbers of the first line that matches pattern, one per group; empty when none matches.
std::vector<std::uint64_t> NumbersOf(const std::string& text, const std::string& pattern) {
  // The pattern is searched within a line, so it may match anywhere in it unless the caller
  // anchors it with ^ and $.
  const std::regex re(pattern);
  for (const std::string& line : SplitLines(text)) {
    std::smatch match;
    if (!std::regex_search(line, match, re)) continue;
    std::vector<std::uint64_t> numbers;
    // Group 0 is the whole match and is skipped. Each other group must have taken part and hold
    // digits, because stoull throws on an empty text; patterns with an optional part therefore use
    // a group that does not capture.
    for (std::size_t i = 1; i < match.size(); ++i) numbers.push_back(std::stoull(match[i].str()));
    return numbers;
  }
  return {};
}

class PreviewEndToEndTest : public ::testing::Test {
 protected:
  // Runs a program in the C locale (ISO dates) with no terminal attached; prefix goes before it
  // (another user, for instance).
  TResult Run(const std::string& program, const std::vector<std::string>& arguments, const std::string& prefix = "") {
    // The variable is set ahead of the prefix, so a program named in the prefix and the one it
    // starts both run with this locale. The prefix has to end in a blank when it is not empty, as
    // the setpriv one does.
    return testing::RunProgram(program, arguments, folder, "LC_ALL=C.UTF-8 " + prefix);
  }
  TResult Convert(const std::vector<std::string>& arguments) { return Run(TOLMAR_CONVERT_PROGRAM, arguments); }

  // A generated file, made as a user would make one to try the program.
  void MakeRecords(std::string_view edition, std::uint64_t records, const std::vector<std::string>& options = {}) {
    // The output is the fixture's source path, so a second call in the same test works on the same
    // file, and a preview after it reads the newest one.
    std::vector<std::string> arguments = {std::string(edition), std::to_string(records), source};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const TResult made = Run(TOLMAR_MAKE_RECORDS_PROGRAM, arguments);
    // In a helper this assertion leaves the helper alone: the test that called it is marked as
    // failed but goes on with its next line.
    ASSERT_EQ(made.Status, 0) << made.Err;
  }

  std::vector<std::string> FolderContents() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Root())) names.push_back(entry.path().string());
    // A directory is listed in no specified order, so two listings can be compared only after
    // sorting. The listing holds names at the top level, not contents, which is why the callers
    // check the bytes separately.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Must stay declared before source: members are initialised in the order of their declaration,
  // and source asks the folder for its path.
  testing::ScratchFolder folder;
  std::string source = folder.Path("source.dat");
};

// Makes files of each edition and expects a preview without --edition to name the right one, in
// the full report and in the brief answer.
TEST_F(PreviewEndToEndTest, NamesTheEditionOfAGeneratedFile) {
  for (const TEdition& edition : Editions()) {
    // Starts at the largest value so that the first other edition replaces it in the minimum.
    const std::size_t size = edition.Profile->RecordSize;
    // The fewest records that are also whole records of another edition.
    std::uint64_t bothWhole = ~std::uint64_t{0};
    for (const TEdition& other : Editions()) {
      if (&other == &edition) continue;
      // Records of this size first fill whole records of the other after other / gcd of them. With
      // 4642 and 5962 bytes the gcd is 22, so 5962 / 22 = 271 sales-convert records are as long as
      // 211 sales-convert-export ones: 1257982 bytes either way.
      bothWhole = std::min<std::uint64_t>(bothWhole, other.Profile->RecordSize / std::gcd(size, other.Profile->RecordSize));
    }
    // Three degrees of difficulty: a single record to judge by, a size that is not a multiple of
    // the record because of 17 extra bytes, and a size that divides evenly for two layouts, where
    // the length alone cannot decide and the contents must.
    const struct {
      std::uint64_t records;
      std::vector<std::string> options;
    } shapes[] = {{1, {}}, {40, {"--trailing", "17", "--seed", "5"}}, {bothWhole, {}}};
    for (const auto& shape : shapes) {
      SCOPED_TRACE(std::string(edition.ProgramName) + ", " + std::to_string(shape.records) + " records");
      MakeRecords(edition.ProgramName, shape.records, shape.options);
      const TResult result = Convert({"--preview", source});
      EXPECT_EQ(result.Status, kCompleted) << result.Err;
      EXPECT_EQ(result.Err, "");
      const std::vector<std::string> lines = SplitLines(result.Out);
      // Guards the index below: the edition is named on the second line, after the one about the
      // source.
      ASSERT_GE(lines.size(), 2u) << result.Out;
      EXPECT_EQ(lines[1], "best fit: " + std::string(edition.ProgramName)) << result.Out;
      // For a script: the program's name alone.
      const TResult brief = Convert({"--preview", "--brief", source});
      EXPECT_EQ(brief.Status, kCompleted) << brief.Err;
      // The whole output is compared, so a script can take it as a program name without cutting
      // anything off.
      EXPECT_EQ(brief.Out, std::string(edition.ProgramName) + "\n");
      EXPECT_EQ(brief.Err, "");
      // The count is followed by the singular for one record, which the first shape brings about.
      EXPECT_NE(result.Out.find("  " + std::string(edition.ProgramName) + ": fits, " +
                                std::to_string(shape.records) + (shape.records == 1 ? " record" : " records") +
                                " of " + std::to_string(size) + " bytes"),
                std::string::npos)
          << result.Out;
    }
  }
}

// The figures a user compares before and after: the preview's must be those of the dry run.
TEST_F(PreviewEndToEndTest, CountsAreThoseOfADryRunSummary) {
  // Each row runs on each edition. The second one chains the rules, as the target of the first, 6,
  // is the source of the second, and the third row compares the two programs' figures when the run
  // ends in the middle of the file.
  const struct {
    const char* name;
    std::vector<std::string> options;  // rules are left out for the edition without them
    std::vector<std::string> rules;
    bool brokenDate;  // the sixth record's date is no calendar date
  } rows[] = {
      {"the window's starting values", {}, {}, false},
      {"a later cut-off and chained rules", {"--cutoff", "2011-07-01"}, {"--rule1", "4:6", "--rule2", "6:8"}, false},
      {"a record that stops the run", {}, {}, true},
  };
  for (const TEdition& edition : Editions()) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(edition.ProgramName) + ", " + row.name);
      const TRecordProfile& profile = *edition.Profile;
      // Built in memory instead of by MakeRecords, because the test alters a date inside it and
      // later compares the bytes. The fixed seed yields the same file on each run of the test.
      Bytes file = testing::GenerateRecordFile(profile, {.Seed = 21, .Records = 90, .WithNotices = true,
                                                         .TrailingBytes = 11});
      // Five records precede the sixth, so its date lies at 5 * RecordSize + DateOffset. Stored
      // with the low byte first, the value becomes 00 00 DB 07, the bytes the report is expected
      // to show further down.
      if (row.brokenDate) StoreLE32(file.data() + 5 * profile.RecordSize + profile.DateOffset, 0x07DB0000u);
      testing::WriteBytes(source, file);
      // Taken after the file is written and before the preview runs, so a rewrite with the same
      // contents would still be noticed.
      const auto stamp = std::filesystem::last_write_time(source);
      std::vector<std::string> settings = {"--edition", std::string(edition.ProgramName)};
      settings.insert(settings.end(), row.options.begin(), row.options.end());
      // Passing rules to an edition without rule fields would be a usage error, and the comparison
      // would never start.
      if (edition.HasRules) settings.insert(settings.end(), row.rules.begin(), row.rules.end());

      std::vector<std::string> previewArguments = settings;
      previewArguments.insert(previewArguments.begin(), "--preview");
      previewArguments.push_back(source);
      // The snapshot has to be taken with the source already in place and before the program
      // starts; otherwise the source itself would count as a new file.
      const auto before = FolderContents();
      const TResult preview = Convert(previewArguments);
      EXPECT_EQ(FolderContents(), before) << "a preview creates nothing";
      EXPECT_TRUE(testing::ReadBytes(source) == file);
      EXPECT_EQ(std::filesystem::last_write_time(source), stamp);
      EXPECT_EQ(preview.Status, kCompleted) << preview.Err;
      EXPECT_EQ(preview.Err, "");

      std::vector<std::string> dryRunArguments = settings;
      // The dry run needs a destination on its command line, while the preview would refuse one,
      // so the two argument lists share the settings and differ in their ends.
      dryRunArguments.insert(dryRunArguments.end(), {"--dry-run", "--summary", source, folder.Path("out.dat")});
      const TResult dryRun = Convert(dryRunArguments);
      // The same broken date ends the two differently: the dry run fails, while the preview has
      // done its work by reporting where the run would stop, and completes.
      EXPECT_EQ(dryRun.Status, row.brokenDate ? kFailed : kCompleted) << dryRun.Err;

      // Five numbers are captured: read, converted, copied, notices, trailing. The last group does
      // not capture and lets the line either end there or go on with the VAT entries, so the count
      // stays five in both cases.
      const auto summary = NumbersOf(dryRun.Err, "^tolmar-convert: .+: records read (\\d+), converted (\\d+), copied "
                                                 "unchanged (\\d+), notices shown (\\d+), trailing bytes ignored (\\d+)"
                                                 "(?:$|, VAT summary entries not carried over )");
      // Here copied comes before converted, the reverse of the summary's order, hence the crossed
      // indexes below. The month 0[17] covers both cut-offs of the table, January and July.
      const auto counts = NumbersOf(preview.Out, "^cut-off 2011-0[17]-01: copied unchanged (\\d+), converted (\\d+)$");
      ASSERT_EQ(summary.size(), 5u) << dryRun.Err;
      ASSERT_EQ(counts.size(), 2u) << preview.Out;
      EXPECT_EQ(counts[0], summary[2]) << "copied unchanged";
      EXPECT_EQ(counts[1], summary[1]) << "converted";
      // With these two checks the equalities above cannot hold merely because both sides are zero:
      // the cut-off must fall inside the file's dates, and before the sixth record in the broken
      // row.
      EXPECT_GT(counts[0], 0u);
      EXPECT_GT(counts[1], 0u);
      // Holds for the broken file too: the preview counts the whole records the file contains, 90,
      // though the run gets no further than the sixth.
      EXPECT_EQ(NumbersOf(preview.Out, "^records (\\d+), trailing bytes ignored (\\d+)$"),
                (std::vector<std::uint64_t>{90, 11}));

      std::uint64_t errorNotices = 0;
      std::vector<std::string> noticeNumbers, listedNumbers;
      // "tolmar-convert: SOURCE: record N: Error NUMBER"
      const std::regex noticeLine("^tolmar-convert: .*: record [0-9]+: Error (.*)$");
      for (const std::string& line : SplitLines(dryRun.Err)) {
        std::smatch match;
        if (std::regex_match(line, match, noticeLine)) {
          ++errorNotices;
          noticeNumbers.push_back(match[1].str());
        }
      }
      // A document is listed once, with the number of its notices when it has more than one.
      const std::regex listed("^  document (.*?)(?: \\((\\d+) notices\\))?$");
      // The number is matched lazily so that the optional suffix gets its share: "  document X (3
      // notices)" gives X and 3. A greedy match would take the suffix into the number.
      for (const std::string& line : SplitLines(preview.Out)) {
        std::smatch match;
        if (!std::regex_match(line, match, listed)) continue;
        // No suffix means one notice. The check that follows also fails if the preview ever wrote
        // out "(1 notices)", since a stated count must be above 1.
        const std::size_t notices = match[2].matched ? std::stoul(match[2].str()) : 1;
        EXPECT_GT(notices, match[2].matched ? 1u : 0u) << line;
        // Repeating the number once per notice turns the shortened list back into the run's form:
        // X with 3 notices becomes X, X, X. The comparison with noticeNumbers then checks numbers,
        // counts and order at once.
        listedNumbers.insert(listedNumbers.end(), notices, match[1].str());
      }
      // The records the run tells of entries left out are the ones the preview lists, counted alike.
      std::vector<std::string> toldRecords, listedRecords;
      const std::regex toldLine("^tolmar-convert: .*: record ([0-9]+): VAT summary entr(?:y|ies) not carried over: .*$");
      // The run tells of a record in one line, whether one entry or several were left out, so this
      // collects one number per record.
      for (const std::string& line : SplitLines(dryRun.Err)) {
        std::smatch match;
        if (std::regex_match(line, match, toldLine)) toldRecords.push_back(match[1].str());
      }
      const std::regex listedRecord("^  record ([0-9]+), [0-9-]+, document .*: slot [0-5] \\(net .*$");
      // What follows the first slot is taken by the open end of the pattern, so a preview line
      // also counts as one record however it goes on.
      for (const std::string& line : SplitLines(preview.Out)) {
        std::smatch match;
        if (std::regex_match(line, match, listedRecord)) listedRecords.push_back(match[1].str());
      }
      // Compares the numbers in order, not just how many there are.
      EXPECT_EQ(listedRecords, toldRecords);
      // Two numbers, entries and then records; the optional s allows for a single record.
      const auto uncarried = NumbersOf(dryRun.Err, ", VAT summary entries not carried over (\\d+) in (\\d+) records?$");
      // A layout without a VAT summary has no entries to lose, so its run must not mention them;
      // that is what the else branch checks through the empty result.
      if (profile.VatSummaryOffset) {
        ASSERT_EQ(uncarried.size(), 2u) << dryRun.Err;
        EXPECT_EQ(uncarried[1], toldRecords.size());
        EXPECT_GT(toldRecords.size(), 0u) << "the file has entries that reach no slot";
        // The preview speaks of documents where the run speaks of records, but the pair of numbers
        // must be the same.
        EXPECT_EQ(NumbersOf(preview.Out,
                            "^entries with amounts not carried over, without a notice: (\\d+), documents (\\d+)$"),
                  uncarried);
      } else {
        EXPECT_TRUE(uncarried.empty());
      }
      if (profile.VatSummaryOffset) {
        EXPECT_EQ(NumbersOf(preview.Out, "^\"Error\" notices (\\d+)$"), std::vector<std::uint64_t>{errorNotices});
        // The list a bookkeeper works through: the documents of the run's "Error" notices, in its order.
        EXPECT_EQ(listedNumbers, noticeNumbers);
        // In the broken row the run stops at the sixth record, and the five before it need not
        // contain a rate without a slot, so no notice is demanded there.
        if (!row.brokenDate) {
          EXPECT_GT(errorNotices, 0u) << "the file has rates without a slot";
        }
      }
      if (row.brokenDate) {
        // Records are numbered from 1 and bytes from 0: for sales-convert, with 4642 bytes a
        // record, record 6 starts at byte 23210.
        EXPECT_NE(preview.Out.find("the run stops at record 6 (byte " + std::to_string(5 * profile.RecordSize) +
                                   " of the file), date bytes 00 00 DB 07: Invalid argument to date encode."),
                  std::string::npos)
            << preview.Out;
        // The record that stops the run is included in the number read.
        EXPECT_EQ(summary[0], 6u) << "the dry run read up to it";
      } else {
        EXPECT_NE(preview.Out.find("first record whose date stops the run: none"), std::string::npos);
      }
    }
  }
}

TEST_F(PreviewEndToEndTest, AWrongLayoutIsReportedAsSuch) {
  // 30 records of 3941 bytes are 118230 bytes. Read as sales-convert records of 4642 bytes they
  // make 25 records, 116050 bytes, with 2180 left over, the two figures expected below.
  MakeRecords("purchase-convert", 30);
  const TResult sales = Convert({"--preview", "--edition", "sales-convert", source});
  EXPECT_EQ(sales.Status, kCompleted) << sales.Err;
  EXPECT_EQ(sales.Err, "");
  // The texts belong together: the first record read in the wrong layout has no valid date, so
  // nothing is copied or converted, and 24 of the 25 records are not reached. The advice to leave
  // out --edition appears because another layout fits better.
  for (const char* expected :
       {"records 25, trailing bytes ignored 2180",
        "the file does not look like sales-convert records; it fits purchase-convert best (--preview without "
        "--edition compares every edition)",
        "cut-off 2011-01-01: copied unchanged 0, converted 0", "the run stops at record 1 (byte 0 of the file)",
        "records not reached 24"}) {
    EXPECT_NE(sales.Out.find(expected), std::string::npos) << expected << "\n" << sales.Out;
  }

  // Noise, and a file shorter than any record: a report for every edition, never a crash.
  for (std::size_t length : {std::size_t{50000}, std::size_t{100}}) {
    Bytes noise(length);
    std::uint32_t x = 99;
    // The generator starts from a fixed number, so a failure can be repeated. Unsigned arithmetic
    // wraps by definition, and the top byte is taken because the low bits of such a generator
    // repeat after a short cycle.
    for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
    testing::WriteBytes(source, noise);
    const TResult survey = Convert({"--preview", source});
    EXPECT_EQ(survey.Status, kCompleted) << survey.Err;
    // at() throws when the second line is absent, which GoogleTest reports as a failure of this
    // test instead of reading past the end.
    EXPECT_EQ(SplitLines(survey.Out).at(1), "best fit: none; no edition's record layout fits this file");
    for (const TEdition& edition : Editions()) {
      SCOPED_TRACE(std::string(edition.ProgramName) + ", " + std::to_string(length) + " bytes");
      const TResult result = Convert({"--preview", "--edition", std::string(edition.ProgramName), source});
      EXPECT_EQ(result.Status, kCompleted) << result.Err;
      EXPECT_EQ(result.Err, "");
      // Checks the line about the source and no more: which figures noise yields is not fixed, but
      // the report must begin and the program must end normally.
      EXPECT_TRUE(result.Out.starts_with("source: " + source + ", " + std::to_string(length) + " bytes\n"));
    }
  }
}

TEST_F(PreviewEndToEndTest, AFileThatCannotBeReadEndsWithTheRunsText) {
  MakeRecords("transfer-convert", 3);
  ::chmod(source.c_str(), 0600);
  // File permissions do not hold root back, so the row about an unreadable file has to start the
  // program as another user, and only root can do that.
  const bool root = ::geteuid() == 0;
  // Rows that leave out the status get kFailed from the member's initialiser; the folder row sets
  // kRefused. In its message the text is broken off before the "d" because a hexadecimal escape
  // takes in as many digits as follow, and "d" is one.
  const struct {
    const char* name;
    std::string path;
    std::string prefix;  // how the program is started
    std::optional<std::string> message;  // each line names the file; nullopt: not to be tried here
    int status = kFailed;
  } rows[] = {
      {"no such file", folder.Path("missing.dat"), "",
       "tolmar-convert: " + folder.Path("missing.dat") + ": cannot open: File not found.\n"},
      // The window's text hides that the folder is missing: one more line says it, in the system's words.
      {"in a folder that does not exist", folder.Path("gone/in.dat"), "",
       "tolmar-convert: " + folder.Path("gone/in.dat") + ": cannot open: Invalid filename.\n" + "tolmar-convert: " +
           folder.Path("gone/in.dat") + ": a folder on its path does not exist (" + std::strerror(ENOENT) + ")\n"},
      // No record file: refused as the run refuses it.
      {"a folder", folder.Root().string(), "",
       "tolmar-convert: " + folder.Root().string() + ": Plik \xC5\xBCr\xC3\xB3" "d\xC5\x82owy nie istenieje. Popraw.\n"
       "tolmar-convert: " + folder.Root().string() + ": the source is a folder, not a regular file\n",
       kRefused},
      {"not readable by the user", source, root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "",
       root ? std::optional<std::string>("tolmar-convert: " + source + ": cannot open: File access denied.\n")
            : std::nullopt},
  };
  std::string untried;  // the rows this system cannot set up
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (!row.message) {
      untried += std::string(untried.empty() ? "" : ", ") + row.name;
      continue;
    }
    // The texts must be the same with and without an edition, so the file has to be opened before
    // the two kinds of preview part ways.
    for (bool withEdition : {false, true}) {
      std::vector<std::string> arguments = {"--preview", row.path};
      // Goes in after --preview and before the path.
      if (withEdition) arguments.insert(arguments.begin() + 1, {"--edition", "transfer-convert"});
      const TResult result = Run(TOLMAR_CONVERT_PROGRAM, arguments, row.prefix);
      EXPECT_EQ(result.Status, row.status);
      EXPECT_EQ(result.Out, "");
      EXPECT_EQ(result.Err, *row.message);
    }
  }
  // Comes last so that the other rows have been tried by now. A failure recorded in the loop still
  // counts: GoogleTest reports such a test as failed, not as skipped.
  if (!untried.empty()) {
    GTEST_SKIP() << "not tested here, as without root there is no other user to run as: " << untried;
  }
}

// --brief names a program only when one edition fits with confidence; otherwise a script gets
// nothing on standard output and the status 3.
TEST_F(PreviewEndToEndTest, BriefSaysNothingWhenNoEditionFits) {
  // The sizes matter as much as the contents. Some files are too short for one record, others are
  // exact multiples of a record size, so a program that judged by length alone would name an
  // edition for them.
  const struct {
    const char* name;
    Bytes bytes;
  } rows[] = {
      {"an empty file", {}},
      {"smaller than any record", Bytes(100, 0x41)},
      {"dates of no calendar", Bytes(3 * 4332, 0xFF)},
      // Whole records of one layout, but nothing in them that any layout would have put there.
      {"zeros in whole export purchase records", Bytes(3 * 4330, 0)},
      {"4331 export purchase records of zeros", Bytes(4331 * 4330, 0)},
      // 0x08 08 08 08 reads as a plausible date in every layout, and 8 as a number's length.
      {"one byte value in whole export purchase records", Bytes(3 * 4330, 0x08)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing::WriteBytes(source, row.bytes);
    const TResult result = Convert({"--preview", "--brief", source});
    // Neither failed nor refused: a script can tell "no edition fits" from a file that could not
    // be read or a wrong command line. Standard error stays empty too, as this is an answer and
    // not a fault.
    EXPECT_EQ(result.Status, 3);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "");
  }
}

TEST_F(PreviewEndToEndTest, UsageErrorsAreRefusedBeforeAnyFileIsTouched) {
  // A sound source file, so that a refusal can only come from the arguments.
  MakeRecords("sales-convert", 3);
  const std::string destination = folder.Path("destination.dat");
  // The last row is complete for an ordinary run, with an edition and two paths; it is --brief
  // without --preview that makes it an error.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
  } rows[] = {
      {"a destination", {"--preview", source, destination}},
      {"--overwrite", {"--preview", "--overwrite", "--edition", "sales-convert", source}},
      {"--dry-run", {"--preview", "--dry-run", source}},
      {"--verify", {"--preview", "--verify", source}},
      {"no source", {"--preview", "--edition", "sales-convert"}},
      {"rules for purchase-convert", {"--preview", "--edition", "purchase-convert", "--rule2", "6:0", source}},
      {"--brief with --edition", {"--preview", "--brief", "--edition", "sales-convert", source}},
      {"--brief without --preview", {"--brief", "--edition", "sales-convert", source, destination}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TResult result = Convert(row.arguments);
    EXPECT_EQ(result.Status, kRefused);
    EXPECT_EQ(result.Out, "");
    // The message must begin with the program's name and point to --help; its exact wording is
    // covered by the parser's own tests.
    EXPECT_TRUE(result.Err.starts_with("tolmar-convert: ")) << result.Err;
    EXPECT_NE(result.Err.find("--help"), std::string::npos) << result.Err;
    EXPECT_FALSE(std::filesystem::exists(destination));
  }

  const TResult help = Convert({"--help"});
  EXPECT_NE(help.Out.find("tolmar-convert --preview [--edition NAME]"), std::string::npos) << help.Out;
}

// --scan on a folder of generated files: the list's columns, each file's figures as --preview
// --edition reports them, and what ends the command early.
TEST_F(PreviewEndToEndTest, ScanListsEveryFileWithTheFiguresOfItsPreview) {
  // A folder of its own inside the scratch folder, so the list holds just the files made here.
  const std::string scanned = folder.Path("scanned");
  std::filesystem::create_directories(scanned + "/sub");
  // One file lies in a subfolder, which shows that the scan descends and names files by their path
  // below the scanned folder.
  const struct {
    const char* name;
    const char* edition;
    std::uint64_t records, trailing;
  } files[] = {
      {"sub/purchase.dat", "purchase-convert", 25, 0},
      {"sales.dat", "sales-convert", 40, 9},
  };
  for (const auto& file : files) {
    const TResult made = Run(TOLMAR_MAKE_RECORDS_PROGRAM, {file.edition, std::to_string(file.records),
                                                           scanned + "/" + file.name, "--trailing",
                                                           std::to_string(file.trailing)});
    ASSERT_EQ(made.Status, 0) << made.Err;
  }
  // A tab in a name would look like the end of a column. The list shows it as the sign U+2409
  // instead, so each line still splits into the header's twelve columns. Ten bytes are too few for
  // any record, hence the dashes.
  testing::WriteBytes(scanned + "/notes\ttab.txt", Bytes(10, 'x'));

  const TResult scan = Convert({"--scan", "--cutoff", "2011-07-01", scanned});
  ASSERT_EQ(scan.Status, kCompleted) << scan.Err;
  EXPECT_EQ(scan.Err, "");
  const std::vector<std::string> lines = SplitLines(scan.Out);
  // The header and three files. Must hold before the fixed indexes below are used.
  ASSERT_EQ(lines.size(), 4u) << scan.Out;
  EXPECT_EQ(lines[0], "# name\tprogram\tcertainty\tsize\trecords\ttrailing\tfirst\tlast\tcopied\tconverted\tstop\treason");
  EXPECT_EQ(lines[1], "notes\u2409tab.txt\t-\tnone\t10\t-\t-\t-\t-\t-\t-\t-\t-");
  for (std::size_t i = 0; i < 2; ++i) {
    // The list is sorted by name and the table is not: for i = 0 this takes files[1], sales.dat,
    // which stands on lines[2].
    const auto& file = files[1 - i];  // sales.dat comes before sub/
    SCOPED_TRACE(file.name);
    const std::string& line = lines[2 + i];
    // The figures --preview --edition gives for the same file and cut-off.
    const TResult preview =
        Convert({"--preview", "--edition", file.edition, "--cutoff", "2011-07-01", "--date-format", "yyyy-MM-dd",
                 scanned + "/" + file.name});
    // The preview is asked for dates as yyyy-MM-dd, the form the list uses, so its texts can be
    // copied into the expected line unchanged.
    ASSERT_EQ(preview.Status, kCompleted) << preview.Err;
    const std::vector<std::uint64_t> split = NumbersOf(preview.Out, R"(copied unchanged (\d+), converted (\d+))");
    const std::regex dates(R"(dates from (\d{4}-\d\d-\d\d) to (\d{4}-\d\d-\d\d))");
    std::smatch range;
    // The match keeps iterators into preview.Out, so that text has to live and stay unaltered
    // until range has been read below.
    ASSERT_TRUE(std::regex_search(preview.Out, range, dates)) << preview.Out;
    ASSERT_EQ(split.size(), 2u) << preview.Out;
    // For sales.dat this is 40 * 4642 + 9 = 185689 bytes. It is worked out from the layout, not
    // read from the disk, so it also checks what the generator wrote.
    const std::uint64_t size = file.records * FindEdition(file.edition)->Profile->RecordSize + file.trailing;
    // The expected line is put together column by column; the two dashes at its end mean that no
    // record stops the run and so there is no reason to give.
    EXPECT_EQ(line, std::string(file.name) + "\t" + file.edition + "\tsure\t" + std::to_string(size) + "\t" +
                        std::to_string(file.records) + "\t" + std::to_string(file.trailing) + "\t" +
                        range[1].str() + "\t" + range[2].str() + "\t" + std::to_string(split[0]) + "\t" +
                        std::to_string(split[1]) + "\t-\t-");
  }
}

TEST_F(PreviewEndToEndTest, ScanEndsEarlyOnAUsageErrorOrAFolderThatIsNotThere) {
  // A wrong command line is refused with 2 and ends with the hint about --help. The missing folder
  // is a correct command that fails while working, so it gets 1 and the system's reason without
  // the hint.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string err;
  } rows[] = {
      {"no folder", {"--scan"}, kRefused,
       "tolmar-convert: --scan needs FOLDER\nTry 'tolmar-convert --help' for more information.\n"},
      {"an edition", {"--scan", "--edition", "sales-convert", "."}, kRefused,
       "tolmar-convert: --scan and --edition exclude one another: the scan finds each file's edition\n"
       "Try 'tolmar-convert --help' for more information.\n"},
      {"a missing folder", {"--scan", folder.Path("missing")}, kFailed,
       "tolmar-convert: " + folder.Path("missing") + ": the folder cannot be listed (No such file or directory)\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TResult result = Convert(row.arguments);
    EXPECT_EQ(result.Status, row.status);
    EXPECT_EQ(result.Out, "");
    // Compared in full, so no further line may appear, not even a part of a list begun before the
    // error.
    EXPECT_EQ(result.Err, row.err);
  }
}

}  // namespace
}  // namespace tolmar
