// One command in process, with file services that act as another program would between the
// checks and the run: the destination it creates meanwhile is asked about again, never replaced.
#include "cli/convert_command.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "documents/editions.h"
#include "engine/file_pair_checks.h"
#include "engine/platform/forwarding_file_services.h"
#include "engine/run_error.h"
#include "tests/support/record_generator.h"
#include "tests/support/test_support.h"

namespace tolmar::cli {
namespace {

using testing::Bytes;

// The system's file services, but another program creates the destination just before the run does.
class RacingFileServices final : public TForwardingFileServices {
 public:
  // The bytes are the other program's file content; the test later compares the destination with
  // them to see whether its file survived.
  explicit RacingFileServices(Bytes theirs) : TForwardingFileServices(SystemFileServices()), theirs_(std::move(theirs)) {}
  // Writes the other program's file first and then lets the real CreateNew try, so the command
  // meets the system's own answer for a path that has just come to exist. The checks made before
  // this call still find no destination, which is the gap between check and creation the test
  // needs.
  std::unique_ptr<IFile> CreateNew(const std::string& path) override {
    testing::WriteBytes(path, theirs_);
    return Wrapped().CreateNew(path);
  }

 private:
  Bytes theirs_;
};

// A handle that another run holds: writing it (no lock to be had), or reading it as its source
// (the shared lock can be had, the exclusive one cannot).
class HeldFile final : public TForwardingFile {
 public:
  // The flag picks the kind of holder: true for a run that writes the file, false for one that
  // reads it. It decides the answer of LockForReading alone.
  HeldFile(std::unique_ptr<IFile> file, bool otherRunWrites)
      : TForwardingFile(std::move(file)), otherRunWrites_(otherRunWrites) {}
  // False for both kinds of holder, because an exclusive lock tolerates neither a writer nor a
  // reader beside it.
  bool LockForWriting() override { return false; }
  // A shared lock can be had beside another reader but not beside a writer, so this is the one
  // answer that tells the two cases apart.
  bool LockForReading() override { return !otherRunWrites_; }

 private:
  bool otherRunWrites_;
};

// The system's file services, but another run holds the destination.
class DestinationHeldFileServices final : public TForwardingFileServices {
 public:
  DestinationHeldFileServices(std::string destination, bool otherRunWrites)
      : TForwardingFileServices(SystemFileServices()), destination_(std::move(destination)),
        otherRunWrites_(otherRunWrites) {}
  // Paths are compared as plain text, so the destination must be spelled exactly as the command
  // passes it on. The handle for it wraps the real file: where the shared lock is granted, reading
  // delivers the true bytes and the comparison can come out identical. Files at other paths get
  // their handles unchanged.
  std::unique_ptr<IFile> OpenForReading(const std::string& path) override {
    if (path != destination_) return Wrapped().OpenForReading(path);
    return std::make_unique<HeldFile>(Wrapped().OpenForReading(path), otherRunWrites_);
  }

 private:
  std::string destination_;
  bool otherRunWrites_;
};

// The system's file services, counting the flushes that reach them; a file's flush can be made to
// fail as a full disk would make it.
class FlushCountingFileServices final : public TForwardingFileServices {
 public:
  explicit FlushCountingFileServices(bool flushFails)
      : TForwardingFileServices(SystemFileServices()), flushFails_(flushFails) {}

  // This and the three other ways to open a file pass through Counted, so a flush is counted
  // whichever way the run got its handle. A handle handed out unwrapped would make the expected
  // counts too low.
  std::unique_ptr<IFile> OpenExisting(const std::string& path) override {
    return Counted(Wrapped().OpenExisting(path));
  }
  std::unique_ptr<IFile> OpenOrCreate(const std::string& path) override {
    return Counted(Wrapped().OpenOrCreate(path));
  }
  std::unique_ptr<IFile> CreateNew(const std::string& path) override { return Counted(Wrapped().CreateNew(path)); }
  std::unique_ptr<IFile> OpenForReading(const std::string& path) override {
    return Counted(Wrapped().OpenForReading(path));
  }
  // Counts the call before passing it on. flushFails_ has no effect here: it makes file flushes
  // fail, not folder flushes.
  bool FlushFolderOf(const std::string& path) override {
    ++FolderFlushes;
    return Wrapped().FlushFolderOf(path);
  }

