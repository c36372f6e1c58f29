// The check window's presenter driven through a fake of its work and a view whose posting queue
// the test drains: the list's order and selection, the scan on its worker, the inputs, the
// converters it opens and the texts it shows.
#include "ui/model/check_presenter.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <stop_token>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/defaults.h"
#include "engine/run_error.h"
#include "tests/support/test_support.h"
#include "ui/model/check_programs.h"
#include "ui/model/check_texts.h"
#include "ui/model/rate_field.h"

namespace tolmar {
namespace {

// Runs the check window's presenter on the test's own thread, against scripted work and a view
// that records what it is asked. The presenter hands scans, reports and comparisons to workers;
// these call the fake work and post their results to the view's queue, and nothing posted takes
// effect until a test runs that queue. A case therefore sets the script first, acts on the
// presenter, settles, and then reads the rows, the texts and what the fakes recorded. The last
// cases check the Polish texts by themselves, without a presenter.
const TEdition* Edition(std::string_view program) { return FindEdition(program); }

// A file that fits a program with certainty. Copied and Converted stay unset here, since the fake
// scan works them out from the cut-off date.
inspection::TCheckedFile Fitting(std::string name, std::string_view program, std::uint64_t records) {
  inspection::TCheckedFile file;
  // The path is built before the name is moved from; the other way round it would end in an empty
  // name.
  file.Path = "/dane/" + name;
  file.Name = std::move(name);
  file.Edition = Edition(program);
  file.Certainty = inspection::TFitCertainty::Sure;
  file.Records = records;
  return file;
}

// A file with no edition. As it stands it counts as fitting no program; a test that sets
// ReadFailure turns it into one that could not be read.
inspection::TCheckedFile Foreign(std::string name) {
  inspection::TCheckedFile file;
  file.Path = "/dane/" + name;
  file.Name = std::move(name);
  return file;
}

// The window's thread as the test runs it: tasks the workers post wait here until the test runs them.
class TPostingQueue {
 public:
  // Called from the worker threads. The lock is let go before the waiting thread is woken, so that
  // it does not wake only to wait for the lock.
  void Post(std::function<void()> task) {
    {
      const std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    posted_.notify_all();
  }
  // Runs the posted tasks in order, waiting for more, until done() holds after one of them.
  void RunUntil(const std::function<bool()>& done) {
    // The condition is tested before any waiting, so the call returns at once if it holds already.
    // Otherwise a posted task has to make it true, as nothing else ends the wait.
    while (!done()) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        // Waiting on the queue's state, not on the signal alone, covers a task posted before the
        // wait began and a wake-up without a task.
        posted_.wait(lock, [this] { return !tasks_.empty(); });
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      // The task runs with the lock released: it may post another one, and locking a std::mutex
      // again on the same thread is not allowed.
      task();
    }
  }
  // Runs what is posted already, waiting for nothing.
  void RunPosted() {
    for (;;) {
      std::function<void()> task;
      {
        const std::lock_guard lock(mutex_);
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

// The work as a script: what each path holds, the settings each scan was given, and a scan that
// holds after its first files until the window stops it.
class TFakeWork final : public ICheckWork {
 public:
  // Filled by a test before it starts a scan, because the worker reads it without the lock. A path
  // that is not in it scans as an empty folder.
  std::map<std::string, inspection::TFolderScan> Folders;
  std::string HoldingPath;                 // a scan of this path holds after its first file
  std::string UnlistedPath;                // a scan of this path finds no folder to list, for UnlistedReason
  inspection::TUnlistedFolder::TReason UnlistedReason = inspection::TUnlistedFolder::TReason::Missing;
  tolmar::testing::Signal Holding;         // raised when it holds
  std::vector<inspection::TCheckSettings> Scans;  // every scan's settings, in order (window thread reads after)
  std::vector<inspection::TCheckSettings> Reports;  // every report's settings, in order
  // The answer to whichever comparison comes next; a test sets it before it presses the button.
  TResultComparison Comparison;
  std::vector<std::string> Compared;
  std::vector<inspection::TCheckSettings> ComparedWith;

  inspection::TFolderScan Scan(const std::string& path, const inspection::TCheckSettings& settings, std::stop_token stop,
                        const std::function<void(const inspection::TScanProgress&)>& progress) override {
    {
      const std::lock_guard lock(mutex_);
      // Recorded before anything can fail or hold, so a scan that is stopped or finds no folder
      // counts as a scan as well.
      Scans.push_back(settings);
    }
    // A copy, so that the counts worked out and the files cut off below leave the script as the
    // test wrote it for the next scan.
    inspection::TFolderScan found = Folders[path];
    // The counts follow the cut-off as a run's would: the records before it are copied.
    for (inspection::TCheckedFile& file : found.Fitting) {
      // A cut-off in 2011 converts all records and one in 2012 copies them all: b.dat with 100
      // records goes from 0 copied and 100 converted to 100 and 0. A test can thus see in the list
      // which settings a scan had.
      file.Copied = settings.Cutoff.Year > 2011 ? file.Records : 0;
      file.Converted = file.Records - file.Copied;
    }
    // One byte of four read, which the progress line shows as 25%. It is reported before the scan
    // fails or holds, so it can be seen while the scan is still running.
    if (progress) progress({.FilesDone = 0, .CurrentName = "first", .CurrentBytesRead = 1, .CurrentSize = 4});
    if (path == UnlistedPath) {
      // The command line's English text, as ScanFolder gives it: the window says it in its own words.
      throw inspection::TUnlistedFolder(path, UnlistedReason, std::make_error_code(std::errc::io_error),
                                 path + ": the folder cannot be listed (Input/output error)");
    }
    if (path != HoldingPath) return found;
    // Leaves the first file of the script, as if the scan had been stopped after finding it; the
    // script for the holding path needs at least one.
    found.Fitting.resize(1);
    found.Foreign.clear();
    // Raised before the wait, so that a test which waits for Holding knows the scan is under way
    // and cannot finish by itself.
    Holding.Raise();
    // Returns when the presenter asks the worker to stop: by Cancel, by a new scan, or by being
    // destroyed.
    tolmar::testing::Signal::UntilStopped(stop);
    found.Cancelled = true;
    return found;
  }
  // The two lines name the file and the year of the cut-off, so a report that is out of date, or
  // of another file, can be told from the right one.
  std::vector<std::string> Report(const inspection::TCheckedFile& file, const inspection::TCheckSettings& settings,
                                  std::stop_token) override {
    {
      const std::lock_guard lock(mutex_);
      Reports.push_back(settings);
    }
    return {"report of " + file.Name, "cut-off year " + std::to_string(settings.Cutoff.Year)};
  }
  TResultComparison Compare(const inspection::TCheckedFile& file, const std::string& converted,
                            const inspection::TCheckSettings& settings, std::stop_token) override {
    // Held to the end, so that both lists grow together and the call with index n has its settings
    // at index n.
    const std::lock_guard lock(mutex_);
    Compared.push_back(file.Name + " with " + converted);
    ComparedWith.push_back(settings);
    return Comparison;
  }

  // Counts under the lock, since a worker may be adding at that moment. The lists themselves are
  // read directly, once the scan has come back.
  std::size_t ScanCount() {
    const std::lock_guard lock(mutex_);
    return Scans.size();
  }
  std::size_t CompareCount() {
    const std::lock_guard lock(mutex_);
    return Compared.size();
  }

 private:
  std::mutex mutex_;
};

// Answers the dialogs from its fields and records the rest. An empty Folder or Converted is a
// dialog the user cancelled.
class TFakeView final : public ICheckView {
 public:
  TPostingQueue Queue;
  // A multiset, because some cases count how often a part was announced and not just whether it
  // was.
  std::multiset<TCheckPart> Changes;
  std::optional<std::string> Folder;
  std::optional<std::string> Converted;
  std::vector<std::filesystem::path> Started;
  bool StartSucceeds = true;
  std::string Clipboard;
  std::string Remembered;
  int GuidesOpened = 0;
  // The rule fields as the window has them now, a field still being typed in included.
  std::array<std::optional<TExtended>, 4> Fields;

  void PostToWindow(std::function<void()> task) override { Queue.Post(std::move(task)); }
  void Changed(TCheckPart part) override { Changes.insert(part); }
  std::optional<std::string> ChooseFolder(std::string_view) override { return Folder; }
  std::optional<std::string> ChooseConvertedFile(std::string_view) override { return Converted; }
  bool StartProgram(const std::filesystem::path& program) override {
    Started.push_back(program);
    return StartSucceeds;
  }
  void SetClipboardText(std::string_view text) override { Clipboard = text; }
  void RememberFolder(std::string_view path) override { Remembered = path; }
  void OpenGuide() override { ++GuidesOpened; }
  // The checked access throws for an index past the fourth field instead of reading beyond the
  // array.
  std::optional<TExtended> RuleFieldValue(std::size_t index) override { return Fields.at(index); }
};

// Dates with dots, a comma before the decimals and a no-break space between thousands. The pattern
// is used without a check, so it has to be one that Parse accepts.
TUserLocale PolishLocale() { return TUserLocale{*TDatePattern::Parse("dd.MM.yyyy"), TNumberSeparators{",", "\u00A0"}}; }

class CheckPresenterTest : public ::testing::Test {
 protected:
  TFakeWork work;
  TFakeView view;
  // Read through the lambda at the moment the presenter asks, so a test can add a program after
  // the presenter was built.
  std::set<std::filesystem::path> programs;  // the program files beside the check
  // Declared last because it refers to the three members above: it is built after them and
  // destroyed before them, while its workers can still reach the work and the view.
  TCheckPresenter presenter{
      PolishLocale(), work,
      TProgramPlace{"/opt/tolmar", "", [this](const std::filesystem::path& p) { return programs.contains(p); }}, view};

  // Returns when the posted results have been taken in, so the rows and the status can be read on
  // the next line.
  void ScanAndWait(const std::string& path) {
    presenter.Scan({path});
    Settle();
  }
  // Runs the posted tasks until the scan and the detail have come back.
  void Settle() {
    // The detail shows a line that starts with "Czytanie" while a report is being read, so the
    // wait lasts until the scan has ended and that line is gone. An empty detail counts as
    // settled, since with nothing selected no report will come. A comparison is not waited for.
    view.Queue.RunUntil([this] {
      return !presenter.Scanning() &&
             (presenter.DetailLines().empty() || !presenter.DetailLines().front().starts_with("Czytanie"));
    });
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (std::size_t row = 0; row < presenter.RowCount(); ++row) names.push_back(presenter.Row(row).Name);
    return names;
  }
  // Finds the row by name because its number changes with the sort. If no row has the name, the
  // selection stays as it was.
  void SelectName(std::string_view name) {
    for (std::size_t row = 0; row < presenter.RowCount(); ++row)
      if (presenter.Row(row).Name == name) presenter.SelectRow(row);
  }
};

// Three files whose every column orders them differently from their names.
inspection::TFolderScan SortingFolder() {
  // The values are chosen so that the wrong way to compare shows. Records 9, 20 and 100 run a, c,
  // b as numbers but b, c, a as text. The first dates run b, a, c by the calendar, while written
  // with the day first they would run a, c, b.
  inspection::TFolderScan scan;
  inspection::TCheckedFile a = Fitting("a.dat", "transfer-convert", 9);
  a.Earliest = TCalendarDate{2010, 12, 1};
  a.Latest = TCalendarDate{2011, 2, 1};
  a.Certainty = inspection::TFitCertainty::Untold;
  inspection::TCheckedFile b = Fitting("b.dat", "purchase-convert", 100);
  b.Earliest = TCalendarDate{2009, 1, 15};
  b.Latest = TCalendarDate{2011, 10, 3};
  b.Stop = inspection::TEditionPreview::TStop{
      .Record = 17, .Text = std::string(kInvalidDateText), .DateBytes = {31, 4, 0xDB, 0x07}};
  inspection::TCheckedFile c = Fitting("c.dat", "sales-convert", 20);
  c.Earliest = TCalendarDate{2011, 1, 2};
  c.Latest = TCalendarDate{2011, 1, 9};
  c.Certainty = inspection::TFitCertainty::Alike;
  // The second program that fits equally well; the certainty cell names it in brackets.
  c.AlsoFits = Edition("sales-convert-export");
  scan.Fitting = {a, b, c};
  return scan;
}

struct TSortCase {
  const char* Name;
  TCheckColumn Column;
  // The descending order is not listed, as it must be this one reversed.
  std::vector<std::string> Ascending;
};

TEST_F(CheckPresenterTest, EveryColumnSortsByItsValuesBothWays) {
  // Copied and converted follow the cut-off (2011: every record converted, none copied).
  const TSortCase cases[] = {
      {"name", TCheckColumn::Name, {"a.dat", "b.dat", "c.dat"}},
      // Konwersja zakupów < Konwerter dokumentów… < Konwerter sprzedaży
      {"program", TCheckColumn::Program, {"b.dat", "a.dat", "c.dat"}},
      {"certainty", TCheckColumn::Certainty, {"b.dat", "c.dat", "a.dat"}},
      {"records as numbers", TCheckColumn::Records, {"a.dat", "c.dat", "b.dat"}},
      {"first date as a date", TCheckColumn::FirstDate, {"b.dat", "a.dat", "c.dat"}},
      {"last date as a date", TCheckColumn::LastDate, {"c.dat", "a.dat", "b.dat"}},
      {"copied: all alike, by name", TCheckColumn::Copied, {"a.dat", "b.dat", "c.dat"}},
      {"converted as numbers", TCheckColumn::Converted, {"a.dat", "c.dat", "b.dat"}},
      {"result: stops after the rest", TCheckColumn::Result, {"a.dat", "c.dat", "b.dat"}},
  };
  work.Folders["/dane"] = SortingFolder();
  ScanAndWait("/dane");
  for (const TSortCase& row : cases) {
    SCOPED_TRACE(row.Name);
    // Sorting by the column already in use turns the direction round. Going to another column
    // first makes the next call a fresh, ascending sort.
    if (presenter.SortColumn() == row.Column) presenter.SortBy(TCheckColumn::Program);  // start ascending
    presenter.SortBy(row.Column);
    EXPECT_TRUE(presenter.SortAscending());
    EXPECT_EQ(Names(), row.Ascending);
    presenter.SortBy(row.Column);
    EXPECT_FALSE(presenter.SortAscending());
    // An exact reversal covers ties too: with all the copied counts alike, the files come c, b, a.
    EXPECT_EQ(Names(), std::vector<std::string>(row.Ascending.rbegin(), row.Ascending.rend()));
  }
}

TEST_F(CheckPresenterTest, NamesSortAsAFileListShowsThem) {
  // Case does not count, a Polish letter follows its base letter, numbers go by their value.
  const std::vector<std::string> ascending = {"10/rej.dat", "2010/rej.dat", "Alfa.dat", "ania.dat",
                                              "Ąbc.dat",      "b.dat",      "Czerwiec.dat", "ćma.dat",
                                              "rejestr2.dat", "rejestr010.dat", "rejestr10.dat", "zakupy.dat",
                                              "źródło.dat",  "żywność.dat"};
  inspection::TFolderScan scan;
  // Handed over in reverse, so that a list left in the order of the scan would fail.
  for (auto it = ascending.rbegin(); it != ascending.rend(); ++it) {
    scan.Fitting.push_back(Fitting(*it, "transfer-convert", 1));
  }
  work.Folders["/dane"] = scan;
  ScanAndWait("/dane");
  // Reaches ascending names from any starting point: from another column the call sorts afresh,
  // and from descending names it turns them round.
  if (presenter.SortColumn() != TCheckColumn::Name || !presenter.SortAscending()) presenter.SortBy(TCheckColumn::Name);
  EXPECT_EQ(Names(), ascending);
}

TEST_F(CheckPresenterTest, CellsSpeakPolishWithTheUsersDates) {
  work.Folders["/dane"] = SortingFolder();
  ScanAndWait("/dane");
  SelectName("b.dat");
  const std::size_t row = *presenter.SelectedRow();
  EXPECT_EQ(presenter.CellText(row, TCheckColumn::Program), "Konwersja zakupów");
  EXPECT_EQ(presenter.CellText(row, TCheckColumn::Certainty), "pewne");
  EXPECT_EQ(presenter.CellText(row, TCheckColumn::FirstDate), "15.01.2009");
  // The record and the date come from the file's Stop. April has 30 days, so the date is shown as
  // it is written in the file, though no calendar has it.
  EXPECT_EQ(presenter.CellText(row, TCheckColumn::Result), "rekord 17: data 31.04.2011 nie istnieje");
  SelectName("c.dat");
  EXPECT_EQ(presenter.CellText(*presenter.SelectedRow(), TCheckColumn::Certainty),
            "dwa układy pasują jednakowo (także: Konwerter sprzedaży Wersja EXPORTOWA)");
  SelectName("a.dat");
  EXPECT_EQ(presenter.CellText(*presenter.SelectedRow(), TCheckColumn::Certainty),
            "niepewne: brak rozpoznawalnych danych");
  // A file without a Stop has nothing to report, which shows as a dash and not as an empty cell.
  EXPECT_EQ(presenter.CellText(*presenter.SelectedRow(), TCheckColumn::Result), "—");
}

TEST_F(CheckPresenterTest, TheSelectionFollowsItsFileThroughASortAndARescan) {
  work.Folders["/dane"] = SortingFolder();
  ScanAndWait("/dane");
  SelectName("c.dat");
  // By name c.dat is the last of three, and by records the middle one in both directions. A
  // selection kept as row number 2 would move to b.dat here and to a.dat after the next sort.
  presenter.SortBy(TCheckColumn::Records);
  ASSERT_TRUE(presenter.SelectedRow());
  EXPECT_EQ(presenter.Row(*presenter.SelectedRow()).Name, "c.dat");
  presenter.SortBy(TCheckColumn::Records);
  EXPECT_EQ(presenter.Row(*presenter.SelectedRow()).Name, "c.dat");
  // The scan delivers new file objects, so the selection has to find its file again among them.
  presenter.Rescan();
  Settle();
  ASSERT_TRUE(presenter.SelectedRow());
  EXPECT_EQ(presenter.Row(*presenter.SelectedRow()).Name, "c.dat");
}

TEST_F(CheckPresenterTest, TheDetailIsTheSelectedFilesReport) {
  work.Folders["/dane"] = SortingFolder();
  ScanAndWait("/dane");
  // After a scan nothing is selected, so no report has been asked for.
  EXPECT_TRUE(presenter.DetailLines().empty());
  SelectName("b.dat");
  Settle();
  EXPECT_EQ(presenter.DetailLines(), (std::vector<std::string>{"report of b.dat", "cut-off year 2011"}));
  // Taking the selection away empties the detail at once; there is no worker to wait for, hence no
  // Settle.
  presenter.SelectRow(std::nullopt);
  EXPECT_TRUE(presenter.DetailLines().empty());
}

TEST_F(CheckPresenterTest, CancelEndsTheScanAndKeepsWhatItFound) {
  work.Folders["/big"] = SortingFolder();
  work.HoldingPath = "/big";
  presenter.Scan({"/big"});
  // Makes sure that the cancel meets a scan in progress and not one still waiting to begin.
  work.Holding.Wait();
  EXPECT_TRUE(presenter.Scanning());
  presenter.Cancel();
  Settle();
  // The one file the fake had found when it was stopped; the rows are kept, while the progress
  // line goes.
  EXPECT_EQ(Names(), std::vector<std::string>{"a.dat"});
  EXPECT_TRUE(presenter.StatusLine().starts_with("Przerwano.")) << presenter.StatusLine();
  EXPECT_TRUE(presenter.ProgressLine().empty());
}

TEST_F(CheckPresenterTest, ANewScanReplacesTheRunningOne) {
  work.Folders["/big"] = SortingFolder();
  work.Folders["/small"].Fitting = {Fitting("z.dat", "sales-convert", 3)};
  work.HoldingPath = "/big";
  presenter.Scan({"/big"});
  work.Holding.Wait();
  // The first scan is still holding and ends only because this one stops it. Its result may be
  // posted before or after the new one, and in either order must not reach the list.
  presenter.Scan({"/small"});
  Settle();
  view.Queue.RunPosted();  // the stopped scan's late result, dropped
  EXPECT_EQ(Names(), std::vector<std::string>{"z.dat"});
  EXPECT_EQ(presenter.FolderText(), "/small");
  EXPECT_EQ(view.Remembered, "/small");
  EXPECT_TRUE(presenter.StatusLine().starts_with("Sprawdzono")) << presenter.StatusLine();
}

TEST_F(CheckPresenterTest, ProgressComesAsALineWhileTheScanRuns) {
  work.Folders["/big"] = SortingFolder();
  work.HoldingPath = "/big";
  presenter.Scan({"/big"});
  work.Holding.Wait();
  // Waits for the line itself: the report of progress is posted by the worker and may not have
  // arrived when Holding is raised.
  view.Queue.RunUntil([this] { return presenter.ProgressLine().starts_with("Sprawdzanie: "); });
  EXPECT_EQ(presenter.ProgressLine(), "Sprawdzanie: 0 plików, teraz first (25%)");
  // The scan would hold forever otherwise; it has to be ended before the test can leave.
  presenter.Cancel();
  Settle();
}

TEST_F(CheckPresenterTest, F5ScansTheSameFolderAgainAndF1OpensTheGuide) {
  work.Folders["/dane"] = SortingFolder();
  ScanAndWait("/dane");
  // True means that the presenter has dealt with the key and the view must not pass it on.
  EXPECT_TRUE(presenter.KeyPressed({.Key = TKey::F5}, "detail"));
  Settle();
  EXPECT_EQ(work.ScanCount(), 2u);
  EXPECT_EQ(presenter.FolderText(), "/dane");
  // A repeated key is still taken, though it does nothing; if it were refused, the toolkit would
  // get to handle it.
  EXPECT_TRUE(presenter.KeyPressed({.Key = TKey::F5, .Repeat = true}, "fileList"));
  EXPECT_EQ(work.ScanCount(), 2u) << "a held key scans once";
  EXPECT_TRUE(presenter.KeyPressed({.Key = TKey::F1}, "folderButton"));
  EXPECT_TRUE(presenter.KeyPressed({.Key = TKey::F1, .Repeat = true}, "folderButton"));
  EXPECT_EQ(view.GuidesOpened, 1) << "a held key opens the guide once";
  EXPECT_TRUE(presenter.KeyPressed({.Key = TKey::Enter}, "rescanButton")) << "Enter presses the focused button";
  Settle();
  EXPECT_EQ(work.ScanCount(), 3u);
  EXPECT_TRUE(presenter.KeyPressed({.Key = TKey::Escape}, "rule1From")) << "Escape does nothing, anywhere";
  // False leaves Tab to the toolkit, which moves the focus.
  EXPECT_FALSE(presenter.KeyPressed({.Key = TKey::Tab}, "fileList"));
  EXPECT_EQ(work.ScanCount(), 3u);
}

TEST_F(CheckPresenterTest, F5WithoutAFolderAsksForOne) {
  view.Folder = "/dane";
  work.Folders["/dane"] = SortingFolder();
  // With no folder scanned so far there is nothing to repeat, so the key opens the folder dialog,
  // which the fake answers with /dane.
  presenter.KeyPressed({.Key = TKey::F5}, "");
  Settle();
  EXPECT_EQ(presenter.RowCount(), 3u);
}

TEST_F(CheckPresenterTest, TheStartScansTheGivenPathsElseTheRememberedFolder) {
  work.Folders["/given"].Fitting = {Fitting("g.dat", "sales-convert", 1)};
  work.Folders["/kept"].Fitting = {Fitting("k.dat", "sales-convert", 1)};
  // Both are offered, and the list shows g.dat alone: a given path replaces the remembered folder
  // and is not added to it.
  presenter.Start({"/given"}, "/kept");
  Settle();
  EXPECT_EQ(Names(), std::vector<std::string>{"g.dat"});

  TFakeView otherView;
  TCheckPresenter other(PolishLocale(), work, TProgramPlace{"/opt", "", [](const auto&) { return false; }}, otherView);
  // With neither a path nor a folder no scan begins, so the status can be read without settling.
  other.Start({}, "");
  EXPECT_EQ(other.RowCount(), 0u);
  EXPECT_NE(other.StatusLine().find("Wybierz folder"), std::string::npos);
}

// The status line is Polish through and through: why the folder could not be looked through is
// said in the window's words, not in the command line's English.
TEST_F(CheckPresenterTest, AFolderThatCannotBeListedIsSaidInPolishAndNotRemembered) {
  using TReason = inspection::TUnlistedFolder::TReason;
  // The reason picks the sentence. The system's error number appears for the failed listing alone,
  // where nothing more exact can be said.
  const struct {
    const char* name;
    TReason reason;
    std::string said;
  } rows[] = {
      {"missing", TReason::Missing, "„/gone”: nie ma takiego folderu ani pliku."},
      {"access denied", TReason::AccessDenied, "„/gone”: brak dostępu."},
      {"a pipe", TReason::Pipe, "„/gone”: to potok (FIFO), nie folder ani zwykły plik."},
      {"a character device", TReason::CharacterDevice,
       "„/gone”: to urządzenie znakowe, nie folder ani zwykły plik."},
      {"a listing that failed", TReason::Unreadable,
       "„/gone”: nie można odczytać zawartości folderu (błąd systemu " + std::to_string(EIO) + ")."},
  };
  work.Folders["/dane"].Fitting = {Fitting("a.dat", "sales-convert", 1)};
  // A good scan first, so that there is a remembered folder which the failed ones must leave
  // alone.
  ScanAndWait("/dane");
  EXPECT_EQ(view.Remembered, "/dane");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    work.UnlistedPath = "/gone";
    work.UnlistedReason = row.reason;
    ScanAndWait("/gone");
    // The rows of the folder scanned before must go: the list would otherwise show files under a
    // path they don't lie in.
    EXPECT_EQ(presenter.RowCount(), 0u);
    EXPECT_EQ(view.Remembered, "/dane");
    EXPECT_EQ(presenter.StatusLine(), "Sprawdzono 0 plików; 0 pasuje do programów. Nie można przejrzeć " + row.said);
  }
}

TEST_F(CheckPresenterTest, DroppedFilesAndFoldersAreScannedTogether) {
  work.Folders["/a.dat"].Fitting = {Fitting("a.dat", "sales-convert", 1)};
  work.Folders["/folder"].Fitting = {Fitting("f.dat", "transfer-convert", 1)};
  // Each path has its own script, so the joined list and the joined folder text show that both
  // were scanned and put together.
  presenter.Scan({"/a.dat", "/folder"});
  Settle();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.dat", "f.dat"}));
  EXPECT_EQ(presenter.FolderText(), "/a.dat; /folder");
}

TEST_F(CheckPresenterTest, ChangingTheCutoffDateCountsAgain) {
  work.Folders["/dane"] = SortingFolder();
  ScanAndWait("/dane");
  SelectName("b.dat");
  Settle();
  EXPECT_EQ(presenter.CellText(*presenter.SelectedRow(), TCheckColumn::Copied), "0");
  // Moves the cut-off past the year on which the fake turns, so all 100 records of b.dat change
  // from converted to copied.
  presenter.SetCutoffDate({2012, 1, 1});
  Settle();
  // Stops the test here if no second scan ran, since the lines after it would then read the first
  // scan's settings.
  ASSERT_EQ(work.ScanCount(), 2u);
  EXPECT_EQ(work.Scans.back().Cutoff, (TCalendarDate{2012, 1, 1}));
  EXPECT_EQ(presenter.CellText(*presenter.SelectedRow(), TCheckColumn::Copied), "100");
  EXPECT_EQ(presenter.CellText(*presenter.SelectedRow(), TCheckColumn::Converted), "0");
  EXPECT_EQ(presenter.DetailLines().back(), "cut-off year 2012") << "the detail follows the inputs";
  presenter.SetCutoffDate({2012, 1, 1});
  EXPECT_EQ(work.ScanCount(), 2u) << "the same date scans nothing";
}

TEST_F(CheckPresenterTest, TheRuleFieldsStartAsTheConvertersAndAChangeScansAgain) {
  // The four values are numbered in the order of the fields: 0 and 1 are rule 1's from and to, 2
  // and 3 are rule 2's.
  EXPECT_EQ(presenter.RuleValue(0), kDefaultRule1.Rule().FromValue);
  EXPECT_EQ(presenter.RuleValue(1), kDefaultRule1.Rule().ToValue);
  EXPECT_EQ(presenter.RuleValue(2), kDefaultRule2.Rule().FromValue);
  EXPECT_EQ(presenter.RuleValue(3), kDefaultRule2.Rule().ToValue);
  // The fields take what the converters' fields take: the same rule, started at these values.
  TRateField field(PolishLocale().Separators, presenter.RuleValue(0));
  field.FocusIn();
  EXPECT_TRUE(field.Type(u",", {.Text = u"4", .Cursor = 1}));
  EXPECT_FALSE(field.Type(u"x", {.Text = u"4", .Cursor = 1}));
  // "4,25" has its two decimals already, and a 5 at the end would make a third.
  EXPECT_FALSE(field.Type(u"5", {.Text = u"4,25", .Cursor = 4})) << "two decimals at most";

  work.Folders["/dane"] = SortingFolder();
  ScanAndWait("/dane");
  presenter.SetRuleValue(1, 13);
  // Follows the first change without settling, so it may replace that scan. What counts is the
  // last scan, which has to carry both new values.
  presenter.SetRuleValue(3, 14);
  Settle();
  EXPECT_EQ(work.Scans.back().Rule1.ToValue, 13);
  EXPECT_EQ(work.Scans.back().Rule2.ToValue, 14);
  const std::size_t scans = work.ScanCount();
  // This is what happens when a user leaves a field without having changed it.
  presenter.SetRuleValue(3, 14);
  EXPECT_EQ(work.ScanCount(), scans) << "an unchanged value scans nothing";
}

// F5, the button and "Sprawdź wynik…" pressed while the caret is still in a rule field the user has
// just typed in: the list, the detail and the comparison say what the converter would do with the
// fields as they stand, after one scan; leaving the field afterwards scans nothing more.
TEST_F(CheckPresenterTest, ARuleFieldStillBeingTypedInCountsAsItStands) {
  struct TCase {
    const char* Name;
    std::function<void(TCheckPresenter&)> Press;
    bool Compares;
  };
  const TCase cases[] = {
      {"F5", [](TCheckPresenter& p) { EXPECT_TRUE(p.KeyPressed({.Key = TKey::F5}, "rule1To")); }, false},
      {"Sprawdź ponownie", [](TCheckPresenter& p) { p.Rescan(); }, false},
      {"Sprawdź wynik…", [](TCheckPresenter& p) { p.CompareClicked(); }, true},
  };
  work.Folders["/dane"].Fitting = {Fitting("plik.dat", "transfer-convert", 5)};
  view.Converted = "/dane/nowy.dat";
  ScanAndWait("/dane");
  SelectName("plik.dat");
  Settle();
  // 7.5 and the steps of one after it are exact in binary, so the values can be compared with ==.
  // Each case gets a number of its own, as a value taken already would prove nothing in the next
  // one.
  TExtended typed = 7.5L;
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.Name);
    const std::size_t scans = work.ScanCount();
    const std::size_t compared = work.CompareCount();
    // The view reports the typed number for field 1 and the presenter's own values for the others,
    // like a window with the caret in that one field.
    view.Fields = {presenter.RuleValue(0), typed, presenter.RuleValue(2), presenter.RuleValue(3)};
    row.Press(presenter);
    Settle();
    // Settle waits for the scan and the detail but not for a comparison, so that has a wait of its
    // own.
    if (row.Compares) view.Queue.RunUntil([&] { return work.CompareCount() > compared; });
    // Exactly one more: pressing the button and taking in the field must share a scan and not
    // start one each.
    ASSERT_EQ(work.ScanCount(), scans + 1) << "one scan";
    EXPECT_EQ(work.Scans.back().Rule1.ToValue, typed);
    EXPECT_EQ(work.Scans.back().Rule2.ToValue, kDefaultRule2.Rule().ToValue) << "the other fields as they were";
    EXPECT_EQ(presenter.RuleValue(1), typed);
    // The report has to be asked for again with the new value, even though the selected file has
    // not changed.
    EXPECT_EQ(work.Reports.back().Rule1.ToValue, typed) << "the detail";
    if (row.Compares) {
      ASSERT_FALSE(work.ComparedWith.empty());
      EXPECT_EQ(work.ComparedWith.back().Rule1.ToValue, typed);
    }
    presenter.SetRuleValue(1, typed);  // the field left after all
    EXPECT_EQ(work.ScanCount(), scans + 1) << "the value was taken already";
    typed += 1;
  }
}

// The fields keep their place; they take input only where a file's edition has rules, and a
// disabled field's text counts for nothing.
TEST_F(CheckPresenterTest, TheRuleFieldsAreEnabledWhereTheFilesEditionHasRules) {
  struct TCase {
    const char* Name;
    std::vector<std::string_view> Programs;
    bool Shown;
  };
  // Values unlike the converters' own, so that one taken from a field can be told from a default.
  view.Fields = {7.0L, 8.0L, 9.0L, 10.0L};
  const TCase cases[] = {
      {"nothing listed", {}, false},
      {"only the purchase register without rules", {"purchase-convert"}, false},
      {"one with rules among them", {"purchase-convert", "transfer-convert"}, true},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.Name);
    inspection::TFolderScan scan;
    for (std::string_view program : row.Programs)
      scan.Fitting.push_back(Fitting(std::string(program) + ".dat", program, 1));
    // There is a foreign file in each row: it has no edition and so must not enable the fields.
    scan.Foreign = {Foreign("x.txt")};
    work.Folders["/dane"] = scan;
    ScanAndWait("/dane");
    EXPECT_EQ(presenter.RuleFieldsEnabled(), row.Shown);
    for (std::string_view field : kCheckRuleFields) EXPECT_EQ(presenter.IsEnabled(field), row.Shown) << field;
    // The first scan in a row starts while the list still holds the files of the row before; the
    // fields are therefore judged on a second one, with the new files listed.
    presenter.Rescan();
    Settle();
    // In the last row the 7 from the field goes into the scan; in the first two the fields are
    // disabled and the default stays.
    EXPECT_EQ(work.Scans.back().Rule1.FromValue, row.Shown ? 7.0L : kDefaultRule1.Rule().FromValue);
  }
  // With no selection one file with rules is enough to enable the fields; once a file is selected,
  // that file alone counts.
  SelectName("purchase-convert.dat");
  // New numbers again, so that taking them by mistake would start a scan and show in the count
  // below.
  view.Fields = {11.0L, 12.0L, 13.0L, 14.0L};
  EXPECT_FALSE(presenter.RuleFieldsEnabled()) << "the selected file's edition decides";
  const std::size_t scans = work.ScanCount();
  presenter.CompareClicked();
  Settle();
  EXPECT_EQ(work.ScanCount(), scans) << "a disabled field's text is not taken";
}

// The focus belongs where it was: after either dialog, chosen or cancelled, and when the window
// comes back; a control that becomes disabled while it has the focus hands it to the next tab stop
// that takes it.
TEST_F(CheckPresenterTest, TheFocusStaysWhereItWasOrMovesToTheNextEnabledTabStop) {
  EXPECT_EQ(presenter.FocusTarget(), "fileList") << "before anything was focused";
  work.Folders["/dane"].Fitting = {Fitting("plik.dat", "transfer-convert", 5),
                                   Fitting("zakup.dat", "purchase-convert", 5)};
  work.Folders["/inny"].Fitting = {Fitting("inny.dat", "sales-convert", 2)};
  ScanAndWait("/dane");
  SelectName("plik.dat");
  Settle();

  struct TCase {
    const char* Name;
    std::string_view Focused;
    std::function<void()> Act;
    std::string_view Target;
  };
  // The last two rows follow the tab cycle. From rule1To the next stops are rule2From, rule2To and
  // foreignToggle, all disabled, so fileList is the first to take the focus. From openButton the
  // only stop left is compareButton, disabled as well, so the search goes on from the start at
  // folderButton.
  const TCase cases[] = {
      {"folder dialog cancelled", "folderButton", [this] { view.Folder.reset(); presenter.Clicked("folderButton"); },
       "folderButton"},
      {"folder dialog chosen", "folderButton", [this] { view.Folder = "/dane"; presenter.Clicked("folderButton"); },
       "folderButton"},
      {"file dialog cancelled", "compareButton", [this] { view.Converted.reset(); presenter.Clicked("compareButton"); },
       "compareButton"},
      {"file dialog chosen", "compareButton",
       [this] { view.Converted = "/dane/nowy.dat"; presenter.Clicked("compareButton"); }, "compareButton"},
      // The toggle is grey too: no foreign files.
      {"a rule field whose file loses its rules", "rule1To", [this] { SelectName("zakup.dat"); }, "fileList"},
      // The compare button goes grey with it: the cycle goes round to the first.
      {"the open button whose file goes", "openButton", [this] { presenter.SelectRow(std::nullopt); },
       "folderButton"},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.Name);
    // Earlier rows scan again or select another file, so each one starts from the file that has
    // rules and can be opened.
    SelectName("plik.dat");
    Settle();
    presenter.FocusChanged(row.Focused);
    // The empty name must not wipe out what the presenter remembers: the control named before it
    // is where the focus has to return.
    presenter.FocusChanged("");  // the focus left the window: for a dialog, or another program
    // Drops what selecting the file announced, so the count below holds just the requests that the
    // action caused.
    view.Changes.clear();
    row.Act();
    Settle();
    // Takes in tasks that came after the window had settled, so that a second request for the
    // focus would be counted too.
    view.Queue.RunPosted();
    EXPECT_EQ(view.Changes.count(TCheckPart::Focus), 1u) << "the view is asked once";
    EXPECT_EQ(presenter.FocusTarget(), row.Target);
  }
}

TEST_F(CheckPresenterTest, ForeignFilesAreCountedAndListedOnRequest) {
  inspection::TFolderScan scan;
  scan.Fitting = {Fitting("a.dat", "sales-convert", 2)};
  scan.Foreign = {Foreign("notes.txt"), Foreign("b.dat")};
  // Makes b.dat a file that could not be read, so the two foreign files fall one into each count
  // of the line.
  scan.Foreign[1].ReadFailure = std::string(kFileAccessDeniedText);
  work.Folders["/dane"] = scan;
  ScanAndWait("/dane");
  EXPECT_EQ(presenter.ForeignLine(),
            "Pliki, które nie pasują do żadnego programu: 1; pliki, których nie udało się odczytać: 1");
  EXPECT_EQ(presenter.ForeignToggleText(), "Pokaż");
  EXPECT_TRUE(presenter.ForeignToggleEnabled());
  EXPECT_EQ(Names(), std::vector<std::string>{"a.dat"});
  presenter.ToggleForeign();
  EXPECT_EQ(presenter.ForeignToggleText(), "Ukryj");
  // The foreign files take their places in the sort among the others and are not added at the end.
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.dat", "b.dat", "notes.txt"}));
  SelectName("b.dat");
  EXPECT_EQ(presenter.CellText(*presenter.SelectedRow(), TCheckColumn::Program), "—");
  EXPECT_EQ(presenter.CellText(*presenter.SelectedRow(), TCheckColumn::Result), "brak dostępu do pliku");
  // No edition means no program to start, so opening is not offered.
  EXPECT_FALSE(presenter.CanOpen());
  presenter.ToggleForeign();
  // The file that was selected is among those hidden, so the selection goes with it instead of
  // passing to a neighbour.
  EXPECT_EQ(Names(), std::vector<std::string>{"a.dat"});
  EXPECT_FALSE(presenter.SelectedRow()) << "a hidden file is not selected";
}

// A file that could not be read may be a register all the same: it is listed as unread, not as
// one that fits no program, with what to do where another program holds it open.
TEST_F(CheckPresenterTest, AFileThatCouldNotBeReadIsNoFileThatFitsNoProgram) {
  struct TCase {
    const char* Name;
    std::string Failure;
    TIoErrorCause Cause;
    std::string Result;
  };
  // The number in the failure text is carried over into the Polish one. For the first row the
  // cause, kept apart from the text, adds what the user can do about it.
  const TCase cases[] = {
      {"held open by another program (Windows 32)", "I/O error 32", TIoErrorCause::HeldByAnotherProgram,
       "błąd odczytu (32): inny program trzyma plik otwarty; zamknij go tam (także w Tolmarze) i sprawdź ponownie"},
      {"not readable for this user", std::string(kFileAccessDeniedText), TIoErrorCause::None,
       "brak dostępu do pliku"},
      {"locked by another program or a conversion", std::string(kSourceLockedText), TIoErrorCause::None,
       "plik jest zablokowany przez inny program (lub zapisywany przez konwersję)"},
      {"changed while it was scanned", std::string(inspection::kChangedWhileScannedText), TIoErrorCause::None,
       "plik zmienił się w trakcie sprawdzania: jego nazwa prowadzi teraz do innego pliku, którego nie odczytano"},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.Name);
    inspection::TFolderScan scan;
    scan.Fitting = {Fitting("a.dat", "sales-convert", 2)};
    scan.Foreign = {Foreign("REJESTR.DAT")};
    scan.Foreign[0].ReadFailure = row.Failure;
    scan.Foreign[0].ReadCause = row.Cause;
    work.Folders["/dane"] = scan;
    ScanAndWait("/dane");
    // Both files count as checked, and the one that failed is told apart from those that fit no
    // program.
    EXPECT_EQ(presenter.StatusLine(), "Sprawdzono 2 pliki; 1 pasuje do programów, nie udało się odczytać 1.");
    EXPECT_EQ(presenter.ForeignLine(),
              "Pliki, które nie pasują do żadnego programu: 0; pliki, których nie udało się odczytać: 1");
    presenter.ToggleForeign();
    SelectName("REJESTR.DAT");
    EXPECT_EQ(presenter.CellText(*presenter.SelectedRow(), TCheckColumn::Certainty), "nie odczytano");
    EXPECT_EQ(presenter.CellText(*presenter.SelectedRow(), TCheckColumn::Result), row.Result);
    // Asked to open an unread file, the presenter starts nothing and repeats the reason from the
    // row in the status line.
    presenter.OpenInProgram();
    EXPECT_EQ(presenter.StatusLine(), "Nie udało się odczytać pliku REJESTR.DAT: " + row.Result + ".");
    // Hides the foreign files again. The toggle keeps its state from row to row, and the next one
    // would otherwise hide the file it wants to select.
    presenter.ToggleForeign();
  }
}

