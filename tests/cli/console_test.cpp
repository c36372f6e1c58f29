// The two output streams: order on a shared screen, line breaks, and the progress line's timing.
#include "cli/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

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

// A stream that takes room bytes and then no more, as a pipe nobody reads after a stop request or
// a full disk: a write of at most atomicSize bytes that does not fit takes nothing (a pipe), a
// longer one what fits. It keeps every write it was given.
class TStalledStream {
 public:
  TStalledStream(std::size_t room, std::size_t atomicSize, bool readerGone = false)
      : room_(room), atomicSize_(atomicSize), readerGone_(readerGone) {}

  TConsole::TWriter Writer() {
    return [this](std::string_view bytes) {
      Writes.emplace_back(bytes);
      TStandardStreamWrite result;
      const std::size_t fits = std::min(bytes.size(), room_ - Taken.size());
      result.Written = fits < bytes.size() && bytes.size() <= atomicSize_ ? 0 : fits;
      Taken.append(bytes.substr(0, result.Written));
      if (result.Written < bytes.size()) {
        result.Failure = "stalled";
        result.ReaderGone = readerGone_;
      }
      return result;
    };
  }

  std::vector<std::string> Writes;
  std::string Taken;

 private:
  std::size_t room_;
  std::size_t atomicSize_;
  bool readerGone_;
};

// Log lines of the given lengths (line break not counted), each starting with its number.
std::vector<std::string> LinesOf(std::initializer_list<std::pair<std::size_t, std::size_t>> countAndLength) {
  std::vector<std::string> lines;
  for (const auto& [count, length] : countAndLength) {
    for (std::size_t i = 0; i < count; ++i) {
      std::string line = std::to_string(lines.size()) + ":";
      line.resize(std::max(length, line.size()), 'x');
      lines.push_back(line);
    }
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += lines[i] + "\n";
  return text;
}

// Where standard output is no regular file, the log goes out in whole lines of at most the size a
// pipe takes whole; a regular file gets 64 KiB at a time. Either way every line goes out once, in order.
TEST(ConsoleLogWritesTest, TheLogGoesOutInWholeLinesOfAtMostTheAtomicSizeOrInLargePieces) {
  struct Case {
    const char* name;
    std::size_t atomicSize;
    std::vector<std::string> lines;
    std::size_t mostWrites;  // a write a line would be one per line
  };
  const Case cases[] = {
      // 205,000 bytes: 51 full pieces, and the last one of each 64 KiB of lines is short.
      {"a pipe: pieces of whole lines, as full as they fit", 4096, LinesOf({{5000, 40}}), 55},
      // 33 bytes, the long line, 33 bytes, the line of 101 bytes, 22 bytes.
      {"a pipe: a line longer than a piece goes alone", 100, LinesOf({{3, 10}, {1, 250}, {3, 10}, {1, 100}, {2, 10}}),
       5},
      {"a regular file: 64 KiB of lines at a time", 0, LinesOf({{5000, 40}}), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStalledStream stream(SIZE_MAX, c.atomicSize);
    {
      TConsole console(nullptr, nullptr, false, false);
      console.WriteLogThrough(stream.Writer(), c.atomicSize);
      for (const std::string& line : c.lines) console.LogLine(line);
      console.Finish();
      EXPECT_FALSE(console.OutputFailed());
      EXPECT_EQ(console.LinesWritten(), c.lines.size());
    }
    EXPECT_EQ(stream.Taken, Joined(c.lines, c.lines.size()));
    for (std::size_t i = 0; i < stream.Writes.size(); ++i) {
      const std::string& piece = stream.Writes[i];
      ASSERT_TRUE(piece.ends_with('\n')) << "write " << i << " ends inside a line";
      if (c.atomicSize != 0 && piece.size() > c.atomicSize) {
        EXPECT_EQ(piece.find('\n'), piece.size() - 1) << "write " << i << " is longer than a piece, yet not one line";
      }
    }
    EXPECT_LE(stream.Writes.size(), c.mostWrites);
  }
}

// A log that stalls or fails counts exactly the whole lines that went out, says whether a part of
// the next went out too, and whether a reader that went away may have read fewer.
TEST(ConsoleLogWritesTest, AFailedLogCountsTheWholeLinesThatWentOut) {
  const std::vector<std::string> lines = LinesOf({{200, 40}, {1, 300}, {10, 40}});  // 41 bytes a line
  struct Case {
    const char* name;
    std::size_t atomicSize;
    std::size_t room;
    bool readerGone;
    std::uint64_t linesWritten;
    bool cutShort;
  };
  const Case cases[] = {
      {"a pipe that stalled: the piece that did not fit took nothing", 4096, 5000, false, 4096 / 41, false},
      {"a pipe whose reader went away", 4096, 4096 / 41 * 41, true, 4096 / 41, false},
      {"a full disk that took a part of the log's one write", 0, 5000, false, 5000 / 41, true},
      {"a line longer than a pipe's piece, cut", 256, 200 * 41 + 100, false, 200, true},
      {"nothing taken", 4096, 0, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStalledStream stream(c.room, c.atomicSize, c.readerGone);
    TConsole console(nullptr, nullptr, false, false);
    console.WriteLogThrough(stream.Writer(), c.atomicSize);
    for (const std::string& line : lines) console.LogLine(line);
    console.Finish();
    EXPECT_TRUE(console.OutputFailed());
    EXPECT_EQ(console.OutputFailure(), "stalled");
    EXPECT_EQ(console.LinesGiven(), lines.size());
    EXPECT_EQ(console.LinesWritten(), c.linesWritten);
    EXPECT_EQ(console.LineCutShort(), c.cutShort);
    EXPECT_EQ(console.ReaderGone(), c.readerGone);
    EXPECT_TRUE(stream.Taken.starts_with(Joined(lines, c.linesWritten))) << "not the first lines";
    EXPECT_EQ(stream.Taken.size() > Joined(lines, c.linesWritten).size(), c.cutShort);
  }
}

// The messages and the progress line go through a writer of their own. One that takes nothing (a
// standard error nobody reads, after a stop request) holds nothing up and costs the log nothing.
TEST(ConsoleLogWritesTest, MessagesGoThroughTheirOwnWriterAndTheLogOutlivesOneThatStalled) {
  TStalledStream log(SIZE_MAX, 0);
  TStalledStream messages(13, 4096);
  TTime now{};
  {
    TConsole console(nullptr, nullptr, true, false, [&now] { return now; });
    console.WriteLogThrough(log.Writer(), 0);
    console.WriteMessagesThrough(messages.Writer());
    console.BeginProgress(3);
    console.LogLine("a");
    console.ErrorLine("Error 1/2011");
    console.LogLine("b");
    now += TConsole::kProgressDelay;
    console.RecordDone();
    console.ErrorLine("Error 2/2011");
    console.LogLine("c");
    console.Finish();
    EXPECT_FALSE(console.OutputFailed());
  }
  EXPECT_EQ(log.Taken, "a\nb\nc\n");
  EXPECT_EQ(messages.Taken, "Error 1/2011\n");
  const std::vector<std::string> tried = {"Error 1/2011\n", "\r1 of 3 records (33%)",
                                          "\r" + std::string(20, ' ') + "\r", "Error 2/2011\n"};
  EXPECT_EQ(messages.Writes, tried) << "each text is tried once, in order";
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
