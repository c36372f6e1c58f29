// The checks and the run against what a name really leads to (Linux): names that exist only with
// their blanks, pipes, devices, sockets and folders, a destination created by another program
// after the checks, and a second run writing the same destination. In each, no file but the
// destination is ever written, and the destination only when the user agreed to it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "documents/editions.h"
#include "engine/conversion_run.h"
#include "engine/file_pair_checks.h"
#include "engine/run_error.h"
#include "tests/reliability/sample_records.h"
#include "tests/support/test_support.h"

namespace tolmar {
namespace {

using testing::Bytes;

// A Unix domain socket bound to a path for as long as it lives.
class BoundSocket {
 public:
  explicit BoundSocket(const std::string& path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
  ~BoundSocket() { ::close(fd_); }
  BoundSocket(const BoundSocket&) = delete;
  BoundSocket& operator=(const BoundSocket&) = delete;

 private:
  int fd_ = -1;
};

class DestinationSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteBytes(source, sourceBytes);
    testing::RecordingHost host;
    ASSERT_TRUE(Run(source, folder.Path("clean.dat"), host).Completed);
    cleanDestination = testing::ReadBytes(folder.Path("clean.dat"));
    std::filesystem::remove(folder.Path("clean.dat"));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::create_directory(folder.Path("a folder"));
  }

  TRunSummary Run(const std::string& from, const std::string& to, testing::RecordingHost& host,
                  TDestinationOpening opening = TDestinationOpening::Replace) {
    host.Cutoff = testing::kSampleCutoff;
    return RunConversion(from, to, profile, testing::kSampleRule1, testing::kSampleRule2, TDatePattern::Iso(), host,
                         SystemFileServices(), opening);
  }

  TFilePairCheck Check(const std::string& from, const std::string& to) {
    return ValidateFilePair(from, to, boxes, SystemFileServices());
  }

  // The run as a front end starts it after the checks; every run it started is kept in runs.
  std::optional<TRunSummary> RunChecked(const TFilePairCheck& check, const std::string& to, testing::RecordingHost& host,
                                        std::vector<TRunSummary>& runs) {
    return RunAfterChecks(check, boxes, [&](TDestinationOpening opening) {
      runs.push_back(Run(source, to, host, opening));
      return runs.back();
    });
  }