TEST_F(CheckPresenterTest, OpenInProgramStartsTheFilesConverterAndSaysWhatToDoThere) {
  // Goes through the whole table of editions, so one added there is tried here without a change to
  // the test.
  for (const TWindowEdition& edition : WindowEditions()) {
    SCOPED_TRACE(edition.ProgramName);
    const std::filesystem::path program = std::filesystem::path("/opt/tolmar") / std::string(edition.ProgramName);
    // Only this edition's program exists now, so starting another one's would be reported as
    // missing.
    programs = {program};
    work.Folders["/dane"].Fitting = {Fitting("plik.dat", edition.ProgramName, 5)};
    ScanAndWait("/dane");
    SelectName("plik.dat");
    const std::string menuName(ProgramMenuName(edition.ProgramName));
    EXPECT_EQ(presenter.OpenButtonText(), "Otwórz w programie " + menuName);
    view.Started.clear();
    // Enter on the list takes the same way as the open button.
    EXPECT_TRUE(presenter.KeyPressed({.Key = TKey::Enter}, "fileList"));
    EXPECT_EQ(view.Started, std::vector<std::filesystem::path>{program});
    // The converter is started without the path as an argument; the clipboard is how the file gets
    // there, and the status line tells the user so.
    EXPECT_EQ(view.Clipboard, "/dane/plik.dat");
    // The names of the controls to use come from the edition itself, so the message fits the
    // window that opens.
    const TConverterSteps steps = ConverterSteps(edition);
    EXPECT_EQ(presenter.StatusLine(),
              "Uruchomiono program „" + menuName + "”. Zaznacz w nim „" + std::string(steps.Acknowledgement) +
                  "”, a potem wskaż plik źródłowy przyciskiem „" + std::string(steps.SourceButton) +
                  "”: /dane/plik.dat (ścieżka jest w schowku).");
  }
}

