// The log contract's cases, against the view the program links: the end in sight, word wrap, the
// keys, a page alike for keys, scroll bar and wheel, the mouse's selection and copy, a click in an
// empty log, dragging past either edge, and an emptied log.
#include "tests/ui/contract/log_contract.h"

#include <gtest/gtest.h>

#include <functional>

namespace tolmar::testing {

// Puts a log view through a person's keys, mouse and wheel, and compares the view state's caret,
// top and selection with what the toolkit reports: scroll bar, line heights, focus and clipboard.
// Each case opens its own log through the fixture, which has to happen before any other helper, as
// they all go through the log it holds. Changes to the lines are followed by a Follow call, which
// tells the view about them. A line's text depends on its index alone, so the expected clipboard
// text can be rebuilt from line numbers.
std::string ContractLogLine(std::size_t i) { return "zapis:05.01.2011 " + std::to_string(i) + "FV/" + std::to_string(i); }

namespace {

// The purchase layout's log.
constexpr TPixelSize kLogSize{369, 241};

class LogContract : public ::testing::Test {
 protected:
  // Called again within a case, it replaces the log: the new one is created before the old one is
  // destroyed.
  void Open(bool wordWrap = false, TPixelSize size = kLogSize) {
    log_ = OpenLog(wordWrap, size);
    ASSERT_NE(log_, nullptr);
  }
  ILogDriver& L() { return *log_; }
  // Lines appended (ContractLogLine, numbered on from the last) or the log emptied, the view told
  // as after a run: the end in sight.
  void Append(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) L().Lines().Append(ContractLogLine(L().Lines().Count()));
    L().Follow(TLogChange::End);
  }
  void Append(const std::string& line) {
    L().Lines().Append(line);
    L().Follow(TLogChange::End);
  }
  void Clear() {
    L().Lines().Clear();
    L().Follow(TLogChange::Lines);
  }
  const TLogViewState& S() { return log_->State(); }

  // The middle of a line in sight, without word wrap.
  int YOf(std::size_t line) { return static_cast<int>(line - S().Top()) * L().RowHeight() + L().RowHeight() / 2; }
  void Click(std::size_t line, bool shift = false) {
    L().MousePress(YOf(line), shift);
    L().MouseRelease(YOf(line));
  }
  // Serves the window's events until done() or a few seconds have passed; whether done() holds.
  bool ServeUntil(const std::function<bool()>& done) {
    // At most 100 rounds of 30 ms, about three seconds; done() is asked before each round, so a
    // condition that already holds costs no wait.
    for (int i = 0; i < 100 && !done(); ++i) L().Serve(30);
    return done();
  }
  // Both ends are included and no break follows the last line: Lines(2, 4) is three lines with two
  // breaks, the form Clipboard() returns.
  std::string Lines(std::size_t first, std::size_t last) {
    std::string text;
    for (std::size_t i = first; i <= last; ++i) text += (i > first ? "\n" : "") + ContractLogLine(i);
    return text;
  }

