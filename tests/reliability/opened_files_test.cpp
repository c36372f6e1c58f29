// What a run opens is what it checks (Linux): a name given to another file between the checks
// and the opening (a device, a pipe, the source, the file standard output writes to), a file
// that another run holds, names that name no file, and bytes that no character stands for. The
// races are driven through file services that swap the name at the moment the run opens it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "documents/editions.h"
#include "engine/control_pictures.h"
#include "engine/conversion_run.h"
#include "engine/file_pair_checks.h"
#include "engine/platform/forwarding_file_services.h"
#include "engine/run_error.h"
#include "engine/windows1250.h"
#include "tests/reliability/sample_records.h"
#include "tests/support/record_builder.h"
#include "tests/support/test_support.h"

namespace tolmar {
namespace {

using testing::Bytes;

// The system's file services, except that the first opening of one name is preceded by a swap
// (after every check looked at the name, before the run opens it), and that standard output
// writes to a file of the test's choosing.
class TSwappingFileServices final : public TForwardingFileServices {
 public:
  explicit TSwappingFileServices(IFileServices& system) : TForwardingFileServices(system) {}

  std::string SwappedName;
  std::function<void()> Swap;
  std::optional<TFileIdentity> Output;

  std::unique_ptr<IFile> OpenExisting(const std::string& path) override {
    SwapBefore(path);
    return Wrapped().OpenExisting(path);
  }
  std::unique_ptr<IFile> OpenOrCreate(const std::string& path) override {
    SwapBefore(path);
    return Wrapped().OpenOrCreate(path);
  }
  std::unique_ptr<IFile> CreateNew(const std::string& path) override {
    SwapBefore(path);
    return Wrapped().CreateNew(path);
  }
  std::unique_ptr<IFile> OpenForReading(const std::string& path) override {
    SwapBefore(path);
    return Wrapped().OpenForReading(path);
  }
  std::optional<TFileIdentity> StandardStreamFile(TStandardStreamNumber stream) override {
    return stream == TStandardStreamNumber::Output ? Output : std::nullopt;
  }

 private:
  void SwapBefore(const std::string& path) {
    if (path != SwappedName || !Swap) return;
    const auto swap = std::move(Swap);
    Swap = nullptr;
    swap();
  }
};

class OpenedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteBytes(source, sourceBytes);
    testing::WriteBytes(destination, oldDestination);
    testing::WriteBytes(log, {});
    files.Output = SystemFileServices().IdentityOf(log);
  }

  TRunSummary Run(IFileServices& through, testing::RecordingHost& host,
                  TDestinationOpening opening = TDestinationOpening::Replace) {
    host.Cutoff = testing::kSampleCutoff;
    return RunConversion(source, destination, profile, testing::kSampleRule1, testing::kSampleRule2,
                         TDatePattern::Iso(), host, through, opening);
  }

  const TRecordProfile& profile = *FindEdition("purchase-convert-export")->Profile;
  const Bytes sourceBytes = testing::SampleSource(profile);
  const Bytes oldDestination = {'o', 'l', 'd'};
  testing::ScratchFolder folder;
  std::string source = folder.Path("source.dat");
  std::string destination = folder.Path("destination.dat");
  std::string log = folder.Path("log");  // the file standard output writes to
  TSwappingFileServices files{SystemFileServices()};
};