TEST_F(CheckPresenterTest, AMissingOrFailingProgramIsReportedAndNothingIsCopied) {
  work.Folders["/dane"].Fitting = {Fitting("plik.dat", "sales-convert", 5)};
  ScanAndWait("/dane");
  SelectName("plik.dat");
  // No program is listed as present, so this fails before anything is started, and the message
  // gives the path that was looked for.
  presenter.OpenInProgram();
  EXPECT_TRUE(view.Started.empty());
  EXPECT_TRUE(view.Clipboard.empty());
  // The program file as this system joins folder and name: "/opt/tolmar\sales-convert" on Windows.
  const std::u8string file = ConverterProgramFile("/opt/tolmar", "sales-convert", "").u8string();
  const std::string shown(file.begin(), file.end());
  EXPECT_EQ(presenter.StatusLine(), "Nie ma programu „Konwerter sprzedaży”: brak pliku " + shown +
                                        ". Zainstaluj konwertery razem z tym programem.");
  // Now the file is there but the system refuses to start it, which is a different message. The
  // clipboard stays untouched here too, since the path goes there only once a program runs.
  programs = {"/opt/tolmar/sales-convert"};
  view.StartSucceeds = false;
  presenter.OpenInProgram();
  EXPECT_TRUE(view.Clipboard.empty());
  EXPECT_EQ(presenter.StatusLine(), "Nie udało się uruchomić programu „Konwerter sprzedaży” (" + shown + ").");
}

