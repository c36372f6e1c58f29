// The log view on Qt: paints the lines in sight, scrolls a line at a time, and tells screen
// readers its text through a read-only text interface built only when one asks.
#include "ui/qt/log_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionFrame>
#include <QImage>
#include <QTextOption>
#include <QWheelEvent>
#include <algorithm>
#include <limits>
#include <vector>

#include "ui/qt/input_table.h"

namespace tolmar {

namespace {

// Draws a log line by line and turns keys, wheel, mouse and scroll bar moves into calls on state_,
// which holds the selection, the caret and the scroll position. Most handlers take one path:
// change state_, then Refresh, which sets the scroll bar from it and asks for a repaint;
// paintEvent then lays out afresh the lines state_ gives it. state_ measures lines through RowsOf,
// so UpdateRoom has to run again when the width or the font changes. A screen reader reaches the
// same state through TLogViewAccessible, which maps text offsets to lines.
constexpr int kMargin = 2;  // room between the frame and the text, as a memo keeps

// The length is passed along because a string_view need not end in a null character.
QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// The colour the style draws a frame of this kind with: its line in the middle of a top edge drawn
// on whole pixels.
QColor FrameColour(const QFrame& frame) {
  QImage sample(QSize(16, 16), QImage::Format_RGB32);
  // A new QImage holds undefined pixels; with the base colour under it, a style that leaves the
  // sampled pixel alone still gives a defined colour.
  sample.fill(frame.palette().color(QPalette::Base));
  QStyleOptionFrame option;
  option.initFrom(&frame);
  option.rect = sample.rect();
  option.lineWidth = frame.lineWidth();
  option.midLineWidth = frame.midLineWidth();
  option.frameShape = frame.frameShape();
  option.state |= frame.frameShadow() == QFrame::Sunken ? QStyle::State_Sunken : QStyle::State_Raised;
  QPainter painter(&sample);
  frame.style()->drawPrimitive(QStyle::PE_Frame, &option, &painter, &frame);
  // The painter has to let go of the image before its pixels are read.
  painter.end();
  return sample.pixelColor(sample.width() / 2, 0);
}

// The log to a screen reader: a read-only multi-line text whose lines are the log's lines, as the
// memo it replaces was. The whole text is joined only when a reader asks, and kept until the
// log changes.
class TLogViewAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit TLogViewAccessible(TLogView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast comes before the pointer turns into void*: the text interface is a second base
    // class, so its address differs from that of the object.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return Whole();
    return QAccessibleWidget::text(kind);
  }

  // QAccessibleTextInterface, in UTF-16 offsets of the lines joined by '\n'.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    // Whole is called for its side effect below: it brings starts_ up to date before a line number
    // indexes it.
    if (index != 0 || !View().State().HasSelection()) return;
    Whole();
    *start = starts_[View().State().SelectionFirst()];
    *end = LineEnd(View().State().SelectionLast());
  }
  int selectionCount() const override { return View().State().HasSelection() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override {}
  // The log selects whole lines, so offsets are widened to the lines that hold them, in either
  // order: 4 and 1 in "ab\ncde" select both lines.
  void setSelection(int, int start, int end) override {
    if (View().Lines().Empty()) return;
    View().SelectLines(LineOf(std::min(start, end)), LineOf(std::max(start, end)));
  }
  // The caret is a line, not a character, so its position is the offset at which that line starts.
  // An empty log has no entry in starts_, hence the early return.
  int cursorPosition() const override {
    if (View().Lines().Empty()) return 0;
    Whole();
    return starts_[View().State().Caret()];
  }
  void setCursorPosition(int position) override {
    if (View().Lines().Empty()) return;
    const std::size_t line = LineOf(position);
    View().SelectLines(line, line);
  }
  QString text(int start, int end) const override { return Whole().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(Whole().size()); }
  // Gives the box of the whole line that holds the offset, in screen coordinates as accessibility
  // expects, and an empty one when LineRect has none for that line.
  QRect characterRect(int offset) const override {
    if (View().Lines().Empty()) return QRect();
    const QRect line = View().LineRect(LineOf(offset));
    if (line.isEmpty()) return QRect();
    return QRect(View().viewport()->mapToGlobal(line.topLeft()), line.size());
  }
  // The nearest answer the log has is the start of the line at the point; -1 stands for no text at
  // all.
  int offsetAtPoint(const QPoint& point) const override {
    if (View().Lines().Empty()) return -1;
    Whole();
    return starts_[View().LineAt(View().viewport()->mapFromGlobal(point))];
  }
  void scrollToSubstring(int start, int) override {
    if (View().Lines().Empty()) return;
    const std::size_t line = LineOf(start);
    View().SelectLines(line, line);
  }
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return QString();
  }

