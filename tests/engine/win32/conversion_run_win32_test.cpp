// Runs that meet what only Windows has: share modes, the read-only attribute, letter case and short names.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <filesystem>

#include "engine/conversion_run.h"
#include "engine/platform/forwarding_file_services.h"
#include "engine/run_error.h"
#include "tests/engine/log_only_profile.h"
#include "tests/support/test_support.h"

namespace tolmar {
namespace {

using testing::Bytes;

constexpr const TRecordProfile& kProfile = testing::kLogOnlyProfile;

Bytes Record(int year, const std::string& number) { return testing::LogOnlyRecord(year, number); }

// The W functions of Windows take wide paths, while the tests and the engine pass narrow ones.
std::wstring Wide(const std::string& path) { return std::filesystem::path(path).wstring(); }

// Another program's handle on a file, opened with the given share mode and held until destroyed.
class ForeignHandle {
 public:
  // OPEN_EXISTING creates nothing, and a failure is kept as INVALID_HANDLE_VALUE rather than
  // thrown, so callers must ask IsOpen. Write access is asked for too, so opening a file whose
  // read-only attribute is enforced fails.
  ForeignHandle(const std::string& path, DWORD shareMode)
      : handle_(::CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, shareMode, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~ForeignHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  // A copy would close the same handle a second time.
  ForeignHandle(const ForeignHandle&) = delete;
  ForeignHandle& operator=(const ForeignHandle&) = delete;
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

class Win32ConversionRunTest : public ::testing::Test {
 protected:
  // The run goes through the system's own file services, because share modes and attributes are
  // enforced by Windows itself.
  TRunSummary Run(const std::string& from, const std::string& to) {
    return RunConversion(from, to, kProfile, {}, {}, TDatePattern::Iso(), host, SystemFileServices());
  }

  // Members are initialised in the order they are declared, so folder must stay above the two
  // paths made from it.
  testing::ScratchFolder folder;
  std::string source = folder.Path("Source Records.dat");
  std::string destination = folder.Path("destination.dat");
  testing::RecordingHost host;
  const Bytes original = testing::Concat({Record(2010, "A"), Record(2011, "B")});
};

TEST_F(Win32ConversionRunTest, ASourceHeldWithoutSharingFailsWithTheSystemsNumber) {
  testing::WriteBytes(source, original);
  // Share mode 0 refuses every other opening for as long as holder lives, so it must outlive the
  // run.
  ForeignHandle holder(source, 0);
  // Without an open handle the run would meet no obstacle and the checks below would say nothing
  // about sharing.
  ASSERT_TRUE(holder.IsOpen());
  const TRunSummary summary = Run(source, destination);
  EXPECT_EQ(StandardErrorReportText(summary.FailureText), "I/O error 32.");  // ERROR_SHARING_VIOLATION
  EXPECT_FALSE(std::filesystem::exists(destination)) << "a failed source leaves the destination alone";
}

TEST_F(Win32ConversionRunTest, ADestinationHeldWithoutSharingIsLeftAsItWas) {
  testing::WriteBytes(source, original);
  // These bytes match no record of the source, so a destination that was cut or partly overwritten
  // would show.
  const Bytes previous(100, 0x77);
  testing::WriteBytes(destination, previous);
  {
    // The block ends the hold before the destination is read back, as the reading would otherwise
    // meet the same sharing violation.
    ForeignHandle holder(destination, 0);
    ASSERT_TRUE(holder.IsOpen());
    const TRunSummary summary = Run(source, destination);
    EXPECT_EQ(StandardErrorReportText(summary.FailureText), "I/O error 32.");
  }
  EXPECT_EQ(testing::ReadBytes(destination), previous);
  EXPECT_EQ(testing::ReadBytes(source), original);
}

TEST_F(Win32ConversionRunTest, FilesHeldWithSharingDoNotStopARun) {
  testing::WriteBytes(source, original);
  // Both flags are needed: the share mode must allow the access the run asks for, and the run must
  // in turn allow the reading and writing this handle already has.
  ForeignHandle holder(source, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(holder.IsOpen());
  const TRunSummary summary = Run(source, destination);
  EXPECT_TRUE(summary.Completed) << summary.FailureText;
  EXPECT_EQ(testing::ReadBytes(destination), original);
}

TEST_F(Win32ConversionRunTest, AReadOnlySourceIsRefusedAtOpening) {
  testing::WriteBytes(source, original);
  ASSERT_TRUE(::SetFileAttributesW(Wide(source).c_str(), FILE_ATTRIBUTE_READONLY));
  // This opening asks for write access, so it succeeds only where the attribute is not enforced.
  // The temporary handle is closed as soon as the condition has been evaluated, before the branch
  // or the run touches the file.
  if (ForeignHandle(source, 0).IsOpen()) {
    // Wine keeps the attribute in the Unix permission bits, which root passes by.
    ::SetFileAttributesW(Wide(source).c_str(), FILE_ATTRIBUTE_NORMAL);
    GTEST_SKIP() << "the read-only attribute is not enforced here (Wine run by root)";
  }
  // The attribute is taken off straight after the run, before any check, so it does not stay on
  // the file whatever the checks find.
  const TRunSummary summary = Run(source, destination);
  ::SetFileAttributesW(Wide(source).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(StandardErrorReportText(summary.FailureText), "File access denied.");
  EXPECT_FALSE(std::filesystem::exists(destination));
}

// If the run took another spelling for another file, opening it as the destination could destroy
// the source it is about to read. Each row must therefore be refused with the source's bytes
// intact.
TEST_F(Win32ConversionRunTest, OtherSpellingsOfTheSourceAreNeverEmptied) {
  testing::WriteBytes(source, original);
  wchar_t shortName[MAX_PATH] = {};
  const DWORD length = ::GetShortPathNameW(Wide(source).c_str(), shortName, MAX_PATH);
  // GetShortPathNameW returns 0 on failure and, when the buffer is too small, the size it needs.
  // Only a length between the two means that shortName was filled.
  ASSERT_GT(length, 0u);
  ASSERT_LT(length, static_cast<DWORD>(MAX_PATH));
  const std::string shortPath = std::filesystem::path(shortName).string();
  struct Case {
    const char* name;
    std::string other;
  };
  const Case cases[] = {
      {"letter case", folder.Path("SOURCE records.DAT")},
      {"short name", shortPath},
      {"backslashes and slashes mixed", folder.Root().string() + "/.\\Source Records.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A spelling equal to the source's would test nothing new, which can happen with the short
    // name on a volume that keeps none.
    ASSERT_NE(c.other, source);
    const TRunSummary summary = Run(source, c.other);
    EXPECT_FALSE(summary.Completed);
    EXPECT_EQ(summary.FailureText, "Plik źródłowy i docelowy to ten sam plik!");
    EXPECT_EQ(testing::ReadBytes(source), original);
  }
}

// A device opened under the destination's name (given to it after the checks, say) takes no
// record: the run asks the handle what it is before it reads a record.
TEST_F(Win32ConversionRunTest, ADeviceOpenedAsTheDestinationIsRefusedUnwritten) {
  testing::WriteBytes(source, Record(2011, "A"));
  // NUL is the null device in whatever folder it is named, so no file has to be prepared for it.
  const TRunSummary summary = Run(source, "NUL");
  EXPECT_FALSE(summary.Completed);
  EXPECT_EQ(summary.Refusal, TOpeningRefusal::DestinationNotAFile);
  EXPECT_NE(summary.RefusalDetail.find("a character device"), std::string::npos) << summary.RefusalDetail;
  // No line from the host means that no record was reported as done before the refusal.
  EXPECT_TRUE(host.Lines.empty());
}

// The system's file services, with another program that cuts or grows the source through a handle
// of its own while the run reads the first record.
class ResizingFiles final : public TForwardingFileServices {
 public:
  explicit ResizingFiles(std::uint64_t size) : TForwardingFileServices(SystemFileServices()), size_(size) {}

  // Only this way of opening is replaced, so a file opened by OpenOrCreate is not resized. The
  // path goes along because the resizing opens the file a second time by name.
  std::unique_ptr<IFile> OpenExisting(const std::string& path) override {
    return std::make_unique<ResizedFile>(path, size_, Wrapped().OpenExisting(path));
  }

 private:
  class ResizedFile final : public TForwardingFile {
   public:
    ResizedFile(std::string path, std::uint64_t size, std::unique_ptr<IFile> file)
        : TForwardingFile(std::move(file)), path_(std::move(path)), size_(size) {}
    // The resizing comes before the first read is passed on, when the run has already opened the
    // file but has no bytes from it yet.
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
      if (!done_) {
        // Sharing both reading and writing lets this second handle exist beside the run's own,
        // which is still open.
        const HANDLE other = ::CreateFileW(Wide(path_).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        // An ASSERT cannot stand here, because it returns without a value and Read must return a
        // count.
        EXPECT_NE(other, INVALID_HANDLE_VALUE);
        LARGE_INTEGER end{};
        end.QuadPart = static_cast<LONGLONG>(size_);
        // SetEndOfFile cuts or extends the file at the handle's position. A new handle stands at
        // 0, so the && keeps a failed move from emptying the file.
        EXPECT_TRUE(::SetFilePointerEx(other, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(other));
        ::CloseHandle(other);
        done_ = true;
      }
      return Wrapped().Read(buffer, count);
    }

   private:
    std::string path_;
    std::uint64_t size_;
    // The flag belongs to one opened file, so later reads through it leave the size alone, but
    // another OpenExisting would resize again.
    bool done_ = false;
  };

  std::uint64_t size_;
};

TEST_F(Win32ConversionRunTest, ASourceAnotherProgramCutsOrGrowsDuringTheRunFailsIt) {
  const std::size_t r = kProfile.RecordSize;
  struct Case {
    const char* name;
    std::uint64_t size;
    std::size_t written;
  };
  // The source starts with two records. With a record size of 100, the first row cuts 200 bytes to
  // 100, so one record is written before the second is missed. The second row grows them to 250,
  // so both are written before the change fails the run.
  const Case cases[] = {
      {"cut to its first record", r, 1},
      {"grown by half a record", 2 * r + r / 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row before has changed the source and left a destination, so both are reset or the sizes
    // below would mix two runs.
    testing::WriteBytes(source, original);
    std::filesystem::remove(destination);
    ResizingFiles files(c.size);
    const TRunSummary summary =
        RunConversion(source, destination, kProfile, {}, {}, TDatePattern::Iso(), host, files);
    EXPECT_FALSE(summary.Completed);
    EXPECT_EQ(summary.FailureText, kSourceChangedText);
    EXPECT_EQ(summary.Changed, TChangedFile::Source);
    EXPECT_EQ(summary.RecordsWritten, c.written);
    EXPECT_EQ(testing::ReadBytes(destination).size(), c.written * r) << "whole records only";
  }
}

// While the run writes the destination, another program may read it (a check window, a
// comparison) but not open it for writing: what the run reports as written is what the file holds.
TEST_F(Win32ConversionRunTest, TheDestinationIsNotSharedForWritingWhileTheRunWritesIt) {
  struct OpeningHost final : testing::RecordingHost {
    std::string Path;
    // The starting values are those that fail the checks, so a run that never reached its second
    // record could not pass.
    DWORD WritingError = ERROR_SUCCESS;
    bool ReadingOpened = false;
    void RecordDone(const TRecordDone& record) override {
      RecordingHost::RecordDone(record);
      // At this call the run still holds the destination open, which is what both openings must
      // meet.
      if (record.Record != 2) return;  // the first record is written by now
      // These openings share everything, so a refusal can come only from the share mode of the
      // run's own handle.
      const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
      const HANDLE writer =
          ::CreateFileW(Wide(Path).c_str(), GENERIC_WRITE, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      // The error is read at once, before another system call can replace it.
      WritingError = writer == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
      if (writer != INVALID_HANDLE_VALUE) ::CloseHandle(writer);
      const HANDLE reader =
          ::CreateFileW(Wide(Path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      ReadingOpened = reader != INVALID_HANDLE_VALUE;
      if (ReadingOpened) ::CloseHandle(reader);
    }
  };
  testing::WriteBytes(source, original);
  OpeningHost opening;
  // RecordDone opens this path during the run, so it has to be set first.
  opening.Path = destination;
  const TRunSummary summary =
      RunConversion(source, destination, kProfile, {}, {}, TDatePattern::Iso(), opening, SystemFileServices());
  EXPECT_TRUE(summary.Completed) << summary.FailureText;
  EXPECT_EQ(opening.WritingError, static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << "another program could write it";
  EXPECT_TRUE(opening.ReadingOpened) << "another program could not read it";
  EXPECT_EQ(testing::ReadBytes(destination), original);
}

// Another run's destination shares no writing, so this run's opening meets a sharing violation
// before it could ask the runs' lock: the refusal still names the run that holds the file.
TEST_F(Win32ConversionRunTest, AFileAnotherRunWritesIsRefusedAsThatRunsNotAsASystemError) {
  struct Case {
    const char* name;
    bool holdSource;  // another run writes the source; otherwise the destination
    TOpeningRefusal refusal;
    std::string_view text;
  };
  const Case cases[] = {
      {"the destination", false, TOpeningRefusal::DestinationLocked, kDestinationLockedText},
      {"the source", true, TOpeningRefusal::SourceLocked, kSourceLockedText},
  };
  const Bytes previous(100, 0x77);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteBytes(source, original);
    testing::WriteBytes(destination, previous);
    // The other run is played by a handle from the same services with the writing lock taken, and
    // it stays open throughout the run under test.
    std::unique_ptr<IFile> otherRun = SystemFileServices().OpenOrCreate(c.holdSource ? source : destination);
    ASSERT_TRUE(otherRun->LockForWriting());
    const TRunSummary summary = Run(source, destination);
    EXPECT_EQ(summary.Refusal, c.refusal) << summary.FailureText;
    EXPECT_EQ(summary.FailureText, c.text);
    // The handle is closed before the files are read back and before the next row writes them
    // again.
    otherRun->Close();
    EXPECT_EQ(testing::ReadBytes(destination), previous);
    EXPECT_EQ(testing::ReadBytes(source), original);
  }
}

}  // namespace
}  // namespace tolmar
