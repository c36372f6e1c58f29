// What the main window decides, without a toolkit: its start, the acknowledgement, the file choices
// and the convert button's sequence, driven through the small interfaces a view implements.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/conversion_run.h"
#include "engine/defaults.h"
#include "engine/file_pair_checks.h"
#include "engine/packed_date.h"
#include "engine/platform/platform.h"
#include "engine/user_locale.h"
#include "engine/remap.h"
#include "ui/model/form1_layout.h"
#include "ui/model/log_lines.h"
#include "ui/model/window_editions.h"
#include "ui/model/window_input.h"

namespace tolmar {

// The date stored with the window; FormShow puts the default cut-off date (kDefaultCutoffDate) in
// its place before it is first seen.
inline constexpr TCalendarDate kStoredCutoffDate{2011, 4, 18};

// The boxes over the window, all modal to the whole program. The checks' boxes ("Błąd",
// "Pytanie") come through IMessageBoxes; the notice and the standard error report are captioned
// with the application title, which the view knows from its program file.
class IWindowBoxes : public IMessageBoxes {
 public:
  // No icon, one OK that Enter and Escape press; the text wrapped at most at half the screen's width.
  virtual void ShowNotice(std::string_view utf8Text) = 0;
  // The stop icon and one OK; reportText already has the full stop the report adds.
  virtual void ShowStandardErrorReport(std::string_view utf8ReportText) = 0;
};

// mmo_1, a view over the log's lines (TLogLines), which the presenter fills and empties. The
// window does not repaint during a run, so the view is told of new lines only before it can be
// seen again; nothing else writes to the lines.
class ILogView {
 public:
  virtual ~ILogView() = default;
  // The lines were emptied.
  virtual void ClearLog() = 0;
  // Lines were appended to `lines` since the view was last told.
  virtual void ShowLogLines(const TLogLines& lines) = 0;
  // Puts the caret on the last line and scrolls it into view, as after each line added to a memo.
  virtual void ShowLogEnd() = 0;
};

// dtp_1. A run reads the date when it starts and after each of its boxes, not for every record.
class ICutoffDateView {
 public:
  virtual ~ICutoffDateView() = default;
  virtual TCalendarDate CutoffDate() const = 0;
  virtual void SetCutoffDate(TCalendarDate date) = 0;
};

// The cursor that shows the program is busy: on while a run works, off whenever a box is up.
class IBusyCursor {
 public:
  virtual ~IBusyCursor() = default;
  virtual void SetBusy(bool busy) = 0;
};

enum class TPathLabel { Source, Destination };

// Everything else the presenter asks of the window.
class IForm1View : public IWindowBoxes, public ILogView, public ICutoffDateView, public IBusyCursor {
 public:
  // FormCreate's caption (UTF-8).
  virtual void SetCaption(std::string_view utf8Caption) = 0;
  virtual void ShowWorkPanel(bool visible) = 0;
  // Shows a path label's text, whole: the label grows to the right with it (ControlRect), and
  // only the window's edge cuts what passes it. The run uses the presenter's copy.
  virtual void ShowPathText(TPathLabel label, std::string_view utf8Path) = 0;
  // Opens od_1 with initialFile filled in (empty: none); the chosen file's name as the dialog
  // gives it, or nothing when the user cancelled. The presenter makes it a full path.
  virtual std::optional<std::string> ChooseFile(std::string_view utf8InitialFile) = 0;
  // The value a rate identifier field stands for now (TRateField::ValueNow); index 0 to 3 is
  // ed_1 to ed_4. Asked only in editions with rules (never with an index outside 0 to 3), once
  // per field per run.
  virtual TExtended RuleFieldValue(std::size_t index) = 0;
  // F1: the user guide in the system's browser, or a beep without one (OpenGuidePage).
  virtual void OpenGuide() = 0;
  // F4 or Alt+Down on dtp_1: its calendar drops down, the date unchanged until the user picks one
  // there. CloseCalendar: Escape in it closes it (the presenter then puts the date back as it was).
  virtual void OpenCalendar() = 0;
  virtual void CloseCalendar() = 0;
  // A key that a rate identifier field's rule takes (Escape, Enter: TRateField::Key); index 0 to 3
  // is ed_1 to ed_4.
  virtual void RateFieldKey(std::size_t index, const TKeyPress& key) = 0;
  // The name of the tab stop that has the keyboard focus; empty when none of them has it.
  virtual std::string FocusedControl() const = 0;
  // Gives the focus to the control of that name, or keeps it for the control until the window
  // is next active.
  virtual void FocusControl(std::string_view name) = 0;
};

// The log as the run fills it: each line goes straight into the lines, and the view hears of the
// new ones as a batch. Callers flush before anything that lets the user see the window (a box, a
// notice, the end of a run).
class TBatchedLog {
 public:
  TBatchedLog(TLogLines& lines, ILogView& view) : lines_(lines), view_(view) {}
  TBatchedLog(const TBatchedLog&) = delete;
  TBatchedLog& operator=(const TBatchedLog&) = delete;

