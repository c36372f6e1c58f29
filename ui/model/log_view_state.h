// What the log's views decide, without a toolkit: the first line in sight, the caret line, the
// selected lines, and what keys, clicks and the wheel do to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui/model/log_lines.h"

namespace tolmar {

// The keys the log answers to. Home and End are Ctrl+Home and Ctrl+End: the log's first and last line.
enum class TLogKey { Up, Down, PageUp, PageDown, Home, End };

// The log is scrolled a whole line at a time, and a view lays out only the lines from Top() on
// that fill its height: with word wrap a line takes as many rows as it wraps onto, and only the
// lines near the place in sight are ever measured. The selection is of whole lines, from the
// anchor to the caret.
class TLogViewState {
 public:
  // How many rows line `line` takes in the view's width: 1 without word wrap, at least 1.
  using TRowsOfLine = std::function<int(std::size_t line)>;

  explicit TLogViewState(const TLogLines& lines) : lines_(lines) {}

  // The view's room: whole rows in sight (at least 1) and the rows each line takes.
  void SetRoom(int rowsInSight, TRowsOfLine rowsOfLine);

  // The log was emptied or grew; an emptied log starts again at its top with nothing selected.
  void LinesChanged();
  // After a run and before every box: the caret on the last line, that line in sight at the bottom.
  void ShowEnd();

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

  // The scroll bar's or the wheel's move; the caret stays where it is.
  void ScrollTo(std::size_t top);
  void ScrollBy(std::ptrdiff_t lines);
  // A key, with Shift extending the selection from its anchor.
  void Key(TLogKey key, bool shift);
  // A press on a line (Shift: extends the selection to it), and the mouse dragged onto a line.
  void Press(std::size_t line, bool shift);
  void DragTo(std::size_t line);
  void SelectAll();
  // The selected lines joined by separator ("\r\n" on Windows); empty when nothing is selected.
  std::string SelectedText(std::string_view separator) const;

 private:
  int RowsOf(std::size_t line) const;
  // The top that shows line at the bottom of the room, or as high as it goes when it is taller.
  std::size_t TopShowingAtBottom(std::size_t line) const;
  // The lines from Top() on that are wholly in sight (at least 1).
  std::size_t WholeLinesInSight() const;
  void MoveCaret(std::size_t line, bool shift);
  void KeepCaretInSight();

  const TLogLines& lines_;
  std::uint64_t generation_ = 0;
  int rowsInSight_ = 1;
  TRowsOfLine rowsOfLine_;
  std::size_t top_ = 0;
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  bool selecting_ = false;
};

}  // namespace tolmar