 private:
  // The cast holds because the constructor takes nothing but a TLogView.
  TLogView& View() const { return *static_cast<TLogView*>(widget()); }

  // Rebuilds the joined text and starts_ together when the log's generation or count differs from
  // the last build. For the lines "ab" and "cde" the text is "ab\ncde" and starts_ is 0, 3. The
  // members are mutable because the const queries of the interface fill this cache.
  const QString& Whole() const {
    const TLogLines& lines = View().Lines();
    if (generation_ == lines.Generation() && count_ == lines.Count() && built_) return whole_;
    whole_.clear();
    starts_.clear();
    for (std::size_t i = 0; i < lines.Count(); ++i) {
      if (i > 0) whole_ += QLatin1Char('\n');
      starts_.push_back(static_cast<int>(whole_.size()));
      whole_ += Text(lines.Line(i));
    }
    generation_ = lines.Generation();
    count_ = lines.Count();
    built_ = true;
    return whole_;
  }
  int LineEnd(std::size_t line) const {
    return line + 1 < starts_.size() ? starts_[line + 1] - 1 : static_cast<int>(whole_.size());
  }
  std::size_t LineOf(int offset) const {
    Whole();
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    return after == starts_.begin() ? 0 : static_cast<std::size_t>(after - starts_.begin()) - 1;
  }

  mutable QString whole_;
  mutable std::vector<int> starts_;
  mutable std::uint64_t generation_ = 0;
  mutable std::size_t count_ = 0;
  mutable bool built_ = false;
};

// Qt asks its factories by class name; nullptr tells it to go on looking. Qt takes over the
// returned interface and deletes it.
QAccessibleInterface* LogViewAccessible(const QString& className, QObject* object) {
  if (className == QLatin1String(TLogView::staticMetaObject.className()) && object && object->isWidgetType()) {
    return new TLogViewAccessible(static_cast<TLogView*>(object));
  }
  return nullptr;
}

}  // namespace

TLogView::TLogView(const TLogLines& lines, bool wordWrap, QWidget* parent)
    : QAbstractScrollArea(parent), lines_(lines), wordWrap_(wordWrap), state_(lines) {
  // A static local is initialised once, so the factory is installed a single time however many
  // views are made.
  static const bool accessible = (QAccessible::installFactory(LogViewAccessible), true);
  Q_UNUSED(accessible);
  setFocusPolicy(Qt::StrongFocus);
  // A bar that came and went would change the viewport's width, and with it the wrapping and the
  // number of rows the bar is set from.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  viewport()->setCursor(Qt::IBeamCursor);
  verticalScrollBar()->setSingleStep(1);
  dragRepeat_.setInterval(TLogViewState::kDragRepeatMilliseconds);
  // While the pointer rests past an edge no move events come, so this timer keeps the drag going;
  // mouseMoveEvent starts it.
  connect(&dragRepeat_, &QTimer::timeout, this, [this] {
    state_.DragRepeat();
    Refresh();
  });
  UpdateRoom();
}

QString TLogView::LineText(std::size_t line) const { return Text(lines_.Line(line)); }

// A viewport 200 pixels wide leaves 200 - 2 * 2 = 196 for text. One 3 pixels wide would give -1,
// so the width is held at 1 or more.
int TLogView::TextWidth() const { return std::max(1, viewport()->width() - 2 * kMargin); }

