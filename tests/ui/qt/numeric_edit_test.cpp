// The rate identifier field: keystrokes taken and refused, and its text with and without the focus.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <cstddef>
#include <memory>

#include "engine/remap.h"
#include "tests/ui/rate_field_cases.h"
#include "tests/ui/qt/window_test_support.h"
#include "ui/qt/input_table.h"
#include "ui/qt/numeric_edit.h"

using tolmar::TNumericEdit;
namespace testing = tolmar::testing;


// Escape as the window's input table knows it.
const Qt::Key kEscape = static_cast<Qt::Key>(tolmar::QtKeyOf(tolmar::TKey::Escape));
namespace {

// The grouping character of kPolishSeparators as a QString, so 1234.5 without the focus reads "1",
// this space, "234,5".
const QString kNbsp = QString(QChar(0x00A0));

// A field beside a second focusable widget in a shown, active window.
class FieldWindow {
 public:
  explicit FieldWindow(const tolmar::TNumberSeparators& separators) {
    auto* layout = new QVBoxLayout(&window);
    field = new TNumericEdit(separators);
    other = new QLineEdit;
    // The other widget comes first, so that it has the focus when the window opens.
    layout->addWidget(other);
    // Adding the widgets to the layout makes them children of the window, which deletes them. The
    // plain pointers below own nothing.
    layout->addWidget(field);
    window.show();
    window.activateWindow();
    // Activation comes through the event loop, and a widget has the focus only in an active
    // window, so FocusField and FocusOther depend on this wait.
    QTRY_COMPARE(QApplication::activeWindow(), &window);
  }
  void FocusField() {
    field->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(field->hasFocus());
  }
  // Moving the focus away is how these tests make the field accept its text and show the grouped
  // form.
  void FocusOther() {
    other->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(!field->hasFocus());
  }

  QWidget window;
  TNumericEdit* field = nullptr;
  QLineEdit* other = nullptr;
};

}  // namespace

