// tolmar-window-bench: one edition's window driven as a user would, for bench/run.sh: the
// acknowledgement ticked, both files chosen in od_1, the convert button pressed, every box answered.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

#include "ui/model/form1_layout.h"
#include "ui/model/window_editions.h"
#include "ui/qt/form1.h"
#include "ui/qt/log_view.h"

namespace {

using tolmar::TWindowEdition;

constexpr const char* kUsage =
    "Usage: tolmar-window-bench EDITION SOURCE DESTINATION\n"
    "Starts EDITION's window (QT_QPA_PLATFORM=offscreen runs it without a screen), ticks chk_1,\n"
    "chooses SOURCE and DESTINATION in the file dialog, presses the convert button and answers\n"
    "every box: the overwrite question with Yes, any other box with its default button. Prints\n"
    "the time from the press to the end of the run and to the window painted after it, the log's\n"
    "line count, the resident memory and every box shown.\n"
    "Exit status: 0 the run ended with no warning or error box; 1 otherwise; 2 usage.\n";

// The process's resident memory now and at its peak, in KiB, where the system tells it; -1 elsewhere.
std::pair<long, long> ResidentKiB() {
  std::ifstream status("/proc/self/status");
  long now = -1;
  long peak = -1;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) now = std::stol(line.substr(6));
    if (line.rfind("VmHWM:", 0) == 0) peak = std::stol(line.substr(6));
  }
  return {now, peak};
}

// Answers whatever modal box or dialog is up, as the user at the keyboard would: the file
// dialog gets the path that is due, a question gets Yes, any other box its default button.
class TBoxAnswerer : public QObject {
 public:
  TBoxAnswerer() {
    // A zero timer fires only when events are served: inside a modal box, never during a run.
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &TBoxAnswerer::AnswerActiveBox);
    timer_.start();
  }

  void SetNextFile(const QString& path) { nextFile_ = path; }
  int WarningsAndErrors() const { return warningsAndErrors_; }

 private:
  void AnswerActiveBox() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) return ChooseFile(*dialog);
    if (auto* box = qobject_cast<QMessageBox*>(modal)) return Answer(*box);
    std::fprintf(stderr, "window-bench: closing an unexpected window \"%s\"\n", qPrintable(modal->windowTitle()));
    ++warningsAndErrors_;
    modal->close();
  }

  void ChooseFile(QFileDialog& dialog) {
    if (nextFile_.isEmpty()) {
      dialog.reject();
      return;
    }
    // The dialog shows its last choice in its name field; the new name replaces it there.
    dialog.selectFile(nextFile_);
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(nextFile_);
    nextFile_.clear();
    static_cast<QDialog&>(dialog).accept();  // QFileDialog's own accept, which checks the name
  }

  void Answer(QMessageBox& box) {
    const char* kind = "notice";
    if (box.icon() == QMessageBox::Critical) kind = "error report";
    if (box.icon() == QMessageBox::Warning) kind = "warning";
    if (box.icon() == QMessageBox::Question) kind = "question";
    std::printf("box: %s \"%s\": %s\n", kind, qPrintable(box.windowTitle()),
                qPrintable(box.text().replace(u'\n', u' ')));
    if (box.icon() == QMessageBox::Critical || box.icon() == QMessageBox::Warning) ++warningsAndErrors_;
    QAbstractButton* button = box.button(QMessageBox::Yes);
    if (button == nullptr) button = box.defaultButton();
    if (button == nullptr) button = box.button(QMessageBox::Ok);
    if (button != nullptr) {
      button->click();
    } else {
      box.close();
    }
  }

  QTimer timer_;
  QString nextFile_;
  int warningsAndErrors_ = 0;
};

template <typename Control>
Control* Find(QWidget& form, const char* name) {
  auto* control = form.findChild<Control*>(QLatin1String(name));
  if (control == nullptr) std::fprintf(stderr, "window-bench: the window has no %s\n", name);
  return control;
}

