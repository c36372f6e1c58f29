// TForm1's handlers driven through a recording view: the start, the file choices and the convert
// button's sequence of log, boxes, busy cursor and run.
#include "ui/model/form1_presenter.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/forwarding_file_services.h"
#include "engine/run_error.h"
#include "tests/support/record_builder.h"
#include "tests/support/test_support.h"

namespace tolmar {
namespace {

using testing::Bytes;

// Records what the presenter asks for, in order, and answers from a script. Every box checks
// that the cursor is not busy and counts the log lines the view shows at that moment.
class TRecordingView final : public IForm1View {
 public:
  std::vector<std::string> Events;
  std::vector<std::string> LogLines;
  std::deque<TBoxAnswer> Answers;           // for questions; Enter (the default) when empty
  std::deque<std::optional<std::string>> Files;  // what od_1 returns, in order
  std::vector<std::string> OfferedFiles;    // what od_1 was opened with
  std::map<std::size_t, TExtended> Fields{{0, 4}, {1, 0}, {2, 6}, {3, 0}};
  std::vector<std::size_t> FieldsRead;
  TCalendarDate Date = kStoredCutoffDate;
  mutable int DateReads = 0;                // how often CutoffDate was asked
  bool Busy = false;
  int BusyBoxes = 0;                        // boxes shown while the cursor was busy
  std::function<void()> DuringBox;          // runs inside the next box, as a user's click would
  std::string Focus;                        // the tab stop with the focus; a box or od_1 takes it
  std::vector<std::string> FocusGiven;      // what FocusControl was asked for, in order

  TBoxAnswer Show(const TMessageBox& box) override {
    Box("box " + box.Caption + ": " + box.Text);
    if (box.Buttons == TBoxButtons::Ok) return TBoxAnswer::Ok;
    if (Answers.empty()) return box.DefaultButton;
    const TBoxAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  void ShowNotice(std::string_view text) override { Box("notice: " + std::string(text)); }
  void ShowStandardErrorReport(std::string_view text) override { Box("report: " + std::string(text)); }
  void ClearLog() override {
    LogLines.clear();
    Events.push_back("clear log");
  }
  void ShowLogLines(const TLogLines& lines) override {
    LogLines.clear();
    for (std::size_t i = 0; i < lines.Count(); ++i) LogLines.emplace_back(lines.Line(i));
  }
  void ShowLogEnd() override {}
  TCalendarDate CutoffDate() const override {
    ++DateReads;
    return Date;
  }
  void SetCutoffDate(TCalendarDate date) override { Date = date; }
  void SetBusy(bool busy) override { Busy = busy; }
  void SetCaption(std::string_view caption) override { Events.push_back("caption " + std::string(caption)); }
  void ShowWorkPanel(bool visible) override { Events.push_back(visible ? "panel shown" : "panel hidden"); }
  void ShowPathText(TPathLabel label, std::string_view path) override {
    Events.push_back((label == TPathLabel::Source ? "source " : "destination ") + std::string(path));
  }
  std::optional<std::string> ChooseFile(std::string_view initialFile) override {
    Focus.clear();
    OfferedFiles.emplace_back(initialFile);
    std::optional<std::string> file = Files.front();
    Files.pop_front();
    return file;
  }
  TExtended RuleFieldValue(std::size_t index) override {
    FieldsRead.push_back(index);
    return Fields.at(index);
  }
  void OpenGuide() override { Events.push_back("guide"); }
  void OpenCalendar() override { Events.push_back("calendar"); }
  void CloseCalendar() override { Events.push_back("calendar closed"); }
  void RateFieldKey(std::size_t index, const TKeyPress& key) override {
    Events.push_back("field " + std::to_string(index) + " key " + std::to_string(static_cast<int>(key.Key)));
  }
  std::string FocusedControl() const override { return Focus; }
  void FocusControl(std::string_view name) override {
    Focus = name;
    FocusGiven.emplace_back(name);
  }

 private:
  void Box(std::string text) {
    Focus.clear();
    if (Busy) ++BusyBoxes;
    Events.push_back(text + " [" + std::to_string(LogLines.size()) + " lines]");
    if (!DuringBox) return;
    std::function<void()> action = std::move(DuringBox);
    DuringBox = nullptr;
    action();
  }
};

const TWindowEdition& Edition(std::string_view program) { return *FindWindowEdition(program); }

TUserLocale Polish() { return TUserLocale{*TDatePattern::Parse("dd.MM.yyyy"), TNumberSeparators{",", "\xC2\xA0"}}; }

// A record of the profile's layout: zeros but for its date, number and item rate identifiers.
Bytes Record(const TRecordProfile& profile, int day, int month, int year, std::uint8_t itemId = 4) {
  Bytes record(profile.RecordSize);
  testing::TRecordBuilder(profile, record).Date({year, month, day}).Number("FV/1").ItemRateIds(itemId);
  return record;
}

// A presenter on a recording view whose files are chosen in a scratch folder.
struct TWindow {
  explicit TWindow(std::string_view program, IFileServices& files = SystemFileServices())
      : presenter(Edition(program), Polish(), files, view) {
    presenter.FormCreate();
    presenter.FormShow();
    view.Events.clear();
  }

