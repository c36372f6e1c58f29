// The check window contract run against the Qt view, offscreen: keys through QTest on the window
// (the platform's own key path), the mouse through QTest, the real folder and file dialogs answered
// as they come up, over the real scan of a generated folder.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <cmath>
#include <deque>

#include "engine/platform/platform.h"
#include "tests/support/test_support.h"
#include "tests/ui/check_window_fixture.h"
#include "tests/ui/contract/check_contract.h"
#include "tests/ui/qt/window_test_support.h"
#include "ui/qt/check_window.h"
#include "ui/qt/input_table.h"

namespace tolmar::testing {

// Stands in for the browser: QDesktopServices hands it every file URL it is asked to open.
class TGuideCatcher : public QObject {
  Q_OBJECT
 public:
  // Only the count is kept: GuidesOpened() reports how many pages were asked for, not which.
  int Opened = 0;
 public slots:
  // setUrlHandler is given this slot's name as the string "open" and looks it up at run time, so a
  // rename made here alone would still compile but no URL would arrive.
  void open(const QUrl&) { ++Opened; }
};

namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString QText(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// Answers each folder or file dialog with the next queued path (or cancels it) from the dialog's
// own event loop once it is up, and keeps its title.
class TDialogAnswers final : public QObject {
 public:
  // A filter on the application sees the events of its widgets, so a dialog the window creates for
  // itself is caught without the test holding a pointer to it.
  TDialogAnswers() { qApp->installEventFilter(this); }
  ~TDialogAnswers() override { qApp->removeEventFilter(this); }

  // The front answers the next dialog. A nullopt cancels it, and so does an empty queue, so a
  // dialog nobody expected closes instead of blocking the test in its modal loop.
  std::deque<std::optional<QString>> Answers;
  // In the order the dialogs were answered, cancelled ones included.
  std::vector<std::string> Titles;

 protected:
  // Watches without interfering: the event goes on to the dialog as usual, and the answer is only
  // queued here.
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<QFileDialog*>(watched);
    // The Show event comes while the dialog is still being brought up, before its own loop runs.
    // The queued call waits for that loop, and the QPointer turns null if the dialog is destroyed
    // in the meantime.
    if (event->type() == QEvent::Show && dialog != nullptr)
      QMetaObject::invokeMethod(this, [this, target = QPointer<QFileDialog>(dialog)] { Answer(target); },
                                Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
  }

 private:
  void Answer(QFileDialog* dialog) {
    // A dialog gone or hidden before the queued call ran uses up no answer and leaves no title.
    if (dialog == nullptr || !dialog->isVisible()) return;
    Titles.push_back(dialog->windowTitle().toStdString());
    // Copied out before the pop, which destroys the queue's own element.
    const std::optional<QString> answer = Answers.empty() ? std::nullopt : Answers.front();
    if (!Answers.empty()) Answers.pop_front();
    // The object name of the file name field in Qt's own widget dialog. Without that field the
    // dialog is cancelled, although its answer has already left the queue.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!answer || name == nullptr) {
      dialog->reject();
      return;
    }
    dialog->selectFile(*answer);
    // QFileDialog declares accept() protected while QDialog has it public. The call is virtual, so
    // the file dialog's own version still runs, with its handling of the chosen name.
    static_cast<QDialog*>(dialog)->accept();
  }
};

// The rightmost ink of text drawn with font on room enough never to cut it, in the screen's own
// pixels measured back in the window's, a pixel begun counted whole.
int InkOf(const QString& text, const QFont& font, qreal ratio) {
  const QFontMetrics metrics(font);
  const QSize room(metrics.horizontalAdvance(text) + 100, metrics.height() + 20);
  // Sized in device pixels: a room of 200 by 40 at ratio 1.5 gives an image of 300 by 60.
  QImage image(room * ratio, QImage::Format_RGB32);
  // With the ratio set on the image, the painter below works in the window's units and the glyphs
  // are rasterised at the screen's scale.
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  {
    // The enclosing braces end the painter before the image's pixels are read.
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(QPoint(0, 0), room), Qt::AlignLeft | Qt::AlignVCenter, text);
  }
  // Columns are searched from the right, and the first pixel that is not pure white ends the
  // search, so faint antialiased edges count as ink. With ratio 1.5 and the last ink in column
  // 100, 101 / 1.5 = 67.3 gives 68.
  for (int x = image.width() - 1; x >= 0; --x)
    for (int y = 0; y < image.height(); ++y)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) return static_cast<int>(std::ceil((x + 1) / ratio));
  // Text that leaves no ink, such as an empty string, has width 0.
  return 0;
}

