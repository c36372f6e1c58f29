// What the run and the checks need from the window, drawn with Qt: boxes, notices, the log, the title.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "engine/conversion_run.h"
#include "engine/file_pair_checks.h"

class QDateEdit;
class QPlainTextEdit;
class QWidget;

namespace tolmar {

// The application title of a program file: its name without folder and without everything
// from the first full stop on, every character after the first in lower case.
QString ApplicationTitleOf(const QString& programFilePath);
// The title of this program, from its own file. Nothing sets it otherwise.
QString ApplicationTitle();

// A notice: the text wrapped at most at half the screen's width, the application title as
// caption, no icon, one OK that Enter and Escape press; modal to the program, centred on the screen.
void ShowNotice(QWidget* owner, const QString& text);
// The standard error report: the failure's text after the full-stop rule, the application
// title as caption, the stop icon and one OK.
void ShowStandardErrorReport(QWidget* owner, std::string_view failureText);

// The checks' message boxes, modal to the program, with the boxes' own captions, icons,
// buttons and default button.
class TQtMessageBoxes final : public IMessageBoxes {
 public:
  explicit TQtMessageBoxes(QWidget* owner) : owner_(owner) {}
  TBoxAnswer Show(const TMessageBox& box) override;

 private:
  QWidget* owner_;
};

// The log. The window does not repaint during a run, so lines are gathered and handed to the
// memo in batches; Flush() puts every gathered line into it and shows its end. Callers flush
// before anything that lets the user see the window (a box, a notice, the end of a run).
class TBatchedLog {
 public:
  explicit TBatchedLog(QPlainTextEdit& memo) : memo_(memo) {}
  TBatchedLog(const TBatchedLog&) = delete;
  TBatchedLog& operator=(const TBatchedLog&) = delete;

  void Clear();
  void Append(std::string_view utf8Line);
  void Flush();

 private:
  void Insert();

  QPlainTextEdit& memo_;
  QString pending_;
  int pendingLines_ = 0;
};

// The window's side of a run: the date picker's date, the log and the notices.
class TWindowRunHost final : public IRunHost {
 public:
  TWindowRunHost(QWidget& owner, const QDateEdit& cutoff, TBatchedLog& log)
      : owner_(owner), cutoff_(cutoff), log_(log) {}
  TCalendarDate CutoffDate() override;
  void AppendLogLine(std::string_view utf8Line) override { log_.Append(utf8Line); }
  void ShowNotice(std::string_view utf8Text) override;

 private:
  QWidget& owner_;
  const QDateEdit& cutoff_;
  TBatchedLog& log_;
};

// The Qt display format of a numeric short date pattern: its d, M and y tokens as they
// stand, every other letter quoted so that Qt shows it literally.
QString QtDateFormat(const TDatePattern& pattern);

}  // namespace tolmar