  const TRecordProfile& profile = *FindEdition("purchase-convert-export")->Profile;
  const Bytes sourceBytes = testing::SampleSource(profile);
  testing::ScratchFolder folder;
  std::string source = folder.Path("source.dat");
  std::string destination = folder.Path("destination.dat");
  std::string fifo = folder.Path("pipe");
  Bytes cleanDestination;
  testing::ScriptedBoxes boxes;
};

// The run opens the names as they stand, blanks and control characters included: a file under
// that name is as much an existing destination as one under the trimmed name.
TEST_F(DestinationSafetyTest, AFileUnderTheUntrimmedNameIsAnExistingDestination) {
  const Bytes old = {'o', 'l', 'd'};
  struct Case {
    const char* name;
    std::string existing;     // the one file there besides the source
    std::string destination;  // the text the checks and the run are given
    bool destinationExists;   // a file under the text as it stands
  };
  const Case cases[] = {
      {"a trailing blank", folder.Path("keep.dat "), folder.Path("keep.dat "), true},
      {"a carriage return, only the trimmed name there", folder.Path("out.dat"), folder.Path("out.dat\r"), false},
      {"a carriage return, the name with it there", folder.Path("cr.dat\r"), folder.Path("cr.dat\r"), true},
      {"a leading tab", folder.Path("\tlead.dat"), folder.Path("\tlead.dat"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteBytes(c.existing, old);

    boxes.Shown.clear();
    EXPECT_FALSE(Check(source, c.destination)) << "Enter answers the default No";
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, kOverwriteText);
    EXPECT_EQ(boxes.Shown[0].Caption, kQuestionCaption);
    EXPECT_TRUE(testing::ReadBytes(c.existing) == old);

    boxes.Answers = {TBoxAnswer::Yes};
    const TFilePairCheck yes = Check(source, c.destination);
    EXPECT_TRUE(yes);
    EXPECT_EQ(yes.DestinationExists, c.destinationExists);

    testing::RecordingHost host;
    std::vector<TRunSummary> runs;
    const std::optional<TRunSummary> summary = RunChecked(yes, c.destination, host, runs);
    ASSERT_TRUE(summary.has_value());
    EXPECT_TRUE(summary->Completed) << summary->FailureText;
    EXPECT_EQ(runs.size(), 1u) << "the file the checks found is replaced without asking again";
    EXPECT_EQ(testing::ReadBytes(c.destination), cleanDestination);
    if (c.existing != c.destination) {
      EXPECT_TRUE(testing::ReadBytes(c.existing) == old);
    }
    EXPECT_EQ(testing::ReadBytes(source), sourceBytes);
    std::filesystem::remove(c.existing);
    std::filesystem::remove(c.destination);
  }
}

// Pipes, devices, sockets and the files of /proc have no records to stream: a source that is one
// gets the "missing" box, with a detail that says what it is, and nothing is opened (a pipe
// without a writer would hold the run up for ever).
TEST_F(DestinationSafetyTest, ASourceThatIsNoRegularFileIsRefusedUnopened) {
  BoundSocket socket(folder.Path("socket"));
  struct Case {
    const char* name;
    std::string source;
    const char* detail;  // a word of the detail; empty: none, the box says it all
  };
  const Case cases[] = {
      {"a named pipe without a writer", fifo, "named pipe"},
      {"a named pipe under the untrimmed name", fifo + " ", "named pipe"},
      {"/dev/zero", "/dev/zero", "character device"},
      {"/dev/null", "/dev/null", "character device"},
      {"a socket", folder.Path("socket"), "socket"},
      {"a file of /proc", "/proc/self/status", "/proc"},
      {"a folder", folder.Path("a folder"), "folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.Shown.clear();
    EXPECT_FALSE(Check(c.source, destination));
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, kSourceMissingText);
    EXPECT_EQ(boxes.Shown[0].Icon, TBoxIcon::Warning);
    if (std::string(c.detail).empty()) {
      EXPECT_EQ(boxes.Shown[0].Detail, "");
    } else {
      EXPECT_NE(boxes.Shown[0].Detail.find(c.detail), std::string::npos) << boxes.Shown[0].Detail;
      EXPECT_TRUE(boxes.Shown[0].Detail.starts_with("the source is ")) << boxes.Shown[0].Detail;
    }
    EXPECT_FALSE(std::filesystem::exists(destination));
  }
}

// A destination that exists and is no regular file would hang the run, swallow the records or
// fail half-way: refused before anything is opened, as a destination never chosen is.
TEST_F(DestinationSafetyTest, ADestinationThatIsNoRegularFileIsRefusedUnopened) {
  BoundSocket socket(folder.Path("socket"));
  struct Case {
    const char* name;
    std::string destination;
    const char* detail;
  };
  const Case cases[] = {
      {"a named pipe without a reader", fifo, "named pipe"},
      {"a named pipe under the untrimmed name", fifo + "\n", "named pipe"},
      {"a folder", folder.Path("a folder"), "folder"},
      {"/dev/null", "/dev/null", "character device"},
      {"/dev/full", "/dev/full", "character device"},
      {"a socket", folder.Path("socket"), "socket"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.Shown.clear();
    boxes.Answers = {TBoxAnswer::Yes};  // were the question asked, the answer would be Yes
    EXPECT_FALSE(Check(source, c.destination));
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, kNoDestinationText);
    EXPECT_EQ(boxes.Shown[0].Buttons, TBoxButtons::Ok);
    EXPECT_TRUE(boxes.Shown[0].Detail.starts_with("the destination is ")) << boxes.Shown[0].Detail;
    EXPECT_NE(boxes.Shown[0].Detail.find(c.detail), std::string::npos) << boxes.Shown[0].Detail;
    EXPECT_EQ(testing::ReadBytes(source), sourceBytes);
  }
}

// Between the checks and the creation another program creates the destination: the run creates
// it exclusively, so that file is neither replaced nor changed; the front end asks again.
TEST_F(DestinationSafetyTest, ADestinationCreatedAfterTheChecksIsNotReplacedUnasked) {
  const TFilePairCheck check = Check(source, destination);
  ASSERT_TRUE(check);
  ASSERT_FALSE(check.DestinationExists);
  EXPECT_TRUE(boxes.Shown.empty());
  const Bytes theirs = {'t', 'h', 'e', 'i', 'r', 's'};
  testing::WriteBytes(destination, theirs);  // the other program

  // Asked again, as the checks would have asked: Enter (No) leaves it untouched.
  testing::RecordingHost host;
  std::vector<TRunSummary> runs;
  EXPECT_FALSE(RunChecked(check, destination, host, runs).has_value());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_FALSE(runs[0].Completed);
  EXPECT_TRUE(runs[0].DestinationAppeared);
  EXPECT_EQ(runs[0].RecordsWritten, 0u);
  EXPECT_TRUE(host.Lines.empty());
  EXPECT_TRUE(host.Notices.empty()) << "no \"Koniec\" either";
  EXPECT_TRUE(testing::ReadBytes(destination) == theirs);
  ASSERT_EQ(boxes.Shown.size(), 1u);
  EXPECT_EQ(boxes.Shown.back().Text, kOverwriteText);

  // Yes replaces it.
  boxes.Answers = {TBoxAnswer::Yes};
  testing::RecordingHost second;
  runs.clear();
  const std::optional<TRunSummary> replaced = RunChecked(check, destination, second, runs);
  ASSERT_TRUE(replaced.has_value());
  EXPECT_TRUE(replaced->Completed) << replaced->FailureText;
  EXPECT_EQ(runs.size(), 2u);
  EXPECT_EQ(testing::ReadBytes(destination), cleanDestination);
  EXPECT_EQ(testing::ReadBytes(source), sourceBytes);
}

// While one run writes a destination, a second run of these programs is refused before it
// changes a byte; other programs are not locked out, and the lock ends with the first run.
TEST_F(DestinationSafetyTest, ASecondRunCannotWriteTheDestinationThatARunIsWriting) {
  const Bytes old = {'o', 'l', 'd'};
  testing::WriteBytes(destination, old);
  std::unique_ptr<IFile> firstRun = SystemFileServices().OpenOrCreate(destination);
  ASSERT_TRUE(firstRun->LockForWriting());

  for (TDestinationOpening opening : {TDestinationOpening::Replace, TDestinationOpening::CreateNew}) {
    testing::RecordingHost host;
    const TRunSummary second = Run(source, destination, host, opening);
    EXPECT_FALSE(second.Completed);
    if (opening == TDestinationOpening::CreateNew) {
      EXPECT_TRUE(second.DestinationAppeared) << "a file that is there is never created anew";
    } else {
      EXPECT_EQ(second.FailureText, kDestinationLockedText);
    }
    EXPECT_TRUE(host.Lines.empty());
    EXPECT_TRUE(testing::ReadBytes(destination) == old) << "the second run changed the destination";
  }

  // The lock binds only the runs: another program still writes and reads the file.
  const Bytes another = {'a', 'n', 'o', 't', 'h', 'e', 'r'};
  testing::WriteBytes(destination, another);
  EXPECT_TRUE(testing::ReadBytes(destination) == another);

  firstRun->Close();
  testing::RecordingHost host;
  EXPECT_TRUE(Run(source, destination, host).Completed);
  EXPECT_EQ(testing::ReadBytes(destination), cleanDestination);
}

// A link to nowhere names no file; one into a missing folder is an invalid name, as a missing
// folder on the way is, not a missing file.
TEST_F(DestinationSafetyTest, ALinkIntoAMissingFolderIsAnInvalidFilename) {
  const std::string link = folder.Path("link.dat");
  std::filesystem::create_symlink(folder.Path("no such folder/target.dat"), link);
  const std::string linkToMissingFile = folder.Path("link2.dat");
  std::filesystem::create_symlink(folder.Path("no such file.dat"), linkToMissingFile);
  struct Case {
    const char* name;
    std::string from, to;
    const char* report;
  };
  const Case cases[] = {
      {"destination: a link into a missing folder", source, link, "Invalid filename."},
      {"source: a link into a missing folder", link, destination, "Invalid filename."},
      {"source: a link to a missing file in a folder that is there", linkToMissingFile, destination, "File not found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::RecordingHost host;
    const TRunSummary summary = Run(c.from, c.to, host);
    EXPECT_EQ(StandardErrorReportText(summary.FailureText), c.report);
    EXPECT_FALSE(std::filesystem::exists(destination));
  }
}

}  // namespace
}  // namespace tolmar