TEST_F(CheckPresenterTest, TheProgramFileCarriesTheSystemsSuffix) {
  EXPECT_EQ(ConverterProgramFile("C:/Konwertery", "transfer-convert", ".exe"),
            std::filesystem::path("C:/Konwertery/transfer-convert.exe"));
}

TEST_F(CheckPresenterTest, CompareTellsWhereTheConvertedFileFirstDiffers) {
  work.Folders["/dane"].Fitting = {Fitting("plik.dat", "transfer-convert", 5)};
  ScanAndWait("/dane");
  SelectName("plik.dat");
  // An empty answer is a cancelled dialog.
  view.Converted = std::nullopt;
  presenter.CompareClicked();
  EXPECT_TRUE(work.Compared.empty()) << "a cancelled dialog compares nothing";

  view.Converted = "/dane/nowy.dat";
  // Offsets count from 0 and records from 1: byte 4339 divided by 4332 gives 1, remainder 7, so
  // the difference lies in the second record, 7 bytes in. The field's name arrives in English and
  // is shown in Polish.
  work.Comparison =
      TResultComparison{.Finished = true,
                        .First = inspection::TDifference{.Kind = inspection::TDifference::TKind::Byte, .Offset = 4332 + 7},
                        .RecordsWritten = 5,
                        .RecordSize = 4332,
                        .FieldName = "document number"};
  presenter.CompareClicked();
  // The status line starts with "Porównywanie" while the worker compares, and its change is the
  // sign that the result has come.
  view.Queue.RunUntil([this] { return !presenter.StatusLine().starts_with("Porównywanie"); });
  EXPECT_EQ(work.Compared, std::vector<std::string>{"plik.dat with /dane/nowy.dat"});
  EXPECT_EQ(presenter.StatusLine(),
            "Plik „/dane/nowy.dat” różni się od wyniku konwersji z obecnymi ustawieniami: "
            "pierwsza różnica w rekordzie 2, pole „numer dokumentu” (bajt 4339 pliku).");
}