// Turns the contract's requests into Qt events on a real TCheckWindow and reads the answers back
// from its widgets. Methods that change something run the pending events before they return, so
// the next query sees the settled window.
class TQtCheckDriver final : public ICheckWindowDriver {
 public:
  // The URL handler is in place before the window exists, and the window is active before Start(),
  // so focus and keys behave from the first scan on.
  explicit TQtCheckDriver(const std::vector<std::string>& paths) {
    // The page lies in the same folder as the tolmar-check path given to the window below. Its
    // content does not matter, since the catcher takes the URL and no browser reads it.
    QFile page(QDir(QText(Utf8(programs_.Root()))).filePath(QStringLiteral("przewodnik.html")));
    if (page.open(QIODevice::WriteOnly)) page.close();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &guide_, "open");
    window_ = std::make_unique<TCheckWindow>(TestLocale(), work_, settings_, programs_.Root() / "tolmar-check");
    window_->show();
    window_->activateWindow();
    (void)QTest::qWaitForWindowActive(window_.get());
    QStringList given;
    for (const std::string& path : paths) given << QText(path);
    window_->Start(given);
    // When the first path ends in "hold" the constructor returns with the scan still under way,
    // and the test goes on with WaitUntilHolding(). Waiting here would keep the test from seeing
    // the window during the scan.
    if (paths.empty() || !paths.front().ends_with("hold")) WaitForWork();
  }
  // The window goes first, while the work, settings and answers it may use are still alive. The
  // handler is removed before guide_ is destroyed, so Qt keeps no pointer to a dead object.
  ~TQtCheckDriver() override {
    window_.reset();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  }

  TCheckMeasures Measures() override { return window_->Measures(); }
  TPixelSize ClientSize() override { return {window_->width(), window_->height()}; }
  void Resize(TPixelSize size) override {
    window_->resize(size.Width, size.Height);
    // Lets the layout follow the new size before a test asks for rectangles.
    QCoreApplication::processEvents();
  }
  std::string WindowTitle() override { return window_->windowTitle().toStdString(); }
  TRect RectOf(std::string_view name) override {
    // Widget geometry is relative to the control's parent, not to the screen.
    const QRect rect = Control(name)->geometry();
    return {rect.x(), rect.y(), rect.width(), rect.height()};
  }
  // isVisible() is also false when a parent is hidden, so this tells what is really on show rather
  // than the control's own flag.
  bool IsShown(std::string_view name) override { return Control(name)->isVisible(); }
  bool IsEnabled(std::string_view name) override { return Control(name)->isEnabled(); }
  std::string Text(std::string_view name) override {
    QWidget* control = Control(name);
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text().toStdString();
    if (auto* field = qobject_cast<QLineEdit*>(control)) return field->text().toStdString();
    if (auto* date = qobject_cast<QDateEdit*>(control)) return date->text().toStdString();
    if (auto* detail = qobject_cast<QPlainTextEdit*>(control)) {
      const QString text = detail->toPlainText();
      // An empty detail shows its placeholder on screen, so that is the text reported.
      return (text.isEmpty() ? detail->placeholderText() : text).toStdString();
    }
    // Kinds of control without a case above, the file list among them, have no single text.
    return {};
  }
  int InkWidth(std::string_view name) override {
    QWidget* control = Control(name);
    return InkOf(QString::fromStdString(Text(name)), control->font(), control->devicePixelRatioF());
  }
  bool ShowsWhole(std::string_view name) override {
    QWidget* control = Control(name);
    if (auto* label = qobject_cast<QLabel*>(control)) {
      // A label needs its full hinted width but only one line of its font in height. Other
      // controls must reach their size hint both ways, as it includes their frame and margins.
      return label->width() >= label->sizeHint().width() && label->height() >= label->fontMetrics().height();
    }
    return control->width() >= control->sizeHint().width() && control->height() >= control->sizeHint().height();
  }
  std::string AccessibleName(std::string_view name) override {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Control(name));
    return accessible ? accessible->text(QAccessible::Name).toStdString() : std::string();
  }
  std::string Focused() override {
    // Focus can sit in an inner widget, such as the line edit inside a date field, so the search
    // climbs to the nearest parent whose name FindCheckRow knows. Reaching the window itself, or
    // having no focus at all, gives an empty name.
    for (QWidget* focused = QApplication::focusWidget(); focused != nullptr; focused = focused->parentWidget()) {
      if (focused == window_.get()) return {};
      if (FindCheckRow(focused->objectName().toStdString()) != nullptr) return focused->objectName().toStdString();
    }
    return {};
  }
  void Deactivate() override {
    // Kept in a member so that the second window holds the activation until Activate() is called.
    other_ = std::make_unique<QWidget>();
    other_->show();
    other_->activateWindow();
    (void)QTest::qWaitForWindowActive(other_.get());
  }
  void Activate() override {
    window_->activateWindow();
    (void)QTest::qWaitForWindowActive(window_.get());
    // Removed only after the wait for the check window, so the activation passes straight from one
    // window to the other.
    other_.reset();
    QCoreApplication::processEvents();
  }
  // The first press goes to the native window handle, so Qt picks the receiver and handles
  // shortcuts as for a real key. The wait after the release lasts at most two seconds and its
  // result is dropped, so a key that closes the window does not stop the test here.
  void Press(TCheckKey key, int heldRepeats) override {
    const auto [qtKey, modifiers] = QtKey(key);
    QWindow* window = window_->windowHandle();
    QTest::keyPress(window, qtKey, modifiers);
    for (int i = 0; i < heldRepeats; ++i) {
      // The system's repeat of a held key: what the platform hands the focused control.
      QKeyEvent repeat(QEvent::KeyPress, qtKey, modifiers, QString(), true);
      // The focus is asked for again at each repeat, because the press before it may have moved
      // it.
      if (QWidget* focused = QApplication::focusWidget()) QCoreApplication::sendEvent(focused, &repeat);
    }
    QTest::keyRelease(window, qtKey, modifiers);
    // A dialog that came and went hands the activation back through the platform.
    (void)QTest::qWaitFor([this] { return QApplication::activeWindow() == window_.get(); }, 2000);
    QCoreApplication::processEvents();
  }
  void Type(std::string_view utf8) override {
    QTest::keyClicks(QApplication::focusWidget(), QText(utf8));
    QCoreApplication::processEvents();
  }
  void Click(std::string_view name) override {
    QWidget* control = Control(name);
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    QCoreApplication::processEvents();
  }
  void ClickColumnHeader(TCheckColumn column) override {
    QHeaderView* header = List()->header();
    const int section = static_cast<int>(column);
    // The middle of the section, away from the edges where a press would start a column resize. A
    // section starting at 120 and 80 wide is clicked at x = 160.
    const QPoint place(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                       header->height() / 2);
    // A header is a scroll area, and its mouse events arrive at the viewport, not at the header
    // widget.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, place);
    QCoreApplication::processEvents();
  }
  int RowCount() override { return List()->model()->rowCount(); }
  std::string Cell(int row, TCheckColumn column) override {
    const QAbstractItemModel* model = List()->model();
    return model->index(row, static_cast<int>(column)).data().toString().toStdString();
  }
  std::optional<int> SelectedRow() override {
    // selectedRows() returns one index per selected row, so a selected row counts once however
    // many columns it has.
    const QModelIndexList rows = List()->selectionModel()->selectedRows();
    if (rows.isEmpty()) return std::nullopt;
    return rows.front().row();
  }
  TSortShown SortShown() override {
    const QHeaderView* header = List()->header();
    // Read from the header's arrow, so it reports what the user sees. The cast relies on
    // TCheckColumn having the same numbering as the view's sections.
    return {static_cast<TCheckColumn>(header->sortIndicatorSection()),
            header->sortIndicatorOrder() == Qt::AscendingOrder};
  }
  int ColumnWidth(TCheckColumn column) override { return List()->header()->sectionSize(static_cast<int>(column)); }
  int ColumnTitleInk(TCheckColumn column) override {
    // The bare advance of the title in the header's font, without the header's padding or its sort
    // arrow.
    return QFontMetrics(List()->header()->font()).horizontalAdvance(QText(ColumnTitle(column)));
  }
  void AnswerNextDialog(std::optional<std::string> path) override {
    // Has to be called before the key or click that opens the dialog, since a dialog that finds
    // the queue empty is cancelled.
    answers_.Answers.push_back(path ? std::optional<QString>(QText(*path)) : std::nullopt);
  }
  std::vector<std::string> DialogTitles() override { return answers_.Titles; }
  void WaitForWork() override {
    const TCheckPresenter& presenter = window_->Presenter();
    // Two stages count as busy: the scan itself, and the reading of a file's report, recognised by
    // a first detail line that starts with "Czytanie".
    const auto busy = [&presenter] {
      return presenter.Scanning() ||
             (!presenter.DetailLines().empty() && presenter.DetailLines().front().starts_with("Czytanie"));
    };
    while (busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
  }
  int ScansStarted() override { return work_.Scans.load(); }
  int ScansRunning() override { return work_.Running.load(); }
  void WaitUntilHolding() override {
    // Waits for the work's own signal first, and only then lets the window catch up with its
    // events.
    work_.Holding.Wait();
    QCoreApplication::processEvents();
  }
  int GuidesOpened() override { return guide_.Opened; }
  void Close() override {
    // The closed window object stays alive until the driver is destroyed, so it can still be
    // queried. The 100 ms run the events that closing leaves behind.
    window_->close();
    QTest::qWait(100);
  }

 private:
  // Keys pass through QtKeyOf, the window's own input table, so the test and the window agree on
  // what Enter or Escape is. Shift+Tab is sent as Tab with the modifier.
  static std::pair<Qt::Key, Qt::KeyboardModifiers> QtKey(TCheckKey key) {
    switch (key) {
      case TCheckKey::Tab: return {static_cast<Qt::Key>(QtKeyOf(TKey::Tab)), Qt::NoModifier};
      case TCheckKey::ShiftTab: return {static_cast<Qt::Key>(QtKeyOf(TKey::Tab)), Qt::ShiftModifier};
      case TCheckKey::Escape: return {static_cast<Qt::Key>(QtKeyOf(TKey::Escape)), Qt::NoModifier};
      case TCheckKey::Enter: return {static_cast<Qt::Key>(QtKeyOf(TKey::Enter)), Qt::NoModifier};
      case TCheckKey::Space: return {static_cast<Qt::Key>(QtKeyOf(TKey::Space)), Qt::NoModifier};
      case TCheckKey::F1: return {static_cast<Qt::Key>(QtKeyOf(TKey::F1)), Qt::NoModifier};
      case TCheckKey::F5: return {static_cast<Qt::Key>(QtKeyOf(TKey::F5)), Qt::NoModifier};
      case TCheckKey::Home: return {static_cast<Qt::Key>(QtKeyOf(TKey::Home)), Qt::NoModifier};
      case TCheckKey::Down: return {static_cast<Qt::Key>(QtKeyOf(TKey::Down)), Qt::NoModifier};
    }
    // Reached only by a value outside the cases above. With no default case, a compiler that
    // checks switches can point out a new TCheckKey.
    return {Qt::Key_unknown, Qt::NoModifier};
  }
  static std::string Utf8(const std::filesystem::path& path) {
    // u8string() gives UTF-8 whatever the system's narrow encoding is; its char8_t units are
    // copied one by one into chars.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  }
  // An unknown name ends the whole run with its text, so callers use the result without a null
  // check.
  QWidget* Control(std::string_view name) {
    QWidget* control = window_->Control(name);
    if (control == nullptr) qFatal("no control %s", std::string(name).c_str());
    return control;
  }
  // The cast is unchecked and holds as long as the control named fileList is a QTreeView.
  QTreeView* List() { return static_cast<QTreeView*>(Control("fileList")); }

  // Declared first because settings_ builds its path from it; it is therefore also destroyed last,
  // after the settings have written their file.
  ScratchFolder programs_;
  // An ini file in the scratch folder keeps the user's own settings out of the test and gives each
  // driver an empty start.
  QSettings settings_{QDir(QString::fromStdString(Utf8(programs_.Root()))).filePath(QStringLiteral("ustawienia.ini")),
                      QSettings::IniFormat};
  // Must stay above work_, which is built from *real_.
  std::unique_ptr<ICheckWork> real_ = MakeCheckWork(SystemFileServices(), TestLocale().ShortDate);
  TCountingWork work_{*real_};
  TGuideCatcher guide_;
  TDialogAnswers answers_;
  std::unique_ptr<QWidget> other_;
  std::unique_ptr<TCheckWindow> window_;
};

}  // namespace

// A new driver per call, with its own folder, settings, counters and queue of answers, so no test
// sees what another left behind.
std::unique_ptr<ICheckWindowDriver> OpenCheckWindow(const std::vector<std::string>& paths) {
  return std::make_unique<TQtCheckDriver>(paths);
}

}  // namespace tolmar::testing

int main(int argc, char** argv) {
  // QApplication chooses its platform plugin while it is constructed, so the variable has to be
  // set before that line.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

#include "check_contract_test.moc"
