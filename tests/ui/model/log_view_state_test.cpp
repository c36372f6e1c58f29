// What the log's views do with its lines: the end in sight, the keys, the page, the wheel and the
// scroll bar, hit-testing in pixels, the mouse's selection and dragging past either edge.
#include "ui/model/log_view_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tolmar {
namespace {

// Drives a TLogViewState over a real TLogLines without any window. A test builds a TLogView, which
// fills the lines, sets the room and reports the change, then sends keys, scroll moves, wheel
// turns or mouse positions and reads back the top line, the caret and the selection. The state
// refers to the lines but is told of changes to them: LinesChanged follows each filling or
// clearing here. Tops and carets are line numbers, while mouse positions and the spans' tops and
// heights are pixels.
std::string NumberedLine(std::size_t i) { return "zapis:2011-01-0" + std::to_string(i % 10) + " " + std::to_string(i); }

constexpr int kRow = 10;  // pixels a row

// A view 4 rows high (45 pixels: the fifth row only partly in sight); with word wrap, lines whose
// number is a multiple of 5 take 3 rows.
struct TLogView {
  explicit TLogView(std::size_t count, bool wrap = false) : state(lines) {
    for (std::size_t i = 0; i < count; ++i) lines.Append(NumberedLine(i));
    // The function gives the rows a line takes. It holds its own copy of wrap, so it stays valid
    // after the constructor's parameter is gone.
    state.SetRoom(4 * kRow + 5, kRow, [wrap](std::size_t line) { return wrap && line % 5 == 0 ? 3 : 1; });
    state.LinesChanged();
  }
  // Must stay declared before state, which is constructed from it: members are initialized in the
  // order of declaration.
  TLogLines lines;
  TLogViewState state;
};

// Shift comes before Ctrl in the parameters, so Key(TKey::C, false, true) is Ctrl+C.
TKeyPress Key(TKey key, bool shift = false, bool control = false) {
  TKeyPress press;
  press.Key = key;
  press.Shift = shift;
  press.Control = control;
  return press;
}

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
    // The partly visible fifth row does not count as room for the last line: with 100 unwrapped
    // lines the top is 96, not 95.
    view.state.ShowEnd();
    EXPECT_EQ(view.state.Top(), c.top);
    EXPECT_EQ(view.state.Caret(), c.lines - 1);
    EXPECT_FALSE(view.state.HasSelection());
  }
}

TEST(LogViewState, KeysMoveTheCaretByLinesAndPagesAndKeepItInSight) {
  TLogView view(100);
  view.state.ShowEnd();
  // The steps share one view, so each starts where the one before ended. PageDown moves the caret
  // a page of 4, from 1 to 5, and the top just far enough to show it in the fourth row: 5 - 3 = 2.
  // PageUp from 99 reaches 95, above the top, so 95 becomes the top.
  struct Step {
    TKeyPress key;
    std::size_t caret, top;
  };
  const Step steps[] = {
      {Key(TKey::Home, false, true), 0, 0}, {Key(TKey::Down), 1, 0},    {Key(TKey::PageDown), 5, 2},
      {Key(TKey::Up), 4, 2},                {Key(TKey::Up), 3, 2},      {Key(TKey::Up), 2, 2},
      {Key(TKey::Up), 1, 1},                {Key(TKey::End, false, true), 99, 96}, {Key(TKey::PageUp), 95, 95},
      {Key(TKey::Down), 96, 95},            {Key(TKey::Home, false, true), 0, 0},  {Key(TKey::Up), 0, 0},
      // Home and End without Ctrl, Escape, Enter and letters do nothing in the log.
      {Key(TKey::End), 0, 0},               {Key(TKey::Escape), 0, 0},  {Key(TKey::Enter), 0, 0},
      {Key(TKey::Other), 0, 0},
  };
  for (const Step& step : steps) {
    // Keys without effect give Done too; the unchanged caret and top are what show that nothing
    // happened.
    EXPECT_EQ(view.state.Key(step.key), TLogKeyResult::Done);
    EXPECT_EQ(view.state.Caret(), step.caret);
    EXPECT_EQ(view.state.Top(), step.top);
  }
}

