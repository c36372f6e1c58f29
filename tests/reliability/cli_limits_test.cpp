// tolmar-convert started the way a shell starts it under `ulimit -f` or `ulimit -n`: the signal
// dispositions and limits a fresh process gets, nothing set up by a test. The run must end with
// its report and whole records, never be killed half-way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "documents/editions.h"
#include "engine/conversion_run.h"
#include "tests/reliability/sample_records.h"
#include "tests/support/test_support.h"

namespace tolmar {
namespace {

using testing::Bytes;

struct TProgramResult {
  int ExitStatus = -1;  // -1 when a signal ended it
  int Signal = 0;
  std::string Out;
  std::string Err;
};

std::size_t LineCount(const std::string& text) {
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

class CliLimitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteBytes(source, sourceBytes);
    testing::RecordingHost host;
    ASSERT_TRUE(RunConversion(source, folder.Path("clean.dat"), profile, testing::kSampleRule1, testing::kSampleRule2,
                              TDatePattern::Iso(), host, SystemFileServices())
                    .Completed);
    cleanDestination = testing::ReadBytes(folder.Path("clean.dat"));
  }

  // Starts tolmar-convert with SIGXFSZ at its default (as after a shell's exec) and one soft limit lowered.
  TProgramResult Convert(int resource, rlim_t limit) {
    const std::string out = folder.Path("stdout"), err = folder.Path("stderr");
    const pid_t child = ::fork();
    if (child == 0) {
      ::signal(SIGXFSZ, SIG_DFL);
      const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(outFd, 1);
      ::dup2(errFd, 2);
      // Only 0, 1 and 2 stay open across the exec, as in a plain shell.
      for (int fd = 3; fd < 1024; ++fd) ::close(fd);
      rlimit lowered{};
      ::getrlimit(resource, &lowered);
      lowered.rlim_cur = limit;
      ::setrlimit(resource, &lowered);
      const char* argv[] = {TOLMAR_CONVERT_PROGRAM, "--edition", "transfer-convert", "--date-format", "yyyy-MM-dd",
                            source.c_str(), destination.c_str(), nullptr};
      ::execv(argv[0], const_cast<char* const*>(argv));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    TProgramResult result;
    if (WIFEXITED(status)) result.ExitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.Signal = WTERMSIG(status);
    const Bytes outBytes = testing::ReadBytes(out), errBytes = testing::ReadBytes(err);
    result.Out.assign(outBytes.begin(), outBytes.end());
    result.Err.assign(errBytes.begin(), errBytes.end());
    return result;
  }

  const TRecordProfile& profile = *FindEdition("transfer-convert")->Profile;
  const Bytes sourceBytes = testing::SampleSource(profile);
  testing::ScratchFolder folder;
  std::string source = folder.Path("source.dat");
  std::string destination = folder.Path("destination.dat");
  Bytes cleanDestination;  // what the engine writes from the same source, undisturbed
};

// "Disk full" is the window's text; the command line adds that the disk need not be full at all.
TEST_F(CliLimitTest, AFileSizeLimitEndsTheRunWithDiskFullNotWithASignal) {
  const std::size_t r = profile.RecordSize;
  struct Case {
    const char* name;
    rlim_t limit;
  };
  const Case cases[] = {
      // The third write starts exactly at the limit: without SIGXFSZ ignored, it kills the program.
      {"the limit falls right after the second record", 2 * r},
      {"the limit falls inside the third record", 2 * r + 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(destination);
    const TProgramResult result = Convert(RLIMIT_FSIZE, c.limit);
    EXPECT_EQ(result.Signal, 0) << "the program was killed by signal " << result.Signal;
    EXPECT_EQ(result.ExitStatus, 1);
    const std::string named = "tolmar-convert: " + destination + ": ";
    EXPECT_EQ(result.Err, named + "record 3: cannot write: Disk full.\n" + named + "the file size limit was reached (" +
                              std::strerror(EFBIG) + "); the disk itself may have room left\n");
    EXPECT_EQ(LineCount(result.Out), 3u) << "the log has the two written records and the one that failed";
    const Bytes written = testing::ReadBytes(destination);
    EXPECT_EQ(written, Bytes(cleanDestination.begin(), cleanDestination.begin() + static_cast<std::ptrdiff_t>(2 * r)))
        << "the destination is not the two records before the failure";
    EXPECT_EQ(testing::ReadBytes(source), sourceBytes);
  }
}

TEST_F(CliLimitTest, NoDescriptorForTheDestinationIsTooManyOpenFiles) {
  // 0, 1 and 2 plus one: enough to start the program and open the source, not the destination.
  const TProgramResult result = Convert(RLIMIT_NOFILE, 4);
  EXPECT_EQ(result.Signal, 0);
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_EQ(result.Err, "tolmar-convert: " + destination + ": cannot create: Too many open files.\n");
  EXPECT_EQ(result.Out, "");
  EXPECT_FALSE(std::filesystem::exists(destination));
  EXPECT_EQ(testing::ReadBytes(source), sourceBytes);
}

}  // namespace
}  // namespace tolmar