// Between the checks and the opening, the name is given to something else. The run opens it
// without blocking, asks the handle what it got, and refuses with the box the checks would have
// shown for that name; nothing is written anywhere, the file that had the name is untouched.
TEST_F(OpenedFilesTest, ANameGivenToAnotherFileAfterTheChecksIsRefusedUnwritten) {
  const std::string fifo = folder.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // Held open at both ends, so that a run that took the pipe for a file would neither hang on it
  // nor fail at it, but end as if it had done its work.
  const int fifoHeld = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fifoHeld, 0);
  const auto linkTo = [](std::string target) {
    return [target](const std::string& name) { std::filesystem::create_symlink(target, name); };
  };
  const auto hardLinkTo = [](std::string target) {
    return [target](const std::string& name) { std::filesystem::create_hard_link(target, name); };
  };
  struct Case {
    const char* name;
    bool swapSource;  // otherwise the destination
    std::function<void(const std::string&)> giveNameTo;
    std::string_view box;
    const char* detail;  // a part of the box's detail
  };
  const Case cases[] = {
      {"destination: a link to /dev/null", false, linkTo("/dev/null"), kNoDestinationText, "a character device"},
      {"destination: a link to /dev/zero", false, linkTo("/dev/zero"), kNoDestinationText, "a character device"},
      {"destination: a named pipe", false, linkTo(fifo), kNoDestinationText, "a named pipe (FIFO)"},
      {"destination: the file standard output writes to", false, hardLinkTo(log), kNoDestinationText,
       "standard output is the destination file"},
      {"destination: the source under the destination's name", false, hardLinkTo(source), kSameFileText, ""},
      {"source: a named pipe", true, linkTo(fifo), kSourceMissingText, "a named pipe (FIFO)"},
      {"source: a link to /dev/zero", true, linkTo("/dev/zero"), kSourceMissingText, "a character device"},
      {"source: the file standard output writes to", true, hardLinkTo(log), kSourceMissingText,
       "standard output is the source file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const std::string& name = c.swapSource ? source : destination;
    const std::string moved = name + ".moved";
    const Bytes movedBytes = testing::ReadBytes(name);
    files.SwappedName = name;
    files.Swap = [&] {
      std::filesystem::rename(name, moved);
      c.giveNameTo(name);
    };
    testing::ScriptedBoxes boxes;
    boxes.Answers = {TBoxAnswer::Yes};  // replace the existing destination
    const TFilePairCheck check = ValidateFilePair(source, destination, boxes, files);
    ASSERT_TRUE(check);
    testing::RecordingHost host;
    const auto run = [&](TDestinationOpening opening) { return Run(files, host, opening); };
    const std::optional<TRunSummary> ran = RunAfterChecks(check, boxes, run);

    EXPECT_FALSE(ran) << "the run went on with what it opened";
    ASSERT_FALSE(boxes.Shown.empty());
    EXPECT_EQ(boxes.Shown.back().Text, c.box);
    EXPECT_EQ(boxes.Shown.back().Caption, kErrorCaption);
    EXPECT_NE(boxes.Shown.back().Detail.find(c.detail), std::string::npos) << boxes.Shown.back().Detail;
    EXPECT_TRUE(host.Lines.empty());
    EXPECT_TRUE(host.Notices.empty()) << "no \"Koniec\" either";
    EXPECT_TRUE(testing::ReadBytes(moved) == movedBytes) << "the file that had the name was changed";
    EXPECT_EQ(std::filesystem::file_size(log), 0u) << "records went into the log's file";
    if (!c.swapSource) {
      EXPECT_TRUE(testing::ReadBytes(source) == sourceBytes);
    }
    std::filesystem::remove(name);
    std::filesystem::rename(moved, name);
  }
  char left[1];
  EXPECT_LT(::read(fifoHeld, left, sizeof left), 0) << "records went into the pipe";
  ::close(fifoHeld);
}