TEST_F(CheckPresenterTest, ClosingDuringAScanEndsItAndDropsWhatItPosts) {
  work.Folders["/big"] = SortingFolder();
  work.HoldingPath = "/big";
  {
    // The view outlives the presenter by a scope, so its queue can still take what the stopped
    // worker posts and be run afterwards.
    TFakeView closingView;
    {
      TCheckPresenter closing(PolishLocale(), work, TProgramPlace{"/opt", "", [](const auto&) { return false; }},
                              closingView);
      closing.Scan({"/big"});
      work.Holding.Wait();
    }  // the window closes: the scan is stopped, the presenter gone
    // Whatever was announced while the window was open is dropped, so anything recorded from here
    // on would come from a presenter that is gone.
    closingView.Changes.clear();
    // A task posted by the stopped scan must notice that its presenter has gone: it is run here,
    // after the destructor.
    closingView.Queue.RunPosted();
    EXPECT_TRUE(closingView.Changes.empty()) << "nothing reaches a closed window";
  }
}

struct TTextCase {
  std::uint64_t Count;
  const char* Text;
};

TEST(CheckTexts, PolishCountsTakeTheirThreeForms) {
  // The last two digits decide: 2 to 4 and 22 take "pliki", but 12 to 14 take "plików", and so
  // does 112, because it ends in 12. The singular is for 1 alone.
  const TTextCase cases[] = {{0, "0 plików"},   {1, "1 plik"},      {2, "2 pliki"},    {4, "4 pliki"},
                             {5, "5 plików"},   {12, "12 plików"},  {14, "14 plików"}, {22, "22 pliki"},
                             {25, "25 plików"}, {112, "112 plików"}};
  for (const TTextCase& row : cases) EXPECT_EQ(CountedPl(row.Count, "plik", "pliki", "plików"), row.Text) << row.Count;
}

