// The Qt log view (mmo_1): lines in order with the last in sight, word wrap, selection and copy,
// keys and the wheel, an emptied log, its place in the window's keys, and what a screen reader gets.
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "tests/support/test_support.h"
#include "tests/ui/window_test_support.h"
#include "ui/qt/form1.h"
#include "ui/qt/log_view.h"

namespace tolmar {
namespace {

// Puts numbered lines into a real log view and drives it with Qt's mouse, key and wheel events,
// then checks the scroll bars, the caret and selection, the clipboard and the accessibility text.
// The lines and the view are separate objects: a case changes the lines first, then calls
// LinesChanged, and may then scroll to the end with ShowEnd. A line's text follows from its index
// (2 gives "zapis:05.01.2011 2FV/2"), so what is copied or shown can be compared without keeping a
// list. One case places the log inside a whole TForm1, since leaving it with Tab needs other
// controls.
QString Line(int i) { return QString("zapis:05.01.2011 %1FV/%1").arg(i); }

// A log of `count` lines shown in a view of the memo's purchase size, in the window's font.
struct TShownLog {
  // Shows the view and waits until its window is active before adding lines, because a Qt widget
  // reports the keyboard focus only in an active window.
  explicit TShownLog(int count, bool wrap = false, QSize size = QSize(369, 241)) : view(lines, wrap) {
    view.setFont(WindowFont());
    view.resize(size);
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    Append(count);
  }
  void Append(int count) {
    // Numbering goes on from the lines already there: after 1000 lines, Append(5) adds those
    // numbered 1000 to 1004.
    for (int i = 0; i < count; ++i) lines.Append(Line(static_cast<int>(lines.Count())).toStdString());
    view.LinesChanged();
    view.ShowEnd();
  }
  int RowHeight() const { return view.fontMetrics().lineSpacing(); }
  // The centre of the line's place in the viewport, for the mouse events sent there; the line has
  // to be scrolled into sight first.
  QPoint PointOn(std::size_t line) const { return view.LineRect(line).center(); }

  // Declared before the view, which is built on it, so that it is also destroyed after the view.
  TLogLines lines;
  TLogView view;
};

}  // namespace

// QtTest runs the private slots as test cases, so a new slot needs no registering; a slot whose
// name ends in _data fills the rows for the case it is named after.
class LogViewTest : public QObject {
  Q_OBJECT

 private slots:
  void lastLineInSightAfterLinesAreAdded() {
    TShownLog log(1000);
    QScrollBar* bar = log.view.verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());
    // With a maximum of 0 the comparison above would hold even if nothing had scrolled.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(log.view.State().Caret(), std::size_t{999});
    const QRect last = log.view.LineRect(999);
    QVERIFY(!last.isEmpty());
    // QRect's bottom is its last pixel row, top + height - 1, so a line that ends exactly at the
    // viewport's edge still counts as whole.
    QVERIFY(last.bottom() < log.view.viewport()->height());
    // Lines in order: the ones in sight are the last ones, each just below the one before.
    QCOMPARE(log.view.LineRect(998).bottom() + 1, last.top());
    QCOMPARE(QString::fromStdString(std::string(log.lines.Line(999))), Line(999));

    log.Append(5);  // another flush: still the end in sight
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(!log.view.LineRect(1004).isEmpty());
  }

  void aLongLineWrapsOnlyInTheDocumentLayout_data() {
    QTest::addColumn<bool>("wrap");
    QTest::newRow("purchase layout: no wrap") << false;
    QTest::newRow("document layout: wrap") << true;
  }
  void aLongLineWrapsOnlyInTheDocumentLayout() {
    QFETCH(bool, wrap);
    TShownLog log(0, wrap, QSize(409, 265));
    // Even at 3 pixels a letter the 200 letters take 600 pixels against the view's 409, so the
    // line cannot fit on one row.
    log.lines.Append(std::string("b/z:02.01.1979 ") + std::string(200, 'W'));
    log.lines.Append("short");
    log.view.LinesChanged();
    log.view.ShowEnd();
    const QRect longLine = log.view.LineRect(0);
    // The same comparison serves both rows: taller than one row with wrap, and not taller without
    // it.
    QCOMPARE(longLine.height() > log.RowHeight(), wrap);
    QCOMPARE(log.view.LineRect(1).height(), log.RowHeight());
    QCOMPARE(log.view.horizontalScrollBar()->isVisible(), false);
  }

