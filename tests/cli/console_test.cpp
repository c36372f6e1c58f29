// The two output streams: order on a shared screen, line breaks, and the progress line's timing.
#include "cli/console.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/test_support.h"

namespace tolmar::cli {
namespace {

using namespace std::chrono_literals;
using TTime = std::chrono::steady_clock::time_point;

// Both streams into one file, as a terminal shows them; the clock is moved by hand.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = std::fopen(folder.Path("screen.txt").c_str(), "w+b");
    ASSERT_NE(screen, nullptr);
  }
  void TearDown() override { std::fclose(screen); }

  std::string Screen() {
    std::fflush(screen);
    const auto bytes = testing::ReadBytes(folder.Path("screen.txt"));
    return std::string(bytes.begin(), bytes.end());
  }
  TConsole::TClock Clock() {
    return [this] { return now; };
  }

  testing::ScratchFolder folder;
  std::FILE* screen = nullptr;
  TTime now{};
};

TEST_F(ConsoleTest, LogLinesWaitInTheBufferButGoOutBeforeAnyErrorText) {
  TConsole console(screen, screen, false, false, Clock());
  console.LogLine("zapis:2011-01-05 1234MM-17");
  EXPECT_EQ(Screen(), "") << "the log is buffered";
  console.ErrorLine("Error 17/2011");
  console.LogLine("b/z:2010-12-30 17/2011");
  console.Finish();
  EXPECT_EQ(Screen(), "zapis:2011-01-05 1234MM-17\nError 17/2011\nb/z:2010-12-30 17/2011\n");
}

TEST_F(ConsoleTest, ABoxTextsLineBreaksBecomePlainLineBreaks) {
  TConsole console(screen, screen, false, false, Clock());
  console.ErrorLine("Plik docelowy już istnieje. \r\nKontynuowanie.\r\n\r\nCzy?");
  EXPECT_EQ(Screen(), "Plik docelowy już istnieje. \nKontynuowanie.\n\nCzy?\n");
}

TEST_F(ConsoleTest, ProgressAppearsOnlyInALongRunAtMostEveryIntervalAndIsErasedAtTheEnd) {
  TConsole console(screen, screen, true, false, Clock());
  console.BeginProgress(8);
  console.RecordDone();
  EXPECT_EQ(Screen(), "") << "a short run shows no progress";

  now += TConsole::kProgressDelay;
  console.RecordDone();
  EXPECT_EQ(Screen(), "\r2 of 8 records (25%)");

  now += TConsole::kProgressInterval - 1ms;
  console.RecordDone();
  EXPECT_EQ(Screen(), "\r2 of 8 records (25%)") << "not redrawn within the interval";

  now += 1ms;
  console.RecordDone();
  console.Finish();
  EXPECT_EQ(Screen(), "\r2 of 8 records (25%)\r4 of 8 records (50%)\r                    \r");
}

TEST_F(ConsoleTest, OnAScreenSharedWithTheLogTheProgressLineIsErasedBeforeLogLinesAndRedrawnBelowThem) {
  TConsole console(screen, screen, true, true, Clock());
  console.BeginProgress(0);
  now += TConsole::kProgressDelay;
  console.LogLine("a");
  console.RecordDone();
  now += TConsole::kProgressInterval;
  console.LogLine("b");
  console.RecordDone();
  console.ErrorLine("Koniec");
  console.Finish();
  EXPECT_EQ(Screen(), "a\n\r1 records\r         \rb\n\r2 records\r         \rKoniec\n");
}

TEST_F(ConsoleTest, NoProgressWhenStandardErrorIsNoTerminal) {
  TConsole console(screen, screen, false, false, Clock());
  console.BeginProgress(3);
  for (int i = 0; i < 3; ++i) {
    now += 1s;
    console.LogLine("x");
    console.RecordDone();
  }
  console.Finish();
  EXPECT_EQ(Screen(), "x\nx\nx\n");
}

TEST(ProgressTextTest, CountsAndPercent) {
  EXPECT_EQ(ProgressText(0, 200000), "0 of 200000 records (0%)");
  EXPECT_EQ(ProgressText(199999, 200000), "199999 of 200000 records (99%)");
  EXPECT_EQ(ProgressText(200000, 200000), "200000 of 200000 records (100%)");
  EXPECT_EQ(ProgressText(5, 3), "5 of 3 records (100%)") << "a source that grew during the run";
  EXPECT_EQ(ProgressText(7, 0), "7 records");
}

}  // namespace
}  // namespace tolmar::cli
