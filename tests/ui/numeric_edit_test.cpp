// The rate identifier field: keystrokes taken and refused, and its text with and without the focus.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "engine/remap.h"
#include "tests/ui/window_test_support.h"
#include "ui/qt/numeric_edit.h"

using tolmar::TNumberSeparators;
using tolmar::TNumericEdit;
namespace testing = tolmar::testing;

namespace {

const QString kNbsp = QString(QChar(0x00A0));

// Separators of three regional settings: Polish (comma, non-breaking space), English
// (point, comma) and German (comma, point).
TNumberSeparators Separators(const QString& name) {
  // The decimal separator comes first, the grouping one second. In UTF-8 the non-breaking space
  // takes two bytes, so a grouping separator has to be handled as text and not as a single char.
  if (name == u"pl") return {",", "\u00A0"};
  if (name == u"en") return {".", ","};
  if (name == u"de") return {",", "."};
  return {".", ""};  // the C locale: no grouping
}

// A field beside a second focusable widget in a shown, active window.
class FieldWindow {
 public:
  // The window owns the layout, and adding the widgets to it makes them the window's children.
  // They are therefore deleted with the window, and the two pointers must not be deleted by hand.
  explicit FieldWindow(const TNumberSeparators& separators) {
    auto* layout = new QVBoxLayout(&window);
    field = new TNumericEdit(separators);
    other = new QLineEdit;
    // The other widget comes first, so that it has the focus when the window opens.
    layout->addWidget(other);
    layout->addWidget(field);
    window.show();
    window.activateWindow();
    // Activation arrives through the event loop, and a widget reports no focus while its window is
    // inactive. Without this wait the focus checks in the tests could fail at random.
    QTRY_COMPARE(QApplication::activeWindow(), &window);
  }
  void FocusField() {
    // The reason matters: on a Tab reason a QLineEdit selects its whole text, and the first key
    // typed would replace it.
    field->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(field->hasFocus());
  }
  void FocusOther() {
    // Taking the focus away is also what makes the field accept its text, so tests call this
    // before they read Value.
    other->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(!field->hasFocus());
  }

  QWidget window;
  TNumericEdit* field = nullptr;
  QLineEdit* other = nullptr;
};

}  // namespace

