// tolmar-convert --scan: the list it writes, and how the command ends.
#include "cli/scan_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/bytes.h"
#include "tests/support/record_generator.h"
#include "tests/support/test_support.h"

namespace tolmar::cli {
namespace {

using inspection::TCheckedFile;
using inspection::TEditionPreview;
using inspection::TFitCertainty;
using inspection::TFolderScan;
using testing::Bytes;

// The name has to be one that FindEdition knows, since its result is dereferenced unchecked. The
// result is a reference to the found edition itself, so a test can store its address in a checked
// file.
const TEdition& EditionOf(std::string_view name) { return *FindEdition(name); }

// A folder of files at each level below it: six that the scan lists, one too deep for it.
class ScanCommandTest : public ::testing::Test {
 protected:
  // Four files at the top, one in level1 and one in level2 make the six that are listed; l3.dat
  // lies one level too deep, and the empty folder adds no line. A file added here within reach
  // changes the line count that the list row below expects.
  void SetUp() override {
    Write("b-sales.dat", Generated("sales-convert", 10));
    Write("a-purchase.dat", Generated("purchase-convert", 10, 5));
    Write("c-foreign.txt", Bytes(100, 'x'));
    Write("d-transfer.dat", Generated("transfer-convert", 3));
    std::filesystem::create_directory(folder.Path("empty"));
    Write("level1/l1.dat", Generated("sales-convert-export", 4));
    Write("level1/level2/l2.dat", Generated("purchase-convert-export", 4));
    Write("level1/level2/level3/l3.dat", Generated("transfer-convert", 4));
  }
  // The name may hold slashes: the folders on its way are made first, and those that exist already
  // are left as they are.
  void Write(const std::string& name, const Bytes& bytes) {
    const std::string path = folder.Path(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testing::WriteBytes(path, bytes);
  }
  // The seed is fixed, so every run scans the same bytes.
  static Bytes Generated(std::string_view edition, std::uint64_t records, std::uint64_t trailing = 0) {
    return testing::GenerateRecordFile(*EditionOf(edition).Profile,
                                       {.Seed = 11, .Records = records, .TrailingBytes = trailing});
  }

  testing::ScratchFolder folder;
};

// The command's three ends: the list, a folder that cannot be listed, and a signal that came.
TEST_F(ScanCommandTest, EndsWithTheListAFailureOrTheSignal) {
  const std::string missing = folder.Path("missing");
  const struct {
    const char* name;
    std::string folder;
    int signal;  // the stop request that came before the first file; 0 for none
    int status;
    std::size_t lines;
    std::string err;
  } rows[] = {
      {"the list", folder.Root().string(), 0, kExitCompleted, 7, ""},
      {"a folder that is not there", missing, 0, kExitFailed, 0,
       "tolmar-convert: " + missing + ": the folder cannot be listed (No such file or directory)\n"},
      {"a signal", folder.Root().string(), 15, kExitSignalBase + 15, 1,
       "tolmar-convert: " + folder.Root().string() +
           ": the scan was stopped by SIGTERM before the first file was checked\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets fresh temporary files, so its counts hold nothing of the row before; the
    // system removes them once they are closed.
    std::FILE* output = std::tmpfile();
    std::FILE* error = std::tmpfile();
    ASSERT_TRUE(output && error);
    TConvertOptions options;
    options.Source = row.folder;
    TCommandEnvironment environment;
    // The answer is the same however often it is asked, so in the signal row the stop is already
    // pending before the first file.
    environment.StopRequest = [&row] { return row.signal; };
    environment.StopRequestName = [](int) { return std::string("SIGTERM"); };
    int status = -1;
    {
      // The inner block ends the console's life before its two files are read back and closed
      // below.
      TConsole console(output, error, false, false);
      status = RunScanCommand(options, console, SystemFileServices(), environment);
    }
    // The position after the last write is taken as the length, so nothing may move it before this
    // call. Rewinding is also what allows a read after writes on the same stream. The file is
    // closed here, so each can be read once; an empty one gives an empty string.
    const auto contents = [](std::FILE* file) {
      std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
      std::rewind(file);
      text.resize(std::fread(text.data(), 1, text.size(), file));
      std::fclose(file);
      return text;
    };
    const std::string out = contents(output);
    const std::string err = contents(error);
    EXPECT_EQ(status, row.status);
    // Lines are counted by their newlines: 7 is the header and six files, 1 the header alone when
    // the signal came first, 0 when the folder could not be listed.
    EXPECT_EQ(static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')), row.lines) << out;
    if (row.lines > 0) {
      EXPECT_TRUE(out.starts_with(ScanHeaderLine() + "\n")) << out;
    }
    EXPECT_EQ(err, row.err);
  }
}

TEST(ScanListTest, OneLineOfTwelveColumnsPerFileWhateverItsName) {
  TCheckedFile sales;
  sales.Name = "sub/sales\tfile\n.dat";
  // Three records of 4642 bytes and 2 trailing bytes: 13928 in the size column.
  sales.Size = 4642 * 3 + 2;
  sales.Certainty = TFitCertainty::Sure;
  sales.Edition = &EditionOf("sales-convert");
  sales.Records = 3;
  sales.TrailingBytes = 2;
  sales.Earliest = TCalendarDate{2010, 12, 30};
  sales.Latest = TCalendarDate{2011, 2, 1};
  sales.Copied = 1;
  sales.Converted = 1;
  // One record copied and one converted come before the stop at the third.
  sales.Stop = TEditionPreview::TStop{3, "Invalid argument to date encode", {}};
  sales.Order = 2;
  // Without dates the first and last columns show a dash, while the zero counts of trailing and
  // converted are written as 0, since this file has an edition.
  TCheckedFile zeros;
  zeros.Name = "zeros";
  zeros.Size = 4332;
  zeros.Certainty = TFitCertainty::Untold;
  zeros.Edition = &EditionOf("transfer-convert");
  zeros.Records = 1;
  zeros.Copied = 1;
  zeros.Order = 0;
  // With no edition, the columns from records on are dashes, but the size is still known and
  // shown.
  TCheckedFile foreign;
  foreign.Name = "notes.txt";
  foreign.Size = 12;
  foreign.Order = 1;
  // For a file that could not be read the size is a dash too, not 0, and the failure text goes in
  // the last column.
  TCheckedFile unread;
  unread.Name = "locked.dat";
  unread.ReadFailure = "File access denied";
  unread.Order = 3;
  TCheckedFile held;  // Windows: another program holds it open without sharing it
  held.Name = "held.dat";
  held.ReadFailure = "I/O error 32";
  // The cause is what adds the advice after the failure text; locked.dat, with no cause set, shows
  // its text alone.
  held.ReadCause = TIoErrorCause::HeldByAnotherProgram;
  held.Order = 4;
  TFolderScan scan;
  // The lines come out by Order across both lists, not list by list: sales stands first here but
  // has Order 2, so it follows zeros (0) and notes.txt (1).
  scan.Fitting = {sales, zeros};
  scan.Foreign = {foreign, unread, held};

  EXPECT_EQ(ScanReport(scan), (std::vector<std::string>{
                                  "# name\tprogram\tcertainty\tsize\trecords\ttrailing\tfirst\tlast\tcopied\tconverted\t"
                                  "stop\treason",
                                  "zeros\ttransfer-convert\tuntold\t4332\t1\t0\t-\t-\t1\t0\t-\t-",
                                  "notes.txt\t-\tnone\t12\t-\t-\t-\t-\t-\t-\t-\t-",
                                  "sub/sales\u2409file\u240A.dat\tsales-convert\tsure\t13928\t3\t2\t2010-12-30\t"
                                  "2011-02-01\t1\t1\t3\tInvalid argument to date encode",
                                  "locked.dat\t-\tnone\t-\t-\t-\t-\t-\t-\t-\t-\tFile access denied",
                                  "held.dat\t-\tnone\t-\t-\t-\t-\t-\t-\t-\t-\tI/O error 32: another program holds "
                                  "the file open; close it there (in Tolmar too) and scan again",
                              }));
}

}  // namespace
}  // namespace tolmar::cli
