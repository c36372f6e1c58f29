// A write to a standard stream nobody reads ends on a stop request whenever the request comes,
// also when the signal is handled by another thread than the one that waits in the write: the flag
// the handler sets is seen by the wait itself, not only by a check before it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "engine/platform/platform.h"

namespace tolmar {
namespace {

// What the child reports through its exit status.
enum TChildEnd { kStoppedUnread = 0, kAllWritten = 1, kOtherFailure = 2, kNotSetUp = 3 };

// The child: standard output (or error) is a full pipe of one page that nobody reads; the thread that
// writes blocks the stop signals, so the one that comes is handled by a second thread that only sleeps.
[[noreturn]] void WriteIntoAFullPipe(TStandardStreamNumber stream, int pipeWrite) {
  const int fd = static_cast<int>(stream);
  if (::dup2(pipeWrite, fd) != fd) ::_exit(kNotSetUp);
  WatchStopRequests();
  std::thread([] {
    for (;;) ::pause();
  }).detach();
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  if (::pthread_sigmask(SIG_BLOCK, &stops, nullptr) != 0) ::_exit(kNotSetUp);
  const std::string lines(64 * 1024, 'x');
  const TStandardStreamWrite written = WriteStandardStream(stream, lines);
  if (written.Written == lines.size()) ::_exit(kAllWritten);
  ::_exit(written.Failure.find("nobody read it") != std::string::npos ? kStoppedUnread : kOtherFailure);
}

// Whether the process sleeps in the kernel (a write or a poll that waits), as /proc says.
bool Sleeps(pid_t pid) {
  const std::string statPath = "/proc/" + std::to_string(pid) + "/stat";
  char text[512] = {};
  const int fd = ::open(statPath.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return false;
  const char* end = std::strrchr(text, ')');
  return end != nullptr && end[1] == ' ' && end[2] == 'S';
}

TEST(StandardStreamStop, ASignalHandledByAnotherThreadEndsTheWaitingWrite) {
  struct Case {
    const char* name;
    TStandardStreamNumber stream;
    int signal;
  };
  const Case cases[] = {
      {"standard output, SIGTERM", TStandardStreamNumber::Output, SIGTERM},
      {"standard error, SIGINT", TStandardStreamNumber::Error, SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    ASSERT_GE(::fcntl(channel[0], F_SETPIPE_SZ, 4096), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(channel[0]);
      WriteIntoAFullPipe(c.stream, channel[1]);
    }
    ::close(channel[1]);
    // The pipe's page is full and the child waits for a reader that never comes.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int sleeping = 0;
    while (std::chrono::steady_clock::now() < settled && sleeping < 20) {
      sleeping = Sleeps(child) ? sleeping + 1 : 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(::kill(child, c.signal), 0);
    // Not a timed test: the deadline only keeps a hang from holding the suite.
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (::waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        ::close(channel[0]);
        FAIL() << "the write still waits for a reader after the stop request";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(channel[0]);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), kStoppedUnread);
  }
}

}  // namespace
}  // namespace tolmar
