// The modal dialog answerer of the window tests.
#include "tests/ui/qt/modal_answers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "ui/qt/log_view.h"

namespace tolmar::testing {

// Installed on the application object, the filter sees the events of all its widgets, so a dialog
// needs no registering before it opens.
ModalAnswers::ModalAnswers() { qApp->installEventFilter(this); }

ModalAnswers::~ModalAnswers() { qApp->removeEventFilter(this); }

bool ModalAnswers::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    auto* dialog = qobject_cast<QDialog*>(watched);
    // A dialog embedded in another widget also gets a Show event, but it is no window and takes no
    // answer.
    if (dialog && dialog->isWindow()) {
      // Answered from the dialog's own event loop, once it is up.
      QMetaObject::invokeMethod(
          this, [this, target = QPointer<QDialog>(dialog)] { AnswerNow(target); }, Qt::QueuedConnection);
    }
  }
  // The event is only observed: the base class returns false, so the dialog still gets its Show.
  return QObject::eventFilter(watched, event);
}

void ModalAnswers::AnswerNow(QDialog* dialog) {
  // The guarded pointer is null if the dialog died before the queued call ran. A dialog gone or
  // hidden by then uses up no answer and is not counted.
  if (!dialog || !dialog->isVisible()) return;
  if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
    TSeenBox seen{box->windowTitle(), box->text(), box->icon(), {}, {}, -1};
    seen.BusyCursor = QGuiApplication::overrideCursor() != nullptr;
    if (log_) seen.LogLines = static_cast<int>(log_->Lines().Count());
    for (QAbstractButton* button : box->buttons()) seen.Buttons << button->text();
    if (box->defaultButton()) seen.DefaultButton = box->defaultButton()->text();
    // Kept before the answer runs, so a box that nobody queued an answer for still appears in
    // Boxes().
    boxes_.push_back(seen);
  }
  if (answers_.empty()) {
    ++unanswered_;
    dialog->reject();
    return;
  }
  const Answer answer = std::move(answers_.front());
  // The answer leaves the queue before it runs. If it makes another dialog open, the nested event
  // loop then finds the next answer at the front.
  answers_.pop_front();
  answer(*dialog);
}

ModalAnswers::Answer ModalAnswers::Press(Qt::Key key) {
  return [key](QDialog& dialog) {
    // A key goes to the widget that has the focus inside the box, as the user's would.
    QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    QTest::keyClick(target, key);
  };
}

ModalAnswers::Answer ModalAnswers::Click(QMessageBox::StandardButton button) {
  return [button](QDialog& dialog) {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    if (!box || !box->button(button)) {
      // QFAIL returns from the lambda, so the dialog must be closed first or its event loop would
      // keep the test waiting.
      dialog.reject();
      QFAIL("the box lacks the button to click");
    }
    box->button(button)->click();
  };
}

ModalAnswers::Answer ModalAnswers::Reject() {
  return [](QDialog& dialog) { dialog.reject(); };
}

ModalAnswers::Answer ModalAnswers::TypeFileName(const QString& text) {
  return [text](QDialog& dialog) {
    auto* nameField = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!nameField) {
      dialog.reject();
      QFAIL("the file dialog has no file name field");
    }
    nameField->setText(text);
    dialog.accept();
  };
}

}  // namespace tolmar::testing
