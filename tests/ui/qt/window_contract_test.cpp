// The window and log contracts run against the Qt view, offscreen: keys through QTest::keyClick on
// the window (the platform's own key path), the mouse through QTest, real boxes and a real file
// dialog answered as they come up.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QCheckBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>
#include <deque>
#include <utility>

#include "tests/ui/qt/window_test_support.h"
#include "tests/ui/contract/log_contract.h"
#include "tests/ui/contract/window_contract.h"
#include "ui/qt/input_table.h"
#include "ui/qt/log_view.h"
#include "ui/qt/form1.h"
#include "ui/qt/qt_front_end.h"

namespace tolmar::testing {
namespace {

// A string_view need not end in a zero, so the length is passed along with the pointer.
QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// Answers every box with its default button and od_1 with the next queued name, from the
// dialog's own event loop once it is up, and keeps what came.
class TDialogAnswers final : public QObject {
 public:
  TDialogAnswers() { qApp->installEventFilter(this); }
  ~TDialogAnswers() override { qApp->removeEventFilter(this); }

  // File names still to be given, oldest first. A file dialog that finds this empty is cancelled.
  std::deque<QString> Files;
  std::vector<TShownBox> Boxes;
  int FileDialogs = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (event->type() == QEvent::Show && dialog && dialog->isWindow())
      QMetaObject::invokeMethod(this, [this, target = QPointer<QDialog>(dialog)] { Answer(target); }, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
  }

 private:
  // Every visible dialog is closed one way or another, because a modal one left open would hold up
  // the key press that opened it.
  void Answer(QDialog* dialog) {
    if (!dialog || !dialog->isVisible()) return;
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
      // Stored before the click, which may close the box and let the program go on to the next
      // one.
      Boxes.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
      if (box->defaultButton()) {
        box->defaultButton()->click();
        return;
      }
      box->reject();
      return;
    }
    auto* files = qobject_cast<QFileDialog*>(dialog);
    if (files == nullptr) {
      dialog->reject();
      return;
    }
    // Counted before the name is looked for, so a dialog that gets cancelled for want of a name
    // counts as opened too.
    ++FileDialogs;
    auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (Files.empty() || name == nullptr) {
      files->reject();
      return;
    }
    name->setText(Files.front());
    // Taken off before Enter is sent, so a dialog opened as a consequence would get the next name.
    Files.pop_front();
    // Enter in the name field, as the user accepts a typed name.
    QTest::keyClick(name, Qt::Key_Return);
  }
};

// Carries out the window contract on a real TForm1. Controls are found by object name, input goes
// in as Qt events, and what the tests read comes from the widgets or from drawn pixels.
class TQtWindowDriver final : public IWindowDriver {
 public:
  // answers_ is built before form_, as the members are declared, so its filter is already in place
  // when the form is shown.
  explicit TQtWindowDriver(const TWindowEdition& edition) : form_(edition, TestLocale()), layout_(LayoutOf(edition)) {
    // As the program starts it.
    ShowApplicationTitleOnTheTaskBar();
    form_.show();
    form_.activateWindow();
    (void)QTest::qWaitForWindowActive(&form_);
  }
  ~TQtWindowDriver() override { form_.close(); }