// Shared by RowsOf and paintEvent, so that the rows counted for scrolling are the rows painted.
// Rows sit at whole multiples of the font's line spacing: at a spacing of 13 they start at 0, 13
// and 26.
void TLogView::LayOut(QTextLayout& layout) const {
  QTextOption option;
  option.setWrapMode(wordWrap_ ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.setFont(font());
  layout.beginLayout();
  const int lineSpacing = fontMetrics().lineSpacing();
  for (int row = 0;; ++row) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The width decides how much text this row takes, so it must be set before the next
    // createLine, which goes on from there.
    line.setLineWidth(TextWidth());
    line.setPosition(QPointF(0, row * lineSpacing));
  }
  layout.endLayout();
}

// Without wrapping the answer is known and no layout is made. An empty line still counts as one
// row.
int TLogView::RowsOf(std::size_t line) const {
  if (!wordWrap_) return 1;
  QTextLayout layout(LineText(line));
  LayOut(layout);
  return std::max(1, layout.lineCount());
}

// Gives state_ the viewport's height, the line spacing and a way to ask for a line's rows. The
// callback reads the current width and font each time it is called.
void TLogView::UpdateRoom() {
  state_.SetRoom(viewport()->height(), fontMetrics().lineSpacing(), [this](std::size_t line) { return RowsOf(line); });
  UpdateScrollBar();
}

void TLogView::UpdateScrollBar() {
  // Setting the range or the value can call scrollContentsBy at once. The flag makes it return, so
  // that a half-updated bar does not write its position back into state_.
  syncing_ = true;
  const TScrollBarState bar = state_.ScrollBar();
  constexpr std::size_t kMost = std::numeric_limits<int>::max();
  // The state counts in std::size_t, the bar in int: a last position of 3000000000 is cut to
  // 2147483647. The range is set before the value because the bar clamps its value to the range.
  verticalScrollBar()->setRange(0, static_cast<int>(std::min(bar.Last, kMost)));
  verticalScrollBar()->setPageStep(static_cast<int>(std::min(bar.Page, kMost)));
  verticalScrollBar()->setValue(static_cast<int>(std::min(bar.Position, kMost)));
  syncing_ = false;
}

void TLogView::Refresh() {
  UpdateScrollBar();
  viewport()->update();
  // A screen reader hears where the caret went; the text is joined for it only while one listens.
  if (!QAccessible::isActive() || lines_.Empty()) return;
  // This makes the interface through LogViewAccessible if the view has none yet.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(this);
  if (accessible == nullptr || accessible->textInterface() == nullptr) return;
  QAccessibleTextCursorEvent moved(this, accessible->textInterface()->cursorPosition());
  QAccessible::updateAccessibility(&moved);
}

void TLogView::Follow(TLogChange change) {
  state_.Follow(change);
  Refresh();
}

void TLogView::SelectLines(std::size_t first, std::size_t last) {
  state_.SelectLines(first, last);
  Refresh();
}

QString TLogView::SelectedText() const {
  // The clipboard turns '\n' into the system's own line break where it has another.
  return Text(state_.SelectedText("\n"));
}

std::size_t TLogView::LineAt(QPoint point) const { return state_.LineAt(point.y()); }

// The box is in viewport coordinates and spans the full width, margins included; a span without
// height gives an empty one.
QRect TLogView::LineRect(std::size_t line) const {
  const TLineSpan span = state_.SpanOf(line);
  if (span.Height == 0) return QRect();
  return QRect(0, span.Top, viewport()->width(), span.Height);
}

