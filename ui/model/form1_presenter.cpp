// The main window's handlers: what each event does, in which order, with which boxes.
#include "ui/model/form1_presenter.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <utility>

#include "engine/run_error.h"
#include "inspection/run_inputs.h"

namespace tolmar {

namespace {

// A box or the file dialog takes the focus while it is up; when it closes, the focus goes back
// to the control that had it, not to the window, and that control is the one the window's next
// activation gives it to (kept).
class TFocusKept {
 public:
  TFocusKept(IForm1View& view, std::string& kept) : view_(view), kept_(kept), name_(view.FocusedControl()) {}
  TFocusKept(const TFocusKept&) = delete;
  TFocusKept& operator=(const TFocusKept&) = delete;
  ~TFocusKept() {
    if (name_.empty()) return;
    kept_ = name_;
    view_.FocusControl(name_);
  }

 private:
  IForm1View& view_;
  std::string& kept_;
  std::string name_;
};

// The run's cut-off date. The picker cannot change while the window is busy, so it is read when
// the run takes the window: at the start and again after every box, which serves events while it
// is up. Each record gets the date the picker shows, without asking the view for every record
// (under Wine, a message to the picker took longer than the record's own work).
class TRunCutoffDate {
 public:
  explicit TRunCutoffDate(const ICutoffDateView& view) : view_(view), date_(view.CutoffDate()) {}
  void Reread() { date_ = view_.CutoffDate(); }
  TCalendarDate Date() const { return date_; }

 private:
  const ICutoffDateView& view_;
  TCalendarDate date_;
};

// The boxes of a run: before one comes up the log shows every line so far and the busy
// cursor goes, so that the user sees what led to it; it comes back when the box is closed.
class TRunBoxes final : public IMessageBoxes, public INotices {
 public:
  TRunBoxes(IForm1View& view, TBatchedLog& log, std::string& keptFocus, TRunCutoffDate& cutoff)
      : view_(view), log_(log), keptFocus_(keptFocus), cutoff_(cutoff) {}

  TBoxAnswer Show(const TMessageBox& box) override {
    Prepare();
    const TFocusKept focus(view_, keptFocus_);
    const TBoxAnswer answer = view_.Show(box);
    Resume();
    return answer;
  }
  void ShowNotice(std::string_view utf8Text) override {
    Prepare();
    const TFocusKept focus(view_, keptFocus_);
    view_.ShowNotice(utf8Text);
    Resume();
  }

 private:
  void Prepare() {
    log_.Flush();
    view_.SetBusy(false);
  }
  void Resume() {
    view_.SetBusy(true);
    cutoff_.Reread();
  }

  IForm1View& view_;
  TBatchedLog& log_;
  std::string& keptFocus_;
  TRunCutoffDate& cutoff_;
};

// The window's side of a run: the cut-off date, the log and the notices.
class TWindowRunHost final : public IRunHost {
 public:
  TWindowRunHost(const TRunCutoffDate& cutoff, TBatchedLog& log, INotices& notices)
      : cutoff_(cutoff), log_(log), notices_(notices) {}
  TCalendarDate CutoffDate() override { return cutoff_.Date(); }
  void RecordDone(const TRecordDone& record) override { log_.Append(record.LogLine); }
  void ShowNotice(std::string_view utf8Text) override { notices_.ShowNotice(utf8Text); }

