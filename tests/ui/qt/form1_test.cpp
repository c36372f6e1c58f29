// The main window as a user meets it: each edition's caption, size and texts, the states, the file dialog.
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>
#include <memory>

#include "tests/support/test_support.h"
#include "tests/ui/qt/modal_answers.h"
#include "tests/ui/qt/window_test_support.h"
#include "ui/qt/form1.h"
#include "ui/qt/log_view.h"
#include "ui/qt/numeric_edit.h"
#include "ui/qt/qt_front_end.h"
#include "ui/qt/window_program.h"

using namespace tolmar;
using tolmar::testing::EditionOf;
using tolmar::testing::ModalAnswers;

namespace {

// Filled during static initialisation, before main creates the QApplication, so
// testing::Programs() has to work without one. The data functions that run a test for every
// program share this list.
const QStringList kPrograms = testing::Programs();

template <typename T = QWidget>
T* Control(QWidget& form, const char* name) {
  // Searches the whole tree below the form and gives null when no child has both this name and
  // type T. Most callers dereference the result at once, so a renamed control crashes the test
  // instead of failing a check. The default QWidget is enough where only size, visibility or
  // presence matters.
  return form.findChild<T*>(QLatin1String(name));
}

// Shared body of the _data slots that need nothing but the program name. Qt Test then runs the
// matching test once per row, and the row name shows in the output which edition failed.
void AddProgramRows() {
  QTest::addColumn<QString>("program");
  for (const QString& program : kPrograms) QTest::newRow(qPrintable(program)) << program;
}

}  // namespace

// Qt Test runs each private slot as a test, except cleanup and the slots ending in _data, which
// fill the table for the test they are named after. A test that needs a window builds its own
// TForm1 on the stack, so no window state passes from one test or row to the next.
class Form1Test : public QObject {
  Q_OBJECT

 private slots:
  // Runs after each test function and after each row of a data-driven one, also when a check
  // failed. By then the test's local form has been destroyed, so a window found here was left
  // behind by something else.
  void cleanup() { testing::VerifyNoWindowLeftOpen(); }

  // The values streamed into a row must follow the order and types of these columns, because Qt
  // Test checks them only when the test runs. A plain string literal is turned into a QString,
  // which is why the rows need no conversions.
  void editionLooks_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<int>("topHeight");
    QTest::addColumn<QString>("acknowledgement");
    QTest::addColumn<QString>("sourceLabel");
    QTest::addColumn<QString>("destinationLabel");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("destinationButton");
    QTest::addColumn<QString>("convertButton");
    QTest::addColumn<bool>("rules");
    QTest::addColumn<bool>("logWraps");
    QTest::addColumn<QString>("heading");