  // The test reads both counters after the run. They cover all files opened through this object,
  // the source too, so an expected 1 also says that no second file was flushed.
  int FileFlushes = 0;
  int FolderFlushes = 0;

 private:
  // Keeps a reference to the services that opened it, so those services must outlive the handle.
  // Being a nested class, it may read the private flushFails_.
  class CountedFile final : public TForwardingFile {
   public:
    CountedFile(std::unique_ptr<IFile> file, FlushCountingFileServices& owner)
        : TForwardingFile(std::move(file)), owner_(owner) {}
    void Flush() override {
      // Counted before the possible throw, so a failed flush still counts as one that was
      // attempted; the row with the full disk expects 1 for it.
      ++owner_.FileFlushes;
      if (owner_.flushFails_) throw TIoError(TIoErrorKind::DiskFull, 28);
      Wrapped().Flush();
    }

   private:
    FlushCountingFileServices& owner_;
  };
  std::unique_ptr<IFile> Counted(std::unique_ptr<IFile> file) {
    return std::make_unique<CountedFile>(std::move(file), *this);
  }

  bool flushFails_;
};

// The system's file services, but opening one path fails as the system would fail it.
class FailingOpenFileServices final : public TForwardingFileServices {
 public:
  FailingOpenFileServices(std::string path, TIoErrorKind kind, int osCode)
      : TForwardingFileServices(SystemFileServices()), path_(std::move(path)), kind_(kind), osCode_(osCode) {}
  // FailOn comes before the wrapped call here and in the two methods below. For the failing path
  // nothing reaches the system, so no empty file is left behind, which the test checks at its end.
  // OpenForReading is not overridden.
  std::unique_ptr<IFile> OpenExisting(const std::string& path) override {
    FailOn(path);
    return Wrapped().OpenExisting(path);
  }
  std::unique_ptr<IFile> OpenOrCreate(const std::string& path) override {
    FailOn(path);
    return Wrapped().OpenOrCreate(path);
  }
  std::unique_ptr<IFile> CreateNew(const std::string& path) override {
    FailOn(path);
    return Wrapped().CreateNew(path);
  }

 private:
  // Does nothing for other paths, so one object can fail the source and let the destination
  // through, or the reverse.
  void FailOn(const std::string& path) const {
    if (path == path_) throw TIoError(kind_, osCode_);
  }
  std::string path_;
  TIoErrorKind kind_;
  int osCode_;
};

// Gives each test a scratch folder with a source of five records, options that name a source and a
// destination in it, and two files that take the place of standard output and standard error. A
// test runs the command in process with file services of its own choice and then reads both files
// back as text.
class ConvertCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteRecordFile(options.Source, *options.Edition->Profile, {.Records = 5});
    output = std::fopen(folder.Path("out.txt").c_str(), "w+b");
    error = std::fopen(folder.Path("err.txt").c_str(), "w+b");
    ASSERT_TRUE(output && error);
  }
  void TearDown() override {
    std::fclose(output);
    std::fclose(error);
  }
  // The file is read through its path, not through the stream, so text still in the stream's
  // buffer has to be flushed first. The name must be that of the file the stream writes to.
  std::string Read(std::FILE* stream, const char* name) {
    std::fflush(stream);
    const Bytes bytes = testing::ReadBytes(folder.Path(name));
    return std::string(bytes.begin(), bytes.end());
  }

  testing::ScratchFolder folder;
  // Its initialisers call folder.Path, and members are initialised in the order of their
  // declaration, so folder has to stay above it.
  TConvertOptions options{.Edition = FindEdition("sales-convert"),
                          .Source = folder.Path("source.dat"),
                          .Destination = folder.Path("destination.dat")};
  std::FILE* output = nullptr;
  std::FILE* error = nullptr;
};

