// The boxes the window shows, drawn with Qt, the application title of this program and the date format.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "engine/file_pair_checks.h"
#include "engine/packed_date.h"

class QWidget;

namespace tolmar {

// The application title of a program file (the rule is ApplicationTitleOf's of the window model),
// its folder dropped as the system splits paths.
QString ApplicationTitleOf(const QString& programFilePath);
// The title of this program, from its own file. Nothing sets it otherwise.
QString ApplicationTitle();
// Makes the application title the name the desktop's task bar gives the program: the class of
// its windows (X11's WM_CLASS), which Qt takes from the application name.
void ShowApplicationTitleOnTheTaskBar();

// A notice: the text wrapped at most at half the screen's width, the application title as
// caption, no icon, one OK that Enter and Escape press; modal to the program, centred on the screen.
void ShowNotice(QWidget* owner, const QString& text);
// The standard error report: reportText (the failure's text with the full stop the report adds),
// the application title as caption, the stop icon and one OK.
void ShowStandardErrorReport(QWidget* owner, std::string_view utf8ReportText);

// The checks' message boxes, modal to the program, with the boxes' own captions, icons,
// buttons and default button.
class TQtMessageBoxes final : public IMessageBoxes {
 public:
  explicit TQtMessageBoxes(QWidget* owner) : owner_(owner) {}
  TBoxAnswer Show(const TMessageBox& box) override;

 private:
  QWidget* owner_;
};

// The Qt display format of a numeric short date pattern: its d, M and y tokens as they
// stand, every other letter quoted so that Qt shows it literally.
QString QtDateFormat(const TDatePattern& pattern);

}  // namespace tolmar