  void Clear();
  void Append(std::string_view utf8Line);
  void Flush();

 private:
  TLogLines& lines_;
  ILogView& view_;
  std::size_t pendingLines_ = 0;  // appended since the view was last told
};

// The handlers of TForm1, named after their control and event. The view calls them from its
// events and draws what they ask for; it decides nothing itself.
class TForm1Presenter {
 public:
  TForm1Presenter(const TWindowEdition& edition, const TUserLocale& locale, IFileServices& files,
                  IForm1View& view);
  TForm1Presenter(const TForm1Presenter&) = delete;
  TForm1Presenter& operator=(const TForm1Presenter&) = delete;

  const TWindowEdition& Edition() const { return edition_; }
  const TResolvedLayout& Layout() const { return layout_; }
  const TUserLocale& Locale() const { return locale_; }

  // The value a rate identifier field starts with: its table value.
  TExtended StartValue(const TControlRow& ruleField) const;

  // The whole texts of the path labels: the placeholder until a file is chosen.
  const std::string& SourcePath() const { return sourcePath_; }
  const std::string& DestinationPath() const { return destinationPath_; }
  bool Running() const { return running_; }
  // The log's lines, which the log view shows.
  const TLogLines& LogLines() const { return logLines_; }

  void FormCreate();
  // Puts the shown cut-off date in place of the stored one and the focus on the first tab stop.
  void FormShow();

  // The view's input, as its one input table hands it over.
  // A click on a button or the box (checked: the box's state after it), by mouse or keyboard;
  // taken only where MayBePressed says so, and then handed to the control's handler.
  void Clicked(std::string_view name, bool checked = false);
  // A key pressed anywhere in the window, before any control sees it, where RouteKey sends it. True
  // when it is done with; false when it is the toolkit's own (typing, Tab, Space, the log's keys).
  bool KeyPressed(const TKeyPress& key);
  // A key pressed in dtp_1's open calendar, where RouteCalendarKey sends it; true when done with.
  bool CalendarKeyPressed(const TKeyPress& key);
  // The window lost or got the activation: the control that had the focus gets it back, as it
  // does after every box.
  void WindowDeactivated();
  void WindowActivated();
  void chk_1Click(bool checked);
  void btn_2Click();
  void btn_3Click();
  // Empties the log, checks the file pair, reads the two rules once and checks them
  // (ValidateRules), and runs the conversion to its end; the log is flushed before every box and
  // at the end, and a failure that ends the handler is shown in the standard error report. A
  // press while a run is up does nothing.
  void btn_1Click();
  // A failure that ended one of the view's own events: the standard error report, after which
  // the focus goes back where it was, as after every box.
  void ReportFailure(std::string_view failureText);

 private:
  void ChooseFile(TPathLabel label, std::string& path);
  void Convert();

  const TWindowEdition edition_;
  const TResolvedLayout layout_;
  const TUserLocale locale_;
  IFileServices& files_;
  IForm1View& view_;
  TLogLines logLines_;
  TBatchedLog log_;
  std::string sourcePath_;
  std::string destinationPath_;
  std::string lastChosenFile_;  // od_1's file name, kept between uses
  std::string keptFocus_;       // the control that had the focus when the window was left
  std::optional<TCalendarDate> dateBeforeCalendar_;  // dtp_1's date when the keyboard opened its calendar
  bool workPanelShown_ = false;
  bool running_ = false;
};

}  // namespace tolmar
