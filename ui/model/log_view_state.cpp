// The log view's scrolling and selection, in lines.
#include "ui/model/log_view_state.h"

#include <algorithm>

namespace tolmar {

void TLogViewState::SetRoom(int rowsInSight, TRowsOfLine rowsOfLine) {
  rowsInSight_ = std::max(1, rowsInSight);
  rowsOfLine_ = std::move(rowsOfLine);
  top_ = std::min(top_, LastTop());
}

int TLogViewState::RowsOf(std::size_t line) const { return rowsOfLine_ ? std::max(1, rowsOfLine_(line)) : 1; }

void TLogViewState::LinesChanged() {
  if (generation_ != lines_.Generation() || lines_.Empty()) {
    generation_ = lines_.Generation();
    top_ = caret_ = anchor_ = 0;
    selecting_ = false;
    return;
  }
  top_ = std::min(top_, LastTop());
  caret_ = std::min(caret_, lines_.Count() - 1);
  anchor_ = std::min(anchor_, lines_.Count() - 1);
}

void TLogViewState::ShowEnd() {
  LinesChanged();
  if (lines_.Empty()) return;
  caret_ = anchor_ = lines_.Count() - 1;
  selecting_ = false;
  top_ = LastTop();
}

std::size_t TLogViewState::TopShowingAtBottom(std::size_t line) const {
  int rows = RowsOf(line);
  std::size_t top = line;
  while (top > 0) {
    rows += RowsOf(top - 1);
    if (rows > rowsInSight_) break;
    --top;
  }
  return top;
}

std::size_t TLogViewState::LastTop() const { return lines_.Empty() ? 0 : TopShowingAtBottom(lines_.Count() - 1); }

std::size_t TLogViewState::LinesInSight() const {
  std::size_t count = 0;
  for (int rows = 0; top_ + count < lines_.Count() && rows < rowsInSight_; ++count) rows += RowsOf(top_ + count);
  return count;
}

std::size_t TLogViewState::WholeLinesInSight() const {
  std::size_t count = 0;
  int rows = 0;
  while (top_ + count < lines_.Count()) {
    rows += RowsOf(top_ + count);
    if (rows > rowsInSight_) break;
    ++count;
  }
  return std::max<std::size_t>(count, 1);
}

void TLogViewState::ScrollTo(std::size_t top) { top_ = std::min(top, LastTop()); }

void TLogViewState::ScrollBy(std::ptrdiff_t lines) {
  if (lines < 0) {
    const auto up = static_cast<std::size_t>(-lines);
    top_ = top_ > up ? top_ - up : 0;
    return;
  }
  ScrollTo(top_ + static_cast<std::size_t>(lines));
}

void TLogViewState::MoveCaret(std::size_t line, bool shift) {
  if (lines_.Empty()) return;
  line = std::min(line, lines_.Count() - 1);
  if (!shift || !selecting_) anchor_ = shift ? caret_ : line;
  caret_ = line;
  selecting_ = true;
  KeepCaretInSight();
}

void TLogViewState::KeepCaretInSight() {
  if (caret_ < top_) {
    top_ = caret_;
    return;
  }
  if (caret_ >= top_ + WholeLinesInSight()) top_ = TopShowingAtBottom(caret_);
}

void TLogViewState::Key(TLogKey key, bool shift) {
  if (lines_.Empty()) return;
  const std::size_t page = WholeLinesInSight();
  const std::size_t last = lines_.Count() - 1;
  switch (key) {
    case TLogKey::Up: MoveCaret(caret_ > 0 ? caret_ - 1 : 0, shift); break;
    case TLogKey::Down: MoveCaret(std::min(caret_ + 1, last), shift); break;
    case TLogKey::PageUp: MoveCaret(caret_ > page ? caret_ - page : 0, shift); break;
    case TLogKey::PageDown: MoveCaret(std::min(caret_ + page, last), shift); break;
    case TLogKey::Home: MoveCaret(0, shift); break;
    case TLogKey::End: MoveCaret(last, shift); break;
  }
}

void TLogViewState::Press(std::size_t line, bool shift) { MoveCaret(line, shift); }

void TLogViewState::DragTo(std::size_t line) { MoveCaret(line, true); }

void TLogViewState::SelectAll() {
  if (lines_.Empty()) return;
  anchor_ = 0;
  caret_ = lines_.Count() - 1;
  selecting_ = true;
}

std::string TLogViewState::SelectedText(std::string_view separator) const {
  if (!HasSelection()) return {};
  return lines_.Text(SelectionFirst(), SelectionLast(), separator);
}

}  // namespace tolmar