  TScale Scale() override { return TScale{}; }
  TPixelSize ClientSize() override { return {form_.width(), form_.height()}; }
  void Resize(TPixelSize size) override {
    form_.resize(size.Width, size.Height);
    // Lets posted layout and resize events run before a test reads the geometry.
    QCoreApplication::processEvents();
  }
  bool Exists(std::string_view name) override { return Control(name) != nullptr; }
  // The position is relative to the parent widget, not to the window; ParentOf names that parent.
  // The control must exist, which Exists can tell beforehand.
  TRect RectOf(std::string_view name) override {
    const QRect rect = Control(name)->geometry();
    return {rect.x(), rect.y(), rect.width(), rect.height()};
  }
  std::string ParentOf(std::string_view name) override {
    return Control(name)->parentWidget()->objectName().toStdString();
  }
  // Also false for a control that is not hidden itself but sits in a hidden parent.
  bool IsShown(std::string_view name) override { return Control(name)->isVisible(); }
  // Check boxes and push buttons are both QAbstractButton. A control of any other kind than these
  // three gives an empty text.
  std::string Text(std::string_view name) override {
    QWidget* control = Control(name);
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text().toStdString();
    if (auto* field = qobject_cast<QLineEdit*>(control)) return field->text().toStdString();
    return {};
  }
  bool IsChecked(std::string_view name) override { return qobject_cast<QCheckBox*>(Control(name))->isChecked(); }
  TCalendarDate CutoffDate() override {
    const QDate date = form_.findChild<QDateEdit*>(QStringLiteral("dtp_1"))->date();
    return {date.year(), date.month(), date.day()};
  }
  bool CalendarOpen() override {
    const QCalendarWidget* calendar = form_.findChild<QDateEdit*>(QStringLiteral("dtp_1"))->calendarWidget();
    // Qt gives no calendar widget when the date field has no calendar popup, which counts as
    // closed.
    return calendar != nullptr && calendar->isVisible();
  }
  // The focus may sit on an inner part of a control, such as the editor inside a date field, so
  // the search climbs the parents to the first one with a row in the layout. Panels are passed
  // over. The result is "Form1" when only the form is reached, and empty when nothing in it has
  // the focus.
  std::string Focused() override {
    const TResolvedLayout& layout = layout_;
    for (QWidget* focused = QApplication::focusWidget(); focused; focused = focused->parentWidget()) {
      if (focused == &form_) return "Form1";
      const TControlRow* row = FindControl(layout, focused->objectName().toStdString());
      if (row && row->Kind != TControlKind::Panel) return std::string(row->Name);
    }
    return {};
  }
  // Shift+Tab is a key of its own in the contract but a modifier plus a key in Qt, so Shift is
  // added here. The key code comes from the window's own input table.
  void Press(TContractKey key) override {
    Qt::KeyboardModifiers modifiers;
    if (key == TContractKey::ShiftTab) modifiers |= Qt::ShiftModifier;
    if (HeldAlt(key)) modifiers |= Qt::AltModifier;
    const Qt::Key qtKey = static_cast<Qt::Key>(QtKeyOf(ModelKey(key)));
    // To the window, which hands it to its focused control or to an open popup (the calendar).
    QTest::keyClick(form_.windowHandle(), qtKey, modifiers);
    // A box or the dialog that came and went hands the activation back through the platform.
    (void)QTest::qWaitFor([this] { return QApplication::activeWindow() == &form_; }, 2000);
    // The wait above returns at once if the form is active and gives up after 2 seconds. Events
    // still posted are handled here, before the test looks at the result.
    QCoreApplication::processEvents();
  }
  // Width of the label's text when nothing cuts it off, for comparison with ShownInkWidth, which
  // measures what is left of it on the screen.
  int InkWidth(std::string_view name) override {
    auto* label = qobject_cast<QLabel*>(Control(name));
    // Drawn as QLabel draws it, left-aligned in its contents, on room enough never to cut it, in the
    // screen's own pixels (QT_SCALE_FACTOR makes more of them than the window's) and measured back
    // in the window's, a pixel begun counted whole.
    const QFontMetrics metrics(label->font());
    const QSize room(metrics.horizontalAdvance(label->text()) + 100, label->height() + 20);
    const qreal ratio = label->devicePixelRatioF();
    // The image has room times ratio real pixels. With the ratio set on it as well, the painter
    // can go on using the window's units.
    QImage image(room * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
      // The inner block ends the painter before the image's pixels are read.
      QPainter painter(&image);
      painter.setFont(label->font());
      painter.setPen(Qt::black);
      painter.drawText(QRect(QPoint(0, 0), QSize(room.width(), label->height())), Qt::AlignLeft | Qt::AlignVCenter,
                       label->text());
    }
    // Searched from the right, column by column; anything not pure white is ink, smoothed edges
    // included. At ratio 1.5 a last inked column of 150 gives 151 / 1.5 = 100.67, so 101.
    for (int x = image.width() - 1; x >= 0; --x)
      for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) != qRgb(255, 255, 255)) return static_cast<int>(std::ceil((x + 1) / ratio));
    return 0;
  }
  int ShownInkWidth(std::string_view name) override {
    // Pending repaints must be done first, or the grab would show the label's earlier text.
    QCoreApplication::processEvents();
    QWidget* label = Control(name);
    // What the window's backing store holds: what the platform puts on the screen.
    const QPoint origin = label->mapTo(&form_, QPoint(0, 0));
    // Up to the panels' frame at the window's right edge.
    const QImage shown = form_.screen()->grabWindow(form_.winId(), origin.x(), origin.y(),
                                                    form_.width() - 2 - origin.x(), label->height()).toImage();
    // A failed grab gives 0, the same as a label without ink.
    if (shown.isNull()) return 0;
    // Ink is whatever differs from the label's window colour, so this relies on the label standing
    // on a plain ground of that colour.
    const QRgb background = label->palette().color(QPalette::Window).rgb();
    for (int x = shown.width() - 1; x >= 0; --x)
      for (int y = 0; y < shown.height(); ++y)
        if (shown.pixel(x, y) != background) return x + 1;
    return 0;
  }
  TShownControl Shown(std::string_view name) override {
    QCoreApplication::processEvents();
    QWidget* control = Control(name);
    // The window drawn as it draws itself on the screen, in the screen's own pixels (QT_SCALE_FACTOR
    // makes more of them than the window's): the whole pixels inside the control's place there.
    const QImage shown = form_.grab().toImage();
    const qreal ratio = shown.devicePixelRatio();
    // The control's place in the window, scaled from window units to the pixels of the grabbed
    // image.
    const QRectF place(QPointF(control->mapTo(&form_, QPoint(0, 0))) * ratio, QSizeF(control->size()) * ratio);
    const int left = static_cast<int>(std::ceil(place.left()));
    const int top = static_cast<int>(std::ceil(place.top()));
    TShownControl seen;
    // Both edges are rounded up, so adjoining controls neither share a column nor leave one out.
    // At ratio 1.5 a control at x 11, 21 wide, spans 16.5 to 48: left is 17 and the width 31.
    seen.Width = static_cast<int>(std::ceil(place.right())) - left;
    seen.Height = static_cast<int>(std::ceil(place.bottom())) - top;
    // Row after row from the top, so pixel (x, y) is at y * Width + x. The mask drops the alpha
    // byte and keeps the colour.
    for (int y = 0; y < seen.Height; ++y)
      for (int x = 0; x < seen.Width; ++x) seen.Pixels.push_back(shown.pixel(left + x, top + y) & 0xFFFFFF);
    seen.PixelsPerUnit = ratio;
    // Face is the colour around the control, taken from its parent; Ground is the control's own
    // base colour. Both are masked like the pixels, so they compare directly.
    seen.Face = control->parentWidget()->palette().color(QPalette::Window).rgb() & 0xFFFFFF;
    seen.Ground = control->palette().color(QPalette::Base).rgb() & 0xFFFFFF;
    return seen;
  }
  std::string AccessibleName(std::string_view name) override {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Control(name));
    return accessible ? accessible->text(QAccessible::Name).toStdString() : std::string();
  }
  std::string AccessibleDescription(std::string_view name) override {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Control(name));
    return accessible ? accessible->text(QAccessible::Description).toStdString() : std::string();
  }
  std::string TaskBarTitle() override { return QCoreApplication::applicationName().toStdString(); }
  std::string ApplicationTitle() override { return tolmar::ApplicationTitle().toStdString(); }
  void QueueChosenFile(const std::string& path) override { answers_.Files.push_back(QString::fromStdString(path)); }
  // Hands over the boxes seen since the last call and leaves the list empty. FileDialogsOpened is
  // different: its count runs on for the driver's whole life.
  std::vector<TShownBox> TakeShownBoxes() override { return std::exchange(answers_.Boxes, {}); }
  int FileDialogsOpened() override { return answers_.FileDialogs; }

 private:
  // Searches the whole tree below the form and gives null for an unknown name. Text is written
  // with its namespace because the member function of that name would hide it.
  QWidget* Control(std::string_view name) { return form_.findChild<QWidget*>(tolmar::testing::Text(name)); }

  // Must stay ahead of form_: members are destroyed in reverse order, so dialogs are still
  // answered while the form closes and goes away.
  TDialogAnswers answers_;
  TForm1 form_;
  TResolvedLayout layout_;
};

