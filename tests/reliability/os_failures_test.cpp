// The run's failure promises provoked through the real operating system (Linux): immutable files
// and folders, missing folders, /dev/full, file size and descriptor limits in a child process, and
// a source cut or removed by another program. For each: the exact text of the error report, the
// destination holding exactly the whole records before the failure, the source unchanged, and the
// process holding as many descriptors afterwards as before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "documents/editions.h"
#include "engine/conversion_run.h"
#include "engine/file_pair_checks.h"
#include "engine/platform/forwarding_file_services.h"
#include "engine/run_error.h"
#include "tests/reliability/sample_records.h"
#include "tests/support/immutable_linux.h"
#include "tests/support/test_support.h"

namespace tolmar {
namespace {

using testing::Bytes;

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Everything about a file that a run must not change: whether it is there, its bytes (by a
// 64-bit FNV-1a checksum), its size and its modification time.
struct TFileState {
  bool Exists = false;
  std::uint64_t Size = 0;
  std::uint64_t Checksum = 0;
  std::int64_t ModifiedNs = 0;
  friend bool operator==(const TFileState&, const TFileState&) = default;
};

std::ostream& operator<<(std::ostream& out, const TFileState& s) {
  if (!s.Exists) return out << "(no file)";
  return out << s.Size << " bytes, checksum " << std::hex << s.Checksum << std::dec << ", modified " << s.ModifiedNs;
}

TFileState StateOf(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  std::uint64_t checksum = 14695981039346656037ull;
  for (std::uint8_t b : testing::ReadBytes(path)) checksum = (checksum ^ b) * 1099511628211ull;
  return {true, static_cast<std::uint64_t>(st.st_size), checksum,
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// chattr +i for as long as it lives: an immutable file or folder refuses writers even to root,
// who would ignore permission bits. Without root, read-only mode bits do the same.
class ReadOnly {
 public:
  explicit ReadOnly(std::string path) : path_(std::move(path)) {
    if (SetImmutable(true)) {
      immutable_ = true;
      return;
    }
    if (::geteuid() == 0) return;  // root on a file system without the attribute: cannot be provoked
    struct stat st{};
    ::stat(path_.c_str(), &st);
    mode_ = st.st_mode & 07777;
    ::chmod(path_.c_str(), S_ISDIR(st.st_mode) ? 0555 : 0444);
  }
  ~ReadOnly() {
    if (immutable_) SetImmutable(false);
    if (mode_) ::chmod(path_.c_str(), *mode_);
  }
  ReadOnly(const ReadOnly&) = delete;
  ReadOnly& operator=(const ReadOnly&) = delete;
  bool Holds() const { return immutable_ || mode_.has_value(); }

 private:
  bool SetImmutable(bool on) { return testing::SetImmutableFlag(path_, on); }

  std::string path_;
  bool immutable_ = false;
  std::optional<mode_t> mode_;
};

// What a run in a child process reports back through a pipe.
struct TChildReport {
  bool Completed = false;
  std::string Text;
  std::uint64_t RecordsWritten = 0;
  int DescriptorsBefore = -1;
  int DescriptorsAfter = -2;
};

// Runs body in a child process, so that the limits it sets die with it, and brings back its report.
TChildReport InChild(const std::function<TChildReport()>& body) {
  int channel[2];
  if (::pipe2(channel, O_CLOEXEC) != 0) return {false, "no pipe"};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    TChildReport report;
    try {
      report = body();
    } catch (const std::exception& e) {
      report.Text = std::string("escaped: ") + e.what();
    }
    std::ostringstream message;
    message << report.Completed << ' ' << report.RecordsWritten << ' ' << report.DescriptorsBefore << ' '
            << report.DescriptorsAfter << '\n'
            << report.Text;
    const std::string bytes = message.str();
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::write(channel[1], bytes.data() + sent, bytes.size() - sent);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string received;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
    if (n > 0) {
      received.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {false, "the child died: status " + std::to_string(status)};
  TChildReport report;
  std::istringstream in(received);
  in >> report.Completed >> report.RecordsWritten >> report.DescriptorsBefore >> report.DescriptorsAfter;
  in.get();
  std::getline(in, report.Text, '\0');
  return report;
}

// Lowers a soft limit for as long as it lives (the hard limit stays, so it can be raised again).
class SoftLimit {
 public:
  SoftLimit(int resource, rlim_t value) : resource_(resource) {
    ::getrlimit(resource_, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = value;
    ::setrlimit(resource_, &lowered);
  }
  ~SoftLimit() { ::setrlimit(resource_, &saved_); }
  SoftLimit(const SoftLimit&) = delete;
  SoftLimit& operator=(const SoftLimit&) = delete;

 private:
  int resource_;
  rlimit saved_{};
};

// The lowest descriptor number open() would hand out now.
int LowestFreeDescriptor() {
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::close(fd);
  return fd;
}

class OsFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteBytes(source, sourceBytes);
    testing::RecordingHost host;
    ASSERT_TRUE(Run(source, folder.Path("clean.dat"), host).Completed);
    cleanDestination = testing::ReadBytes(folder.Path("clean.dat"));
    ASSERT_EQ(cleanDestination.size(), testing::kSampleRecordCount * profile.RecordSize);
  }

  TRunSummary Run(const std::string& from, const std::string& to, testing::RecordingHost& host,
                  IFileServices& files = SystemFileServices()) {
    host.Cutoff = testing::kSampleCutoff;
    return RunConversion(from, to, profile, testing::kSampleRule1, testing::kSampleRule2, TDatePattern::Iso(), host,
                         files);
  }

  // The destination holds exactly the first `records` records of an undisturbed run.
  void ExpectDestinationHolds(const std::string& path, std::size_t records) {
    const Bytes expected(cleanDestination.begin(), cleanDestination.begin() + static_cast<std::ptrdiff_t>(records * profile.RecordSize));
    EXPECT_EQ(testing::ReadBytes(path), expected) << "the destination is not the " << records << " records before the failure";
  }

  // The edition with the most steps, and the only one with a completion notice.
  const TRecordProfile& profile = *FindEdition("purchase-convert-export")->Profile;
  const Bytes sourceBytes = testing::SampleSource(profile);
  testing::ScratchFolder folder;
  std::string source = folder.Path("source.dat");
  std::string destination = folder.Path("destination.dat");
  Bytes cleanDestination;
};

TEST_F(OsFailureTest, OpeningFailuresNameTheirCauseAndLeaveBothFilesAsTheyWere) {
  const std::string lockedFolder = folder.Path("locked");
  const std::string existing = folder.Path("existing.dat");
  std::filesystem::create_directory(lockedFolder);
  std::filesystem::create_directory(folder.Path("a folder"));
  testing::WriteBytes(existing, Bytes(1000, 0x77));

  struct Case {
    const char* name;
    std::string source, destination;
    std::string readOnly;  // a path made immutable for the run
    const char* report;    // the standard error report's text
  };
  const Case cases[] = {
      {"source without permission", source, destination, source, "File access denied."},
      {"destination in a read-only folder", source, lockedFolder + "/out.dat", lockedFolder, "File access denied."},
      {"existing destination that may not be written", source, existing, existing, "File access denied."},
      {"destination is a folder", source, folder.Path("a folder"), "", "File access denied."},
      {"source is a folder", folder.Path("a folder"), destination, "", "File access denied."},
      {"folder missing on the destination's path", source, folder.Path("gone/out.dat"), "", "Invalid filename."},
      {"folder missing on the source's path", folder.Path("gone/in.dat"), destination, "", "Invalid filename."},
      {"a file where the destination's folder should be", source, source + "/out.dat", "", "Invalid filename."},
      {"source missing", folder.Path("missing.dat"), destination, "", "File not found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ReadOnly> readOnly;
    if (!c.readOnly.empty()) {
      readOnly.emplace(c.readOnly);
      if (!readOnly->Holds()) {
        std::cout << "[  NOTE    ] " << c.name << ": cannot be provoked on this file system\n";
        continue;
      }
    }
    const TFileState sourceBefore = StateOf(c.source);
    const TFileState destinationBefore = StateOf(c.destination);
    const int descriptorsBefore = OpenDescriptors();
    testing::RecordingHost host;

    const TRunSummary summary = Run(c.source, c.destination, host);

    EXPECT_EQ(OpenDescriptors(), descriptorsBefore) << "a descriptor was left open";
    EXPECT_FALSE(summary.Completed);
    EXPECT_EQ(StandardErrorReportText(summary.FailureText), c.report);
    EXPECT_EQ(StateOf(c.source), sourceBefore);
    EXPECT_EQ(StateOf(c.destination), destinationBefore) << "the destination was created or changed";
    EXPECT_TRUE(host.Lines.empty());
    EXPECT_TRUE(host.Notices.empty());
  }
}

TEST_F(OsFailureTest, ASourceRemovedBetweenTheChecksAndTheOpeningIsNotFound) {
  testing::ScriptedBoxes boxes;
  ASSERT_TRUE(ValidateFilePair(source, destination, boxes, SystemFileServices()));
  std::filesystem::remove(source);
  const int descriptorsBefore = OpenDescriptors();
  testing::RecordingHost host;

  const TRunSummary summary = Run(source, destination, host);

  EXPECT_EQ(StandardErrorReportText(summary.FailureText), "File not found.");
  EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
  EXPECT_FALSE(std::filesystem::exists(destination)) << "the destination is not created when the source fails";
}

// A device handed to the run (the checks would have refused its name) takes no record, not even
// the one it would refuse with "Disk full": the run refuses what it opened before reading a record.
TEST_F(OsFailureTest, AFullDeviceOpenedAsTheDestinationIsRefusedBeforeAnyRecord) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const TFileState sourceBefore = StateOf(source);
  const int descriptorsBefore = OpenDescriptors();
  testing::RecordingHost host;

  const TRunSummary summary = Run(source, "/dev/full", host);

  EXPECT_EQ(summary.Refusal, TOpeningRefusal::DestinationNotAFile);
  EXPECT_EQ(summary.RecordsRead, 0u);
  EXPECT_TRUE(host.Lines.empty());
  EXPECT_TRUE(host.Notices.empty());
  EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
  EXPECT_EQ(StateOf(source), sourceBefore);
}

TEST_F(OsFailureTest, AFileSizeLimitIsADiskFullWithWholeRecordsOnly) {
  struct Case {
    const char* name;
    rlim_t limit;
  };
  const std::size_t r = profile.RecordSize;
  const Case cases[] = {
      {"the limit falls inside the third record", 2 * r + r / 2},
      {"the limit falls right after the second record", 2 * r},
      {"the limit falls inside the first record", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFileState sourceBefore = StateOf(source);
    // SIGXFSZ is left as the platform's file services set it: were they to leave it at its
    // default, the first write past the limit would kill the child and the case would say so.
    const TChildReport report = InChild([&] {
      TChildReport r;
      r.DescriptorsBefore = OpenDescriptors();
      testing::RecordingHost host;
      TRunSummary summary;
      {
        SoftLimit limit(RLIMIT_FSIZE, c.limit);
        summary = Run(source, destination, host);
      }
      r.DescriptorsAfter = OpenDescriptors();
      r.Completed = summary.Completed;
      r.Text = StandardErrorReportText(summary.FailureText);
      r.RecordsWritten = summary.RecordsWritten;
      return r;
    });
    const std::size_t whole = c.limit / r;
    EXPECT_EQ(report.Text, "Disk full.");
    EXPECT_FALSE(report.Completed);
    EXPECT_EQ(report.RecordsWritten, whole);
    EXPECT_EQ(report.DescriptorsAfter, report.DescriptorsBefore);
    ExpectDestinationHolds(destination, whole);
    EXPECT_EQ(StateOf(source), sourceBefore);
  }
}

TEST_F(OsFailureTest, RunningOutOfDescriptorsIsTooManyOpenFiles) {
  struct Case {
    const char* name;
    int spare;  // descriptors left for the run
  };
  const Case cases[] = {{"none for the source", 0}, {"one for the source, none for the destination", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFileState sourceBefore = StateOf(source);
    const TChildReport report = InChild([&] {
      TChildReport r;
      r.DescriptorsBefore = OpenDescriptors();
      testing::RecordingHost host;
      TRunSummary summary;
      {
        SoftLimit limit(RLIMIT_NOFILE, static_cast<rlim_t>(LowestFreeDescriptor() + c.spare));
        summary = Run(source, destination, host);
      }
      r.DescriptorsAfter = OpenDescriptors();
      r.Completed = summary.Completed;
      r.Text = StandardErrorReportText(summary.FailureText);
      return r;
    });
    EXPECT_EQ(report.Text, "Too many open files.");
    EXPECT_EQ(report.DescriptorsAfter, report.DescriptorsBefore) << "the source was left open";
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_EQ(StateOf(source), sourceBefore);
  }
}

// The real file services, with another program cutting or growing the source at a chosen moment:
// just before the n-th read, or just before the n-th end test.
class CuttingFileServices final : public TForwardingFileServices {
 public:
  enum class TMoment { BeforeRead, BeforeEndTest };
  CuttingFileServices(TMoment moment, int call, std::uint64_t size)
      : TForwardingFileServices(SystemFileServices()), moment_(moment), call_(call), size_(size) {}

  std::unique_ptr<IFile> OpenExisting(const std::string& path) override {
    return std::make_unique<CutFile>(*this, path, Wrapped().OpenExisting(path));
  }

 private:
  class CutFile final : public TForwardingFile {
   public:
    CutFile(CuttingFileServices& owner, std::string path, std::unique_ptr<IFile> file)
        : TForwardingFile(std::move(file)), owner_(owner), path_(std::move(path)) {}
    std::uint64_t Size() override {
      Maybe(TMoment::BeforeEndTest, ++endTests_);
      return Wrapped().Size();
    }
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
      Maybe(TMoment::BeforeRead, ++reads_);
      return Wrapped().Read(buffer, count);
    }

   private:
    void Maybe(TMoment moment, int call) {
      if (moment != owner_.moment_ || call != owner_.call_) return;
      ASSERT_EQ(::truncate(path_.c_str(), static_cast<off_t>(owner_.size_)), 0);  // by path, as another program would
    }
    CuttingFileServices& owner_;
    std::string path_;
    int endTests_ = 0;
    int reads_ = 0;
  };

  TMoment moment_;
  int call_;
  std::uint64_t size_;
};

TEST_F(OsFailureTest, ASourceCutByAnotherProgramDuringTheRun) {
  using Moment = CuttingFileServices::TMoment;
  const std::size_t r = profile.RecordSize;
  struct Case {
    const char* name;
    Moment moment;
    int call;
    std::uint64_t size;
    const char* report;  // empty: the run ends normally
    std::size_t written;
  };
  const std::string changed = StandardErrorReportText(kSourceChangedText);
  const std::size_t all = sourceBytes.size() / r;
  const Case cases[] = {
      {"inside the third record, just before it is read", Moment::BeforeRead, 3, 2 * r + r / 2, changed.c_str(), 2},
      {"after the second record, just before the third is read", Moment::BeforeRead, 3, 2 * r, changed.c_str(), 2},
      {"to nothing, just before the first read", Moment::BeforeRead, 1, 0, changed.c_str(), 0},
      {"inside the third record, before the end test", Moment::BeforeEndTest, 3, 2 * r + 7, changed.c_str(), 2},
      {"grown by half a record, before the second end test", Moment::BeforeEndTest, 2, sourceBytes.size() + r / 2,
       changed.c_str(), all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteBytes(source, sourceBytes);
    CuttingFileServices files(c.moment, c.call, c.size);
    const int descriptorsBefore = OpenDescriptors();
    testing::RecordingHost host;

    const TRunSummary summary = Run(source, destination, host, files);

    EXPECT_EQ(StandardErrorReportText(summary.FailureText), c.report);
    EXPECT_EQ(summary.Completed, std::string(c.report).empty());
    EXPECT_EQ(summary.Changed, TChangedFile::Source);
    EXPECT_EQ(summary.RecordsWritten, c.written);
    ExpectDestinationHolds(destination, c.written);
    EXPECT_EQ(host.Lines.size(), c.written);
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
    Bytes left = sourceBytes;
    left.resize(c.size, 0);
    EXPECT_EQ(testing::ReadBytes(source), left)
        << "the source holds anything but what the other program left";
  }
}

}  // namespace
}  // namespace tolmar