// Presses a file button and lets the answerer choose path in the dialog it opens.
bool ChooseFile(TBoxAnswerer& answerer, QPushButton& button, QLabel& pathLabel, const QString& path) {
  answerer.SetNextFile(path);
  QTest::mouseClick(&button, Qt::LeftButton);
  // A path too long for the label is shown shortened, and whole in its tooltip.
  const QString whole = pathLabel.toolTip().isEmpty() ? pathLabel.text() : pathLabel.toolTip();
  if (whole == QDir::toNativeSeparators(path)) return true;
  std::fprintf(stderr, "window-bench: %s shows \"%s\" after choosing \"%s\"\n", qPrintable(pathLabel.objectName()),
               qPrintable(whole), qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const TWindowEdition* edition = tolmar::FindWindowEdition(argv[1]);
  if (edition == nullptr) {
    std::fprintf(stderr, "window-bench: no edition %s\n%s", argv[1], kUsage);
    return 2;
  }
  // Qt keeps argc and argv: only the program's name is passed on, as in the five programs.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication application(qtArgc, qtArgv);
  const QString source = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
  const QString destination = QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath();

  tolmar::TForm1 form(*edition);
  form.show();
  QApplication::processEvents();
  TBoxAnswerer answerer;

  const tolmar::TResolvedLayout layout = tolmar::LayoutOf(*edition);
  const std::string sourceName(tolmar::ControlWithRole(layout, tolmar::TRole::SourcePath)->Name);
  const std::string destinationName(tolmar::ControlWithRole(layout, tolmar::TRole::DestinationPath)->Name);
  auto* chk_1 = Find<QCheckBox>(form, "chk_1");
  auto* btn_1 = Find<QPushButton>(form, "btn_1");
  auto* btn_2 = Find<QPushButton>(form, "btn_2");
  auto* btn_3 = Find<QPushButton>(form, "btn_3");
  auto* mmo_1 = Find<tolmar::TLogView>(form, "mmo_1");
  auto* sourceLabel = Find<QLabel>(form, sourceName.c_str());
  auto* destinationLabel = Find<QLabel>(form, destinationName.c_str());
  if (!chk_1 || !btn_1 || !btn_2 || !btn_3 || !mmo_1 || !sourceLabel || !destinationLabel) return 1;

  QTest::mouseClick(chk_1, Qt::LeftButton);
  if (!btn_1->isVisible()) {
    std::fputs("window-bench: ticking chk_1 did not show the working panel\n", stderr);
    return 1;
  }
  if (!ChooseFile(answerer, *btn_2, *sourceLabel, source) ||
      !ChooseFile(answerer, *btn_3, *destinationLabel, destination)) {
    return 1;
  }
  QApplication::processEvents();

  const auto [residentBefore, peakBefore] = ResidentKiB();
  QElapsedTimer clock;
  clock.start();
  QTest::mouseClick(btn_1, Qt::LeftButton);
  const qint64 runNs = clock.nsecsElapsed();
  // What the user then sees: the window laid out and painted again with the log's end.
  QApplication::processEvents();
  const qint64 shownNs = clock.nsecsElapsed();
  const auto [residentAfter, peakAfter] = ResidentKiB();

  const tolmar::TLogLines& log = mmo_1->Lines();
  std::size_t logBytes = 0;
  for (std::size_t i = 0; i < log.Count(); ++i) logBytes += log.Line(i).size();
  std::printf("window: %s, run %.3f s, painted %.3f s, log lines %zu, log bytes %zu\n", argv[1], runNs / 1e9,
              shownNs / 1e9, log.Count(), logBytes);
  std::printf("memory: resident before the press %ld KiB, after the run %ld KiB, peak %ld KiB (%ld KiB before)\n",
              residentBefore, residentAfter, peakAfter, peakBefore);
  return answerer.WarningsAndErrors() == 0 ? 0 : 1;
}
