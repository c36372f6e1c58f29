// The log's lines: order across blocks, long lines, emptying, the text a range of them gives.
#include "ui/model/log_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace tolmar {
namespace {

// Checks that TLogLines gives lines back unchanged by index wherever they fall in its blocks, and
// that joining a range and clearing work on the same store. The expected text is made again from
// the index, so a misplaced line fails the comparison: 12 gives "zapis:2011-01-02 12".
std::string NumberedLine(std::size_t i) { return "zapis:2011-01-0" + std::to_string(i % 10) + " " + std::to_string(i); }

TEST(LogLines, KeepsEveryLineInOrderAcrossBlocks) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
  };
  // Sized from the class's own constant, so the cases stay at the block's edge if that changes.
  const std::string block(TLogLines::kBlockBytes, 'b');
  const Case cases[] = {
      {"empty lines", {"", "", "a", ""}},
      {"a line that fills a block, then more", {"x", block.substr(1), "after", ""}},
      {"a line longer than a block", {"before", block + block + "z", "after"}},
      {"a block exactly full", {block, "", "next"}},
      {"UTF-8 and control pictures", {"b/z:1979-01-02 \xC4\x85\xE2\x90\x8A", "zapis:2011-01-05 1234MM-17"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLogLines lines;
    for (const std::string& line : c.lines) lines.Append(line);
    ASSERT_EQ(lines.Count(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(lines.Line(i), c.lines[i]) << "line " << i;
  }

  TLogLines many;
  const std::size_t count = 200000;  // several blocks
  for (std::size_t i = 0; i < count; ++i) many.Append(NumberedLine(i));
  for (std::size_t i = 0; i < count; i += 997) ASSERT_EQ(many.Line(i), NumberedLine(i));
  // The steps of 997 end at 199400, so the last line needs its own check.
  EXPECT_EQ(many.Line(count - 1), NumberedLine(count - 1));
}

TEST(LogLines, TextJoinsARangeAndClearStartsAnew) {
  TLogLines lines;
  for (const char* line : {"one", "two", "three"}) lines.Append(line);
  // Both ends are inclusive: 0 to 2 is three lines, with no separator after the last.
  EXPECT_EQ(lines.Text(0, 2, "\r\n"), "one\r\ntwo\r\nthree");
  EXPECT_EQ(lines.Text(1, 1, "\n"), "two");
  EXPECT_EQ(lines.Text(2, 3, "\n"), "") << "a range past the end gives nothing";
  const auto generation = lines.Generation();
  lines.Clear();
  EXPECT_TRUE(lines.Empty());
  EXPECT_NE(lines.Generation(), generation);
  lines.Append("new");
  EXPECT_EQ(lines.Text(0, 0, "\n"), "new");
}

}  // namespace
}  // namespace tolmar