TEST(LogViewState, APageIsTheLinesWhollyInSightForKeysScrollBarAndWheelAlike) {
  TLogView view(100);
  EXPECT_EQ(view.state.LinesInSight(), 5u) << "the fifth row is partly in sight";
  EXPECT_EQ(view.state.PageSize(), 4u);
  const TScrollBarState bar = view.state.ScrollBar();
  // The last position is the highest top line, 100 lines less a page of 4, not the number of the
  // last line.
  EXPECT_EQ(bar.Last, 96u);
  EXPECT_EQ(bar.Page, 4u);
  EXPECT_EQ(bar.Position, 0u);

  struct Step {
    const char* name;
    std::function<void(TLogViewState&)> move;
    std::size_t top;
  };
  // Each move starts from the top the previous one left. Part of a notch is saved up rather than
  // turned into single lines: the first -60 moves nothing, the second completes 120 and moves 3
  // lines, from 3 to 6. A turn the other way drops the saved part. With 0 lines a notch the wheel
  // moves a page, from 6 to 2.
  const Step steps[] = {
      {"page down", [](TLogViewState& s) { s.Scroll(TScrollMove::PageDown); }, 4},
      {"line down", [](TLogViewState& s) { s.Scroll(TScrollMove::LineDown); }, 5},
      {"page up", [](TLogViewState& s) { s.Scroll(TScrollMove::PageUp); }, 1},
      {"line up twice", [](TLogViewState& s) { s.Scroll(TScrollMove::LineUp); s.Scroll(TScrollMove::LineUp); }, 0},
      {"bottom", [](TLogViewState& s) { s.Scroll(TScrollMove::Bottom); }, 96},
      {"past the end", [](TLogViewState& s) { s.ScrollTo(1000); }, 96},
      {"top", [](TLogViewState& s) { s.Scroll(TScrollMove::Top); }, 0},
      {"a notch down, 3 lines a notch", [](TLogViewState& s) { s.Wheel(-120, 3); }, 3},
      {"half a notch: nothing yet", [](TLogViewState& s) { s.Wheel(-60, 3); }, 3},
      {"the other half", [](TLogViewState& s) { s.Wheel(-60, 3); }, 6},
      {"half a notch back forgets the rest", [](TLogViewState& s) { s.Wheel(-60, 3); s.Wheel(60, 3); }, 6},
      {"a notch up a page at a time", [](TLogViewState& s) { s.Wheel(120, 0); }, 2},
      {"up past the top", [](TLogViewState& s) { s.Wheel(3 * 120, 3); }, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.move(view.state);
    EXPECT_EQ(view.state.Top(), step.top);
    EXPECT_EQ(view.state.Caret(), 0u) << "scrolling leaves the caret where it is";
  }
}

TEST(LogViewState, LinesAreFoundAndPlacedInPixels) {
  TLogView view(100, true);
  view.state.ScrollTo(4);
  // Line 4 one row, line 5 three rows, 6 one row: 6 is partly in sight.
  const std::vector<TLineSpan> drawn = view.state.LinesDrawn();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[1].Line, 5u);
  EXPECT_EQ(drawn[1].Top, kRow);
  EXPECT_EQ(drawn[1].Height, 3 * kRow);
  struct Case {
    int y;
    std::size_t line;
  };
  for (const Case c : {Case{0, 4}, Case{9, 4}, Case{10, 5}, Case{39, 5}, Case{40, 6}, Case{-1, 3}, Case{100000, 99}}) {
    SCOPED_TRACE(c.y);
    EXPECT_EQ(view.state.LineAt(c.y), c.line);
  }
  EXPECT_EQ(view.state.SpanOf(6).Top, 4 * kRow);
  EXPECT_EQ(view.state.SpanOf(3).Height, 0) << "not in sight";
  EXPECT_EQ(view.state.SpanOf(7).Height, 0) << "below the room";
}