// The log in a window of its own, beside a button that has the focus at first.
class TQtLogDriver final : public ILogDriver {
 public:
  TQtLogDriver(bool wordWrap, TPixelSize size) : view_(lines_, wordWrap, &frame_) {
    frame_.setFont(WindowFont());
    // The button and the view are both children of the frame and members of this class; the member
    // order below keeps the frame from deleting them.
    other_.setParent(&frame_);
    other_.setGeometry(0, 0, 75, 25);
    view_.setGeometry(0, 30, size.Width, size.Height);
    frame_.resize(size.Width + 20, size.Height + 40);
    frame_.show();
    frame_.activateWindow();
    (void)QTest::qWaitForWindowActive(&frame_);
    // The log starts without the focus, so a test can tell whether a click or a key brings it
    // there.
    other_.setFocus();
  }
  ~TQtLogDriver() override { frame_.close(); }

  TLogLines& Lines() override { return lines_; }
  // A test changes the log through Lines() and then reports the change here; the view is told
  // separately from the lines.
  void Follow(TLogChange change) override {
    view_.Follow(change);
  }
  const TLogViewState& State() override { return view_.State(); }
  TScrollBarState ScrollBar() override {
    const QScrollBar* bar = view_.verticalScrollBar();
    return {static_cast<std::size_t>(bar->maximum()), static_cast<std::size_t>(bar->pageStep()),
            static_cast<std::size_t>(bar->value())};
  }
  int LineHeight(std::size_t line) override { return view_.LineRect(line).height(); }
  int RowHeight() override { return view_.fontMetrics().lineSpacing(); }
  int TextAreaHeight() override { return view_.viewport()->height(); }
  bool HasFocus() override { return view_.hasFocus(); }
  bool HasHorizontalScrollBar() override { return view_.horizontalScrollBar()->isVisible(); }

