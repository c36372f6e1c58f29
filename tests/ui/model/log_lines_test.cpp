// The log's lines and what its views do with them: order across blocks, long lines, emptying,
// scrolling in lines with and without word wrap, the selection and what is copied.
#include "ui/model/log_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/model/log_view_state.h"

namespace tolmar {
namespace {

std::string NumberedLine(std::size_t i) { return "zapis:2011-01-0" + std::to_string(i % 10) + " " + std::to_string(i); }

TEST(LogLines, KeepsEveryLineInOrderAcrossBlocks) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
  };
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
  EXPECT_EQ(many.Line(count - 1), NumberedLine(count - 1));
}

TEST(LogLines, TextJoinsARangeAndClearStartsAnew) {
  TLogLines lines;
  for (const char* line : {"one", "two", "three"}) lines.Append(line);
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

// A view 4 rows high; with word wrap, lines whose number is a multiple of 5 take 3 rows.
struct TLogView {
  explicit TLogView(std::size_t count, bool wrap = false) : state(lines) {
    for (std::size_t i = 0; i < count; ++i) lines.Append(NumberedLine(i));
    state.SetRoom(4, [wrap](std::size_t line) { return wrap && line % 5 == 0 ? 3 : 1; });
    state.LinesChanged();
  }
  TLogLines lines;
  TLogViewState state;
};

TEST(LogViewState, ShowsTheLastLineAtTheBottomWithAndWithoutWrap) {
  struct Case {
    const char* name;
    std::size_t lines;
    bool wrap;
    std::size_t top;
  };
  const Case cases[] = {
      {"no wrap: the last four lines", 100, false, 96},
      {"fewer lines than rows", 3, false, 0},
      {"wrap: 96 to 99 take 4 rows", 100, true, 96},
      {"wrap: the last line takes 3 rows, one more fits", 101, true, 99},
      {"wrap: a last line of 3 rows and one more line", 96, true, 94},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLogView view(c.lines, c.wrap);
    view.state.ShowEnd();
    EXPECT_EQ(view.state.Top(), c.top);
    EXPECT_EQ(view.state.Caret(), c.lines - 1);
    EXPECT_FALSE(view.state.HasSelection());
  }
}

TEST(LogViewState, KeysMoveTheCaretAndKeepItInSight) {
  TLogView view(100);
  view.state.ShowEnd();
  struct Step {
    TLogKey key;
    bool shift;
    std::size_t caret, top;
  };
  const Step steps[] = {
      {TLogKey::Home, false, 0, 0},   {TLogKey::Down, false, 1, 0},   {TLogKey::PageDown, false, 5, 2},
      {TLogKey::Up, false, 4, 2},     {TLogKey::Up, false, 3, 2},     {TLogKey::Up, false, 2, 2},
      {TLogKey::Up, false, 1, 1},     {TLogKey::End, false, 99, 96},  {TLogKey::PageUp, false, 95, 95},
      {TLogKey::Down, false, 96, 95}, {TLogKey::Home, false, 0, 0},   {TLogKey::Up, false, 0, 0},
  };
  for (const Step& step : steps) {
    view.state.Key(step.key, step.shift);
    EXPECT_EQ(view.state.Caret(), step.caret);
    EXPECT_EQ(view.state.Top(), step.top);
  }
}

TEST(LogViewState, TheWheelAndTheScrollBarStayInsideTheLog) {
  TLogView view(100);
  view.state.ScrollBy(-3);
  EXPECT_EQ(view.state.Top(), 0u);
  view.state.ScrollBy(3);
  EXPECT_EQ(view.state.Top(), 3u);
  view.state.ScrollTo(1000);
  EXPECT_EQ(view.state.Top(), 96u);
  EXPECT_EQ(view.state.LinesInSight(), 4u);
  EXPECT_EQ(view.state.Caret(), 0u) << "scrolling leaves the caret where it is";
}

TEST(LogViewState, SelectsLinesWithMouseShiftAndSelectAllAndCopiesThem) {
  TLogView view(10);
  EXPECT_EQ(view.state.SelectedText("\n"), "") << "nothing selected at first";
  view.state.Press(2, false);
  EXPECT_EQ(view.state.SelectedText("\n"), NumberedLine(2));
  view.state.DragTo(4);
  EXPECT_EQ(view.state.SelectedText("\r\n"), NumberedLine(2) + "\r\n" + NumberedLine(3) + "\r\n" + NumberedLine(4));
  view.state.Key(TLogKey::Up, true);
  view.state.Key(TLogKey::Up, true);
  view.state.Key(TLogKey::Up, true);  // past the anchor: the selection turns upwards
  EXPECT_EQ(view.state.SelectionFirst(), 1u);
  EXPECT_EQ(view.state.SelectionLast(), 2u);
  view.state.Press(6, true);
  EXPECT_EQ(view.state.SelectionFirst(), 2u);
  EXPECT_EQ(view.state.SelectionLast(), 6u);
  view.state.Key(TLogKey::Down, false);
  EXPECT_EQ(view.state.SelectedText("\n"), NumberedLine(7)) << "a move without Shift selects the caret's line";
  view.state.SelectAll();
  EXPECT_EQ(view.state.SelectedText("\n"), view.lines.Text(0, 9, "\n"));
}

TEST(LogViewState, AnEmptiedLogStartsAtItsTopWithNothingSelected) {
  TLogView view(100);
  view.state.SelectAll();
  view.state.ShowEnd();
  view.state.SelectAll();
  view.lines.Clear();
  view.state.LinesChanged();
  EXPECT_EQ(view.state.Top(), 0u);
  EXPECT_FALSE(view.state.HasSelection());
  EXPECT_EQ(view.state.SelectedText("\n"), "");
  view.state.Key(TLogKey::End, true);  // nothing to move to
  for (int i = 0; i < 3; ++i) view.lines.Append("after");
  view.state.LinesChanged();
  EXPECT_FALSE(view.state.HasSelection());
  view.state.ShowEnd();
  EXPECT_EQ(view.state.Caret(), 2u);
}

}  // namespace
}  // namespace tolmar