TEST(LogViewState, SelectsLinesWithMouseShiftAndSelectAllAndCopiesThem) {
  TLogView view(10);
  EXPECT_EQ(view.state.SelectedText("\n"), "") << "nothing selected at first";
  EXPECT_EQ(view.state.Key(Key(TKey::C, false, true)), TLogKeyResult::Done) << "nothing to copy";
  view.state.Press({2 * kRow + 3, false});
  EXPECT_EQ(view.state.SelectedText("\n"), NumberedLine(2));
  view.state.DragTo(3 * kRow + 9);
  view.state.Release();
  EXPECT_EQ(view.state.SelectedText("\r\n"), NumberedLine(2) + "\r\n" + NumberedLine(3));
  view.state.DragTo(0);
  EXPECT_EQ(view.state.SelectionLast(), 3u) << "a move after the release selects nothing";
  for (int i = 0; i < 3; ++i) view.state.Key(Key(TKey::Up, true));  // past the anchor: the selection turns upwards
  EXPECT_EQ(view.state.SelectionFirst(), 0u);
  EXPECT_EQ(view.state.SelectionLast(), 2u);
  view.state.Press({3 * kRow, true});
  EXPECT_EQ(view.state.SelectionFirst(), 2u);
  EXPECT_EQ(view.state.SelectionLast(), 3u);
  // The key only reports that a copy is wanted; with nothing selected the same key gave Done
  // above.
  EXPECT_EQ(view.state.Key(Key(TKey::C, false, true)), TLogKeyResult::Copy);
  EXPECT_EQ(view.state.Key(Key(TKey::Insert, false, true)), TLogKeyResult::Copy);
  view.state.Key(Key(TKey::Down));
  EXPECT_EQ(view.state.SelectedText("\n"), NumberedLine(4)) << "a move without Shift selects the caret's line";
  view.state.Key(Key(TKey::A, false, true));
  EXPECT_EQ(view.state.SelectedText("\n"), view.lines.Text(0, 9, "\n"));
}

TEST(LogViewState, DraggingPastAnEdgeScrollsTowardsItForAsLongAsTheMouseStaysThere) {
  TLogView view(100);
  view.state.ScrollTo(50);
  view.state.Press({kRow, false});  // line 51
  EXPECT_FALSE(view.state.DraggingPastAnEdge());

  // The move itself already scrolls one line, 50 to 51, and puts the caret on the last line wholly
  // in sight, 51 + 3 = 54. Each DragRepeat then adds one line to both.
  view.state.DragTo(4 * kRow + 20);  // below the text area
  EXPECT_TRUE(view.state.DraggingPastAnEdge());
  EXPECT_EQ(view.state.Top(), 51u);
  EXPECT_EQ(view.state.Caret(), 54u);
  view.state.DragRepeat();
  view.state.DragRepeat();
  EXPECT_EQ(view.state.Top(), 53u);
  EXPECT_EQ(view.state.Caret(), 56u);
  EXPECT_EQ(view.state.SelectionFirst(), 51u) << "the anchor stays where the press was";

  view.state.DragTo(-5);  // above it
  EXPECT_EQ(view.state.Caret(), 52u);
  EXPECT_EQ(view.state.Top(), 52u);
  for (int i = 0; i < 60; ++i) view.state.DragRepeat();
  EXPECT_EQ(view.state.Top(), 0u) << "up to the first line and no further";
  EXPECT_EQ(view.state.SelectionFirst(), 0u);
  EXPECT_EQ(view.state.SelectionLast(), 51u);

  view.state.DragTo(2 * kRow);  // back inside: no more scrolling
  EXPECT_FALSE(view.state.DraggingPastAnEdge());
  view.state.DragTo(4 * kRow + 20);
  view.state.Release();
  EXPECT_FALSE(view.state.DraggingPastAnEdge());
  // Read after the release, so the scrolling done by the last DragTo does not disturb the
  // comparison.
  const std::size_t top = view.state.Top();
  view.state.DragRepeat();
  EXPECT_EQ(view.state.Top(), top) << "the release ends the drag";
}

TEST(LogViewState, AnEmptiedLogStartsAtItsTopWithNothingSelected) {
  TLogView view(100);
  view.state.SelectAll();
  view.state.ShowEnd();
  // Selects again after ShowEnd, so the log is emptied with its end in sight and all lines
  // selected, whatever ShowEnd did to the first selection.
  view.state.SelectAll();
  view.lines.Clear();
  view.state.LinesChanged();
  EXPECT_EQ(view.state.Top(), 0u);
  EXPECT_FALSE(view.state.HasSelection());
  EXPECT_EQ(view.state.SelectedText("\n"), "");
  view.state.Key(Key(TKey::End, true, true));  // nothing to move to
  view.state.Press({5, false});                 // nothing to select, nothing to drag
  view.state.DragTo(1000);
  EXPECT_FALSE(view.state.DraggingPastAnEdge());
  // With no lines, 0 is an answer but not a valid line number, so a caller must check for an empty
  // log first.
  EXPECT_EQ(view.state.LineAt(5), 0u);
  for (int i = 0; i < 3; ++i) view.lines.Append("after");
  view.state.LinesChanged();
  // Lines added after the clearing must not fall into the selection that covered the old ones.
  EXPECT_FALSE(view.state.HasSelection());
  view.state.ShowEnd();
  EXPECT_EQ(view.state.Caret(), 2u);
}

}  // namespace
}  // namespace tolmar
