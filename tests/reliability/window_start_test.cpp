// The window programs started where there is no desktop to show them, or one they cannot reach
// (Linux): one line and exit 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace tolmar {
namespace {

struct TFinished {
  int ExitStatus = -1;  // -1 when a signal ended it
  int Signal = 0;
  std::string Err;
};

// Starts program with no environment but PATH and the variables given ("NAME=value"), as cron
// or a bare ssh command would, standard output and error in files of their own, and waits for it.
TFinished StartWithoutDesktop(const std::string& program, testing::ScratchFolder& folder,
                              const std::vector<std::string>& variables = {}) {
  const std::string out = folder.Path("out"), err = folder.Path("err");
  const char* path = std::getenv("PATH");
  const std::string pathVariable = std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin");
  std::vector<char*> environment = {const_cast<char*>(pathVariable.c_str())};
  for (const std::string& variable : variables) environment.push_back(const_cast<char*>(variable.c_str()));
  environment.push_back(nullptr);
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = -1;
  const int started = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  TFinished finished;
  if (started != 0) {
    ADD_FAILURE() << "cannot start " << program;
    return finished;
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status)) finished.ExitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) finished.Signal = WTERMSIG(status);
  const testing::Bytes said = testing::ReadBytes(err);
  finished.Err.assign(said.begin(), said.end());
  return finished;
}

TEST(WindowStartTest, WithoutADesktopEachProgramSaysSoInOneLine) {
  struct Case {
    std::string program;
  };
  const std::vector<Case> cases = {
      {"purchase-convert"}, {"purchase-convert-export"}, {"transfer-convert"}, {"sales-convert"},
      {"sales-convert-export"}, {"tolmar-check"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    testing::ScratchFolder folder;
    const TFinished finished = StartWithoutDesktop(std::string(TOLMAR_WINDOW_PROGRAMS_DIR) + "/" + c.program, folder);
    EXPECT_EQ(finished.Signal, 0) << "ended by a signal: " << finished.Err;
    EXPECT_EQ(finished.ExitStatus, 1);
    EXPECT_EQ(finished.Err, c.program +
                                ": brak ekranu (nie ustawiono zmiennej DISPLAY ani WAYLAND_DISPLAY); program "
                                "okienkowy wymaga pulpitu.\n");
  }
}

// Over ssh without X forwarding, from cron with a DISPLAY left over, on a desktop whose server
// is gone: Qt would write a page of English about plugins and abort (SIGABRT).
TEST(WindowStartTest, ADisplayThatCannotBeReachedIsNamedInOneLine) {
  const struct {
    const char* name;
    std::vector<std::string> variables;
    std::string shown;  // how the line names the display
  } displays[] = {
      {"an X display without a server", {"DISPLAY=:99"}, "(DISPLAY=:99)"},
      {"a Wayland display without a compositor", {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=nosuch"},
       "(QT_QPA_PLATFORM=wayland, WAYLAND_DISPLAY=nosuch)"},
      {"the X platform without a display",
       {"QT_QPA_PLATFORM=xcb"},
       "(QT_QPA_PLATFORM=xcb, nie ustawiono zmiennej DISPLAY ani WAYLAND_DISPLAY)"},
  };
  for (const std::string program : {"purchase-convert", "purchase-convert-export", "transfer-convert",
                                     "sales-convert", "sales-convert-export", "tolmar-check"}) {
    for (const auto& display : displays) {
      SCOPED_TRACE(program + ", " + display.name);
      testing::ScratchFolder folder;
      const TFinished finished =
          StartWithoutDesktop(std::string(TOLMAR_WINDOW_PROGRAMS_DIR) + "/" + program, folder, display.variables);
      EXPECT_EQ(finished.Signal, 0) << "ended by a signal: " << finished.Err;
      EXPECT_EQ(finished.ExitStatus, 1);
      EXPECT_EQ(finished.Err, program + ": nie można połączyć się z ekranem " + display.shown +
                                  "; program okienkowy wymaga pulpitu.\n");
    }
  }
}

}  // namespace
}  // namespace tolmar