 private:
  const TRunCutoffDate& cutoff_;
  TBatchedLog& log_;
  INotices& notices_;
};

}  // namespace

void TBatchedLog::Clear() {
  lines_.Clear();
  pendingLines_ = 0;
  view_.ClearLog();
}

void TBatchedLog::Append(std::string_view utf8Line) {
  lines_.Append(utf8Line);
  ++pendingLines_;
}

void TBatchedLog::Flush() {
  if (pendingLines_ > 0) view_.ShowLogLines(lines_);
  pendingLines_ = 0;
  view_.ShowLogEnd();
}

TForm1Presenter::TForm1Presenter(const TWindowEdition& edition, const TUserLocale& locale, IFileServices& files,
                                 IForm1View& view)
    : edition_(edition),
      layout_(LayoutOf(edition)),
      locale_(locale),
      files_(files),
      view_(view),
      log_(logLines_, view),
      sourcePath_(layout_.Placeholder),
      destinationPath_(layout_.Placeholder) {
  assert(edition_.Profile != nullptr && "a window edition names no edition of the table");
}

void TForm1Presenter::FormCreate() {
  if (edition_.CaptionSuffix.empty()) return;
  view_.SetCaption(std::string(edition_.StoredCaption) + std::string(edition_.CaptionSuffix));
}

void TForm1Presenter::FormShow() {
  view_.SetCutoffDate(kDefaultCutoffDate);
  keptFocus_ = FirstFocus(layout_);
  view_.FocusControl(keptFocus_);
}

TExtended TForm1Presenter::StartValue(const TControlRow& ruleField) const {
  assert(ruleField.Kind == TControlKind::NumberField && "only the rate identifier fields start with a value");
  return RuleValueFromText(ruleField.Text, locale_.Separators);
}

void TForm1Presenter::ReportFailure(std::string_view failureText) {
  const TFocusKept focus(view_, keptFocus_);
  view_.SetBusy(false);
  view_.ShowStandardErrorReport(StandardErrorReportText(failureText));
}

void TForm1Presenter::chk_1Click(bool checked) {
  workPanelShown_ = checked;
  view_.ShowWorkPanel(checked);
}

void TForm1Presenter::Clicked(std::string_view name, bool checked) {
  const TControlRow* control = FindControl(layout_, name);
  if (control == nullptr || !MayBePressed(*control, workPanelShown_)) return;
  if (name == "chk_1") chk_1Click(checked);
  if (name == "btn_1") btn_1Click();
  if (name == "btn_2") btn_2Click();
  if (name == "btn_3") btn_3Click();
}

bool TForm1Presenter::KeyPressed(const TKeyPress& key) {
  const TControlRow* control = FindControl(layout_, view_.FocusedControl());
  switch (RouteKey(control, key)) {
    case TKeyRoute::PressButton:
      Clicked(control->Name);
      return true;
    case TKeyRoute::OpenGuide:
      view_.OpenGuide();
      return true;
    case TKeyRoute::OpenCalendar:
      dateBeforeCalendar_ = view_.CutoffDate();
      view_.OpenCalendar();
      return true;
    case TKeyRoute::Field: {
      const auto field = std::ranges::find(kRuleFieldNames, control->Name);
      view_.RateFieldKey(static_cast<std::size_t>(field - std::ranges::begin(kRuleFieldNames)), key);
      return true;
    }
    case TKeyRoute::Nothing:
    case TKeyRoute::Rescan:  // the check window's; never routed here
    case TKeyRoute::OpenRow:
    case TKeyRoute::CloseCalendar:  // only from the calendar (CalendarKeyPressed)
      return true;
    case TKeyRoute::Control:
    case TKeyRoute::Navigate:
    case TKeyRoute::Log:
      return false;
  }
  return false;
}

bool TForm1Presenter::CalendarKeyPressed(const TKeyPress& key) {
  if (RouteKey(nullptr, key) == TKeyRoute::OpenGuide) return KeyPressed(key);
  if (RouteCalendarKey(key) != TKeyRoute::CloseCalendar) return false;
  view_.CloseCalendar();
  // Moving about the calendar may have shown other days in the picker already.
  if (dateBeforeCalendar_) view_.SetCutoffDate(*std::exchange(dateBeforeCalendar_, std::nullopt));
  return true;
}

void TForm1Presenter::WindowDeactivated() {
  std::string focused = view_.FocusedControl();
  if (!focused.empty()) keptFocus_ = std::move(focused);
}

void TForm1Presenter::WindowActivated() {
  if (!keptFocus_.empty()) view_.FocusControl(keptFocus_);
}

void TForm1Presenter::btn_2Click() { ChooseFile(TPathLabel::Source, sourcePath_); }

void TForm1Presenter::btn_3Click() { ChooseFile(TPathLabel::Destination, destinationPath_); }

void TForm1Presenter::ChooseFile(TPathLabel label, std::string& path) {
  std::optional<std::string> chosen;
  {
    const TFocusKept focus(view_, keptFocus_);
    chosen = view_.ChooseFile(lastChosenFile_);
  }
  if (!chosen || chosen->empty()) return;
  // The label shows, and the run takes, the full path, however the dialog gave the name.
  lastChosenFile_ = AbsolutePath(*chosen);
  path = lastChosenFile_;
  view_.ShowPathText(label, path);
}

void TForm1Presenter::btn_1Click() {
  // A box opened by a run serves events; the window is blocked meanwhile, but never start twice.
  if (running_) return;
  running_ = true;
  struct TEnd {
    TForm1Presenter& presenter;
    ~TEnd() {
      presenter.log_.Flush();
      presenter.view_.SetBusy(false);
      presenter.running_ = false;
    }
  } end{*this};
  try {
    Convert();
  } catch (const std::exception& failure) {
    log_.Flush();
    ReportFailure(failure.what());
  }
}

void TForm1Presenter::Convert() {
  log_.Clear();
  view_.SetBusy(true);
  TRunCutoffDate cutoff(view_);
  TRunBoxes boxes(view_, log_, keptFocus_, cutoff);
  const TFilePairCheck check = ValidateFilePair(sourcePath_, destinationPath_, boxes, files_, layout_.Placeholder);
  if (!check) return;

  // The cut-off is not among them: the run asks the date field for it, record after record.
  inspection::TRunInputs inputs;
  inputs.DatePattern = locale_.ShortDate;
  if (edition_.HasRules) {
    inputs.Rule1 = TRemapRule{view_.RuleFieldValue(0), view_.RuleFieldValue(1)};
    inputs.Rule2 = TRemapRule{view_.RuleFieldValue(2), view_.RuleFieldValue(3)};
    // A check like those of the files: its box before anything is opened, the log left empty.
    if (!ValidateRules(inputs.Rule1, inputs.Rule2, boxes)) return;
  }
  const inspection::TRunRules rules = inspection::RunRules(inputs, *edition_.Profile);
  TWindowRunHost host(cutoff, log_, boxes);
  const auto run = [&](TDestinationOpening opening) {
    return RunConversion(sourcePath_, destinationPath_, *edition_.Profile, rules.First, rules.Second,
                         inputs.DatePattern, host, files_, opening, check.DestinationIdentity);
  };
  const std::optional<TRunSummary> summary = RunAfterChecks(check, boxes, run);
  if (!summary || summary->Completed) return;
  log_.Flush();
  ReportFailure(summary->FailureText);
}

}  // namespace tolmar
