// What the Qt log view (mmo_1) adds to the log contract: what a screen reader gets from it.
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "tests/support/test_support.h"
#include "tests/ui/qt/window_test_support.h"
#include "ui/qt/form1.h"
#include "ui/qt/log_view.h"

namespace tolmar {
namespace {

QString Line(int i) { return QString("zapis:05.01.2011 %1FV/%1").arg(i); }

// A log of `count` lines shown in a view of the memo's purchase size, in the window's font.
struct TShownLog {
  explicit TShownLog(int count, bool wrap = false, QSize size = QSize(369, 241)) : view(lines, wrap) {
    view.setFont(WindowFont());
    view.resize(size);
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    Append(count);
  }
  void Append(int count) {
    for (int i = 0; i < count; ++i) lines.Append(Line(static_cast<int>(lines.Count())).toStdString());
    view.Follow(TLogChange::End);
  }

  TLogLines lines;
  TLogView view;
};

}  // namespace

class LogViewTest : public QObject {
  Q_OBJECT

 private slots:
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
    QCOMPARE(text->cursorPosition(), whole.lastIndexOf(QLatin1Char(10)) + 1);  // the caret on the last line
    int start = -1, end = -1;
    QCOMPARE(text->textAtOffset(1, QAccessible::LineBoundary, &start, &end), Line(0) + '\n');

    QTest::keyClick(&log.view, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(start, 0);
    QCOMPARE(end, whole.size());

    log.Append(1);  // the text follows the log
    QCOMPARE(text->text(0, text->characterCount()).count('\n'), 3);
  }
};

}  // namespace tolmar

QTEST_MAIN(tolmar::LogViewTest)
#include "log_view_test.moc"
