// Qt drawings of the boxes the window shows, and this program's application title.
#include "ui/qt/qt_front_end.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>

#include "ui/model/application_title.h"
#include "ui/model/window_input.h"

namespace tolmar {

namespace {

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
    const QRect area = screen->availableGeometry();
    const TRect frame = CentredIn(TRect{area.x(), area.y(), area.width(), area.height()},
                                  TPixelSize{frameGeometry().width(), frameGeometry().height()});
    move(frame.Left, frame.Top);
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
  const auto lower = [](std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toLower().toStdU16String();
  };
  return QString::fromStdU16String(
      tolmar::ApplicationTitleOf(QFileInfo(programFilePath).fileName().toStdU16String(), lower));
}

QString ApplicationTitle() { return ApplicationTitleOf(QCoreApplication::applicationFilePath()); }

void ShowApplicationTitleOnTheTaskBar() { QCoreApplication::setApplicationName(ApplicationTitle()); }

void ShowNotice(QWidget* owner, const QString& text) {
  // With one button, that button is also the one Escape presses.
  ShowBox(owner, QMessageBox::NoIcon, ApplicationTitle(), text, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowStandardErrorReport(QWidget* owner, std::string_view utf8ReportText) {
  ShowBox(owner, QMessageBox::Critical, ApplicationTitle(),
          QString::fromUtf8(utf8ReportText.data(), static_cast<qsizetype>(utf8ReportText.size())), QMessageBox::Ok,
          QMessageBox::Ok);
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