// Qt Test runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data, if there is one. Because the class is declared in a source file, its generated code
// has to be included at the end.
class NumericEditTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs after every data row, when the row's local FieldWindow is already destroyed, so any
  // window still open was left behind by something else.
  void cleanup() { testing::VerifyNoWindowLeftOpen(); }

  void typedCharacters_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("cursor");  // -1: at the end
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("refused");

    QTest::newRow("pl digits") << "pl" << "" << -1 << "125" << "125" << 0;
    QTest::newRow("pl comma types the separator") << "pl" << "12" << -1 << "," << "12," << 0;
    // The point stands for the separator here because it has no other use in these settings. In
    // the German rows it is the grouping sign, and the same key is refused.
    QTest::newRow("pl point types the separator") << "pl" << "12" << -1 << "." << "12," << 0;
    QTest::newRow("pl two decimals") << "pl" << "12" << -1 << ".56" << "12,56" << 0;
    QTest::newRow("pl third decimal refused") << "pl" << "12,56" << -1 << "7" << "12,56" << 1;
    // Position 3 is just behind the comma. The result would be "12,756", so the rule looks at the
    // whole text that would arise, not at the end where decimals are usually typed.
    QTest::newRow("pl third decimal before the others refused") << "pl" << "12,56" << 3 << "7" << "12,56" << 1;
    QTest::newRow("pl digit before the separator") << "pl" << "2,56" << 0 << "1" << "12,56" << 0;
    QTest::newRow("pl letter refused") << "pl" << "4" << -1 << "a" << "4" << 1;
    QTest::newRow("pl second separator refused") << "pl" << "1,5" << -1 << "." << "1,5" << 1;
    QTest::newRow("pl separator first") << "pl" << "" << -1 << ",5" << ",5" << 0;
    QTest::newRow("pl minus first") << "pl" << "" << -1 << "-3" << "-3" << 0;
    QTest::newRow("pl minus after a digit refused") << "pl" << "3" << -1 << "-" << "3" << 1;
    QTest::newRow("pl second minus refused") << "pl" << "-" << -1 << "-" << "-" << 1;
    QTest::newRow("pl blank refused") << "pl" << "3" << -1 << " " << "3" << 1;
    QTest::newRow("pl plus refused") << "pl" << "" << -1 << "+" << "" << 1;
    // x, y and z are refused one by one, which makes three, and the keys between them still land
    // in order: 1, 2, comma, 3, 4.
    QTest::newRow("pl refusals change nothing between takes") << "pl" << "" << -1 << "1x2y,3z4" << "12,34" << 3;
    QTest::newRow("en point") << "en" << "12" << -1 << ".5" << "12.5" << 0;
    QTest::newRow("en comma is the grouping key, refused") << "en" << "12" << -1 << "," << "12" << 1;
    QTest::newRow("de comma") << "de" << "12" << -1 << ",25" << "12,25" << 0;
    QTest::newRow("de point is the grouping key, refused") << "de" << "12" << -1 << "." << "12" << 1;
  }

  void typedCharacters() {
    QFETCH(QString, locale);
    QFETCH(QString, start);
    QFETCH(int, cursor);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(int, refused);

    FieldWindow window(Separators(locale));
    // The focus comes first, because gaining it can rewrite the text: a value of 0 turns from "0"
    // into an empty field. The start text is set after that.
    window.FocusField();
    window.field->setText(start);
    window.field->setCursorPosition(cursor < 0 ? start.size() : cursor);
    // Attached after the start text is in place, so that it counts the refusals of the typed keys
    // alone.
    QSignalSpy refusals(window.field, &TNumericEdit::KeystrokeRefused);

    QTest::keyClicks(window.field, typed);

    QCOMPARE(window.field->text(), expected);
    QCOMPARE(refusals.count(), refused);
  }

  void selectionIsReplacedAndEditingKeysWork() {
    FieldWindow window(Separators("pl"));
    window.FocusField();
    window.field->setText("12,56");
    // The field already has two decimals, but the selection goes away with the same key, so the
    // digit is judged against an empty text.
    window.field->selectAll();
    QTest::keyClicks(window.field, "7");
    QCOMPARE(window.field->text(), QString("7"));

    window.field->setText("12,56");
    // From "12,56" the first Backspace leaves "12,5", Left moves between the comma and the 5, and
    // the second Backspace takes the comma, giving "125".
    QTest::keyClick(window.field, Qt::Key_Backspace);
    QTest::keyClick(window.field, Qt::Key_Left);
    QTest::keyClick(window.field, Qt::Key_Backspace);
    QCOMPARE(window.field->text(), QString("125"));
  }

  void pastedTextObeysTheSameRule() {
    FieldWindow window(Separators("pl"));
    window.FocusField();
    window.field->setText("1");
    // One unfit paste is dropped whole and leaves text and cursor as they were, which is why the
    // next paste lands behind the 1.
    QApplication::clipboard()->setText("abc");
    QTest::keyClick(window.field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.field->text(), QString("1"));
    QApplication::clipboard()->setText(",25");
    QTest::keyClick(window.field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.field->text(), QString("1,25"));
  }

  void textWithAndWithoutFocus_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("unfocused");
    QTest::addColumn<QString>("focused");
    // Differs from the value where the display rounds: 2.999 is shown as "3" and reads back as
    // 3.0.
    QTest::addColumn<double>("readBack");

    QTest::newRow("pl 4") << "pl" << 4.0 << "4" << "4" << 4.0;
    QTest::newRow("pl 0 is empty with the focus") << "pl" << 0.0 << "0" << "" << 0.0;
    QTest::newRow("pl grouping") << "pl" << 1234.5 << "1" + kNbsp + "234,5" << "1234,5" << 1234.5;
    QTest::newRow("pl negative, two groups") << "pl" << -1234567.25 << "-1" + kNbsp + "234" + kNbsp + "567,25"
                                             << "-1234567,25" << -1234567.25;
    QTest::newRow("pl fraction below one") << "pl" << 0.5 << "0,5" << "0,5" << 0.5;
    QTest::newRow("pl rounded to two decimals") << "pl" << 2.999 << "3" << "3" << 3.0;
    // The sign goes once the value rounds to zero. The field is not emptied on focus as it is for
    // 0.0, so the two cases must be kept apart although both show "0" without the focus.
    QTest::newRow("pl tiny negative shows no sign") << "pl" << -0.001 << "0" << "0" << 0.0;
    QTest::newRow("en grouping") << "en" << 1234.5 << "1,234.5" << "1234.5" << 1234.5;
    QTest::newRow("en three digits, no group") << "en" << 999.0 << "999" << "999" << 999.0;
    QTest::newRow("C no grouping") << "C" << 1234.5 << "1234.5" << "1234.5" << 1234.5;
  }

  void textWithAndWithoutFocus() {
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, unfocused);
    QFETCH(QString, focused);
    QFETCH(double, readBack);
    const TNumberSeparators separators = Separators(locale);

    FieldWindow window(separators);
    window.field->SetValue(value);
    QCOMPARE(window.field->text(), unfocused);
    // The window reads the rules from the texts: what is shown must read back as the value shown.
    QCOMPARE(static_cast<double>(tolmar::RuleValueFromText(unfocused.toStdString(), separators)), readBack);

    window.FocusField();
    QCOMPARE(window.field->text(), focused);
    // Entering and leaving without typing must bring back the same text, grouping included.
    window.FocusOther();
    QCOMPARE(window.field->text(), unfocused);
  }

  void leavingTheFieldAcceptsItsText() {
    FieldWindow window(Separators("pl"));
    window.FocusField();
    QTest::keyClicks(window.field, "1234.5");
    window.FocusOther();
    // QCOMPARE wants both sides of one type, hence the cast. The typed point became a comma, was
    // read as 1234.5 on leaving, and the text was then written again with its grouping.
    QCOMPARE(static_cast<double>(window.field->Value()), 1234.5);
    QCOMPARE(window.field->text(), "1" + kNbsp + "234,5");

    window.FocusField();
    // An emptied field is accepted as zero and shows "0" again, so leaving it blank does not keep
    // the earlier 1234.5.
    window.field->clear();
    window.FocusOther();
    QCOMPARE(static_cast<double>(window.field->Value()), 0.0);
    QCOMPARE(window.field->text(), QString("0"));
  }

  void escapePutsBackTheLastAcceptedValue() {
    FieldWindow window(Separators("pl"));
    window.field->SetValue(4);
    window.FocusField();
    // Puts the cursor behind the 4, so that the typed keys extend it to "47,5".
    window.field->setCursorPosition(1);
    QTest::keyClicks(window.field, "7,5");
    QCOMPARE(window.field->text(), QString("47,5"));
    QTest::keyClick(window.field, Qt::Key_Escape);
    QCOMPARE(window.field->text(), QString("4"));
    // Leaving accepts whatever text is there, so the value stays 4 only if Escape really restored
    // the text.
    window.FocusOther();
    QCOMPARE(static_cast<double>(window.field->Value()), 4.0);

    // Enter accepts what was typed: Escape then goes back to that.
    window.FocusField();
    window.field->setText("9");
    // Return accepts without moving the focus. The accepted value is now 9, so the Escape below
    // turns "95" into "9" and not into the earlier 4.
    QTest::keyClick(window.field, Qt::Key_Return);
    window.field->setText("95");
    QTest::keyClick(window.field, Qt::Key_Escape);
    QCOMPARE(window.field->text(), QString("9"));
  }
};

// Creates the QApplication before any test runs; widgets and the clipboard cannot be used without
// it.
QTEST_MAIN(NumericEditTest)
#include "numeric_edit_test.moc"
