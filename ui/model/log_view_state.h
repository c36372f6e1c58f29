// What the log's views decide, without a toolkit: the first line in sight, the caret line, the
// selected lines, where each line is drawn, and what keys, clicks, drags, the wheel and the scroll
// bar do to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/model/log_lines.h"
#include "ui/model/window_input.h"

namespace tolmar {

// What a key did in the log. Every key ends in the log: it takes no typed text, and Escape and
// Enter do nothing there (Tab never reaches it: it leaves the log).
enum class TLogKeyResult { Done, Copy };

// What happened to the lines that a view is told of: they were emptied or grew (Lines), or a run
// ended or a box comes up and the end is to be in sight (End).
enum class TLogChange { Lines, End };

// The scroll bar's moves, as both systems' scroll bars report them.
enum class TScrollMove { LineUp, LineDown, PageUp, PageDown, Top, Bottom };

// A line in sight: where it is drawn in the view, in pixels from the top of the text area.
struct TLineSpan {
  std::size_t Line = 0;
  int Top = 0;
  int Height = 0;
};

// The scroll bar as both systems show it: positions 0 to Last, the first line in sight at
// Position, a page of Page lines.
struct TScrollBarState {
  std::size_t Last = 0;
  std::size_t Page = 1;
  std::size_t Position = 0;
};

// The log is scrolled a whole line at a time, and a view lays out only the lines from Top() on
// that fill its height: with word wrap a line takes as many rows as it wraps onto, and only the
// lines near the place in sight are ever measured. The selection is of whole lines, from the
// anchor to the caret.
class TLogViewState {
 public:
  // How many rows line `line` takes in the view's width: 1 without word wrap, at least 1.
  using TRowsOfLine = std::function<int(std::size_t line)>;

  // How often a view calls DragRepeat while the mouse is held past an edge.
  static constexpr int kDragRepeatMilliseconds = 50;

  explicit TLogViewState(const TLogLines& lines) : lines_(lines) {}

  // The view's room: the text area's height and one row's height, in the view's pixels, and the
  // rows each line takes.
  void SetRoom(int heightPixels, int rowPixels, TRowsOfLine rowsOfLine);

  // The log was emptied or grew; an emptied log starts again at its top with nothing selected.
  void LinesChanged();
  // After a run and before every box: the caret on the last line, that line in sight at the bottom.
  void ShowEnd();
  void Follow(TLogChange change) { change == TLogChange::End ? ShowEnd() : LinesChanged(); }

  std::size_t Top() const { return top_; }
  std::size_t Caret() const { return caret_; }
  bool HasSelection() const { return selecting_ && !lines_.Empty(); }
  std::size_t SelectionFirst() const { return std::min(anchor_, caret_); }
  std::size_t SelectionLast() const { return std::max(anchor_, caret_); }
  bool IsSelected(std::size_t line) const {
    return HasSelection() && line >= SelectionFirst() && line <= SelectionLast();
  }
  // The greatest Top(): the one that shows the last line at the bottom.
  std::size_t LastTop() const;
  // The lines from Top() on that are at least partly in sight.
  std::size_t LinesInSight() const;
  // A page: the lines wholly in sight (at least 1), which PageUp, PageDown and the scroll bar move by.
  std::size_t PageSize() const;
  TScrollBarState ScrollBar() const { return {LastTop(), PageSize(), top_}; }

  // The lines in sight and where they are drawn, from the top.
  std::vector<TLineSpan> LinesDrawn() const;
  // The line under a point y pixels from the top of the text area: above it the line before Top(),
  // below the lines the last one, 0 in an empty log.
  std::size_t LineAt(int y) const;
  // Where a line is drawn; Height 0 when it is not in sight.
  TLineSpan SpanOf(std::size_t line) const;

  // The scroll bar's, the thumb's and the wheel's moves; the caret stays where it is.
  void ScrollTo(std::size_t top);
  void ScrollBy(std::ptrdiff_t lines);
  void Scroll(TScrollMove move);
  // A turn of the wheel in the system's units (120 a notch; what is left of a notch is kept for
  // the next turn) at linesPerNotch lines a notch, a page a notch when linesPerNotch is below 1.
  void Wheel(int delta, int linesPerNotch);

  // A key pressed in the log: arrows, PageUp and PageDown move the caret (Shift extends the
  // selection from its anchor), Ctrl+Home and Ctrl+End go to the first and last line, Ctrl+A
  // selects all, Ctrl+C and Ctrl+Insert copy the selection (the view puts SelectedText on the clipboard).
  TLogKeyResult Key(const TKeyPress& key);

  // The left button pressed (Shift: extends the selection to the line there); the view gives the
  // log the focus on every press, an empty log included, and holds the mouse until the release.
  void Press(const TPointerPress& press);
  // The mouse moved to y with the button held: the selection follows it, and past the top or the
  // bottom edge the log scrolls a line towards it, again every kDragRepeatMilliseconds
  // (DragRepeat) for as long as the mouse stays there.
  void DragTo(int y);
  bool DraggingPastAnEdge() const;
  void DragRepeat();
  void Release();

  // Selects lines first to last, as a screen reader asks; the caret on last.
  void SelectLines(std::size_t first, std::size_t last);
  void SelectAll();
  // The selected lines joined by separator ("\r\n" on Windows); empty when nothing is selected.
  std::string SelectedText(std::string_view separator) const;

 private:
  enum class TKeyMove { Up, Down, PageUp, PageDown, First, Last };
  int RowsOf(std::size_t line) const;
  // The top that shows line at the bottom of the room, or as high as it goes when it is taller.
  std::size_t TopShowingAtBottom(std::size_t line) const;
  void Move(TKeyMove move, bool shift);
  void MoveCaret(std::size_t line, bool shift);
  void KeepCaretInSight();

  const TLogLines& lines_;
  std::uint64_t generation_ = 0;
  int heightPixels_ = 1;
  int rowPixels_ = 1;
  int rowsInSight_ = 1;
  TRowsOfLine rowsOfLine_;
  std::size_t top_ = 0;
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  bool selecting_ = false;
  bool dragging_ = false;
  int dragY_ = 0;
  int wheelRest_ = 0;
};

}  // namespace tolmar