  void mouseAndShiftSelectWholeLinesAndCtrlCCopiesThem() {
    TShownLog log(50);
    QWidget* viewport = log.view.viewport();
    log.view.verticalScrollBar()->setValue(0);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, log.PointOn(2));
    QVERIFY(log.view.hasFocus());
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, log.PointOn(4));
    QTest::keyClick(&log.view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringList({Line(2), Line(3), Line(4)}).join('\n'));

    QTest::keyClick(&log.view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&log.view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text().count('\n'), 3);

    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, log.PointOn(6));
    QTest::mouseMove(viewport, log.PointOn(8));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, log.PointOn(8));
    QCOMPARE(log.view.State().SelectionFirst(), std::size_t{6});
    QCOMPARE(log.view.State().SelectionLast(), std::size_t{8});

    QTest::keyClick(&log.view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&log.view, Qt::Key_C, Qt::ControlModifier);
    const QStringList all = QApplication::clipboard()->text().split('\n');
    // A line break after the last line would make the split give 51 parts.
    QCOMPARE(all.size(), 50);
    QCOMPARE(all.front(), Line(0));
    QCOMPARE(all.back(), Line(49));
  }

  void keysAndTheWheelScroll() {
    TShownLog log(500);
    QScrollBar* bar = log.view.verticalScrollBar();
    const int end = bar->maximum();
    QTest::keyClick(&log.view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(bar->value(), 0);
    QTest::keyClick(&log.view, Qt::Key_PageDown);
    const int page = bar->value();
    QVERIFY(page > 0);
    QTest::keyClick(&log.view, Qt::Key_PageDown);
    QVERIFY(bar->value() > page);
    // Two pages up undo the two pages down, and the Up after them meets the first line, so the bar
    // has to stay at 0.
    QTest::keyClick(&log.view, Qt::Key_PageUp);
    QTest::keyClick(&log.view, Qt::Key_PageUp);
    QTest::keyClick(&log.view, Qt::Key_Up);
    QCOMPARE(bar->value(), 0);
    QTest::keyClick(&log.view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(bar->value(), end);
    QCOMPARE(log.view.State().Caret(), std::size_t{499});

    const QPoint inside = log.view.viewport()->rect().center();
    // 120 is one notch of an ordinary wheel, and a positive value turns it away from the user, so
    // the log scrolls towards its start.
    QWheelEvent up(inside, log.view.viewport()->mapToGlobal(inside), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(log.view.viewport(), &up);
    QVERIFY(bar->value() < end);
    QCOMPARE(static_cast<int>(log.view.State().Top()), bar->value());
    QCOMPARE(log.view.State().Caret(), std::size_t{499});  // the wheel leaves the caret
  }

  void anEmptiedLogShowsNothingAndSelectsNothing() {
    TShownLog log(300);
    // All 300 lines are selected before the log is emptied, so that a selection left over from
    // them would show.
    QTest::keyClick(&log.view, Qt::Key_A, Qt::ControlModifier);
    log.lines.Clear();
    log.view.LinesChanged();
    QCOMPARE(log.view.verticalScrollBar()->maximum(), 0);
    QVERIFY(!log.view.State().HasSelection());
    QVERIFY(log.view.LineRect(0).isEmpty());
    // A marker: copying with nothing selected must leave the clipboard as it was, not empty it.
    QApplication::clipboard()->setText("kept");
    QTest::keyClick(&log.view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("kept"));
  }

  void escapeDoesNothingAndTabLeavesTheLog() {
    TForm1 form(testing::EditionOf("purchase-convert"), testing::TestLocale());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.findChild<QWidget*>("chk_1")->setFocus();
    QTest::keyClick(form.findChild<QWidget*>("chk_1"), Qt::Key_Space);
    auto* log = form.findChild<TLogView*>("mmo_1");
    QVERIFY(log);
    log->setFocus();
    QVERIFY(log->hasFocus());
    QTest::keyClick(log, Qt::Key_Escape);
    QVERIFY(form.isVisible());
    QVERIFY(log->hasFocus());
    // Qt's multi-line editors can take Tab as text; here it has to move the focus on, or the
    // keyboard could not get out of the log.
    QTest::keyClick(log, Qt::Key_Tab);
    QVERIFY(!log->hasFocus());
    form.close();
  }

  void screenReadersReadTheLinesAsReadOnlyText() {
    TShownLog log(3);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&log.view);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QVERIFY(accessible->state().readOnly);
    QVERIFY(accessible->state().multiLine);
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text);
    const QString whole = QStringList({Line(0), Line(1), Line(2)}).join('\n');
    QCOMPARE(text->characterCount(), whole.size());
    QCOMPARE(text->text(0, text->characterCount()), whole);
    // Each of the three lines has 22 characters, so the second break is at offset 45 and the last
    // line starts at 46.
    QCOMPARE(text->cursorPosition(), whole.lastIndexOf(QLatin1Char(10)) + 1);  // the caret on the last line
    int start = -1, end = -1;
    // A line read at an offset comes with its line break.
    QCOMPARE(text->textAtOffset(1, QAccessible::LineBoundary, &start, &end), Line(0) + '\n');

    QTest::keyClick(&log.view, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(start, 0);
    // The selection's end is one past its last character: 3 × 22 characters and 2 breaks give 68.
    QCOMPARE(end, whole.size());

    log.Append(1);  // the text follows the log
    QCOMPARE(text->text(0, text->characterCount()).count('\n'), 3);
  }
};

}  // namespace tolmar

// The class is declared in a .cpp file, so the moc output has to be included here as well, or the
// linker misses the class's meta-object.
QTEST_MAIN(tolmar::LogViewTest)
#include "log_view_test.moc"
