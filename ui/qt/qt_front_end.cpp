// Qt drawings of the boxes the engine asks for, the batched log and the run's window services.
#include "ui/qt_front_end.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextCursor>

#include "engine/run_error.h"

namespace tolmar {

namespace {

// Enough lines to keep the memo's share of a run small, few enough to keep the gathered text small.
constexpr int kLinesPerBatch = 4096;

// A message box that opens in the middle of the screen rather than over its owner.
class TScreenCentredBox final : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);  // sizes the box
    if (event->spontaneous()) return;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->geometry().center());
    move(frame.topLeft());
  }
};

QString BoxText(const std::string& utf8) {
  // The checks write line breaks as CR LF; a label breaks on LF alone.
  return QString::fromStdString(utf8).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

int ShowBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
  TScreenCentredBox box(icon, caption, text, buttons, owner);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(defaultButton);
  box.setWindowModality(Qt::ApplicationModal);
  return box.exec();
}

}  // namespace

QString ApplicationTitleOf(const QString& programFilePath) {
  QString name = QFileInfo(programFilePath).fileName();
  const qsizetype stop = name.indexOf(u'.');
  if (stop >= 0) name.truncate(stop);
  if (name.isEmpty()) return name;
  return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle() { return ApplicationTitleOf(QCoreApplication::applicationFilePath()); }

void ShowNotice(QWidget* owner, const QString& text) {
  // With one button, that button is also the one Escape presses.
  ShowBox(owner, QMessageBox::NoIcon, ApplicationTitle(), text, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowStandardErrorReport(QWidget* owner, std::string_view failureText) {
  ShowBox(owner, QMessageBox::Critical, ApplicationTitle(),
          QString::fromStdString(StandardErrorReportText(failureText)), QMessageBox::Ok, QMessageBox::Ok);
}

TBoxAnswer TQtMessageBoxes::Show(const TMessageBox& box) {
  const QMessageBox::Icon icon = box.Icon == TBoxIcon::Question ? QMessageBox::Question : QMessageBox::Warning;
  const QString caption = QString::fromStdString(box.Caption);
  const QString text = BoxText(box.Text);
  if (box.Buttons == TBoxButtons::Ok) {
    ShowBox(owner_, icon, caption, text, QMessageBox::Ok, QMessageBox::Ok);
    return TBoxAnswer::Ok;
  }
  const QMessageBox::StandardButton defaultButton =
      box.DefaultButton == TBoxAnswer::Yes ? QMessageBox::Yes : QMessageBox::No;
  const int answer = ShowBox(owner_, icon, caption, text, QMessageBox::Yes | QMessageBox::No, defaultButton);
  return answer == QMessageBox::Yes ? TBoxAnswer::Yes : TBoxAnswer::No;
}

void TBatchedLog::Clear() {
  pending_.clear();
  pendingLines_ = 0;
  memo_.clear();
}

void TBatchedLog::Append(std::string_view utf8Line) {
  if (pendingLines_ > 0) pending_ += u'\n';
  pending_ += QString::fromUtf8(utf8Line.data(), static_cast<qsizetype>(utf8Line.size()));
  if (++pendingLines_ >= kLinesPerBatch) Insert();
}

void TBatchedLog::Insert() {
  if (pendingLines_ == 0) return;
  QTextCursor end(memo_.document());
  end.movePosition(QTextCursor::End);
  if (!memo_.document()->isEmpty()) end.insertBlock();
  end.insertText(pending_);
  pending_.clear();
  pendingLines_ = 0;
}

void TBatchedLog::Flush() {
  Insert();
  // The caret follows the last line, as after each line added to a memo.
  QTextCursor end = memo_.textCursor();
  end.movePosition(QTextCursor::End);
  memo_.setTextCursor(end);
  memo_.ensureCursorVisible();
}

TCalendarDate TWindowRunHost::CutoffDate() {
  const QDate date = cutoff_.date();
  return TCalendarDate{date.year(), date.month(), date.day()};
}

void TWindowRunHost::ShowNotice(std::string_view utf8Text) {
  log_.Flush();
  tolmar::ShowNotice(&owner_, QString::fromUtf8(utf8Text.data(), static_cast<qsizetype>(utf8Text.size())));
}

QString QtDateFormat(const TDatePattern& pattern) {
  const QString text = QString::fromStdString(pattern.Text());
  QString format;
  for (qsizetype i = 0; i < text.size();) {
    const QChar c = text[i];
    if (c == u'\'') {
      const qsizetype close = text.indexOf(u'\'', i + 1);
      const qsizetype end = close < 0 ? text.size() : close + 1;
      format += text.mid(i, end - i);  // Qt reads quoted text and '' as the pattern does
      i = end;
      continue;
    }
    if (c == u'd' || c == u'M' || c == u'y') {
      qsizetype run = 1;
      while (i + run < text.size() && text[i + run] == c) ++run;
      // Qt knows the year only as yy and yyyy; the pattern's y and yyy+ are their nearest.
      if (c == u'y') format += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
      else format += QString(run, c);
      i += run;
      continue;
    }
    if (c.isLetter()) {
      format += u'\'' + QString(c) + u'\'';
    } else {
      format += c;
    }
    ++i;
  }
  return format;
}

}  // namespace tolmar