    const QString purchaseAck = "Rozumiem zagrożenia wynikające z niewłaściwego użycia";
    // The comparison is letter for letter and this text differs from purchaseAck in its second
    // word, so the two constants cannot be merged.
    const QString documentAck = "Rozumiem zagorżenia wynikające z niewłaściwego użycia";
    // The two literals are joined with nothing between them, so the space ending the first one is
    // needed. The double space before "w programie" is part of the expected text too.
    const QString purchaseNote =
        "Konwersja zborów zakupu do nowej wersji  w programie Tolmar 3.00, w przypadku, gdy w programie Tolmar "
        "wersja 2.00 użyto dodatkowych stawek VAT do wprowadzenia stawek 23% i 8%";
    const QString salesHeading = "Zamiania stawki VAT w dokumentach sprzedaży";
    QTest::newRow("purchase-convert")
        << "purchase-convert" << "Konwersja zakupów" << QSize(399, 615) << 105 << purchaseAck << "lbl_1" << "lbl_2"
        << ".... WSKAŻ ..." << "Dest" << "KONWERTUJ!" << false
        << false << purchaseNote;
    // Shares the texts and label names of the row above, but is 30 wider (429 against 399) and has
    // the rule boxes.
    QTest::newRow("purchase-convert-export")
        << "purchase-convert-export" << "Konwersja zakupów Wersja Exportowa" << QSize(429, 615) << 105 << purchaseAck
        << "lbl_1" << "lbl_2" << ".... WSKAŻ ..." << "Dest" << "KONWERTUJ!" << true << false
        << purchaseNote;
    QTest::newRow("transfer-convert")
        << "transfer-convert" << "Konwerter dokumentów międzymagazynowych" << QSize(458, 656) << 81 << documentAck
        << "lbl_5" << "lbl_6" << "... WSKAŻ ..." << "Destination" << "DO DZIEŁA!" << true << true
        << "Zamiania stawki VAT w dokumentach międzymagazynowych";
    QTest::newRow("sales-convert") << "sales-convert" << "Form1" << QSize(458, 656) << 81 << documentAck << "lbl_5"
                                   << "lbl_6" << "... WSKAŻ ..." << "Destination" << "DO DZIEŁA!"
                                   << true << true << salesHeading;
    // The caption ends in a space, and the comparison counts it.
    QTest::newRow("sales-convert-export")
        << "sales-convert-export" << "Konwerter sprzedaży Wersja EXPORTOWA " << QSize(458, 656) << 81 << documentAck
        << "lbl_5" << "lbl_6" << "... WSKAŻ ..." << "Destination" << "DO DZIEŁA!" << true << true
        << salesHeading;
  }

  void editionLooks() {
    QFETCH(QString, program);
    QFETCH(QString, caption);
    QFETCH(QSize, outer);
    QFETCH(int, topHeight);
    QFETCH(QString, acknowledgement);
    QFETCH(QString, sourceLabel);
    QFETCH(QString, destinationLabel);
    QFETCH(QString, placeholder);
    QFETCH(QString, destinationButton);
    QFETCH(QString, convertButton);
    QFETCH(bool, rules);
    QFETCH(bool, logWraps);
    QFETCH(QString, heading);

    // The window is never shown here, so every value checked below is what the constructor alone
    // has set up.
    TForm1 form(EditionOf(program), testing::TestLocale());

    QCOMPARE(form.objectName(), QString("Form1"));
    QCOMPARE(form.windowTitle(), caption);
    // QWidget::size() leaves out the window frame, so the fixed frame measures are added to reach
    // the outer size in the table. The result therefore does not depend on the frame the desktop
    // running the test would draw.
    QCOMPARE(form.size() + QSize(kOriginalFrame.Width, kOriginalFrame.Height), outer);
    QCOMPARE(Control(form, "pnl_1")->height(), topHeight);

    QCOMPARE(Control<QCheckBox>(form, "chk_1")->text(), acknowledgement);
    // The check box has to sit on pnl_1, which stays visible, because pnl_2 is hidden until the
    // box is ticked.
    QCOMPARE(Control<QCheckBox>(form, "chk_1")->parentWidget(), Control(form, "pnl_1"));
    QCOMPARE(Control<QPushButton>(form, "btn_2")->text(), QString("Source"));
    QCOMPARE(Control<QPushButton>(form, "btn_3")->text(), destinationButton);
    // The file buttons keep the layout's size, whatever minimum the style would give them.
    QCOMPARE(Control(form, "btn_2")->size(), QSize(75, 25));
    QCOMPARE(Control(form, "btn_3")->size(), QSize(75, 25));
    QCOMPARE(Control<QPushButton>(form, "btn_1")->text(), convertButton);
    auto* log = Control<TLogView>(form, "mmo_1");
    QCOMPARE(log->WordWrap(), logWraps);
    QCOMPARE(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(log->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(log->font(), form.font());

    // The two layouts name these labels differently, so the names come from the row. The null
    // check comes before the first use and reports which label is missing.
    for (const QString& name : {sourceLabel, destinationLabel}) {
      auto* label = form.findChild<QLabel*>(name);
      QVERIFY2(label, qPrintable(name));
      QCOMPARE(label->text(), placeholder);
      QCOMPARE(label->parentWidget(), Control(form, "pnl_2"));
    }
    // The equality works both ways: an edition with rules fails if one of these controls is
    // missing, and an edition without them fails if one is present.
    for (const char* name : {"ed_1", "ed_2", "ed_3", "ed_4", "lbl_7", "lbl_8", "lbl_9", "lbl_10"})
      QVERIFY2((Control(form, name) != nullptr) == rules, name);

    // The purchase explanation is the one label that wraps (onto three lines); the document
    // layout's heading sits where the explanation does.
    const bool purchase = program.startsWith("purchase");
    // Both purchase editions keep their long text in lbl_4, while the three document editions keep
    // their heading in lbl_3.
    auto* explanationOrHeading = Control<QLabel>(form, purchase ? "lbl_4" : "lbl_3");
    QCOMPARE(explanationOrHeading->text(), heading);
    QCOMPARE(explanationOrHeading->pos(), QPoint(8, 8));
    // The name pattern picks every label called lbl_ something, wherever it is nested, so a label
    // added later under such a name is held to the no-wrap rule as well.
    for (QLabel* label : form.findChildren<QLabel*>(QRegularExpression("^lbl_"))) {
      const bool wraps = purchase && label->objectName() == "lbl_4";
      QCOMPARE(label->wordWrap(), wraps);
      if (wraps) {
        QCOMPARE(label->width(), 359);
        // Whole-number division allows for some spare height: with a line spacing of 16, any
        // height from 48 to 63 counts as three lines.
        QCOMPARE(label->height() / label->fontMetrics().lineSpacing(), 3);
      }
    }
  }

  void startState_data() { AddProgramRows(); }
  void startState() {
    QFETCH(QString, program);
    TForm1 form(EditionOf(program), testing::TestLocale());
    auto* date = Control<QDateEdit>(form, "dtp_1");
    // Has to be read before show(), because showing the window replaces this date with 1 January
    // 2011.
    QCOMPARE(date->date(), QDate(2011, 4, 18));  // as stored with the window

    form.show();
    QCOMPARE(date->date(), QDate(2011, 1, 1));
    QCOMPARE(date->text(), QString("01.01.2011"));
    QVERIFY(Control(form, "pnl_1")->isVisible());
    QVERIFY(!Control(form, "pnl_2")->isVisible());
    QVERIFY(!Control<QCheckBox>(form, "chk_1")->isChecked());
    QVERIFY(Control<TLogView>(form, "mmo_1")->Lines().Empty());
    // Editions without rules have no ed_ boxes, so looking them up unguarded would dereference
    // null.
    if (EditionOf(program).HasRules) {
      QStringList values;
      for (const char* name : {"ed_1", "ed_2", "ed_3", "ed_4"}) values << Control<QLineEdit>(form, name)->text();
      QCOMPARE(values, QStringList({"4", "0", "6", "0"}));
    }
    form.close();
  }

  void datePicker() {
    TForm1 form(EditionOf("sales-convert"), testing::TestLocale());
    auto* date = Control<QDateEdit>(form, "dtp_1");
    QVERIFY(date->calendarPopup());
    QCOMPARE(date->displayFormat(), QString("dd.MM.yyyy"));
    // QDateEdit by itself starts at 14 September 1752 and pulls earlier dates up to its minimum.
    // The window has to widen the range for the first day of year 1 to be accepted below.
    QCOMPARE(date->minimumDate(), QDate(1, 1, 1));
    QCOMPARE(date->maximumDate(), QDate(9999, 12, 31));
    date->setDate(QDate(1, 1, 1));
    QCOMPARE(date->date(), QDate(1, 1, 1));
  }

  void checkBoxShowsAndHidesTheWorkingPanelKeepingValues_data() { AddProgramRows(); }
  void checkBoxShowsAndHidesTheWorkingPanelKeepingValues() {
    QFETCH(QString, program);
    TForm1 form(EditionOf(program), testing::TestLocale());
    form.show();
    // Mouse events are sent only once the window is really on screen and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* box = Control<QCheckBox>(form, "chk_1");
    auto* panel = Control(form, "pnl_2");

    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(panel->isVisible());
    const bool rules = EditionOf(program).HasRules;
    // Both values differ from the starting ones (1 January and 0), so a panel that reset itself on
    // being hidden or shown again would be caught at the end.
    Control<QDateEdit>(form, "dtp_1")->setDate(QDate(2011, 3, 7));
    if (rules) Control<TNumericEdit>(form, "ed_2")->SetValue(9);

    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);  // the keyboard does what the mouse does
    QVERIFY(!box->isChecked());
    QVERIFY(!panel->isVisible());
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(panel->isVisible());

    QCOMPARE(Control<QDateEdit>(form, "dtp_1")->date(), QDate(2011, 3, 7));
    if (rules) QCOMPARE(Control<QLineEdit>(form, "ed_2")->text(), QString("9"));
    form.close();
  }

  // An ordinary QDateEdit uses Tab to step through day, month and year before it lets the focus
  // go. This test holds the picker to arrow keys for that, with Tab leaving it at once.
  void datePickerIsOneTabStop() {
    TForm1 form(EditionOf("transfer-convert"), testing::TestLocale());
    form.show();
    form.activateWindow();
    // Activation arrives later through the event loop, so it is polled for. Without an active
    // window the hasFocus() checks below could not succeed.
    QTRY_COMPARE(QApplication::activeWindow(), &form);
    // Opens the working panel first, since a hidden control cannot take the focus.
    Control<QCheckBox>(form, "chk_1")->click();
    auto* date = Control<QDateEdit>(form, "dtp_1");
    date->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(date->hasFocus());
    QCOMPARE(date->currentSection(), QDateTimeEdit::DaySection);

    // Left and Right move between the parts, and stop at either end.
    QTest::keyClick(date, Qt::Key_Right);
    QCOMPARE(date->currentSection(), QDateTimeEdit::MonthSection);
    // From the month, the first press reaches the year and the second has nowhere further to go.
    // The single Left that follows must then land on the month, which shows the extra press was
    // not stored up.
    QTest::keyClick(date, Qt::Key_Right);
    QTest::keyClick(date, Qt::Key_Right);
    QCOMPARE(date->currentSection(), QDateTimeEdit::YearSection);
    QTest::keyClick(date, Qt::Key_Left);
    QCOMPARE(date->currentSection(), QDateTimeEdit::MonthSection);
    // Only the month moves, from 1 January to 1 February 2011.
    QTest::keyClick(date, Qt::Key_Up);  // the part the user is on changes
    QCOMPARE(date->date(), QDate(2011, 2, 1));

    // From any part, one Tab leaves the picker and one Shift+Tab goes back before it.
    QTest::keyClick(date, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), Control(form, "ed_1"));
    // Goes back into the picker and steps to the month, so that Shift+Tab is tried from a middle
    // part and not from the first one, where leaving backwards would prove little.
    date->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(date->hasFocus());
    QTest::keyClick(date, Qt::Key_Right);
    QTest::keyClick(date, Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_COMPARE(QApplication::focusWidget(), Control(form, "btn_3"));
    form.close();
  }

  // One edition per layout is enough here, since the rows differ only in the layout and its label
  // names.
  void fileDialog_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("sourceLabel");
    QTest::addColumn<QString>("destinationLabel");
    QTest::newRow("purchase layout") << "purchase-convert" << "lbl_1" << "lbl_2";
    QTest::newRow("document layout") << "transfer-convert" << "lbl_5" << "lbl_6";
  }
  // Each answer is queued before the click that opens the dialog, because the label is checked as
  // soon as the click returns. The steps build on each other: the file chosen with btn_2 is what
  // btn_3 is then offered.
  void fileDialog() {
    QFETCH(QString, program);
    QFETCH(QString, sourceLabel);
    QFETCH(QString, destinationLabel);
    testing::ScratchFolder folder;
    const QString root = QString::fromStdString(folder.Root().string());
    TForm1 form(EditionOf(program), testing::TestLocale());
    form.show();
    Control<QCheckBox>(form, "chk_1")->click();
    auto* source = form.findChild<QLabel*>(sourceLabel);
    auto* destination = form.findChild<QLabel*>(destinationLabel);
    // Taken from the label itself because the two layouts use different placeholder texts.
    const QString placeholder = source->text();
    auto* dialog = Control<QFileDialog>(form, "od_1");
    QVERIFY(dialog);
    // AnyFile lets the user name a file that does not exist yet; ExistingFile would refuse new.dat
    // below.
    QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
    dialog->setDirectory(root);

    ModalAnswers answers;
    // Cancelled: the label keeps its placeholder.
    answers.Queue(ModalAnswers::Reject());
    QTest::mouseClick(Control(form, "btn_2"), Qt::LeftButton);
    QCOMPARE(source->text(), placeholder);

    // A typed name of a file that does not exist is taken with its full path.
    answers.Queue(ModalAnswers::TypeFileName("new.dat"));
    QTest::mouseClick(Control(form, "btn_2"), Qt::LeftButton);
    // The label shows the path with the platform's own separators, so on Windows the expected text
    // has backslashes.
    const QString chosen = QDir::toNativeSeparators(root + "/new.dat");
    QCOMPARE(source->text(), chosen);
    QCOMPARE(source->width(), source->sizeHint().width());  // the label grows with its path

    // The next opening starts from that file; accepted unchanged, both labels hold it.
    QString offered;
    // Reads the offered name before accepting, while the dialog is still open. The box is found by
    // the object name Qt gives it in its own file dialog, which a native dialog would not have.
    answers.Queue([&offered](QDialog& d) {
      offered = d.findChild<QLineEdit*>("fileNameEdit")->text();
      d.accept();
    });
    QTest::mouseClick(Control(form, "btn_3"), Qt::LeftButton);
    QCOMPARE(offered, QString("new.dat"));
    QCOMPARE(destination->text(), chosen);

    // Cancelling after a choice keeps the choice.
    answers.Queue(ModalAnswers::Reject());
    QTest::mouseClick(Control(form, "btn_3"), Qt::LeftButton);
    QCOMPARE(destination->text(), chosen);
    // Four answers were queued for four clicks, so none may be left over and no dialog may have
    // come up without one.
    QVERIFY(answers.AllUsed());
    QCOMPARE(answers.Unanswered(), 0);
    form.close();
  }

  void applicationTitle_data() {
    QTest::addColumn<QString>("programFile");
    QTest::addColumn<QString>("title");
    // The first letter stays small: it is kept as it is, not raised to a capital.
    QTest::newRow("bare name") << "purchase-convert" << "purchase-convert";
    QTest::newRow("folder dropped") << "/usr/bin/sales-convert-export" << "sales-convert-export";
    // Everything from the first stop on is cut, leaving Sales-Convert, and then all but the first
    // letter is lowered, giving Sales-convert.
    QTest::newRow("from the first full stop on") << "/opt/Sales-Convert.Export.bin" << "Sales-convert";
    QTest::newRow("first character kept, the rest lower") << "C:/Tools/PURCHASE.EXE" << "Purchase";
    QTest::newRow("letters beyond ASCII") << "/x/ŻÓŁW.exe" << "Żółw";
    // The first stop is also the first character, so the title is empty and the lowering step has
    // to cope with no letters.
    QTest::newRow("nothing before the stop") << "/x/.hidden" << "";
  }
  void applicationTitle() {
    QFETCH(QString, programFile);
    QFETCH(QString, title);
    QCOMPARE(ApplicationTitleOf(programFile), title);
  }

  // The expected text is the name of this test's own executable, so renaming the build target
  // means changing it here.
  void thisProgramsTitleComesFromItsFile() { QCOMPARE(ApplicationTitle(), QString("ui_form1_test")); }

  void qtTranslationsForTheUsersLanguage() {
    QTranslator* polish = LoadQtTranslations(*qApp, QLocale(QLocale::Polish, QLocale::Poland));
    QVERIFY(polish);
    // The box is never shown. Its buttons get their texts when it is created, so the translator
    // has to be installed before this line.
    QMessageBox box(QMessageBox::Question, "Pytanie", "?", QMessageBox::Yes | QMessageBox::No);
    QString yes = box.button(QMessageBox::Yes)->text();
    QString no = box.button(QMessageBox::No)->text();
    // The texts are copied before this, because removing a translator announces a language change
    // that can reset the buttons. The comparisons wait until after it, since a failing QCOMPARE
    // returns at once and would leave Polish installed for the tests that follow.
    QCoreApplication::removeTranslator(polish);
    delete polish;
    QCOMPARE(yes.remove('&'), QString("Tak"));
    QCOMPARE(no.remove('&'), QString("Nie"));
  }

  void qtDateFormat_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("qtFormat");
    QTest::newRow("iso") << "yyyy-MM-dd" << "yyyy-MM-dd";
    QTest::newRow("polish") << "dd.MM.yyyy" << "dd.MM.yyyy";
    QTest::newRow("short parts") << "d/M/yy" << "d/M/yy";
    QTest::newRow("quoted literal") << "dd.MM.yyyy 'r.'" << "dd.MM.yyyy 'r.'";
    // Qt would replace a bare h with the hour, so the translated format has to quote it.
    QTest::newRow("letter Qt would read as a token") << "dd-MM-yyyy h" << "dd-MM-yyyy 'h'";
    QTest::newRow("quote character") << "dd''MM''yyyy" << "dd''MM''yyyy";
    // Qt knows only yy and yyyy for the year, so a single y becomes yy and 5 January 2011 reads
    // 11/1/5.
    QTest::newRow("one-letter year") << "y/M/d" << "yy/M/d";
  }
  // Checks the translated format text first, then that Qt and TDatePattern write the same date
  // alike. The sample has a one-digit day and month, so d and dd give different results: 5/1/11
  // for d/M/yy, but 05.01.2011 for dd.MM.yyyy.
  void qtDateFormat() {
    QFETCH(QString, pattern);
    QFETCH(QString, qtFormat);
    const auto parsed = TDatePattern::Parse(pattern.toStdString());
    QVERIFY(parsed);
    QCOMPARE(QtDateFormat(*parsed), qtFormat);
    // The picker shows a date as the log lines do.
    QCOMPARE(QDate(2011, 1, 5).toString(qtFormat),
             QString::fromStdString(parsed->Format(TCalendarDate{2011, 1, 5})));
  }
};

// Creates the QApplication that the windows and qApp rely on. The moc include after it is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(Form1Test)
#include "form1_test.moc"
