// What the check window decides, without a toolkit: which files of a folder go with which
// converter, the list's order and selection, the inputs of the check, and the work on a worker
// thread whose results come back to the window's thread through the view.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/user_locale.h"
#include "inspection/folder_scan.h"
#include "ui/model/check_layout.h"
#include "ui/model/check_work.h"
#include "ui/model/guide_page.h"
#include "ui/model/window_input.h"

namespace tolmar {

inline constexpr std::string_view kCheckCaption = "Sprawdzanie plików Tolmar";
// The program's name, as the editions' programs are named: its guide, its settings, its menu entry.
inline constexpr std::string_view kCheckProgramName = "tolmar-check";

// What the detail says while no file is selected.
inline constexpr std::string_view kDetailPlaceholder =
    "Zaznacz plik na liście: tu pojawi się, co zrobi z nim konwersja z podanymi ustawieniami.";

enum class TCheckColumn { Name, Program, Certainty, Records, FirstDate, LastDate, Copied, Converted, Result };
inline constexpr std::size_t kCheckColumns = 9;
std::string_view ColumnTitle(TCheckColumn column);

// The parts of the window a change touches; the view draws each anew from the presenter. Focus:
// the view puts the keyboard focus on FocusTarget() (after a dialog, and when the control that
// had it can no longer take it).
enum class TCheckPart { Folder, Rows, Selection, Progress, Detail, Status, Foreign, Inputs, Buttons, Focus };

// What the presenter asks of the window.
class ICheckView {
 public:
  virtual ~ICheckView() = default;
  // Runs task on the window's thread after the events already waiting. Called from the worker
  // thread; must not wait for the window.
  virtual void PostToWindow(std::function<void()> task) = 0;
  virtual void Changed(TCheckPart part) = 0;
  // The folder dialog, opened on initialFolder; nothing when the user cancelled.
  virtual std::optional<std::string> ChooseFolder(std::string_view initialFolder) = 0;
  // The file dialog for a converted file, opened in initialFolder.
  virtual std::optional<std::string> ChooseConvertedFile(std::string_view initialFolder) = 0;
  // Starts program without arguments, detached from this one; false when it could not be started.
  virtual bool StartProgram(const std::filesystem::path& program) = 0;
  virtual void SetClipboardText(std::string_view utf8Text) = 0;
  // The folder scanned last, kept in the user's settings for the next start.
  virtual void RememberFolder(std::string_view utf8Path) = 0;
  // F1: the user guide (OpenGuidePage).
  virtual void OpenGuide() = 0;
  // The value rule field index (0 to 3: rule 1's from and to, rule 2's from and to) stands for
  // now, also while the user is still typing in it (TRateField::ValueNow, as a converter's button
  // reads its fields). The presenter asks only while the rules' fields are enabled (RuleFieldsEnabled):
  // a disabled field counts for nothing.
  virtual std::optional<TExtended> RuleFieldValue(std::size_t index) = 0;
};

// Where the converters lie and how a program file is named on this system.
struct TProgramPlace {
  std::filesystem::path Folder;  // the folder of the check's own program file
  std::string Suffix;            // "" on Linux, ".exe" on Windows
  TFileExists Exists;            // whether a regular file is at a path
};

// A running piece of work on its own thread: a new start stops and ends the one before.
class TWorkerTask {
 public:
  void Start(std::function<void(std::stop_token)> work);
  // Asks the work to end and waits for it: it stops between two records, so the wait is short.
  void Stop();
  bool Running() const { return thread_.joinable(); }

 private:
  std::jthread thread_;
};

class TCheckPresenter {
 public:
  TCheckPresenter(const TUserLocale& locale, ICheckWork& work, TProgramPlace programs, ICheckView& view);
  ~TCheckPresenter();
  TCheckPresenter(const TCheckPresenter&) = delete;
  TCheckPresenter& operator=(const TCheckPresenter&) = delete;

  // The start: the folder of the command line or dropped, else the one remembered, else none.
  void Start(const std::vector<std::string>& given, std::string_view remembered);
  // Scans paths (a folder, or files and folders dropped together), ending any scan that runs.
  void Scan(std::vector<std::string> paths);
  void ChooseFolderClicked();
  // F5, "Sprawdź ponownie": the same paths with the inputs as they are now, a rule field still
  // being typed in included.
  void Rescan();
  // "Przerwij": the scan ends and what it found stays.
  void Cancel();
  // The window closes: every piece of work ends, and nothing of theirs reaches the window.
  void Close();

