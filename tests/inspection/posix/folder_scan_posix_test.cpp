// The folder scan among what only POSIX folders hold here: pipes, sockets and symbolic links,
// looked at and never opened unless they lead to a regular file within the folder.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>
#include <set>

#include "engine/platform/forwarding_file_services.h"
#include "inspection/folder_scan.h"
#include "tests/support/record_generator.h"
#include "tests/support/test_support.h"

namespace tolmar::inspection {
namespace {

namespace fs = std::filesystem;

// The system's file services, noting every opening.
class TNotingFileServices final : public TForwardingFileServices {
 public:
  TNotingFileServices() : TForwardingFileServices(SystemFileServices()) {}
  std::unique_ptr<IFile> OpenForReading(const std::string& path) override {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      opened_.insert(fs::path(path).lexically_normal().string());
    }
    return Wrapped().OpenForReading(path);
  }
  std::unique_ptr<IFile> OpenForReadingNoLink(const std::string& path) override {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      opened_.insert(fs::path(path).lexically_normal().string());
    }
    return Wrapped().OpenForReadingNoLink(path);
  }
  bool Opened(const std::string& path) {
    const std::lock_guard<std::mutex> hold(lock_);
    return opened_.count(fs::path(path).lexically_normal().string()) > 0;
  }

 private:
  std::mutex lock_;
  std::set<std::string> opened_;
};

std::vector<std::string> Names(const std::vector<TCheckedFile>& files) {
  std::vector<std::string> names;
  for (const TCheckedFile& file : files) names.push_back(file.Name);
  return names;
}

class FolderScanPosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteRecordFile(folder.Path("a.dat"), *FindEdition("sales-convert")->Profile, {.Records = 6});
    testing::WriteRecordFile(folder.Path("z.dat"), *FindEdition("transfer-convert")->Profile, {.Records = 4});
    fs::create_directory(folder.Path("sub"));
    testing::WriteRecordFile(folder.Path("sub/s.dat"), *FindEdition("purchase-convert")->Profile, {.Records = 3});
    testing::WriteRecordFile(elsewhere.Path("outside.dat"), *FindEdition("sales-convert")->Profile, {.Records = 2});
  }

  // The scan in a thread of its own: a name whose opening blocks (a pipe without a writer) must
  // not hold the test. If it does, a writer comes and lets the opening go.
  TFolderScan ScanWithin(TNotingFileServices& files, const std::string& pipe = {}) {
    auto scanning = std::async(std::launch::async, [&] {
      return ScanFolder(folder.Root().string(), TCheckSettings{}, files);
    });
    if (scanning.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << "the scan did not end: an opening blocks";
      if (!pipe.empty()) {
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
      }
    }
    return scanning.get();
  }

  testing::ScratchFolder folder;
  testing::ScratchFolder elsewhere;
};

TEST_F(FolderScanPosixTest, PipesAndSocketsArePassedOverUnopened) {
  const std::string pipe = folder.Path("m-pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
  const std::string socketPath = folder.Path("n-socket");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);

  TNotingFileServices files;
  const TFolderScan scan = ScanWithin(files, pipe);
  ::close(sock);
  EXPECT_EQ(scan.SkippedNames, 2u);
  EXPECT_FALSE(files.Opened(pipe));
  EXPECT_FALSE(files.Opened(socketPath));
  EXPECT_EQ(Names(scan.Fitting), (std::vector<std::string>{"a.dat", "sub/s.dat", "z.dat"}));
  EXPECT_TRUE(scan.Foreign.empty());
}

// A link is followed to a regular file or a folder within the scanned folder, each file checked
// once under the first name the walk meets; a link elsewhere, to nothing or round in a loop is
// passed over unopened.
TEST_F(FolderScanPosixTest, LinksAreFollowedOnlyWithinTheFolder) {
  const struct {
    const char* name;
    std::string target;
    bool skipped;
  } links[] = {
      {"b-to-z", "z.dat", false},          // met before z.dat: z.dat is listed under the link's name
      {"c-to-a", folder.Path("a.dat"), false},  // met after a.dat: a.dat once
      {"d-to-sub", "sub", false},          // the folder walked under the link's name, once
      {"e-to-itself", ".", false},         // the scanned folder again: walked once already
      {"f-outside", elsewhere.Path("outside.dat"), true},
      {"g-outside-folder", elsewhere.Root().string(), true},
      {"h-nowhere", "no such file", true},
      {"i-loop", "j-loop", true},
      {"j-loop", "i-loop", true},
      {"k-up-and-back", "../" + folder.Root().filename().string() + "/a.dat", false},  // within, by a detour
  };
  std::uint64_t skipped = 0;
  for (const auto& link : links) {
    fs::create_symlink(link.target, folder.Path(link.name));
    skipped += link.skipped ? 1 : 0;
  }

  TNotingFileServices files;
  const TFolderScan scan = ScanWithin(files);
  EXPECT_EQ(scan.SkippedNames, skipped);
  EXPECT_EQ(Names(scan.Fitting), (std::vector<std::string>{"a.dat", "b-to-z", "d-to-sub/s.dat"}));
  EXPECT_TRUE(scan.Foreign.empty());
  EXPECT_FALSE(files.Opened(elsewhere.Path("outside.dat")));
  EXPECT_FALSE(scan.Cancelled);
}

// A run holds the writers' lock on the destination it writes: that file's records are coming and
// going, so the scan lists it as being written, not as a fit, and leaves the run its lock. A run
// that only reads a file (a shared lock) is no reason to leave it out.
TEST_F(FolderScanPosixTest, AFileAnotherRunWritesIsListedAsBeingWritten) {
  const int written = ::open(folder.Path("a.dat").c_str(), O_RDWR | O_CLOEXEC);
  const int read = ::open(folder.Path("z.dat").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(written, 0);
  ASSERT_GE(read, 0);
  ASSERT_EQ(::flock(written, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(::flock(read, LOCK_SH | LOCK_NB), 0);

  TNotingFileServices files;
  const TFolderScan scan = ScanWithin(files);
  EXPECT_EQ(Names(scan.Fitting), (std::vector<std::string>{"sub/s.dat", "z.dat"}));
  ASSERT_EQ(Names(scan.Foreign), std::vector<std::string>{"a.dat"});
  EXPECT_EQ(scan.Foreign[0].ReadFailure, kSourceLockedText);
  EXPECT_EQ(scan.Foreign[0].Certainty, TFitCertainty::None);
  // The run still holds its lock, and the scan holds none once it is done.
  const int other = ::open(folder.Path("a.dat").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_NE(::flock(other, LOCK_SH | LOCK_NB), 0);
  ::close(written);
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "the scan kept a lock";
  ::close(other);
  ::close(read);
}

}  // namespace
}  // namespace tolmar::inspection