void TLogView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const int width = viewport()->width();
  for (const TLineSpan& span : state_.LinesDrawn()) {
    QTextLayout layout(LineText(span.Line));
    LayOut(layout);
    const QRect box(0, span.Top, width, span.Height);
    const bool selected = state_.IsSelected(span.Line);
    // The highlight goes under the text and the focus frame over it, so the order of these steps
    // matters. Without the focus the selection stays visible in the palette's inactive colour.
    if (selected) painter.fillRect(box, palette().brush(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
    painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    layout.draw(&painter, QPointF(kMargin, span.Top));
    if (hasFocus() && span.Line == state_.Caret()) {
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      focus.rect = box;
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
  }
}

// Paint events for the text area reach paintEvent by way of the viewport; the one that arrives
// here is for the view's own surface, the frame. It is not passed on, as the base class would draw
// the style's frame as well.
bool TLogView::event(QEvent* event) {
  if (event->type() != QEvent::Paint) return QAbstractScrollArea::event(event);
  PaintFrame();
  return true;
}

void TLogView::PaintFrame() {
  // Each edge a band of the frame's width inside the view. The style strokes a line centred on the
  // edge's outermost pixel, and where the window's scale puts the view between the screen's pixels
  // (at 150%, a log at an odd place in the table) half of that line falls outside the view and
  // half under the text area: the top and the bottom edge were lost. A band covers whole pixels
  // of the screen at any scale.
  QPainter painter(this);
  // Sampled at each painting, so a new style or palette shows without a cache to reset.
  const QColor colour = FrameColour(*this);
  const int band = frameWidth();
  const QRect all = rect();
  painter.fillRect(QRect(all.left(), all.top(), all.width(), band), colour);
  // QRect::bottom() is the last row inside, hence the + 1: at height 100 and band 2 the band
  // starts at 99 - 2 + 1 = 98 and covers rows 98 and 99. The right edge works the same way.
  painter.fillRect(QRect(all.left(), all.bottom() - band + 1, all.width(), band), colour);
  painter.fillRect(QRect(all.left(), all.top(), band, all.height()), colour);
  painter.fillRect(QRect(all.right() - band + 1, all.top(), band, all.height()), colour);
}

void TLogView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateRoom();
}

void TLogView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  // A new font changes both the line spacing and where lines wrap.
  if (event->type() == QEvent::FontChange) UpdateRoom();
}

// Qt calls this when the bar moves. The distances are left unused: the bar's value is itself the
// position state_ is to scroll to.
void TLogView::scrollContentsBy(int, int) {
  if (syncing_) return;
  state_.ScrollTo(static_cast<std::size_t>(std::max(0, verticalScrollBar()->value())));
  viewport()->update();
}

// Keys come here after the window's event filter has let them through. state_ carries out the key
// itself and reports Copy back, since the clipboard belongs to the view.
void TLogView::keyPressEvent(QKeyEvent* event) {
  event->accept();
  if (state_.Key(KeyPressOf(*event)) == TLogKeyResult::Copy) QGuiApplication::clipboard()->setText(SelectedText());
  Refresh();
}

void TLogView::wheelEvent(QWheelEvent* event) {
  // Accepted even when the log cannot scroll further, so that the turn does not go on to the
  // parent widget.
  event->accept();
  state_.Wheel(WheelDeltaOf(*event), WheelLinesPerNotch());
  Refresh();
}

void TLogView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  // The event's position is in viewport coordinates, the same ones the painted spans use.
  state_.Press(PointerPressOf(*event));
  Refresh();
}

void TLogView::mouseMoveEvent(QMouseEvent* event) {
  if (!event->buttons().testFlag(Qt::LeftButton)) return;
  state_.DragTo(event->position().toPoint().y());
  // Each move past an edge restarts the interval, so the timer fires once the pointer has rested
  // that long. Coming back inside stops it.
  if (state_.DraggingPastAnEdge()) dragRepeat_.start();
  else dragRepeat_.stop();
  Refresh();
}

void TLogView::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  state_.Release();
  // Without this a drag released past an edge would go on repeating.
  dragRepeat_.stop();
}

void TLogView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // The highlight's colour and the caret's frame depend on hasFocus(), so the text area is
  // repainted here and in focusOutEvent.
  viewport()->update();
}

void TLogView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

}  // namespace tolmar