// The verb agrees with the number of the files that fit: its plural after 2-4 (not 12-14), its
// singular after 1 and after the numbers that take the genitive plural.
TEST(CheckTexts, TheScanStatusVerbAgreesWithItsCount) {
  const struct {
    const char* name;
    TScanCounts counts;
    const char* text;
  } rows[] = {
      {"none fit", {.Files = 3, .Fitting = 0}, "Sprawdzono 3 pliki; 0 pasuje do programów."},
      {"one", {.Files = 1, .Fitting = 1}, "Sprawdzono 1 plik; 1 pasuje do programów."},
      {"two", {.Files = 2, .Fitting = 2}, "Sprawdzono 2 pliki; 2 pasują do programów."},
      {"four", {.Files = 7, .Fitting = 4}, "Sprawdzono 7 plików; 4 pasują do programów."},
      {"five", {.Files = 6, .Fitting = 5}, "Sprawdzono 6 plików; 5 pasuje do programów."},
      {"twelve", {.Files = 13, .Fitting = 12}, "Sprawdzono 13 plików; 12 pasuje do programów."},
      {"fourteen", {.Files = 21, .Fitting = 14}, "Sprawdzono 21 plików; 14 pasuje do programów."},
      {"twenty-one", {.Files = 22, .Fitting = 21}, "Sprawdzono 22 pliki; 21 pasuje do programów."},
      {"twenty-two", {.Files = 30, .Fitting = 22}, "Sprawdzono 30 plików; 22 pasują do programów."},
      {"unread and skipped",
       {.Files = 6, .Fitting = 3, .Unread = 1, .Skipped = 2},
       "Sprawdzono 6 plików; 3 pasują do programów, nie udało się odczytać 1; pominięte (potoki, urządzenia, "
       "dowiązania poza folder): 2."},
      {"cancelled", {.Files = 4, .Fitting = 1, .Cancelled = true},
       "Przerwano. Do tej pory sprawdzono 4 pliki; 1 pasuje do programów."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The noun and the verb follow different numbers in one sentence: with 7 files of which 4 fit,
    // the noun takes its form from the 7 and the verb from the 4.
    EXPECT_EQ(ScanStatusText(row.counts), row.text);
  }
}

TEST(CheckTexts, ReadFailuresAndStopsInPolish) {
  EXPECT_EQ(ReadFailureText(kFileNotFoundText), "plik nie istnieje");
  // The system's number is taken out of the English text and kept, while the words around it are
  // replaced.
  EXPECT_EQ(ReadFailureText("I/O error 5"), "błąd odczytu (5)");
  // The position and the part named in brackets are translated separately, and the number stays as
  // it is.
  EXPECT_EQ(FieldNamePl("VAT summary slot 3 (VAT amount)"), "podsumowanie VAT, pozycja 3 (kwota VAT)");
  EXPECT_EQ(FieldNamePl("rate identifier of item 7"), "identyfikator stawki towaru nr 7");
}

TEST(CheckTexts, ComparisonsInPolish) {
  // The noun after the count follows the same three forms as the files do: 3 gives "rekordy".
  EXPECT_EQ(ComparisonText({.Finished = true, .Identical = true, .RecordsWritten = 3}, "/a"),
            "Plik „/a” jest identyczny z plikiem, który zapisałaby konwersja z obecnymi ustawieniami (3 rekordy).");
  // Neither identical nor with a first difference: the file agrees as far as the conversion would
  // write and then goes on, so the text gives the bytes left over.
  EXPECT_EQ(ComparisonText({.Finished = true, .RecordsWritten = 1, .ExtraBytes = 2}, "/a"),
            "Plik „/a” różni się: po 1 rekordzie, które zapisałaby konwersja, ma jeszcze 2 bajty.");
  // The comparison did not finish, so the reason takes the place of a result and goes through the
  // same translation as a read failure.
  EXPECT_EQ(ComparisonText({.FailureText = std::string(kFileNotFoundText)}, "/a"),
            "Nie udało się porównać z plikiem „/a”: plik nie istnieje.");
}

}  // namespace
}  // namespace tolmar