 private:
  std::unique_ptr<ILogDriver> log_;
};

TEST_F(LogContract, TheLastLineIsInSightAfterLinesAreAdded) {
  Open();
  Append(1000);
  // Without this, the next check would also pass for a log that has nothing to scroll, with both
  // values 0.
  EXPECT_GT(L().ScrollBar().Last, 0u);
  EXPECT_EQ(L().ScrollBar().Position, L().ScrollBar().Last);
  EXPECT_EQ(S().Caret(), 999u);
  EXPECT_GT(L().LineHeight(999), 0);
  Append(5);
  EXPECT_EQ(L().ScrollBar().Position, L().ScrollBar().Last);
  EXPECT_GT(L().LineHeight(1004), 0);
}

TEST_F(LogContract, ALongLineWrapsOnlyWhereTheLayoutSays) {
  for (const bool wrap : {false, true}) {
    SCOPED_TRACE(wrap ? "document layout: wrap" : "purchase layout: no wrap");
    Open(wrap, TPixelSize{409, 265});
    std::string longLine = "b/z:02.01.1979 ";
    for (int i = 0; i < 40; ++i) longLine += "FV/2011/" + std::to_string(i) + " ";
    Append(longLine);
    Append("short");
    // Checks both ways at once: the line of some 445 characters must be taller than a row with
    // wrap, and exactly not taller without it.
    EXPECT_EQ(L().LineHeight(0) > L().RowHeight(), wrap);
    EXPECT_EQ(L().LineHeight(1), L().RowHeight());
    EXPECT_FALSE(L().HasHorizontalScrollBar());
  }
}

TEST_F(LogContract, KeysMoveTheCaretByLinesAndPagesAndTheScrollBarFollows) {
  Open();
  Append(500);
  Click(S().Top());  // the focus into the log
  ASSERT_TRUE(L().HasFocus());
  L().Press(TKey::Home, false, true);
  EXPECT_EQ(S().Caret(), 0u);
  EXPECT_EQ(L().ScrollBar().Position, 0u);
  const std::size_t page = S().PageSize();
  L().Press(TKey::PageDown);
  EXPECT_EQ(S().Caret(), page);
  EXPECT_EQ(L().ScrollBar().Position, S().Top());
  EXPECT_EQ(S().Top(), 1u) << "the caret's line at the bottom";
  L().Press(TKey::PageUp);
  EXPECT_EQ(S().Caret(), 0u);
  L().Press(TKey::Down);
  L().Press(TKey::Down, true);
  EXPECT_EQ(S().SelectionFirst(), 1u);
  EXPECT_EQ(S().SelectionLast(), 2u);
  L().Press(TKey::End, false, true);
  EXPECT_EQ(S().Caret(), 499u);
  EXPECT_EQ(L().ScrollBar().Position, L().ScrollBar().Last);
  // Home and End alone, Escape, Enter and Space move nothing and type nothing.
  for (const TKey key : {TKey::Home, TKey::Escape, TKey::Enter, TKey::Space, TKey::Other}) L().Press(key);
  EXPECT_EQ(S().Caret(), 499u);
  EXPECT_TRUE(L().HasFocus());
}

TEST_F(LogContract, APageIsTheSameForTheKeysTheScrollBarAndTheWheel) {
  Open();
  Append(500);
  Click(S().Top());
  L().Press(TKey::Home, false, true);
  const std::size_t page = S().PageSize();
  EXPECT_EQ(L().ScrollBar().Page, page);
  // Unlike the PageDown key, the track moves the top by a full page and leaves the caret alone.
  L().ScrollBarPageDown();
  EXPECT_EQ(S().Top(), page);
  EXPECT_EQ(L().ScrollBar().Position, page);
  L().WheelNotch(false);
  // The size of a notch is left to the view; it must only move the log, and by the same amount
  // back.
  const std::size_t notch = S().Top() - page;
  EXPECT_GT(notch, 0u);
  L().WheelNotch(true);
  EXPECT_EQ(S().Top(), page);
  EXPECT_EQ(S().Caret(), 0u) << "scrolling leaves the caret where it is";
}

TEST_F(LogContract, TheMouseSelectsWholeLinesShiftExtendsAndCtrlCCopies) {
  Open();
  Append(50);
  Click(S().Top());
  L().Press(TKey::Home, false, true);
  Click(2);
  EXPECT_TRUE(L().HasFocus());
  Click(4, true);
  L().Press(TKey::C, false, true);
  EXPECT_EQ(L().Clipboard(), Lines(2, 4));

  L().MousePress(YOf(6));
  L().MouseMove(YOf(8));
  L().MouseRelease(YOf(8));
  EXPECT_EQ(S().SelectionFirst(), 6u);
  EXPECT_EQ(S().SelectionLast(), 8u);
  L().Press(TKey::Insert, false, true);
  EXPECT_EQ(L().Clipboard(), Lines(6, 8));

  L().Press(TKey::A, false, true);
  L().Press(TKey::C, false, true);
  EXPECT_EQ(L().Clipboard(), Lines(0, 49));
}

TEST_F(LogContract, AClickInAnEmptyLogTakesTheFocusAndSelectsNothing) {
  Open();
  ASSERT_FALSE(L().HasFocus());
  L().MousePress(10);
  L().MouseRelease(10);
  EXPECT_TRUE(L().HasFocus());
  EXPECT_FALSE(S().HasSelection());
  // A known text goes in first, so that a copy made without a selection would show by overwriting
  // it.
  L().SetClipboard("kept");
  L().Press(TKey::C, false, true);
  EXPECT_EQ(L().Clipboard(), "kept");
}

TEST_F(LogContract, DraggingPastEitherEdgeScrollsForAsLongAsTheMouseStaysThere) {
  Open();
  Append(200);
  Click(S().Top());
  L().Press(TKey::Home, false, true);
  L().MousePress(YOf(1));

  L().MouseMove(L().TextAreaHeight() + 15);
  const std::size_t first = S().Top();
  EXPECT_GT(first, 0u) << "past the bottom: the log scrolls at once";
  // No further mouse move is sent, so the extra lines can only come from scrolling that goes on by
  // itself.
  EXPECT_TRUE(ServeUntil([&] { return S().Top() > first + 2; })) << "and goes on while the mouse stays there";

  L().MouseMove(2 * L().RowHeight());
  const std::size_t inside = S().Top();
  L().Serve(200);
  EXPECT_EQ(S().Top(), inside) << "back inside: no more scrolling";

  L().MouseMove(-10);
  EXPECT_LT(S().Top(), inside) << "past the top: upwards";
  EXPECT_TRUE(ServeUntil([&] { return S().Top() == 0; }));
  EXPECT_EQ(S().SelectionFirst(), 0u);
  EXPECT_EQ(S().SelectionLast(), 1u) << "from the line pressed";
  L().MouseMove(L().TextAreaHeight() + 15);
  L().MouseRelease(L().TextAreaHeight() + 15);
  const std::size_t released = S().Top();
  L().Serve(200);
  EXPECT_EQ(S().Top(), released) << "the release ends it";
}

TEST_F(LogContract, AnEmptiedLogShowsNothingSelectsNothingAndCopiesNothing) {
  Open();
  Append(300);
  Click(S().Top());
  // Everything is selected before the log is emptied, so a selection outliving its lines would be
  // noticed.
  L().Press(TKey::A, false, true);
  Clear();
  EXPECT_EQ(L().ScrollBar().Position, 0u);
  EXPECT_EQ(L().ScrollBar().Last, 0u);
  EXPECT_FALSE(S().HasSelection());
  EXPECT_EQ(L().LineHeight(0), 0);
  L().SetClipboard("kept");
  L().Press(TKey::C, false, true);
  EXPECT_EQ(L().Clipboard(), "kept");
}

}  // namespace
}  // namespace tolmar::testing
