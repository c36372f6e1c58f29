// mmo_1 drawn with Qt: a light view over the log's lines that lays out and paints only the lines in sight.
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <QTextLayout>
#include <QTimer>

#include "ui/model/log_lines.h"
#include "ui/model/log_view_state.h"

namespace tolmar {

// Paints the lines TLogViewState puts in sight and hands it the keys, the mouse, the wheel and the
// scroll bar; what they do is the state's. Screen readers read it as a read-only multi-line text
// (see log_view.cpp).
class TLogView final : public QAbstractScrollArea {
  Q_OBJECT

 public:
  TLogView(const TLogLines& lines, bool wordWrap, QWidget* parent = nullptr);

  const TLogLines& Lines() const { return lines_; }
  const TLogViewState& State() const { return state_; }
  bool WordWrap() const { return wordWrap_; }
  // The lines were emptied or grew, or the end is to be in sight.
  void Follow(TLogChange change);
  // The line under a point of the viewport, or the nearest one.
  std::size_t LineAt(QPoint viewportPoint) const;
  // Where a line in sight is drawn (viewport coordinates); empty when it is not in sight.
  QRect LineRect(std::size_t line) const;
  // The selected lines as the clipboard gets them.
  QString SelectedText() const;
  void SelectLines(std::size_t first, std::size_t last);

 protected:
  // The frame (the view's own paint events; the text area's come to paintEvent).
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString LineText(std::size_t line) const;
  int TextWidth() const;
  int RowsOf(std::size_t line) const;
  // The line's text laid out in the width (wrapped when the layout wraps).
  void LayOut(QTextLayout& layout) const;
  void UpdateRoom();
  void UpdateScrollBar();
  void Refresh();
  void PaintFrame();

  const TLogLines& lines_;
  const bool wordWrap_;
  TLogViewState state_;
  bool syncing_ = false;  // the scroll bar is being set from the state
  QTimer dragRepeat_;     // while the mouse is held past an edge
};

}  // namespace tolmar