TEST_F(ConvertCommandTest, ADestinationThatAppearsAfterTheChecksIsAskedAboutAgain) {
  const Bytes theirs = {'t', 'h', 'e', 'i', 'r', 's'};
  struct Case {
    const char* name;
    TDestinationMode mode;
    int status;
    std::string answer;  // the line after the question
    bool replaced;
  };
  // The mode alone decides the outcome: the same late file is left as it was in the first row and
  // replaced in the second.
  const Case cases[] = {
      {"without --overwrite: refused, their file left", TDestinationMode::Create, kExitRefused,
       "tolmar-convert: " + options.Destination + ": not replaced: ", false},
      {"with --overwrite: replaced, as an existing one is", TDestinationMode::Overwrite, kExitCompleted,
       "tolmar-convert: " + options.Destination + ": yes (--overwrite): the destination is replaced", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The destination must be absent when the checks run. The first row leaves the other program's
    // file there, and with it the second row would test an ordinary existing destination instead
    // of one that appears late.
    std::filesystem::remove(options.Destination);
    // Reopening with "w+b" empties the file, so each row reads its own text and not that of the
    // rows before it.
    std::freopen(folder.Path("out.txt").c_str(), "w+b", output);
    std::freopen(folder.Path("err.txt").c_str(), "w+b", error);
    options.Mode = c.mode;
    RacingFileServices files(theirs);
    int status = -1;
    {
      // The console lives in a block of its own, so it is gone before the streams are read and can
      // add nothing afterwards.
      TConsole console(output, error, false, false);
      status = RunConvertCommand(options, console, files);
    }
    EXPECT_EQ(status, c.status);
    const std::string err = Read(error, "err.txt");
    // The question and the answer name the file they are about.
    const std::string named = "tolmar-convert: " + options.Destination;
    // The question must open the text, because it comes before its answer. The prefix is counted
    // in bytes, and a letter such as "ż" takes two of them in UTF-8.
    EXPECT_TRUE(err.starts_with(named + ": " + std::string(kOverwriteText.substr(0, 26)))) << err;
    EXPECT_NE(err.find(c.answer), std::string::npos) << err;
    if (c.replaced) {
      // Five whole records: a record that needs no conversion is copied, so it takes up its place
      // in the destination as well.
      EXPECT_EQ(testing::ReadBytes(options.Destination).size(), 5 * options.Edition->Profile->RecordSize);
    } else {
      EXPECT_TRUE(testing::ReadBytes(options.Destination) == theirs) << "the other program's file was changed";
      EXPECT_EQ(Read(output, "out.txt"), "") << "no record was converted";
    }
  }
}

// --verify meets a destination that another run holds as the run would: a file being written is
// no file to compare yet, and the refusal is the lock's, before any record is compared.
TEST_F(ConvertCommandTest, VerifyIsRefusedADestinationAnotherRunWritesButNotOneItReads) {
  {
    // An undisturbed run first writes a complete destination. The row that expects "identical"
    // needs it, and so does the refused row, which would otherwise fail for want of a destination.
    options.Mode = TDestinationMode::Create;
    TConsole console(output, error, false, false);
    ASSERT_EQ(RunConvertCommand(options, console, SystemFileServices()), kExitCompleted);
  }
  struct Case {
    const char* name;
    bool otherRunWrites;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"another run writes the destination", true, true},
      {"another run reads the destination as its source", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::freopen(folder.Path("out.txt").c_str(), "w+b", output);
    std::freopen(folder.Path("err.txt").c_str(), "w+b", error);
    options.Mode = TDestinationMode::Verify;
    // The hold begins here, after the destination was written with the plain system services.
    DestinationHeldFileServices files(options.Destination, c.otherRunWrites);
    int status = -1;
    {
      TConsole console(output, error, false, false);
      status = RunConvertCommand(options, console, files);
    }
    const std::string err = Read(error, "err.txt");
    // Beside a reader the shared lock is enough, so the verification runs to its verdict and the
    // checks for a refusal below do not apply.
    if (!c.refused) {
      EXPECT_EQ(status, kExitCompleted) << err;
      EXPECT_NE(err.find(": identical: all "), std::string::npos) << "the records were compared: " << err;
      continue;
    }
    EXPECT_EQ(status, kExitRefused) << err;
    EXPECT_NE(err.find("tolmar-convert: " + options.Destination + ": " + StandardErrorReportText(kDestinationLockedText)),
              std::string::npos)
        << err;
    // No verdict and no log line: the two together show that the refusal came before the
    // comparison.
    EXPECT_EQ(err.find("identical"), std::string::npos) << err;
    EXPECT_EQ(Read(output, "out.txt"), "") << "records were compared";
  }
}

// Only a run that writes its destination flushes it (and a new one's folder entry) before it says
// it is done; the dry run and --verify write nothing, so nothing of theirs reaches the disk's flush.
TEST_F(ConvertCommandTest, OnlyARunThatWritesFlushesAndAFailedFlushFailsIt) {
  struct Case {
    const char* name;
    TDestinationMode mode;
    bool destinationThere;
    bool flushFails;
    int status;
    int fileFlushes;
    int folderFlushes;
    std::string errorLine;  // a line standard error must hold; empty: none
  };
  const std::string named = "tolmar-convert: " + options.Destination + ": ";
  // A new destination needs two flushes, one for its bytes and one for its name in the folder. A
  // replaced one already has its name there, so its folder count is 0. When the file's flush
  // fails, the run ends before it gets to the folder: 1 and 0.
  const std::vector<Case> cases = {
      {"a new destination", TDestinationMode::Create, false, false, kExitCompleted, 1, 1, ""},
      {"a replaced destination", TDestinationMode::Overwrite, true, false, kExitCompleted, 1, 0, ""},
      {"the flush finds the disk full", TDestinationMode::Create, false, true, kExitFailed, 1, 0,
       named + "cannot flush to the disk: Disk full."},
      {"a dry run of a new destination", TDestinationMode::DryRun, false, false, kExitCompleted, 0, 0, ""},
      {"--verify", TDestinationMode::Verify, true, false, kExitCompleted, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(options.Destination);
    // The destination is made with the plain system services, so the flushes of this preparation
    // do not appear in the counts of the run under test. What it printed is discarded when the
    // streams are reopened below.
    if (c.destinationThere) {
      options.Mode = TDestinationMode::Create;
      TConsole console(output, error, false, false);
      ASSERT_EQ(RunConvertCommand(options, console, SystemFileServices()), kExitCompleted);
    }
    std::freopen(folder.Path("out.txt").c_str(), "w+b", output);
    std::freopen(folder.Path("err.txt").c_str(), "w+b", error);
    options.Mode = c.mode;
    FlushCountingFileServices files(c.flushFails);
    int status = -1;
    {
      TConsole console(output, error, false, false);
      status = RunConvertCommand(options, console, files);
    }
    const std::string err = Read(error, "err.txt");
    EXPECT_EQ(status, c.status) << err;
    EXPECT_EQ(files.FileFlushes, c.fileFlushes);
    EXPECT_EQ(files.FolderFlushes, c.folderFlushes);
    // The line feed belongs to the search: it shows that the message ends there, with nothing
    // added after "Disk full.".
    if (!c.errorLine.empty()) {
      EXPECT_NE(err.find(c.errorLine + "\n"), std::string::npos) << err;
    }
  }
}

// Where the window's text hides why a file call failed, one more line says what the system said,
// in its own words (here a stand-in that names the number; none for 1234); where the text says it
// all, there is no such line. Windows' numbers are tested as numbers, on any system.
TEST_F(ConvertCommandTest, AFailureWhoseTextHidesItsCauseIsExplainedInTheSystemsWords) {
  using K = TIoErrorKind;
  constexpr auto kPosix = TOsErrorNumbering::Posix;
  constexpr auto kWindows = TOsErrorNumbering::Windows;
  const std::string source = "tolmar-convert: " + options.Source + ": ";
  const std::string destination = "tolmar-convert: " + options.Destination + ": ";
  struct Case {
    const char* name;
    bool failsSource;  // otherwise the destination's creation fails
    TIoErrorKind kind;
    int osCode;
    TOsErrorNumbering numbering;
    std::string err;
  };
  // Each row gives the whole of standard error. EFBIG and ENOSPC both arrive as DiskFull and share
  // the text "Disk full.", yet only EFBIG gets a second line, so the explanation must come from
  // the system's number and not from the kind. The numbering matters too, because the same number
  // can mean different things on Windows and POSIX.
  const std::vector<Case> cases = {
      {"Windows 32: the source held by another program", true, K::Other, 32, kWindows,
       source + "cannot open: I/O error 32.\n" + source +
           "another program holds the file open (system text 32); close the file there, in Tolmar too, and try "
           "again\n"},
      {"Windows 6: an invalid handle", false, K::Other, 6, kWindows,
       destination + "cannot create: I/O error 6.\n" + destination +
           "the system lost hold of the open file (system text 6); a network folder or a removable disk that went "
           "away does this\n"},
      {"Windows 123: a name no Windows name may be", false, K::Other, 123, kWindows,
       destination + "cannot create: I/O error 123.\n" + destination +
           "the system does not accept the name (system text 123); characters such as < > \" | ? * may not be in "
           "it\n"},
      {"Windows 3: a missing folder", false, K::InvalidFilename, 3, kWindows,
       destination + "cannot create: Invalid filename.\n" + destination +
           "a folder on its path does not exist (system text 3)\n"},
      {"Windows 112: any other number", false, K::Other, 112, kWindows,
       destination + "cannot create: I/O error 112.\n" + destination + "the system says: system text 112\n"},
      {"Windows: a number the system has no words for", false, K::Other, 1234, kWindows,
       destination + "cannot create: I/O error 1234.\n"},
      {"POSIX: the file size limit", false, K::DiskFull, EFBIG, kPosix,
       destination + "cannot create: Disk full.\n" + destination + "the file size limit was reached (system text " +
           std::to_string(EFBIG) + "); the disk itself may have room left\n"},
      {"POSIX: a file where a folder should be", false, K::InvalidFilename, ENOTDIR, kPosix,
       destination + "cannot create: Invalid filename.\n" + destination +
           "a folder on its path does not exist (system text " + std::to_string(ENOTDIR) + ")\n"},
      {"POSIX: a full disk says it all", false, K::DiskFull, ENOSPC, kPosix,
       destination + "cannot create: Disk full.\n"},
      {"POSIX: a missing source says it all", true, K::FileNotFound, ENOENT, kPosix,
       source + "cannot open: File not found.\n"},
      {"POSIX: access denied says it all", true, K::AccessDenied, EACCES, kPosix,
       source + "cannot open: File access denied.\n"},
  };
  options.Mode = TDestinationMode::Create;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::freopen(folder.Path("out.txt").c_str(), "w+b", output);
    std::freopen(folder.Path("err.txt").c_str(), "w+b", error);
    // One path fails for each row. Failing the source gives "cannot open", failing the destination
    // "cannot create", and the message names the file that failed.
    FailingOpenFileServices files(c.failsSource ? options.Source : options.Destination, c.kind, c.osCode);
    TCommandEnvironment environment;
    environment.ErrorNumbering = c.numbering;
    // The answers depend on neither the system nor its language, so the rows can spell out whole
    // lines.
    environment.ErrorText = [](int code) {
      return code == 1234 ? std::string() : "system text " + std::to_string(code);
    };
    int status = -1;
    {
      TConsole console(output, error, false, false);
      status = RunConvertCommand(options, console, files, environment);
    }
    EXPECT_EQ(status, kExitFailed);
    // Compared as a whole: an explanation where none belongs fails the row just as a missing one
    // does.
    EXPECT_EQ(Read(error, "err.txt"), c.err);
    // Holds for a failing source too: the run must not have created its destination before the
    // source could be opened.
    EXPECT_FALSE(std::filesystem::exists(options.Destination));
  }
}

}  // namespace
}  // namespace tolmar::cli