  // Keys go to the frame's window, which passes them to the focused widget, so they reach the log
  // only once it has the focus.
  void Press(TKey key, bool shift, bool control) override {
    Qt::KeyboardModifiers modifiers;
    if (shift) modifiers |= Qt::ShiftModifier;
    if (control) modifiers |= Qt::ControlModifier;
    // TKey::Other is sent as the X key without asking the table, so with control held it arrives
    // as Ctrl+X.
    const int qtKey = key == TKey::Other ? Qt::Key_X : QtKeyOf(key);
    QTest::keyClick(frame_.windowHandle(), static_cast<Qt::Key>(qtKey), modifiers);
  }
  // y counts from the top of the view's text area, not of the frame. The fixed x of 20 keeps the
  // pointer inside the text.
  void MousePress(int y, bool shift) override {
    QTest::mousePress(view_.viewport(), Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier, QPoint(20, y));
  }
  void MouseMove(int y) override { QTest::mouseMove(view_.viewport(), QPoint(20, y)); }
  void MouseRelease(int y) override {
    QTest::mouseRelease(view_.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, y));
  }
  void WheelNotch(bool up) override {
    const QPoint inside = view_.viewport()->rect().center();
    // 120 is Qt's angle for one notch of an ordinary wheel, positive when turned away from the
    // user, which scrolls up.
    QWheelEvent wheel(inside, view_.viewport()->mapToGlobal(inside), QPoint(), QPoint(0, up ? 120 : -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view_.viewport(), &wheel);
  }
  void ScrollBarPageDown() override {
    QScrollBar* bar = view_.verticalScrollBar();
    // Three quarters down the bar lies below the slider only while the slider stands higher up.
    // There a click moves one page down.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() * 3 / 4));
  }
  // Runs the event loop while waiting, so timers go on firing; a plain sleep would hold them back.
  void Serve(int milliseconds) override { QTest::qWait(milliseconds); }
  std::string Clipboard() override { return QApplication::clipboard()->text().toStdString(); }
  void SetClipboard(const std::string& text) override { QApplication::clipboard()->setText(QString::fromStdString(text)); }

 private:
  // The frame is declared first and so destroyed last. By then the button and the view have
  // removed themselves from its children, and it does not delete them a second time. lines_
  // likewise outlives the view built on it.
  QWidget frame_;
  QPushButton other_{QStringLiteral("other")};
  TLogLines lines_;
  TLogView view_;
};

}  // namespace

// Gives the contract tests their window without showing them the Qt type. The caller owns the
// driver, and destroying it closes the window.
std::unique_ptr<IWindowDriver> OpenWindow(const TWindowEdition& edition) {
  return std::make_unique<TQtWindowDriver>(edition);
}

std::unique_ptr<ILogDriver> OpenLog(bool wordWrap, TPixelSize size) {
  return std::make_unique<TQtLogDriver>(wordWrap, size);
}

}  // namespace tolmar::testing

int main(int argc, char** argv) {
  // Qt picks its platform while QApplication is being built, so this has to come first. The tests
  // then need no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Has to exist before any test runs, because the drivers create widgets and install their event
  // filter on it.
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
