// The check window's handlers, its list and its work on the worker thread.
#include "ui/model/check_presenter.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <compare>
#include <mutex>
#include <string_view>
#include <tuple>
#include <utility>

#include "engine/defaults.h"
#include "ui/model/check_programs.h"
#include "ui/model/check_texts.h"
#include "ui/model/window_editions.h"

namespace tolmar {

namespace {

// In the order of TCheckColumn.
constexpr std::array<std::string_view, kCheckColumns> kColumnTitles = {
    "Plik",          "Program",   "Dopasowanie",  "Rekordy", "Pierwsza data",
    "Ostatnia data", "Kopiowane", "Konwertowane", "Wynik",
};

// Does the check window's work behind the ICheckView interface: it keeps the files, the settings,
// the selection and the status text, and names through Changed the part a view has to show anew.
// Scans, reports and comparisons run on three worker tasks and hand their results back through
// PostToWindow. A posted result counts only while the presenter is open and its generation number
// is the newest, so overtaken work changes nothing. A scan fills files_, ShowFiles picks and sorts
// the rows, and the selected file gets a report. Changed settings start a new scan once a folder
// is known.
std::string_view MenuNameOf(const TEdition* edition) {
  return edition == nullptr ? std::string_view() : ProgramMenuName(edition->ProgramName);
}

// The order of the certainty column: the surest first.
int CertaintyRank(inspection::TFitCertainty certainty) {
  switch (certainty) {
    case inspection::TFitCertainty::Sure: return 0;
    case inspection::TFitCertainty::Alike: return 1;
    case inspection::TFitCertainty::Untold: return 2;
    case inspection::TFitCertainty::None: return 3;
  }
  return 3;
}

// A date as a value that sorts; a file without dates before every date.
std::tuple<bool, int, int, int> DateKey(const std::optional<TCalendarDate>& date) {
  if (!date) return {false, 0, 0, 0};
  return {true, date->Year, date->Month, date->Day};
}

// A count as a value that sorts; a foreign file, which has none, before every count.
std::tuple<bool, std::uint64_t> CountKey(const inspection::TCheckedFile& file, std::uint64_t count) {
  // false sorts below true, so a foreign file, whose cell stays blank, comes before a fitting file
  // with a count of 0.
  return {file.Edition != nullptr, count};
}

// A file that stops the run, or cannot be read, or is foreign: what the result column says.
std::string ResultText(const inspection::TCheckedFile& file) {
  // Unread files are kept among the foreign ones, so the failure must be asked for first, or they
  // would be said to fit no program.
  if (!file.ReadFailure.empty()) return UnreadFileText(file);
  if (file.Edition == nullptr) return "nie pasuje do żadnego programu";
  if (file.Stop) return StopText(*file.Stop);
  return "—";
}

// A name's place in the list as a bookkeeper looks for it: letters whatever their case, each
// Polish letter right after its base letter (a, ą, b, c, ć, …), and a run of digits by its value
// (rejestr2 before rejestr10). Names alike in that order keep the order of their bytes.
struct TNameUnit {
  int Rank = 0;                // a letter's or another character's place; digits rank below letters
  // A view into the compared name, so a unit must not outlive that name.
  std::string_view Digits;     // a run of digits, without its leading zeros
  friend auto operator<=>(const TNameUnit& a, const TNameUnit& b) {
    if (a.Rank != b.Rank) return a.Rank <=> b.Rank;
    // Without leading zeros the shorter run is the smaller number, so 2 comes before 10 with no
    // conversion, and a run too long for any integer type still compares by value.
    if (a.Digits.size() != b.Digits.size()) return a.Digits.size() <=> b.Digits.size();
    return a.Digits <=> b.Digits;
  }
};

// The Polish letters with a mark: lower and upper case in UTF-8, and the base letter they follow.
struct TPolishLetter {
  std::string_view Lower, Upper;
  char Base;
};
// The order of the entries matters: ź and ż share the base z, and NameUnitAt gives the last entry,
// index 8, one step more.
constexpr TPolishLetter kPolishLetters[] = {{"ą", "Ą", 'a'}, {"ć", "Ć", 'c'}, {"ę", "Ę", 'e'},
                                            {"ł", "Ł", 'l'}, {"ń", "Ń", 'n'}, {"ó", "Ó", 'o'},
                                            {"ś", "Ś", 's'}, {"ź", "Ź", 'z'}, {"ż", "Ż", 'z'}};

// The unit at the start of name, and how many bytes it takes.
std::pair<TNameUnit, std::size_t> NameUnitAt(std::string_view name) {
  // name must not be empty, because its first byte is read at once; CompareNames checks that
  // before each call.
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (isDigit(name.front())) {
    std::size_t end = 0;
    while (end < name.size() && isDigit(name[end])) ++end;
    // The loop below leaves at least one digit, so 000 becomes 0. The byte count returned is still
    // that of the whole run, zeros included, so the caller skips all of it.
    std::string_view digits = name.substr(0, end);
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    return {TNameUnit{.Rank = 0, .Digits = digits}, end};
  }
  const auto c = static_cast<unsigned char>(name.front());
  // Letters a to z at 1000, 1010, …; a marked letter one step after its base; the rest by byte.
  if (c < 0x80) {
    const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    if (lower >= 'a' && lower <= 'z') return {TNameUnit{.Rank = 1000 + 10 * (lower - 'a'), .Digits = {}}, 1};
    // The ranks run from 1 to 128: above the digits' 0 and below the letters, which start at 1000.
    return {TNameUnit{.Rank = 1 + c, .Digits = {}}, 1};
  }
  // For example ł gets 1000 + 10 * 11 + 1 = 1111, between l at 1110 and m at 1120; z, ź and ż get
  // 1250, 1251 and 1252.
  for (std::size_t i = 0; i < std::size(kPolishLetters); ++i) {
    const TPolishLetter& letter = kPolishLetters[i];
    // ż after ź after z
    const int rank = 1000 + 10 * (letter.Base - 'a') + 1 + (i == 8 ? 1 : 0);
    if (name.starts_with(letter.Lower) || name.starts_with(letter.Upper)) {
      // Each of these letters takes two bytes in UTF-8, in lower and in upper case.
      return {TNameUnit{.Rank = rank, .Digits = {}}, 2};
    }
  }
  // Any other byte is a unit of its own, so other multi-byte characters compare byte by byte after
  // all the letters, and the caller always moves on by at least one byte.
  return {TNameUnit{.Rank = 2000 + c, .Digits = {}}, 1};
}

int CompareNames(std::string_view a, std::string_view b) {
  // x and y are eaten up unit by unit; a and b stay whole for the last comparison.
  std::string_view x = a, y = b;
  while (!x.empty() && !y.empty()) {
    const auto [unitX, sizeX] = NameUnitAt(x);
    const auto [unitY, sizeY] = NameUnitAt(y);
    if (const auto order = unitX <=> unitY; order != 0) return order < 0 ? -1 : 1;
    x.remove_prefix(sizeX);
    y.remove_prefix(sizeY);
  }
  // A name that is the beginning of the other comes first.
  if (x.empty() != y.empty()) return x.empty() ? -1 : 1;
  // Names get here when they differ in case or leading zeros at most, such as Plik7 and plik07.
  // Comparing bytes gives these a fixed order, so 0 is left for identical names.
  return a < b ? -1 : b < a ? 1 : 0;
}

// Negative, zero or positive as a sorts before, with or after b in column.
int CompareIn(TCheckColumn column, const inspection::TCheckedFile& a, const inspection::TCheckedFile& b) {
  const auto order = [](const auto& x, const auto& y) { return x < y ? -1 : y < x ? 1 : 0; };
  switch (column) {
    case TCheckColumn::Name: return CompareNames(a.Name, b.Name);
    case TCheckColumn::Program: return order(MenuNameOf(a.Edition), MenuNameOf(b.Edition));
    case TCheckColumn::Certainty: return order(CertaintyRank(a.Certainty), CertaintyRank(b.Certainty));
    case TCheckColumn::Records: return order(CountKey(a, a.Records), CountKey(b, b.Records));
    case TCheckColumn::FirstDate: return order(DateKey(a.Earliest), DateKey(b.Earliest));
    case TCheckColumn::LastDate: return order(DateKey(a.Latest), DateKey(b.Latest));
    case TCheckColumn::Copied: return order(CountKey(a, a.Copied), CountKey(b, b.Copied));
    case TCheckColumn::Converted: return order(CountKey(a, a.Converted), CountKey(b, b.Converted));
    case TCheckColumn::Result: {
      // Files a run reads to its end first, then those it stops in by record, then the others.
      const auto key = [](const inspection::TCheckedFile& f) {
        const int kind = !f.ReadFailure.empty() ? 3 : f.Edition == nullptr ? 2 : f.Stop ? 1 : 0;
        // Files without a stop all have 0 as their record, so within their kind the result text
        // alone orders them.
        return std::tuple(kind, f.Stop ? f.Stop->Record : 0, ResultText(f));
      };
      return order(key(a), key(b));
    }
  }
  return 0;
}

// A rule field's value in the settings; index 0 to 3: rule 1's from and to, rule 2's from and to.
template <typename Settings>
auto& RuleField(Settings& settings, std::size_t index) {
  assert(index < 4 && "two rules of two fields");
  // Index 3 gives Rule2.ToValue. Const settings give a const reference, so RuleValue can read
  // through the same mapping that SetRuleValue writes through.
  auto& rule = index < 2 ? settings.Rule1 : settings.Rule2;
  return index % 2 == 0 ? rule.FromValue : rule.ToValue;
}

// No edition, or a program for which no window edition is found, counts as having no rules.
bool EditionHasRules(const TEdition* edition) {
  if (edition == nullptr) return false;
  const TWindowEdition* window = FindWindowEdition(edition->ProgramName);
  return window != nullptr && window->HasRules;
}

std::string Quoted(std::string_view text) { return "„" + std::string(text) + "”"; }

}  // namespace

// The index is not checked, so a number cast to TCheckColumn has to lie below kCheckColumns.
std::string_view ColumnTitle(TCheckColumn column) { return kColumnTitles[static_cast<std::size_t>(column)]; }

void TWorkerTask::Start(std::function<void(std::stop_token)> work) {
  // Waits for the earlier work to end, so one task never has two workers at a time. The caller is
  // held up until that work heeds its stop token.
  Stop();
  // std::jthread passes its own stop token to the work, the same one that Stop signals.
  thread_ = std::jthread(std::move(work));
}

void TWorkerTask::Stop() {
  // Covers a task that was never started or is already joined, where join would throw.
  if (!thread_.joinable()) return;
  thread_.request_stop();
  thread_.join();
}

TCheckPresenter::TCheckPresenter(const TUserLocale& locale, ICheckWork& work, TProgramPlace programs, ICheckView& view)
    : locale_(locale), work_(work), programs_(std::move(programs)), view_(view) {}

TCheckPresenter::~TCheckPresenter() { Close(); }

void TCheckPresenter::Close() {
  // Stopping first: a worker posting meanwhile still finds the view.
  scan_.Stop();
  report_.Stop();
  compare_.Stop();
  // Posts still waiting hold weak pointers to this flag. Once it is gone their lock fails and they
  // return without touching the presenter; the new flag serves work started after Close.
  alive_.reset();
  alive_ = std::make_shared<bool>(false);
  scanning_ = false;
}

// Paths given at the start come before the remembered folder, and either is scanned at once.
void TCheckPresenter::Start(const std::vector<std::string>& given, std::string_view remembered) {
  if (!given.empty()) return Scan(given);
  if (!remembered.empty()) return Scan({std::string(remembered)});
  SetStatus("Wybierz folder z plikami programu Tolmar przyciskiem „Wybierz folder…” albo upuść go na okno.");
}

void TCheckPresenter::Scan(std::vector<std::string> paths) {
  // An empty list changes nothing: the present folder and its files stay.
  if (paths.empty()) return;
  paths_ = std::move(paths);
  view_.Changed(TCheckPart::Folder);
  StartScan();
}

void TCheckPresenter::ChooseFolderClicked() {
  // The dialog opens at the first of the present paths; leaving it without a choice keeps the
  // folder and the list.
  const std::optional<std::string> folder = view_.ChooseFolder(paths_.empty() ? std::string() : paths_.front());
  // The control that had the focus before the dialog takes it back, whatever was chosen.
  view_.Changed(TCheckPart::Focus);
  if (folder && !folder->empty()) Scan({*folder});
}

void TCheckPresenter::Rescan() {
  // Without a folder there is nothing to repeat, so F5 in an empty window asks for one.
  if (paths_.empty()) return ChooseFolderClicked();
  StartScan();
}

void TCheckPresenter::Cancel() {
  if (!scanning_) return;
  // The generation stays the same here, unlike in StartScan, so Scanned still accepts that last
  // post and lists the files found so far.
  scan_.Stop();  // the scan posts what it found before it ends
}

void TCheckPresenter::StartScan() {
  // A field the user is still typing in counts as it stands, as the converter's button takes it.
  TakeRuleFields();
  // Raised before scan_.Start stops the old worker, so whatever that worker posts on its way out
  // already carries an outdated number.
  const std::uint64_t generation = ++scanGeneration_;
  // The worker keeps only the newest progress, and posts it once until the window has drawn it.
  struct TProgressSlot {
    std::mutex Mutex;
    inspection::TScanProgress Latest;
    bool Posted = false;
  };
  // Shared ownership, because a posted call may run after the worker has ended and dropped its own
  // reference.
  auto slot = std::make_shared<TProgressSlot>();
  const auto alive = std::weak_ptr<bool>(alive_);
  // paths and settings are copied into the work, so changes made in the window do not reach a scan
  // under way.
  scan_.Start([this, generation, slot, alive, paths = paths_, settings = settings_](std::stop_token stop) {
    inspection::TFolderScan all;
    std::vector<std::string> unwalked;
    std::uint64_t filesBefore = 0;
    for (const std::string& path : paths) {
      inspection::TFolderScan one;
      try {
        one = work_.Scan(path, settings, stop, [&](const inspection::TScanProgress& progress) {
          const std::lock_guard lock(slot->Mutex);
          slot->Latest = progress;
          // Progress counts only the files of the path being scanned. After 40 files in a first
          // folder, the fifth file of the second shows as 45.
          slot->Latest.FilesDone += filesBefore;
          // exchange returns the old value: when a post is already waiting it will pick up this
          // newer Latest itself, so a fast scan does not flood the window's queue.
          if (std::exchange(slot->Posted, true)) return;
          view_.PostToWindow([this, generation, slot, alive] {
            // alive has to be asked first, since scanGeneration_ must not be read once the
            // presenter is gone.
            if (!alive.lock() || generation != scanGeneration_) return;
            inspection::TScanProgress latest;
            {
              const std::lock_guard lock(slot->Mutex);
              latest = slot->Latest;
              // Cleared under the same lock that reads Latest, so progress arriving afterwards
              // makes a post of its own and is not lost between the two steps.
              slot->Posted = false;
            }
            progressLine_ = ProgressText(latest);
            view_.Changed(TCheckPart::Progress);
          });
        });
      } catch (const inspection::TUnlistedFolder& failure) {
        // A path that cannot be walked at all (missing, no folder, not readable): said in the status line.
        unwalked.push_back(UnlistedFolderText(failure));
      } catch (const std::exception& failure) {
        // An exception that left the thread's function would end the program. Turned into text, it
        // costs only this path, and the loop goes on to the next.
        unwalked.push_back("„" + path + "”: błąd (" + std::string(failure.what()) + ")");
      }
      // After a failed path one is still empty and adds nothing.
      filesBefore += one.Fitting.size() + one.Foreign.size();
      std::ranges::move(one.Fitting, std::back_inserter(all.Fitting));
      std::ranges::move(one.Foreign, std::back_inserter(all.Foreign));
      all.SkippedNames += one.SkippedNames;
      all.Cancelled = all.Cancelled || one.Cancelled;
      if (stop.stop_requested()) break;
    }
    // A stop that comes after a path was scanned to its end leaves no Cancelled flag in the
    // result, so the token is asked as well.
    const bool cancelled = all.Cancelled || stop.stop_requested();
    view_.PostToWindow(
        [this, generation, alive, cancelled, all = std::move(all), unwalked = std::move(unwalked)]() mutable {
          if (!alive.lock() || generation != scanGeneration_) return;
          Scanned(std::move(all), cancelled, unwalked);
        });
  });
  scanning_ = true;
  progressLine_ = "Sprawdzanie…";
  view_.Changed(TCheckPart::Progress);
}

void TCheckPresenter::Scanned(inspection::TFolderScan scan, bool cancelled, const std::vector<std::string>& unwalked) {
  scanning_ = false;
  progressLine_.clear();
  // Counted now, because the foreign files are moved out of scan below.
  foreignCount_ = scan.Foreign.size();
  // A file that could not be read may well be a register: it is no file that fits no program.
  unreadCount_ = static_cast<std::size_t>(
      std::ranges::count_if(scan.Foreign, [](const inspection::TCheckedFile& file) { return !file.ReadFailure.empty(); }));
  skippedNames_ = scan.SkippedNames;
  const std::size_t fitting = scan.Fitting.size();
  // Fitting files must come first and foreign ones after them: ShowFiles tells the two apart only
  // by this position and foreignCount_.
  files_ = std::move(scan.Fitting);
  std::ranges::move(scan.Foreign, std::back_inserter(files_));
  // The selection is kept by path, so a file that is found again stays selected after a rescan.
  ShowFiles(true);
  std::string status = ScanStatusText({.Files = fitting + foreignCount_, .Fitting = fitting, .Unread = unreadCount_,
                                       .Skipped = skippedNames_, .Cancelled = cancelled});
  for (const std::string& failure : unwalked) status += " Nie można przejrzeć " + failure + ".";
  SetStatus(status);
  // Only a folder that could be looked through is the one to start with next time.
  if (paths_.size() == 1 && unwalked.empty()) view_.RememberFolder(paths_.front());
  view_.Changed(TCheckPart::Progress);
  view_.Changed(TCheckPart::Foreign);
  view_.Changed(TCheckPart::Inputs);
  // With the scan over, the cancel button is disabled; if it had the focus, the focus must move
  // on.
  HandOnFocus();
}

void TCheckPresenter::ShowFiles(bool keepSelection) {
  shown_.clear();
  // Scanned sets foreignCount_ together with files_, so the difference cannot fall below zero. Of
  // 12 files with 3 foreign, indexes 0 to 8 fit.
  const std::size_t fitting = files_.size() - foreignCount_;
  for (std::size_t i = 0; i < files_.size(); ++i)
    if (i < fitting || foreignShown_) shown_.push_back(i);
  Sort();
  // SelectedRow searches shown_, so this has to follow its filling. A foreign file that was
  // selected loses the selection when the foreign files are hidden.
  if (!keepSelection || !SelectedRow()) selectedPath_.clear();
  view_.Changed(TCheckPart::Rows);
  view_.Changed(TCheckPart::Selection);
  view_.Changed(TCheckPart::Buttons);
  view_.Changed(TCheckPart::Inputs);
  HandOnFocus();
  // The report is read again even if the selection stayed, as the settings may have changed since
  // the last one.
  StartReport();
}

void TCheckPresenter::Sort() {
  std::ranges::stable_sort(shown_, [&](std::size_t a, std::size_t b) {
    // Descending order swaps the two files rather than negating the answer. Equal files then still
    // give false both ways, as the sort requires, and the tie-break by name turns round as well.
    const inspection::TCheckedFile& x = ascending_ ? files_[a] : files_[b];
    const inspection::TCheckedFile& y = ascending_ ? files_[b] : files_[a];
    if (const int order = CompareIn(sortColumn_, x, y); order != 0) return order < 0;
    return CompareIn(TCheckColumn::Name, x, y) < 0;
  });
}

void TCheckPresenter::SortBy(TCheckColumn column) {
  // The same column again turns the order round, another one starts ascending. sortColumn_ may
  // change only after this comparison.
  ascending_ = column == sortColumn_ ? !ascending_ : true;
  sortColumn_ = column;
  Sort();
  view_.Changed(TCheckPart::Rows);
  // The selected file may now stand in another row, so the view has to move its mark.
  view_.Changed(TCheckPart::Selection);
}

std::string TCheckPresenter::CellText(std::size_t row, TCheckColumn column) const {
  const inspection::TCheckedFile& file = Row(row);
  const bool fits = file.Edition != nullptr;
  const auto date = [this](const std::optional<TCalendarDate>& d) {
    return d ? locale_.ShortDate.Format(*d) : std::string();
  };
  // A foreign file shows a blank instead of 0, which would look like a counted result.
  const auto count = [fits](std::uint64_t n) { return fits ? std::to_string(n) : std::string(); };
  switch (column) {
    case TCheckColumn::Name: return file.Name;
    case TCheckColumn::Program: return fits ? std::string(MenuNameOf(file.Edition)) : "—";
    case TCheckColumn::Certainty:
      if (!file.ReadFailure.empty()) return "nie odczytano";
      // A null AlsoFits reaches CertaintyText as an empty name.
      return CertaintyText(file.Certainty, MenuNameOf(file.AlsoFits));
    case TCheckColumn::Records: return count(file.Records);
    case TCheckColumn::FirstDate: return date(file.Earliest);
    case TCheckColumn::LastDate: return date(file.Latest);
    case TCheckColumn::Copied: return count(file.Copied);
    case TCheckColumn::Converted: return count(file.Converted);
    case TCheckColumn::Result: return ResultText(file);
  }
  return {};
}

std::optional<std::size_t> TCheckPresenter::SelectedRow() const {
  if (selectedPath_.empty()) return std::nullopt;
  // The row is looked up anew each time: only the path is stored, so sorting, hiding and
  // rescanning cannot leave the selection on a wrong row.
  for (std::size_t row = 0; row < shown_.size(); ++row)
    if (files_[shown_[row]].Path == selectedPath_) return row;
  return std::nullopt;
}

const inspection::TCheckedFile* TCheckPresenter::Selected() const {
  const std::optional<std::size_t> row = SelectedRow();
  return row ? &Row(*row) : nullptr;
}

void TCheckPresenter::SelectRow(std::optional<std::size_t> row) {
  // A row past the end counts as no selection.
  const std::string path = row && *row < shown_.size() ? Row(*row).Path : std::string();
  // Without this exit, a view that reports its own change of selection back here would start the
  // report over again.
  if (path == selectedPath_) return;
  selectedPath_ = path;
  view_.Changed(TCheckPart::Selection);
  view_.Changed(TCheckPart::Buttons);
  view_.Changed(TCheckPart::Inputs);
  HandOnFocus();
  StartReport();
}

void TCheckPresenter::StartReport() {
  // Raised even when nothing is selected, so a report already posted for the earlier file is
  // dropped when it arrives.
  const std::uint64_t generation = ++reportGeneration_;
  const inspection::TCheckedFile* file = Selected();
  detailLines_.clear();
  if (file == nullptr) {
    report_.Stop();
    view_.Changed(TCheckPart::Detail);
    return;
  }
  detailLines_.push_back("Czytanie pliku " + file->Name + "…");
  view_.Changed(TCheckPart::Detail);
  const auto alive = std::weak_ptr<bool>(alive_);
  // The worker gets copies of the file and the settings, as a scan may replace files_ while it is
  // still reading.
  report_.Start([this, generation, alive, file = *file, settings = settings_](std::stop_token stop) {
    std::vector<std::string> lines = work_.Report(file, settings, stop);
    // A report that was told to stop may be cut short, so its lines are not posted.
    if (stop.stop_requested()) return;
    view_.PostToWindow([this, generation, alive, lines = std::move(lines)]() mutable {
      if (!alive.lock() || generation != reportGeneration_) return;
      detailLines_ = std::move(lines);
      view_.Changed(TCheckPart::Detail);
    });
  });
}

void TCheckPresenter::ToggleForeign() {
  foreignShown_ = !foreignShown_;
  ShowFiles(true);
  view_.Changed(TCheckPart::Foreign);
  HandOnFocus();
}

std::string TCheckPresenter::FolderText() const {
  std::string text;
  for (const std::string& path : paths_) text += (text.empty() ? "" : "; ") + path;
  return text;
}

std::string TCheckPresenter::ForeignLine() const {
  if (files_.empty()) return {};
  // foreignCount_ includes the unread files, so they are taken off first: 7 foreign files with 2
  // unread show as 5 and 2.
  std::string line = "Pliki, które nie pasują do żadnego programu: " + std::to_string(foreignCount_ - unreadCount_);
  if (unreadCount_ > 0) line += "; pliki, których nie udało się odczytać: " + std::to_string(unreadCount_);
  return line;
}

void TCheckPresenter::SetCutoffDate(TCalendarDate date) {
  // An unchanged date starts no scan. A new date without a folder is stored and used by the first
  // scan.
  if (date == settings_.Cutoff) return;
  settings_.Cutoff = date;
  if (!paths_.empty()) StartScan();
}

void TCheckPresenter::SetRuleValue(std::size_t index, TExtended value) {
  TExtended& field = RuleField(settings_, index);
  // Taken already when a scan or a comparison read the field before it was left: nothing to scan again.
  if (field == value) return;
  field = value;
  if (!paths_.empty()) StartScan();
}

bool TCheckPresenter::TakeRuleFields() {
  // A disabled field counts for nothing, whatever it holds.
  if (!RuleFieldsEnabled()) return false;
  bool changed = false;
  for (std::size_t index = 0; index < 4; ++index) {
    const std::optional<TExtended> value = view_.RuleFieldValue(index);
    TExtended& field = RuleField(settings_, index);
    // A field that gives no value leaves the setting as it was.
    if (!value || *value == field) continue;
    // Written directly and not through SetRuleValue, which would start a scan for each field and,
    // as StartScan calls this method, come back here.
    field = *value;
    changed = true;
  }
  return changed;
}

TExtended TCheckPresenter::RuleValue(std::size_t index) const {
  return RuleField(settings_, index);
}

// With a file selected, its program alone decides; otherwise one listed file of a program with
// rules is enough. An empty list disables the fields.
bool TCheckPresenter::RuleFieldsEnabled() const {
  if (const inspection::TCheckedFile* file = Selected()) return EditionHasRules(file->Edition);
  return std::ranges::any_of(files_, [](const inspection::TCheckedFile& file) { return EditionHasRules(file.Edition); });
}

std::string TCheckPresenter::OpenButtonText() const {
  const inspection::TCheckedFile* file = Selected();
  if (file == nullptr || file->Edition == nullptr) return "Otwórz w programie…";
  return "Otwórz w programie " + std::string(MenuNameOf(file->Edition));
}

bool TCheckPresenter::CanOpen() const {
  const inspection::TCheckedFile* file = Selected();
  return file != nullptr && file->Edition != nullptr;
}

bool TCheckPresenter::CanCompare() const { return CanOpen(); }

void TCheckPresenter::OpenInProgram() {
  const inspection::TCheckedFile* file = Selected();
  // Enter in the list comes here without asking CanOpen, so each reason why a file cannot be
  // opened has its own message.
  if (file == nullptr) return SetStatus("Zaznacz na liście plik, który ma otworzyć program.");
  if (!file->ReadFailure.empty()) {
    return SetStatus("Nie udało się odczytać pliku " + file->Name + ": " + UnreadFileText(*file) + ".");
  }
  if (file->Edition == nullptr) return SetStatus("Plik " + file->Name + " nie pasuje do żadnego programu.");
  const TWindowEdition* edition = FindWindowEdition(file->Edition->ProgramName);
  assert(edition != nullptr && "every edition has its window");
  const std::string menuName(MenuNameOf(file->Edition));
  const std::filesystem::path program = ConverterProgramFile(programs_.Folder, edition->ProgramName, programs_.Suffix);
  const std::u8string programText = program.u8string();
  // u8string gives char8_t characters; the copy holds the same UTF-8 bytes as the plain string the
  // status line takes.
  const std::string shownProgram(programText.begin(), programText.end());
  // Asked before the start, so that a program that is not installed gets advice of its own and not
  // the general message of a failed start.
  if (!programs_.Exists(program)) {
    return SetStatus("Nie ma programu " + Quoted(menuName) + ": brak pliku " + shownProgram +
                     ". Zainstaluj konwertery razem z tym programem.");
  }
  if (!view_.StartProgram(program))
    return SetStatus("Nie udało się uruchomić programu " + Quoted(menuName) + " (" + shownProgram + ").");
  // The clipboard is overwritten only after the program has started; a failed start leaves what
  // the user had in it.
  view_.SetClipboardText(file->Path);
  const TConverterSteps steps = ConverterSteps(*edition);
  SetStatus("Uruchomiono program " + Quoted(menuName) + ". Zaznacz w nim " + Quoted(steps.Acknowledgement) +
            ", a potem wskaż plik źródłowy przyciskiem " + Quoted(steps.SourceButton) + ": " + file->Path +
            " (ścieżka jest w schowku).");
}

void TCheckPresenter::CompareClicked() {
  // The comparison runs with the fields as they stand; the list follows them first.
  if (TakeRuleFields() && !paths_.empty()) StartScan();
  const inspection::TCheckedFile* file = Selected();
  if (file == nullptr || file->Edition == nullptr)
    return SetStatus("Zaznacz na liście plik, który pasuje do programu.");
  // Going through char8_t makes std::filesystem read the path as UTF-8. From plain char it would
  // use the system's narrow encoding, which on Windows can spoil Polish letters.
  const std::u8string folder =
      std::filesystem::path(std::u8string(file->Path.begin(), file->Path.end())).parent_path().u8string();
  // The dialog begins at the file compared last, or in the folder of the selected file the first
  // time.
  const std::optional<std::string> converted =
      view_.ChooseConvertedFile(lastCompared_.empty() ? std::string(folder.begin(), folder.end()) : lastCompared_);
  view_.Changed(TCheckPart::Focus);
  if (!converted || converted->empty()) return;
  lastCompared_ = *converted;
  // Raised before compare_.Start stops an earlier comparison. That one posts its answer even when
  // stopped, and the old number keeps it out of the status line.
  const std::uint64_t generation = ++compareGeneration_;
  SetStatus("Porównywanie z plikiem " + Quoted(*converted) + "…");
  const auto alive = std::weak_ptr<bool>(alive_);
  compare_.Start(
      [this, generation, alive, file = *file, converted = *converted, settings = settings_](std::stop_token stop) {
        const TResultComparison comparison = work_.Compare(file, converted, settings, stop);
        view_.PostToWindow([this, generation, alive, comparison, converted] {
          if (!alive.lock() || generation != compareGeneration_) return;
          SetStatus(ComparisonText(comparison, converted));
        });
      });
}

bool TCheckPresenter::IsEnabled(std::string_view name) const {
  if (name == "cancelButton") return scanning_;
  if (name == "foreignToggle") return ForeignToggleEnabled();
  if (name == "openButton") return CanOpen();
  if (name == "compareButton") return CanCompare();
  if (RuleFieldIndex(name) >= 0) return RuleFieldsEnabled();
  for (std::string_view label : {"rule1Label", "rule1ToLabel", "rule2Label", "rule2ToLabel"})
    if (name == label) return RuleFieldsEnabled();
  // The list, the folder button and the other controls not named above are enabled at all times,
  // so the search in FocusTarget always finds a stop.
  return true;
}

void TCheckPresenter::Clicked(std::string_view name) {
  // Needed for the keyboard: KeyPressed passes Enter on a button here without asking whether the
  // button is enabled.
  if (!IsEnabled(name)) return;
  if (name == "folderButton") return ChooseFolderClicked();
  if (name == "rescanButton") return Rescan();
  if (name == "foreignToggle") return ToggleForeign();
  if (name == "cancelButton") return Cancel();
  if (name == "openButton") return OpenInProgram();
  if (name == "compareButton") return CompareClicked();
}

bool TCheckPresenter::KeyPressed(const TKeyPress& key, std::string_view focused) {
  const TCheckRow* row = FindCheckRow(focused);
  // True tells the caller that the key is dealt with, false leaves it to the control. PressButton
  // and Field come from RouteCheckKey's switch over the focused row, so row is not null in those
  // cases.
  switch (RouteCheckKey(row, key)) {
    case TKeyRoute::PressButton: Clicked(row->Name); return true;
    case TKeyRoute::OpenRow: OpenInProgram(); return true;
    case TKeyRoute::Rescan: Rescan(); return true;
    case TKeyRoute::OpenGuide: view_.OpenGuide(); return true;
    case TKeyRoute::Field: {
      // Enter takes the field's text, as leaving it does.
      const auto index = static_cast<std::size_t>(RuleFieldIndex(row->Name));
      if (!RuleFieldsEnabled()) return true;
      // SetRuleValue ignores an equal value, so leaving the field after Enter does not scan a
      // second time.
      if (const std::optional<TExtended> value = view_.RuleFieldValue(index)) SetRuleValue(index, *value);
      return true;
    }
    case TKeyRoute::Nothing: return true;
    case TKeyRoute::Control:
    case TKeyRoute::Navigate:
    case TKeyRoute::Log:
    case TKeyRoute::OpenCalendar:  // the converters' picker only; RouteCheckKey never gives them
    case TKeyRoute::CloseCalendar: return false;
  }
  return false;
}

void TCheckPresenter::FocusChanged(std::string_view name) {
  const TCheckRow* row = FindCheckRow(name);
  // Only tab stops are remembered. An empty or unknown name keeps the last one, so the focus can
  // return to it after a dialog.
  if (row != nullptr && row->TabOrder >= 0) focused_ = std::string(name);
}

std::string_view TCheckPresenter::FocusTarget() const {
  const std::string_view kept = focused_.empty() ? kCheckFirstFocus : std::string_view(focused_);
  if (IsEnabled(kept)) return kept;
  const std::vector<std::string_view> stops = CheckTabStops();
  const auto at = std::ranges::find(stops, kept);
  const std::size_t from = at == stops.end() ? 0 : static_cast<std::size_t>(at - stops.begin());
  // Goes on in tab order and wraps round. From a disabled cancelButton at 11 it tries openButton
  // and compareButton, then (11 + 3) % 14 = 0, folderButton.
  for (std::size_t step = 1; step <= stops.size(); ++step) {
    const std::string_view next = stops[(from + step) % stops.size()];
    if (IsEnabled(next)) return next;
  }
  return kCheckFirstFocus;
}

void TCheckPresenter::HandOnFocus() {
  // The view is asked to set the focus only when its present control has been disabled, so other
  // updates do not disturb the user; FocusTarget then names the next enabled stop.
  if (!focused_.empty() && !IsEnabled(focused_)) view_.Changed(TCheckPart::Focus);
}

void TCheckPresenter::SetStatus(std::string text) {
  statusLine_ = std::move(text);
  view_.Changed(TCheckPart::Status);
}

}  // namespace tolmar