  void Choose(const std::string& source, const std::string& destination) {
    view.Files = {source, destination};
    presenter.btn_2Click();
    presenter.btn_3Click();
    view.Events.clear();
  }

  testing::ScratchFolder folder;
  TRecordingView view;
  TForm1Presenter presenter;
};

TEST(Form1Presenter, StartsWithTheCaptionSuffixAndShowsTheFirstOfJanuary) {
  struct Case {
    std::string_view program;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"purchase-convert", {}},
      {"purchase-convert-export", {"caption Konwersja zakupów Wersja Exportowa"}},
      {"transfer-convert", {}},
      {"sales-convert", {}},
      {"sales-convert-export", {"caption Konwerter sprzedaży Wersja EXPORTOWA "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    TRecordingView view;
    TForm1Presenter presenter(Edition(c.program), Polish(), SystemFileServices(), view);
    presenter.FormCreate();
    EXPECT_EQ(view.Events, c.events);
    EXPECT_EQ(view.Date, kStoredCutoffDate);
    presenter.FormShow();
    EXPECT_EQ(view.Date, (TCalendarDate{2011, 1, 1}));
    EXPECT_EQ(presenter.SourcePath(), presenter.Layout().Placeholder);
    EXPECT_EQ(presenter.DestinationPath(), presenter.Layout().Placeholder);
    // The first tab stop has the focus when the window is first seen, not the window.
    EXPECT_EQ(view.FocusGiven, (std::vector<std::string>{"chk_1"}));
  }
}

// A box or od_1 takes the focus while it is up; afterwards the control that had it gets it back.
TEST(Form1Presenter, TheFocusGoesBackToItsControlAfterEveryBoxAndTheFileDialog) {
  struct Case {
    const char* name;
    std::string focusedBefore;
    std::function<void(TWindow&)> action;
    std::size_t boxes;
  };
  const Case cases[] = {
      {"the same-path box of the convert button", "btn_1", [](TWindow& w) { w.presenter.btn_1Click(); }, 1},
      {"the file dialog, accepted", "btn_2",
       [](TWindow& w) {
         w.view.Files = {"/data/a.dat"};
         w.presenter.btn_2Click();
       },
       0},
      {"the file dialog, cancelled", "btn_3",
       [](TWindow& w) {
         w.view.Files = {std::nullopt};
         w.presenter.btn_3Click();
       },
       0},
      {"the report of a failure of the view's own", "dtp_1", [](TWindow& w) { w.presenter.ReportFailure("Disk full"); },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWindow window("sales-convert");
    window.view.Focus = c.focusedBefore;
    window.view.FocusGiven.clear();
    c.action(window);
    EXPECT_EQ(window.view.Focus, c.focusedBefore);
    std::size_t boxes = 0;
    for (const std::string& event : window.view.Events) boxes += event.starts_with("box") || event.starts_with("report");
    EXPECT_EQ(boxes, c.boxes);
  }
}

TEST(Form1Presenter, AChosenNameBecomesAFullPath) {
  TWindow window("transfer-convert");
  const std::filesystem::path folder = std::filesystem::current_path();
  window.view.Files = {"zrodlo.dat", (folder / "." / "x" / ".." / "cel.dat").string()};
  window.presenter.btn_2Click();
  window.presenter.btn_3Click();
  EXPECT_EQ(window.presenter.SourcePath(), (folder / "zrodlo.dat").string());
  EXPECT_EQ(window.presenter.DestinationPath(), (folder / "cel.dat").string());
  // The dialog opens next time on the full path.
  window.view.Files = {std::nullopt};
  window.presenter.btn_2Click();
  EXPECT_EQ(window.view.OfferedFiles.back(), (folder / "cel.dat").string());
}

TEST(Form1Presenter, TheBoxShowsAndHidesTheWorkingPanel) {
  TWindow window("sales-convert");
  window.presenter.chk_1Click(true);
  window.presenter.chk_1Click(false);
  EXPECT_EQ(window.view.Events, (std::vector<std::string>{"panel shown", "panel hidden"}));
}

// The hidden panel's buttons cannot be pressed, not even by a click a view hands over for them,
// nor by Enter on one that kept the focus.
TEST(Form1Presenter, ClicksAndEnterReachTheWorkingPanelsButtonsOnlyWhileItIsShown) {
  TWindow window("transfer-convert");
  window.view.Files = {"/data/a.dat"};
  window.presenter.Clicked("btn_1");
  window.presenter.Clicked("btn_2");
  window.view.Focus = "btn_1";
  EXPECT_TRUE(window.presenter.KeyPressed(TKeyPress{TKey::Enter})) << "done with, though nothing was pressed";
  EXPECT_TRUE(window.view.Events.empty());
  EXPECT_EQ(window.view.OfferedFiles.size(), 0u);

  window.presenter.Clicked("chk_1", true);
  window.presenter.Clicked("btn_2");
  window.view.Focus = "btn_1";
  window.presenter.KeyPressed(TKeyPress{TKey::Enter});  // both labels still read the placeholder
  window.presenter.Clicked("lbl_5");                    // a label is no button
  EXPECT_EQ(window.view.Events,
            (std::vector<std::string>{"panel shown", "source " + AbsolutePath("/data/a.dat"), "clear log",
                                      "box " + std::string(kErrorCaption) + ": " + std::string(kSourceMissingText) +
                                          " [0 lines]"}));
  // Escape and Enter elsewhere do nothing at all, and the toolkit does not see them either.
  window.view.Events.clear();
  for (const char* focused : {"chk_1", "dtp_1", "mmo_1", ""}) {
    window.view.Focus = focused;
    EXPECT_TRUE(window.presenter.KeyPressed(TKeyPress{TKey::Escape}));
    EXPECT_TRUE(window.presenter.KeyPressed(TKeyPress{TKey::Enter}));
  }
  EXPECT_TRUE(window.view.Events.empty());
}

// The keys the presenter carries out itself, and those it leaves to the toolkit.
TEST(Form1Presenter, KeysGoToTheGuideTheFieldsOrTheToolkit) {
  TWindow window("sales-convert-export");
  struct Case {
    const char* focused;
    TKeyPress key;
    bool done;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"ed_3", TKeyPress{TKey::Escape}, true, {"field 2 key 2"}},
      {"ed_2", TKeyPress{TKey::Enter}, true, {"field 1 key 3"}},
      {"btn_2", TKeyPress{TKey::F1}, true, {"guide"}},
      {"btn_2", TKeyPress{TKey::F1, false, false, false, true}, true, {}},
      {"ed_1", TKeyPress{TKey::Other}, false, {}},
      {"mmo_1", TKeyPress{TKey::Down}, false, {}},
      {"btn_2", TKeyPress{TKey::Tab, true}, false, {}},
      {"btn_2", TKeyPress{TKey::Space}, false, {}},
      {"dtp_1", TKeyPress{TKey::F4}, true, {"calendar"}},
      {"dtp_1", TKeyPress{TKey::Down, false, false, true}, true, {"calendar"}},
      {"dtp_1", TKeyPress{TKey::Up, false, false, true}, true, {}},
      {"dtp_1", TKeyPress{TKey::Down}, false, {}},
      {"dtp_1", TKeyPress{TKey::F4, false, false, true}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.focused) + " key " + std::to_string(static_cast<int>(c.key.Key)));
    window.view.Events.clear();
    window.view.Focus = c.focused;
    EXPECT_EQ(window.presenter.KeyPressed(c.key), c.done);
    EXPECT_EQ(window.view.Events, c.events);
  }
}

// Escape in the calendar that F4 opened closes it and puts back the date the picker had then, however
// the calendar moved it; its other keys are its own, and F1 still opens the guide.
TEST(Form1Presenter, EscapeInThePickersCalendarClosesItWithTheDateItHadWhenItOpened) {
  TWindow window("purchase-convert");
  window.view.Focus = "dtp_1";
  const TCalendarDate before = window.view.Date;
  EXPECT_TRUE(window.presenter.KeyPressed(TKeyPress{TKey::F4}));
  window.view.Date = TCalendarDate{2012, 3, 4};  // the calendar's arrows show other days
  EXPECT_FALSE(window.presenter.CalendarKeyPressed(TKeyPress{TKey::Right}));
  EXPECT_FALSE(window.presenter.CalendarKeyPressed(TKeyPress{TKey::Enter}));
  EXPECT_TRUE(window.presenter.CalendarKeyPressed(TKeyPress{TKey::F1}));
  EXPECT_TRUE(window.presenter.CalendarKeyPressed(TKeyPress{TKey::Escape}));
  EXPECT_EQ(window.view.Date, before);
  EXPECT_EQ(window.view.Events, (std::vector<std::string>{"calendar", "guide", "calendar closed"}));
  // A calendar the mouse opened closes as it is.
  window.view.Events.clear();
  window.view.Date = TCalendarDate{2012, 3, 4};
  EXPECT_TRUE(window.presenter.CalendarKeyPressed(TKeyPress{TKey::Escape}));
  EXPECT_EQ(window.view.Date, (TCalendarDate{2012, 3, 4}));
  EXPECT_EQ(window.view.Events, (std::vector<std::string>{"calendar closed"}));
}

// Leaving the window and coming back, by a box or another program, gives the focus back to the
// control that had it; the window itself never keeps it.
TEST(Form1Presenter, TheControlThatHadTheFocusGetsItBackWhenTheWindowIsActivated) {
  TWindow window("sales-convert");
  window.presenter.FormShow();
  window.view.Focus = "ed_2";
  window.presenter.WindowDeactivated();
  window.view.Focus.clear();
  window.view.FocusGiven.clear();
  window.presenter.WindowActivated();
  EXPECT_EQ(window.view.FocusGiven, (std::vector<std::string>{"ed_2"}));
  // Deactivated while nothing of it had the focus (a box was up): the last control is kept.
  window.view.Focus.clear();
  window.presenter.WindowDeactivated();
  window.presenter.WindowActivated();
  EXPECT_EQ(window.view.FocusGiven, (std::vector<std::string>{"ed_2", "ed_2"}));
  // A box gives the focus back to its control, which the next activation then keeps.
  window.view.Focus = "btn_1";
  window.presenter.Clicked("chk_1", true);
  window.presenter.Clicked("btn_1");
  window.view.Focus.clear();
  window.presenter.WindowActivated();
  EXPECT_EQ(window.view.FocusGiven.back(), "btn_1");
}

TEST(Form1Presenter, FileChoicesKeepTheLastFileAndACancelChangesNothing) {
  TWindow window("transfer-convert");
  // Full paths of this system, which the presenter keeps as they are.
  const std::string a = (std::filesystem::current_path() / "a.dat").string();
  const std::string b = (std::filesystem::current_path() / "b.dat").string();
  window.view.Files = {std::nullopt, a, a, std::nullopt, b};
  window.presenter.btn_2Click();  // cancelled
  EXPECT_EQ(window.presenter.SourcePath(), "... WSKAŻ ...");
  window.presenter.btn_2Click();
  window.presenter.btn_3Click();  // accepted as offered
  window.presenter.btn_3Click();  // cancelled
  window.presenter.btn_2Click();
  EXPECT_EQ(window.view.OfferedFiles, (std::vector<std::string>{"", "", a, a, a}));
  EXPECT_EQ(window.presenter.SourcePath(), b);
  EXPECT_EQ(window.presenter.DestinationPath(), a);
  EXPECT_EQ(window.view.Events, (std::vector<std::string>{"source " + a, "destination " + a, "source " + b}));
}

TEST(Form1Presenter, ConvertingBeforeChoosingFilesShowsTheSamePathBoxAndRunsNothing) {
  TWindow window("purchase-convert-export");
  window.view.LogLines = {"a line of the last run"};
  window.presenter.btn_1Click();
  EXPECT_EQ(window.view.Events,
            (std::vector<std::string>{"clear log", "box Błąd: Plik źródłowy musi byc inny niż docelowy! [0 lines]"}));
  EXPECT_TRUE(window.view.FieldsRead.empty());  // the rules are read only for a run
  EXPECT_EQ(window.view.BusyBoxes, 0);
  EXPECT_FALSE(window.view.Busy);
  EXPECT_FALSE(window.presenter.Running());
}

TEST(Form1Presenter, ARunReadsEachFieldOnceAndShowsEveryLineBeforeItsNotice) {
  TWindow window("purchase-convert-export");
  const TRecordProfile& profile = *window.presenter.Edition().Profile;
  const std::string source = window.folder.Path("source.dat");
  const std::string destination = window.folder.Path("destination.dat");
  testing::WriteBytes(source, testing::Concat({Record(profile, 31, 12, 2010), Record(profile, 2, 1, 2011),
                                               Record(profile, 3, 1, 2011)}));
  window.Choose(source, destination);
  window.view.Fields = {{0, 4}, {1, 7}, {2, 6}, {3, 0}};

  window.presenter.btn_1Click();

  EXPECT_EQ(window.view.FieldsRead, (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(window.view.Events, (std::vector<std::string>{"clear log", "notice: Koniec [3 lines]"}));
  ASSERT_EQ(window.view.LogLines.size(), 3u);
  EXPECT_EQ(window.view.LogLines[0].rfind("b/z:31.12.2010", 0), 0u);
  EXPECT_EQ(window.view.LogLines[2].rfind("zapis:03.01.2011", 0), 0u);
  EXPECT_EQ(window.view.BusyBoxes, 0);
  EXPECT_FALSE(window.view.Busy);
  // Rule 1 (4 -> 7) reached the converted records only.
  const Bytes written = testing::ReadBytes(destination);
  ASSERT_EQ(written.size(), 3 * profile.RecordSize);
  EXPECT_EQ(written[*profile.ItemRateIdOffset], 4);
  EXPECT_EQ(written[profile.RecordSize + *profile.ItemRateIdOffset], 7);
}

// The picker cannot change while the window is busy: a run reads it when it starts and again
// when a box it opened gives the window back, not for every record.
TEST(Form1Presenter, ARunReadsTheCutoffDateAtItsStartAndAfterEachOfItsBoxes) {
  TWindow window("purchase-convert-export");
  const TRecordProfile& profile = *window.presenter.Edition().Profile;
  const std::string source = window.folder.Path("source.dat");
  const std::string destination = window.folder.Path("destination.dat");
  std::vector<Bytes> records;
  for (int i = 0; i < 5; ++i) records.push_back(Record(profile, 15, 1, 2011));
  // VAT 50 % of the net: a rate without a slot, whose notice comes while record 2 is converted.
  testing::TRecordBuilder(profile, records[1]).VatEntry(0, 1.0, 0.5);
  testing::WriteBytes(source, testing::Concat(records));
  window.Choose(source, destination);
  window.view.Date = TCalendarDate{2011, 1, 1};
  window.view.DuringBox = [&window] { window.view.Date = TCalendarDate{2011, 2, 1}; };
  window.view.DateReads = 0;

  window.presenter.btn_1Click();

  // The start, the notice of record 2 and the closing notice; the records themselves ask nothing.
  EXPECT_EQ(window.view.DateReads, 3);
  ASSERT_EQ(window.view.Events.size(), 3u);
  EXPECT_EQ(window.view.Events[1].rfind("notice: ", 0), 0u);
  EXPECT_NE(window.view.Events[1].find("[1 lines]"), std::string::npos);  // record 2's line follows it
  ASSERT_EQ(window.view.LogLines.size(), 5u);
  // Records 1 and 2 met the date before the box; records 3 to 5 the one the user set in it.
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_EQ(window.view.LogLines[i].rfind(i < 2 ? "zapis:" : "b/z:", 0), 0u) << window.view.LogLines[i];
}

// A rule whose new identifier rounds outside 0 to 255 would write a wrapped one into every item
// it matches: the "Błąd" box refuses it after the file checks, with the log empty and no file
// opened. A source value outside the range matches nothing and is no refusal.
TEST(Form1Presenter, ARuleThatWouldWriteAnotherIdentifierIsRefusedBeforeTheRun) {
  const std::string refusal = "box Błąd: Stawkę VAT można zamienić tylko na identyfikator od 0 do 255! [0 lines]";
  const struct {
    const char* name;
    std::map<std::size_t, TExtended> fields;
    std::optional<std::uint8_t> written;  // the first item's identifier in the converted record; none: refused
  } rows[] = {
      {"300 would be 44", {{0, 4}, {1, 300}, {2, 6}, {3, 0}}, std::nullopt},
      {"256 would be 0", {{0, 4}, {1, 256}, {2, 6}, {3, 0}}, std::nullopt},
      {"-1 would be 255", {{0, 4}, {1, -1}, {2, 6}, {3, 0}}, std::nullopt},
      {"255.5 rounds to 256", {{0, 4}, {1, 255.5L}, {2, 6}, {3, 0}}, std::nullopt},
      {"-0.51 rounds to -1", {{0, 4}, {1, -0.51L}, {2, 6}, {3, 0}}, std::nullopt},
      {"rule 2's target too large to round", {{0, 4}, {1, 0}, {2, 6}, {3, 1e19L}}, std::nullopt},
      {"rule 2's target 300, though no item holds 6", {{0, 4}, {1, 0}, {2, 6}, {3, 300}}, std::nullopt},
      {"255.4 rounds to 255", {{0, 4}, {1, 255.4L}, {2, 6}, {3, 0}}, 255},
      {"-0.5 rounds to 0", {{0, 4}, {1, -0.5L}, {2, 6}, {3, 0}}, 0},
      {"2.5 rounds to 2", {{0, 4}, {1, 2.5L}, {2, 6}, {3, 0}}, 2},
      {"a source of 300 matches nothing", {{0, 300}, {1, 7}, {2, 6}, {3, 0}}, 4},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TWindow window("sales-convert");
    const TRecordProfile& profile = *window.presenter.Edition().Profile;
    const std::string source = window.folder.Path("source.dat");
    const std::string destination = window.folder.Path("destination.dat");
    testing::WriteBytes(source, Record(profile, 2, 1, 2011));
    window.Choose(source, destination);
    window.view.Fields = row.fields;
    window.view.LogLines = {"a line of the last run"};

    window.presenter.btn_1Click();

    EXPECT_EQ(window.view.FieldsRead, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_FALSE(window.view.Busy);
    EXPECT_FALSE(window.presenter.Running());
    if (!row.written) {
      EXPECT_EQ(window.view.Events, (std::vector<std::string>{"clear log", refusal}));
      EXPECT_FALSE(std::filesystem::exists(destination)) << "nothing opened";
      continue;
    }
    EXPECT_EQ(window.view.Events, (std::vector<std::string>{"clear log"}));
    const Bytes written = testing::ReadBytes(destination);
    ASSERT_EQ(written.size(), profile.RecordSize);
    EXPECT_EQ(written[*profile.ItemRateIdOffset], *row.written);
  }
}

// A Yes to the question whether to replace the destination replaces nothing when a rule is then
// refused: the refusal still comes before anything is opened.
TEST(Form1Presenter, ARefusedRuleAfterAYesLeavesTheDestinationAsItWas) {
  TWindow window("sales-convert");
  const TRecordProfile& profile = *window.presenter.Edition().Profile;
  const std::string source = window.folder.Path("source.dat");
  const std::string destination = window.folder.Path("destination.dat");
  testing::WriteBytes(source, Record(profile, 2, 1, 2011));
  const Bytes kept(7, 0x5A);
  testing::WriteBytes(destination, kept);
  window.Choose(source, destination);
  window.view.Fields = {{0, 4}, {1, 300}, {2, 6}, {3, 0}};
  window.view.Answers = {TBoxAnswer::Yes};

  window.presenter.btn_1Click();

  ASSERT_EQ(window.view.Events.size(), 3u);
  EXPECT_EQ(window.view.Events[1].rfind("box Pytanie: Plik docelowy już istnieje.", 0), 0u);
  EXPECT_EQ(window.view.Events[2], "box Błąd: Stawkę VAT można zamienić tylko na identyfikator od 0 do 255! [0 lines]");
  EXPECT_EQ(testing::ReadBytes(destination), kept);
}

TEST(Form1Presenter, AnEditionWithoutRulesReadsNoField) {
  TWindow window("purchase-convert");
  const TRecordProfile& profile = *window.presenter.Edition().Profile;
  const std::string source = window.folder.Path("source.dat");
  testing::WriteBytes(source, Record(profile, 2, 1, 2011));
  window.Choose(source, window.folder.Path("destination.dat"));
  window.presenter.btn_1Click();
  EXPECT_TRUE(window.view.FieldsRead.empty());
  EXPECT_EQ(window.view.Events, (std::vector<std::string>{"clear log"}));
  EXPECT_EQ(window.view.LogLines.size(), 1u);
}

TEST(Form1Presenter, AFailureEndsTheRunInTheErrorReportAfterTheLinesBeforeIt) {
  TWindow window("sales-convert");
  const TRecordProfile& profile = *window.presenter.Edition().Profile;
  const std::string source = window.folder.Path("source.dat");
  testing::WriteBytes(source, testing::Concat({Record(profile, 2, 1, 2011), Record(profile, 31, 2, 2011)}));
  window.Choose(source, window.folder.Path("destination.dat"));

  window.presenter.btn_1Click();

  EXPECT_EQ(window.view.Events,
            (std::vector<std::string>{"clear log", "report: Invalid argument to date encode. [1 lines]"}));
  EXPECT_EQ(window.view.BusyBoxes, 0);
  EXPECT_FALSE(window.view.Busy);
  EXPECT_FALSE(window.presenter.Running());
  // The window stays usable: the next press starts with an empty log.
  window.view.Answers = {TBoxAnswer::Yes};
  window.presenter.btn_1Click();
  EXPECT_EQ(window.view.Events.back(), "report: Invalid argument to date encode. [1 lines]");
  EXPECT_EQ(window.view.Events[2], "clear log");
  EXPECT_EQ(window.view.Events.size(), 5u);  // the overwrite question between them
}

TEST(Form1Presenter, TheOverwriteQuestionComesAfterTheLogIsEmptiedAndNoStopsTheRun) {
  TWindow window("transfer-convert");
  const TRecordProfile& profile = *window.presenter.Edition().Profile;
  const std::string source = window.folder.Path("source.dat");
  const std::string destination = window.folder.Path("destination.dat");
  testing::WriteBytes(source, Record(profile, 2, 1, 2011));
  testing::WriteBytes(destination, Bytes{1, 2, 3});
  window.Choose(source, destination);

  window.presenter.btn_1Click();  // Enter: the default No

  ASSERT_EQ(window.view.Events.size(), 2u);
  EXPECT_EQ(window.view.Events[1].rfind("box Pytanie: Plik docelowy już istnieje.", 0), 0u);
  EXPECT_EQ(testing::ReadBytes(destination), (Bytes{1, 2, 3}));
  EXPECT_EQ(window.view.BusyBoxes, 0);

  window.view.Answers = {TBoxAnswer::Yes};
  window.presenter.btn_1Click();
  EXPECT_EQ(testing::ReadBytes(destination).size(), profile.RecordSize);
  EXPECT_FALSE(window.view.Busy);
}

// The system's file services, with another program that creates the destination between the
// checks, which found none, and the run's exclusive creation of it.
class TRacingFiles final : public TForwardingFileServices {
 public:
  explicit TRacingFiles(Bytes theirs) : TForwardingFileServices(SystemFileServices()), theirs_(std::move(theirs)) {}

  std::unique_ptr<IFile> CreateNew(const std::string& path) override {
    testing::WriteBytes(path, theirs_);
    return Wrapped().CreateNew(path);
  }

 private:
  Bytes theirs_;
};

TEST(Form1Presenter, ADestinationThatAppearsAfterTheChecksBringsTheQuestionBack) {
  const Bytes theirs{7, 7, 7};
  TRacingFiles files(theirs);
  TWindow window("sales-convert", files);
  const TRecordProfile& profile = *window.presenter.Edition().Profile;
  const std::string source = window.folder.Path("source.dat");
  const std::string destination = window.folder.Path("destination.dat");
  testing::WriteBytes(source, Record(profile, 2, 1, 2011));
  window.Choose(source, destination);

  window.presenter.btn_1Click();  // Enter: the default No
  ASSERT_EQ(window.view.Events.size(), 2u);
  EXPECT_EQ(window.view.Events[1].rfind("box Pytanie: Plik docelowy już istnieje.", 0), 0u);
  EXPECT_EQ(testing::ReadBytes(destination), theirs) << "replaced without the question";

  std::filesystem::remove(destination);
  window.view.Answers = {TBoxAnswer::Yes};
  window.presenter.btn_1Click();
  EXPECT_EQ(testing::ReadBytes(destination), Record(profile, 2, 1, 2011, 0)) << "converted: 4 becomes 0";
  EXPECT_EQ(window.view.BusyBoxes, 0);
  EXPECT_FALSE(window.view.Busy);
}

// The system's file services, with another program that adds a part of a record to the source
// while the run reads its first record.
class TGrowingSourceFiles final : public TForwardingFileServices {
 public:
  TGrowingSourceFiles() : TForwardingFileServices(SystemFileServices()) {}

  std::unique_ptr<IFile> OpenExisting(const std::string& path) override {
    return std::make_unique<TGrowingFile>(path, Wrapped().OpenExisting(path));
  }

 private:
  class TGrowingFile final : public TForwardingFile {
   public:
    TGrowingFile(std::string path, std::unique_ptr<IFile> file) : TForwardingFile(std::move(file)), path_(std::move(path)) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
      if (!grown_) std::filesystem::resize_file(path_, std::filesystem::file_size(path_) + 7);
      grown_ = true;
      return Wrapped().Read(buffer, count);
    }

   private:
    std::string path_;
    bool grown_ = false;
  };
};

TEST(Form1Presenter, ASourceAnotherProgramChangesDuringTheRunIsAFailureNotTheEnd) {
  TGrowingSourceFiles files;
  TWindow window("sales-convert", files);
  const TRecordProfile& profile = *window.presenter.Edition().Profile;
  const std::string source = window.folder.Path("source.dat");
  const std::string destination = window.folder.Path("destination.dat");
  testing::WriteBytes(source, testing::Concat({Record(profile, 2, 1, 2011), Record(profile, 3, 1, 2011)}));
  window.Choose(source, destination);

  window.presenter.btn_1Click();

  EXPECT_EQ(window.view.Events, (std::vector<std::string>{"clear log", "report: " + std::string(kSourceChangedText) +
                                                                           ". [2 lines]"}));
  EXPECT_EQ(testing::ReadBytes(destination), testing::Concat({Record(profile, 2, 1, 2011, 0), Record(profile, 3, 1, 2011, 0)}))
      << "the whole records written are kept";
  EXPECT_FALSE(window.presenter.Running());
}

TEST(Form1Presenter, ADestinationAnotherRunIsWritingIsReportedAndLeftAlone) {
  TWindow window("transfer-convert");
  const TRecordProfile& profile = *window.presenter.Edition().Profile;
  const std::string source = window.folder.Path("source.dat");
  const std::string destination = window.folder.Path("destination.dat");
  testing::WriteBytes(source, Record(profile, 2, 1, 2011));
  testing::WriteBytes(destination, Bytes{1, 2, 3});
  window.Choose(source, destination);
  auto otherRun = SystemFileServices().OpenExisting(destination);
  ASSERT_TRUE(otherRun->LockForWriting());

  window.view.Answers = {TBoxAnswer::Yes};
  window.presenter.btn_1Click();

  ASSERT_EQ(window.view.Events.size(), 3u);
  EXPECT_EQ(window.view.Events[2],
            "report: Destination file is being written by another conversion; try again when it has ended. "
            "[0 lines]");
  EXPECT_EQ(testing::ReadBytes(destination), (Bytes{1, 2, 3}));
  otherRun->Close();
}

TEST(Form1Presenter, APressWhileABoxOfARunIsUpStartsNothing) {
  TWindow window("purchase-convert-export");
  const TRecordProfile& profile = *window.presenter.Edition().Profile;
  const std::string source = window.folder.Path("source.dat");
  testing::WriteBytes(source, Record(profile, 2, 1, 2011));
  window.Choose(source, window.folder.Path("destination.dat"));
  window.view.DuringBox = [&window] {
    EXPECT_TRUE(window.presenter.Running());
    window.presenter.btn_1Click();
  };
  window.presenter.btn_1Click();
  EXPECT_EQ(window.view.Events, (std::vector<std::string>{"clear log", "notice: Koniec [1 lines]"}));
  EXPECT_EQ(window.view.FieldsRead.size(), 4u);
}

// Every line goes into the lines at once, in order; the view hears of new lines only when the
// log is flushed, and of an emptied log at once.
TEST(BatchedLog, KeepsEveryLineInOrderAndTellsTheViewOnFlush) {
  struct TCountingLog final : ILogView {
    std::vector<std::size_t> Shown;  // the number of lines each time the view was told
    int Clears = 0;
    int Ends = 0;
    void ClearLog() override { ++Clears; }
    void ShowLogLines(const TLogLines& lines) override { Shown.push_back(lines.Count()); }
    void ShowLogEnd() override { ++Ends; }
  } view;
  TLogLines lines;
  TBatchedLog log(lines, view);
  const std::size_t count = 10000;
  for (std::size_t i = 0; i < count; ++i) log.Append("line " + std::to_string(i));
  EXPECT_TRUE(view.Shown.empty()) << "nothing is shown while a run works";
  ASSERT_EQ(lines.Count(), count);
  for (std::size_t i : {std::size_t{0}, std::size_t{1}, count / 2, count - 1}) EXPECT_EQ(lines.Line(i), "line " + std::to_string(i));
  log.Flush();
  EXPECT_EQ(view.Shown, (std::vector<std::size_t>{count}));
  EXPECT_EQ(view.Ends, 1);
  log.Flush();  // nothing new: the end is shown again, no new lines are announced
  EXPECT_EQ(view.Shown.size(), 1u);
  EXPECT_EQ(view.Ends, 2);
  log.Clear();
  EXPECT_EQ(view.Clears, 1);
  EXPECT_TRUE(lines.Empty());
}

}  // namespace
}  // namespace tolmar