// The destination the question was about is the one replaced: a name given to another file after
// the checks (a link to a file of someone else's, a link to where no file is yet, another file
// renamed over it) is refused before anything is opened for writing there; a destination that was a
// link when the checks looked is replaced where the link leads, as it was asked.
TEST_F(OpenedFilesTest, OnlyTheDestinationTheChecksFoundIsReplaced) {
  const std::string victim = folder.Path("victim.dat");
  const std::string target = folder.Path("target.dat");
  const std::string nowhere = folder.Path("nowhere.dat");
  const Bytes victimBytes = {'v', 'i', 'c', 't', 'i', 'm'};
  struct Case {
    const char* name;
    bool linkAtTheCheck;  // the destination is a link to target.dat when the checks look
    std::function<void()> swap;  // after the checks, before the run opens the destination
    bool completes;
  };
  const Case cases[] = {
      {"a link to another file", false,
       [&] {
         std::filesystem::remove(destination);
         std::filesystem::create_symlink(victim, destination);
       },
       false},
      {"a link to where no file is", false,
       [&] {
         std::filesystem::remove(destination);
         std::filesystem::create_symlink(nowhere, destination);
       },
       false},
      {"another file renamed over it", false,
       [&] {
         testing::WriteBytes(victim + ".new", victimBytes);
         std::filesystem::rename(victim + ".new", destination);
       },
       false},
      {"the link the checks saw, made to lead to another file", true,
       [&] {
         std::filesystem::remove(destination);
         std::filesystem::create_symlink(victim, destination);
       },
       false},
      {"the link the checks saw, left as it was", true, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    testing::WriteBytes(victim, victimBytes);
    testing::WriteBytes(target, oldDestination);
    if (c.linkAtTheCheck) {
      std::filesystem::remove(destination);
      std::filesystem::create_symlink(target, destination);
    }
    files.SwappedName = destination;
    files.Swap = c.swap;
    testing::ScriptedBoxes boxes;
    boxes.Answers = {TBoxAnswer::Yes};
    const TFilePairCheck check = ValidateFilePair(source, destination, boxes, files);
    ASSERT_TRUE(check);
    testing::RecordingHost host;
    host.Cutoff = testing::kSampleCutoff;
    const std::optional<TRunSummary> ran = RunAfterChecks(check, boxes, [&](TDestinationOpening opening) {
      return RunConversion(source, destination, profile, testing::kSampleRule1, testing::kSampleRule2,
                           TDatePattern::Iso(), host, files, opening, check.DestinationIdentity);
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(ran->Completed, c.completes) << ran->FailureText;
    EXPECT_TRUE(testing::ReadBytes(victim) == victimBytes) << "a file the checks never saw was written";
    EXPECT_FALSE(std::filesystem::exists(nowhere)) << "a file was created where a link led";
    if (c.completes) {
      EXPECT_EQ(std::filesystem::file_size(target), sourceBytes.size());
      continue;
    }
    EXPECT_EQ(ran->Refusal, TOpeningRefusal::DestinationNotChecked);
    EXPECT_EQ(ran->FailureText, kDestinationGoneText);
    EXPECT_NE(ran->RefusalDetail.find("its name leads to another file than the one checked"), std::string::npos)
        << ran->RefusalDetail;
    EXPECT_TRUE(host.Lines.empty());
    if (c.linkAtTheCheck) {
      EXPECT_TRUE(testing::ReadBytes(target) == oldDestination);
    }
    std::filesystem::remove(destination);
  }
}

// A destination the run creates gets no permission that the source lacks, as cp gives it: the
// umask still applies. One that it replaces keeps its own.
TEST_F(OpenedFilesTest, ANewDestinationIsNoMoreReadableThanTheSource) {
  struct Case {
    const char* name;
    mode_t source, umask;
    std::optional<mode_t> existing;  // the destination's mode before a run that replaces it
    mode_t expected;
  };
  const Case cases[] = {
      {"a source only its owner reads", 0600, 022, std::nullopt, 0600},
      {"a source its group reads too", 0640, 022, std::nullopt, 0640},
      {"a source everybody reads, under umask 077", 0644, 077, std::nullopt, 0600},
      {"a source everybody reads, under umask 022", 0644, 022, std::nullopt, 0644},
      {"an executable source gives no execute bit", 0755, 022, std::nullopt, 0644},
      {"a replaced destination keeps its mode", 0600, 022, 0664, 0664},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::filesystem::remove(destination);
    ASSERT_EQ(::chmod(source.c_str(), c.source), 0);
    if (c.existing) {
      testing::WriteBytes(destination, oldDestination);
      ASSERT_EQ(::chmod(destination.c_str(), *c.existing), 0);
    }
    const mode_t before = ::umask(c.umask);
    testing::RecordingHost host;
    const TRunSummary summary =
        Run(SystemFileServices(), host, c.existing ? TDestinationOpening::Replace : TDestinationOpening::CreateNew);
    ::umask(before);
    EXPECT_TRUE(summary.Completed) << summary.FailureText;
    struct stat st{};
    ASSERT_EQ(::stat(destination.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expected);
  }
}

// Between its creation and the run's narrowing, a new destination is readable by its owner only:
// a descriptor opened by anyone else in that moment would go on reading the records.
TEST_F(OpenedFilesTest, ANewDestinationIsCreatedForItsOwnerOnly) {
  std::filesystem::remove(destination);
  const mode_t before = ::umask(0);
  std::unique_ptr<IFile> created = SystemFileServices().CreateNew(destination);
  ::umask(before);
  struct stat st{};
  ASSERT_EQ(::stat(destination.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  created->Close();
}

// Another run holds a file of this one: its destination, being written; its destination, being
// read as that run's source; its source, being written. Refused before a byte changes, with the
// exit status of a refusal; once the other run has ended, the run goes through.
TEST_F(OpenedFilesTest, AFileAnotherRunHoldsIsRefusedBeforeAnythingChanges) {
  struct Case {
    const char* name;
    bool holdSource;  // otherwise the destination
    bool writing;     // the other run writes the file; otherwise it reads it as its source
    TOpeningRefusal refusal;
    std::string_view text;
  };
  const Case cases[] = {
      {"the destination is being written by another run", false, true, TOpeningRefusal::DestinationLocked,
       kDestinationLockedText},
      {"the destination is another run's source", false, false, TOpeningRefusal::DestinationLocked,
       kDestinationReadText},
      {"the source is being written by another run", true, true, TOpeningRefusal::SourceLocked, kSourceLockedText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const std::string& held = c.holdSource ? source : destination;
    std::unique_ptr<IFile> otherRun = SystemFileServices().OpenExisting(held);
    ASSERT_TRUE(c.writing ? otherRun->LockForWriting() : otherRun->LockForReading());
    testing::RecordingHost host;
    const TRunSummary summary = Run(SystemFileServices(), host);
    EXPECT_FALSE(summary.Completed);
    EXPECT_EQ(summary.Refusal, c.refusal);
    EXPECT_EQ(summary.FailureText, c.text);
    EXPECT_EQ(summary.RecordsRead, 0u);
    EXPECT_TRUE(host.Lines.empty());
    EXPECT_TRUE(testing::ReadBytes(destination) == oldDestination) << "the destination was changed";
    EXPECT_TRUE(testing::ReadBytes(source) == sourceBytes);
    otherRun->Close();
    testing::RecordingHost after;
    EXPECT_TRUE(Run(SystemFileServices(), after).Completed) << "the lock outlived the other run";
  }
  // Two runs may read one source at the same time.
  std::unique_ptr<IFile> reader = SystemFileServices().OpenExisting(source);
  ASSERT_TRUE(reader->LockForReading());
  testing::RecordingHost host;
  EXPECT_TRUE(Run(SystemFileServices(), host).Completed);
}

// Names that name no file are refused by the checks, with a line saying what is there: blanks
// alone are the empty name; a link that leads nowhere is no file to read or to replace.
TEST_F(OpenedFilesTest, NamesThatNameNoFileAreRefusedByTheChecksSayingWhy) {
  std::filesystem::create_symlink(folder.Path("nowhere.dat"), folder.Path("dangling.dat"));
  std::filesystem::create_symlink(folder.Path("loop.dat"), folder.Path("loop.dat"));
  std::filesystem::create_directory(folder.Path("a folder"));
  struct Case {
    const char* name;
    std::string source, destination;
    std::string_view box;
    const char* detail;
  };
  const Case cases[] = {
      {"a destination of blanks", source, "   ", kNoDestinationText, "an empty path names no file"},
      {"a destination of blanks and tabs", source, " \t ", kNoDestinationText, "an empty path names no file"},
      {"a source of blanks", "   ", destination, kSourceMissingText, "an empty path names no file"},
      {"a destination that is a link to nothing", source, folder.Path("dangling.dat"), kNoDestinationText,
       "the destination is a symbolic link that leads to no file"},
      {"a destination that is a loop of links", source, folder.Path("loop.dat"), kNoDestinationText,
       "the destination is a symbolic link that leads to no file"},
      {"a source that is a link to nothing", folder.Path("dangling.dat"), destination, kSourceMissingText,
       "the source is a symbolic link that leads to no file"},
      {"a source that is a folder", folder.Path("a folder"), destination, kSourceMissingText,
       "the source is a folder, not a regular file"},
  };
  // A file named with blanks, so that the checks cannot have found "no file" by chance.
  testing::WriteBytes("   ", oldDestination);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScriptedBoxes boxes;
    boxes.Answers = {TBoxAnswer::Yes};
    EXPECT_FALSE(ValidateFilePair(c.source, c.destination, boxes, SystemFileServices()));
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, c.box);
    EXPECT_EQ(boxes.Shown[0].Detail, c.detail);
  }
  EXPECT_TRUE(testing::ReadBytes("   ") == oldDestination);
  std::filesystem::remove("   ");
  EXPECT_FALSE(std::filesystem::exists(folder.Path("nowhere.dat")));
}

// Windows-1250 has no character for the bytes 81 83 88 90 98: the run shows U+FFFD for them in
// the log and in the notices, never the C1 control of the same code, which a terminal may obey.
TEST_F(OpenedFilesTest, BytesWithoutACharacterAreShownAsTheReplacementCharacter) {
  for (const char byte : {'\x81', '\x83', '\x88', '\x90', '\x98'}) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(byte)));
    Bytes record = testing::SampleRecord(profile, 0, {2011, 5, 17});
    testing::TRecordBuilder(profile, record).Number(std::string("A") + byte + "B");
    const std::string line = LogLine(TRecordOutcome::Converted, record, profile, TDatePattern::Iso());
    EXPECT_TRUE(line.ends_with("A\uFFFDB")) << line;
    EXPECT_EQ(WithControlPictures("Error " + DecodeWindows1250(std::string("A") + byte)), "Error A\uFFFD");
  }
}

}  // namespace
}  // namespace tolmar