  // The inputs. A change scans again.
  void SetCutoffDate(TCalendarDate date);
  // A rule field left (or Enter in it) with value; index 0 to 3: rule 1's from and to, rule 2's
  // from and to. Every scan and comparison also takes the fields as they stand (RuleFieldValue).
  void SetRuleValue(std::size_t index, TExtended value);
  TExtended RuleValue(std::size_t index) const;
  const inspection::TCheckSettings& Settings() const { return settings_; }

  // The list.
  void SortBy(TCheckColumn column);
  TCheckColumn SortColumn() const { return sortColumn_; }
  bool SortAscending() const { return ascending_; }
  std::size_t RowCount() const { return shown_.size(); }
  const inspection::TCheckedFile& Row(std::size_t row) const { return files_[shown_[row]]; }
  std::string CellText(std::size_t row, TCheckColumn column) const;
  // The selected row (nullopt: none); kept by its file's path across sorting and rescans.
  std::optional<std::size_t> SelectedRow() const;
  void SelectRow(std::optional<std::size_t> row);
  void ToggleForeign();

  // The texts and states the view draws.
  std::string FolderText() const;
  const std::string& ProgressLine() const { return progressLine_; }
  bool Scanning() const { return scanning_; }
  const std::string& StatusLine() const { return statusLine_; }
  std::string ForeignLine() const;
  std::string_view ForeignToggleText() const { return foreignShown_ ? "Ukryj" : "Pokaż"; }
  bool ForeignToggleEnabled() const { return foreignCount_ > 0; }
  const std::vector<std::string>& DetailLines() const { return detailLines_; }
  // The rule fields are always there; they take input only where a listed file's edition has
  // rules (the selected file's, or any file's while none is selected).
  bool RuleFieldsEnabled() const;
  // Whether the control of the table called name takes clicks, keys and the focus now.
  bool IsEnabled(std::string_view name) const;
  std::string OpenButtonText() const;
  bool CanOpen() const;
  bool CanCompare() const;

  // "Otwórz w programie …" and Enter on a row: starts the file's converter and says what to do in it.
  void OpenInProgram();
  // "Sprawdź wynik…": compares a converted file the user picks with the run of the selected file,
  // with the rule fields as they stand (a changed one scans the list again too).
  void CompareClicked();
  // A click on the button of the table called name (nothing while it is disabled).
  void Clicked(std::string_view name);
  // A key pressed in the window before its control sees it, with the focus on the control of the
  // table called focused (empty: none of them); true when the presenter took it (RouteCheckKey).
  bool KeyPressed(const TKeyPress& key, std::string_view focused);

  // The focus: the view tells each control of the table that takes it (and nothing when the focus
  // leaves the window, to a dialog or another program); the focus belongs on FocusTarget() when
  // the window is activated again, after a dialog, and when its control becomes disabled.
  void FocusChanged(std::string_view name);
  // The control that had the focus last, while it is enabled; else the next enabled tab stop after
  // it; the list before the focus was ever reported.
  std::string_view FocusTarget() const;

 private:
  // Starts the scan of paths_ with the inputs as they are now.
  void StartScan();
  // Takes the rule fields' values as the view has them now into the settings, scanning nothing;
  // true when one of them changed.
  bool TakeRuleFields();
  void Scanned(inspection::TFolderScan scan, bool cancelled, const std::vector<std::string>& unwalked);
  void ShowFiles(bool keepSelection);
  void Sort();
  void StartReport();
  const inspection::TCheckedFile* Selected() const;
  void SetStatus(std::string text);
  // Asks the view to move the focus on when the control that has it has just become disabled.
  void HandOnFocus();

  const TUserLocale locale_;
  ICheckWork& work_;
  const TProgramPlace programs_;
  ICheckView& view_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  std::vector<std::string> paths_;
  inspection::TCheckSettings settings_;
  std::vector<inspection::TCheckedFile> files_;  // the fitting files, then the foreign ones
  std::size_t foreignCount_ = 0;  // the files that fit no program and those that could not be read
  std::size_t unreadCount_ = 0;
  std::uint64_t skippedNames_ = 0;
  std::vector<std::size_t> shown_;  // indices into files_, in the list's order
  bool foreignShown_ = false;
  TCheckColumn sortColumn_ = TCheckColumn::Name;
  bool ascending_ = true;
  std::string selectedPath_;
  std::string focused_;  // the control of the table that had the focus last; empty: none yet

  bool scanning_ = false;
  std::string progressLine_;
  std::string statusLine_;
  std::vector<std::string> detailLines_;
  std::string lastCompared_;
  // Each start of a piece of work counts up; a result of an earlier one is dropped.
  std::uint64_t scanGeneration_ = 0;
  std::uint64_t reportGeneration_ = 0;
  std::uint64_t compareGeneration_ = 0;
  TWorkerTask scan_;
  TWorkerTask report_;
  TWorkerTask compare_;
};

}  // namespace tolmar