// Each test builds its own FieldWindow, so no value, caret or focus carries over from one test or
// table row to the next.
class NumericEditTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs after each test function and each data row, when the local FieldWindow is already
  // destroyed.
  void cleanup() { testing::VerifyNoWindowLeftOpen(); }

  // Row by row the field's rules' own table (tests/ui/rate_field_cases.h), typed as keys.
  void typedCharacters_data() {
    // The column carries the index of the case, not its contents. The test fetches the case from
    // the same table by that index, so the numbering must follow the table's order from 0.
    QTest::addColumn<int>("row");
    int row = 0;
    for (const testing::TRateTypingCase& c : testing::RateTypingCases()) QTest::newRow(c.Name) << row++;
  }

  void typedCharacters() {
    QFETCH(int, row);
    const testing::TRateTypingCase& c = testing::RateTypingCases()[static_cast<std::size_t>(row)];
    const QString start = QString::fromStdU16String(c.Start);

    FieldWindow window(c.Separators);
    window.FocusField();
    // The focus comes first, because gaining it may rewrite the text. The start text is then set
    // before the spy exists, so only typed keys count as refusals.
    window.field->setText(start);
    // The marker is npos and no usable position, so it is turned into the text's length. Cursor 3
    // in "12,56" puts the caret right after the comma.
    window.field->setCursorPosition(c.Cursor == testing::kCursorAtEnd ? start.size() : static_cast<int>(c.Cursor));
    QSignalSpy refusals(window.field, &TNumericEdit::KeystrokeRefused);

    QTest::keyClicks(window.field, QString::fromStdU16String(c.Keys));

    QCOMPARE(window.field->text(), QString::fromStdU16String(c.Expected));
    // A refused key must be reported once and must not stop the keys after it: "1x2y,3z4" leaves
    // "12,34" with 3 refusals.
    QCOMPARE(refusals.count(), c.Refused);
  }

  void selectionIsReplacedAndEditingKeysWork() {
    FieldWindow window(testing::kPolishSeparators);
    window.FocusField();
    window.field->setText("12,56");
    window.field->selectAll();
    // At the end of "12,56" a 7 would be refused as a third decimal. Here it replaces the whole
    // selection, so the rule must be applied to the resulting text "7".
    QTest::keyClicks(window.field, "7");
    QCOMPARE(window.field->text(), QString("7"));

    window.field->setText("12,56");
    // setText leaves the caret at the end. The first Backspace gives "12,5", Left moves between
    // the comma and the 5, and the second Backspace removes the comma.
    QTest::keyClick(window.field, Qt::Key_Backspace);
    QTest::keyClick(window.field, Qt::Key_Left);
    QTest::keyClick(window.field, Qt::Key_Backspace);
    QCOMPARE(window.field->text(), QString("125"));
  }

  void pastedTextObeysTheSameRule() {
    FieldWindow window(testing::kPolishSeparators);
    window.FocusField();
    window.field->setText("1");
    QApplication::clipboard()->setText("abc");
    QTest::keyClick(window.field, Qt::Key_V, Qt::ControlModifier);
    // A paste that breaks the rule leaves the text as it was. The next one lands at the caret
    // after the 1 and makes "1,25".
    QCOMPARE(window.field->text(), QString("1"));
    QApplication::clipboard()->setText(",25");
    QTest::keyClick(window.field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.field->text(), QString("1,25"));
  }

  void textWithAndWithoutFocus_data() {
    QTest::addColumn<int>("row");
    int row = 0;
    for (const testing::TRateTextCase& c : testing::RateTextCases()) QTest::newRow(c.Name) << row++;
  }

  void textWithAndWithoutFocus() {
    QFETCH(int, row);
    const testing::TRateTextCase& c = testing::RateTextCases()[static_cast<std::size_t>(row)];
    const QString unfocused = QString::fromStdU16String(c.Unfocused);
    const QString focused = QString::fromStdU16String(c.Focused);

    FieldWindow window(c.Separators);
    // The other widget has the focus here, so the field must show its grouped, rounded form at
    // once.
    window.field->SetValue(c.Value);
    QCOMPARE(window.field->text(), unfocused);
    // The window reads the rules from the texts: what is shown must read back as the value shown.
    QCOMPARE(static_cast<double>(tolmar::RuleValueFromText(unfocused.toStdString(), c.Separators)),
             static_cast<double>(c.ReadBack));

    window.FocusField();
    QCOMPARE(window.field->text(), focused);
    window.FocusOther();
    // Passing through the field without typing must bring back the same text, grouping included.
    QCOMPARE(window.field->text(), unfocused);
  }

  void leavingTheFieldAcceptsItsText() {
    FieldWindow window(testing::kPolishSeparators);
    window.FocusField();
    // The full stop types the Polish decimal comma, so the field holds "1234,5" before it is left.
    QTest::keyClicks(window.field, "1234.5");
    window.FocusOther();
    QCOMPARE(static_cast<double>(window.field->Value()), 1234.5);
    QCOMPARE(window.field->text(), "1" + kNbsp + "234,5");

    window.FocusField();
    // An empty field is accepted as 0 and not put back to the earlier 1234.5.
    window.field->clear();
    window.FocusOther();
    QCOMPARE(static_cast<double>(window.field->Value()), 0.0);
    QCOMPARE(window.field->text(), QString("0"));
  }

  void escapePutsBackTheLastAcceptedValue() {
    FieldWindow window(testing::kPolishSeparators);
    window.field->SetValue(4);
    window.FocusField();
    // Fixes the caret after the 4, so that the keys extend the text to "47,5" whatever gaining the
    // focus did to the caret or selection.
    window.field->setCursorPosition(1);
    QTest::keyClicks(window.field, "7,5");
    QCOMPARE(window.field->text(), QString("47,5"));
    QTest::keyClick(window.field, kEscape);
    QCOMPARE(window.field->text(), QString("4"));
    window.FocusOther();
    QCOMPARE(static_cast<double>(window.field->Value()), 4.0);

    // Enter accepts what was typed: Escape then goes back to that.
    window.FocusField();
    window.field->setText("9");
    QTest::keyClick(window.field, Qt::Key_Return);
    // setText alone accepts nothing. The last accepted value is still the 9 confirmed with Return,
    // and Escape must go back to it.
    window.field->setText("95");
    QTest::keyClick(window.field, kEscape);
    QCOMPARE(window.field->text(), QString("9"));
  }
};

QTEST_MAIN(NumericEditTest)
#include "numeric_edit_test.moc"
