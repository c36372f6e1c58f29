// Answers the modal dialogs that a test's action opens, in order, and keeps what each box showed.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

class QDialog;

namespace tolmar {
class TLogView;
}

namespace tolmar::testing {

// What a message box showed when it came up.
struct TSeenBox {
  QString Title;
  QString Text;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QStringList Buttons;    // texts of its buttons, in the box's order
  QString DefaultButton;  // text of the default button, empty when none
  int LogLines = -1;      // lines in the watched log at that moment (see WatchLog)
  bool BusyCursor = false;  // the program's busy cursor was up when the box came
};

// Every dialog shown while this object lives is handed, once it runs its own event loop, to the
// next queued answer; a dialog without an answer is counted and rejected so that no test hangs.
class ModalAnswers : public QObject {
 public:
  using Answer = std::function<void(QDialog& dialog)>;

  ModalAnswers();
  ~ModalAnswers() override;

  void Queue(Answer answer) { answers_.push_back(std::move(answer)); }
  // Counts the log's lines whenever a box comes up.
  void WatchLog(const TLogView* log) { log_ = log; }

  const std::vector<TSeenBox>& Boxes() const { return boxes_; }
  int Unanswered() const { return unanswered_; }
  bool AllUsed() const { return answers_.empty(); }

  // Answers that press a key on the box as a user would, or click a standard button.
  static Answer Press(Qt::Key key);
  static Answer Click(QMessageBox::StandardButton button);
  static Answer Reject();
  // For the file dialog: types text into its file name field and accepts.
  static Answer TypeFileName(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AnswerNow(QDialog* dialog);

  std::deque<Answer> answers_;
  std::vector<TSeenBox> boxes_;
  const TLogView* log_ = nullptr;
  int unanswered_ = 0;
};

}  // namespace tolmar::testing
