// The log view's scrolling, hit-testing, keys, dragging and selection, in lines and the view's pixels.
#include "ui/model/log_view_state.h"

#include <algorithm>

namespace tolmar {

namespace {

// Keeps the first line in sight, the caret and the selection's anchor as indexes into a log it
// only reads, and turns pixels, keys and wheel turns into changes of them. Scroll moves change
// only top_, while keys, presses and drags go through MoveCaret, which also sets the anchor and
// scrolls the caret into sight. Line heights come from the callback given to SetRoom. After the
// log is cleared, LinesChanged or ShowEnd has to run before the stored indexes are used again,
// because they belong to the old lines.
constexpr int kWheelNotch = 120;  // both systems' unit of a wheel's notch

}  // namespace

void TLogViewState::SetRoom(int heightPixels, int rowPixels, TRowsOfLine rowsOfLine) {
  heightPixels_ = std::max(1, heightPixels);
  rowPixels_ = std::max(1, rowPixels);
  // Only whole rows count: 100 pixels at 16 a row give 6, and the last 4 pixels show part of a
  // further row.
  rowsInSight_ = std::max(1, heightPixels_ / rowPixels_);
  rowsOfLine_ = std::move(rowsOfLine);
  // Comes last because LastTop uses both the new row count and the new callback.
  top_ = std::min(top_, LastTop());
}

int TLogViewState::RowsOf(std::size_t line) const { return rowsOfLine_ ? std::max(1, rowsOfLine_(line)) : 1; }

void TLogViewState::LinesChanged() {
  // A new generation means the indexes point at lines that are gone, even if the log has grown
  // again since. The test for an empty log also keeps Count() - 1 below from wrapping around.
  if (generation_ != lines_.Generation() || lines_.Empty()) {
    generation_ = lines_.Generation();
    top_ = caret_ = anchor_ = 0;
    selecting_ = dragging_ = false;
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

// Walks upwards from line, adding rows until the next line would not fit. With 6 rows in sight and
// lines of 3, 1, 3 and 2 rows, the last one wanted, 2 + 3 + 1 makes 6 and the top is the second.
// As a line takes at least one row, the walk measures no more lines than there are rows, however
// long the log.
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
  // A line counts as soon as its first pixel is in sight, so 100 pixels with 16-pixel lines give 7
  // here but 6 in PageSize.
  for (int y = 0; top_ + count < lines_.Count() && y < heightPixels_; ++count) y += RowsOf(top_ + count) * rowPixels_;
  return count;
}

std::size_t TLogViewState::PageSize() const {
  std::size_t count = 0;
  int rows = 0;
  while (top_ + count < lines_.Count()) {
    rows += RowsOf(top_ + count);
    if (rows > rowsInSight_) break;
    ++count;
  }
  // A top line taller than the room would give 0, and paging would then stand still.
  return std::max<std::size_t>(count, 1);
}

std::vector<TLineSpan> TLogViewState::LinesDrawn() const {
  std::vector<TLineSpan> drawn;
  int y = 0;
  for (std::size_t line = top_; line < lines_.Count() && y < heightPixels_; ++line) {
    const int height = RowsOf(line) * rowPixels_;
    drawn.push_back({line, y, height});
    y += height;
  }
  return drawn;
}

std::size_t TLogViewState::LineAt(int y) const {
  if (lines_.Empty()) return 0;
  if (y < 0) return top_ > 0 ? top_ - 1 : 0;
  int bottom = 0;
  for (std::size_t line = top_; line < lines_.Count(); ++line) {
    bottom += RowsOf(line) * rowPixels_;
    if (y < bottom) return line;
  }
  return lines_.Count() - 1;
}

TLineSpan TLogViewState::SpanOf(std::size_t wanted) const {
  for (const TLineSpan& span : LinesDrawn())
    if (span.Line == wanted) return span;
  return {wanted, 0, 0};
}

void TLogViewState::ScrollTo(std::size_t top) { top_ = std::min(top, LastTop()); }

void TLogViewState::ScrollBy(std::ptrdiff_t lines) {
  if (lines < 0) {
    // Upward moves are worked out apart because top_ is unsigned and would wrap below 0.
    const auto up = static_cast<std::size_t>(-lines);
    top_ = top_ > up ? top_ - up : 0;
    return;
  }
  ScrollTo(top_ + static_cast<std::size_t>(lines));
}

void TLogViewState::Scroll(TScrollMove move) {
  const auto page = static_cast<std::ptrdiff_t>(PageSize());
  switch (move) {
    case TScrollMove::LineUp: ScrollBy(-1); break;
    case TScrollMove::LineDown: ScrollBy(1); break;
    case TScrollMove::PageUp: ScrollBy(-page); break;
    case TScrollMove::PageDown: ScrollBy(page); break;
    case TScrollMove::Top: ScrollTo(0); break;
    case TScrollMove::Bottom: ScrollTo(LastTop()); break;
  }
}

void TLogViewState::Wheel(int delta, int linesPerNotch) {
  // A turn the other way forgets what was left of the last one.
  if ((wheelRest_ > 0 && delta < 0) || (wheelRest_ < 0 && delta > 0)) wheelRest_ = 0;
  wheelRest_ += delta;
  // Division truncates towards zero, so both directions keep their remainder: three turns of 50
  // add up to 150, which gives one notch and leaves 30, and -150 gives -1 and leaves -30.
  const int notches = wheelRest_ / kWheelNotch;
  wheelRest_ -= notches * kWheelNotch;
  const auto lines = linesPerNotch < 1 ? static_cast<std::ptrdiff_t>(PageSize()) : linesPerNotch;
  // A positive turn moves towards the start of the log, hence the minus sign.
  ScrollBy(-static_cast<std::ptrdiff_t>(notches) * lines);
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
  // A line only partly in sight at the bottom counts as out of sight and is scrolled up until it
  // shows whole, if it fits.
  if (caret_ >= top_ + PageSize()) top_ = TopShowingAtBottom(caret_);
}

void TLogViewState::Move(TKeyMove move, bool shift) {
  if (lines_.Empty()) return;
  const std::size_t page = PageSize();
  const std::size_t last = lines_.Count() - 1;
  switch (move) {
    case TKeyMove::Up: MoveCaret(caret_ > 0 ? caret_ - 1 : 0, shift); break;
    case TKeyMove::Down: MoveCaret(std::min(caret_ + 1, last), shift); break;
    case TKeyMove::PageUp: MoveCaret(caret_ > page ? caret_ - page : 0, shift); break;
    case TKeyMove::PageDown: MoveCaret(std::min(caret_ + page, last), shift); break;
    case TKeyMove::First: MoveCaret(0, shift); break;
    case TKeyMove::Last: MoveCaret(last, shift); break;
  }
}

TLogKeyResult TLogViewState::Key(const TKeyPress& key) {
  switch (key.Key) {
    case TKey::Up: Move(TKeyMove::Up, key.Shift); break;
    case TKey::Down: Move(TKeyMove::Down, key.Shift); break;
    case TKey::PageUp: Move(TKeyMove::PageUp, key.Shift); break;
    case TKey::PageDown: Move(TKeyMove::PageDown, key.Shift); break;
    case TKey::Home:
      if (key.Control) Move(TKeyMove::First, key.Shift);
      break;
    case TKey::End:
      if (key.Control) Move(TKeyMove::Last, key.Shift);
      break;
    case TKey::A:
      if (key.Control) SelectAll();
      break;
    case TKey::C:
    case TKey::Insert:
      if (key.Control && HasSelection()) return TLogKeyResult::Copy;
      break;
    default:
      break;
  }
  return TLogKeyResult::Done;
}

void TLogViewState::Press(const TPointerPress& press) {
  if (lines_.Empty()) return;
  dragging_ = true;
  // Kept so that DragRepeat can repeat the move when the mouse stays still and sends no new
  // position.
  dragY_ = press.Y;
  MoveCaret(LineAt(press.Y), press.Shift);
}

void TLogViewState::DragTo(int y) {
  if (!dragging_ || lines_.Empty()) return;
  dragY_ = y;
  if (y >= heightPixels_) {
    // Past the bottom: the line after the last one wholly in sight, which scrolls it into sight.
    MoveCaret(top_ + PageSize(), true);
    return;
  }
  // Above the top edge LineAt gives the line before top_, so each call scrolls up by one: with
  // top_ at 10, caret and top both become 9.
  MoveCaret(LineAt(y), true);
}

bool TLogViewState::DraggingPastAnEdge() const { return dragging_ && (dragY_ < 0 || dragY_ >= heightPixels_); }

void TLogViewState::DragRepeat() {
  if (DraggingPastAnEdge()) DragTo(dragY_);
}

void TLogViewState::Release() { dragging_ = false; }

void TLogViewState::SelectLines(std::size_t first, std::size_t last) {
  if (lines_.Empty()) return;
  MoveCaret(first, false);
  // The first move has set selecting_ and the anchor, so this one extends from first. last may
  // also lie before first.
  if (last != first) MoveCaret(last, true);
}

void TLogViewState::SelectAll() {
  if (lines_.Empty()) return;
  // Set directly and not through MoveCaret, so that selecting everything does not scroll the view
  // to the end.
  anchor_ = 0;
  caret_ = lines_.Count() - 1;
  selecting_ = true;
}

std::string TLogViewState::SelectedText(std::string_view separator) const {
  if (!HasSelection()) return {};
  return lines_.Text(SelectionFirst(), SelectionLast(), separator);
}

}  // namespace tolmar
