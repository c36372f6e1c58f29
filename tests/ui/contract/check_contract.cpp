// The check window contract's cases against the view the program links: the start, the tab cycle,
// the keys (Escape, F1 held, F5 with a rule field being typed in, Enter on a row), the foreign
// files, sorting, a scan stopped or closed, the focus after the dialogs and across a switch of
// programs, the screen readers' names, every text whole in its table place, the smallest size.
#include "tests/ui/contract/check_contract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>

#include "documents/editions.h"
#include "tests/support/test_support.h"
#include "tests/ui/check_window_fixture.h"
#include "ui/model/check_programs.h"
#include "ui/model/window_editions.h"

namespace tolmar {

// Readable rows in failure messages.
inline void PrintTo(const TRect& rect, std::ostream* out) {
  *out << "{" << rect.Left << ", " << rect.Top << ", " << rect.Width << " x " << rect.Height << "}";
}

namespace testing {
namespace {

std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The generated file of the first edition whose window has the rules' fields, and one without.
std::string FileWithRules() {
  for (const TEdition& edition : kEditions)
    if (FindWindowEdition(edition.ProgramName)->HasRules) return std::string(edition.ProgramName) + ".dat";
  return {};
}
std::string FileWithoutRules() {
  for (const TEdition& edition : kEditions)
    if (!FindWindowEdition(edition.ProgramName)->HasRules) return std::string(edition.ProgramName) + ".dat";
  return {};
}

// The controls whose text is the table's or one the presenter gives from a known set.
bool HasTableText(const TCheckRow& row) { return !TextsOf(row).empty(); }

class CheckWindowContract : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<ScratchFolder>();
    WriteCheckFolder(folder_->Root());
  }
  static void TearDownTestSuite() { folder_.reset(); }

  void SetUp() override { Open({Folder()}); }
  void TearDown() override { window_.reset(); }

  void Open(const std::vector<std::string>& paths) {
    window_.reset();
    window_ = OpenCheckWindow(paths);
    ASSERT_NE(window_, nullptr);
  }
  ICheckWindowDriver& W() { return *window_; }
  static std::string Folder() { return Utf8(folder_->Root()); }
  static std::string Held() { return Utf8(folder_->Root() / "hold"); }

  int RowOf(std::string_view name) {
    for (int row = 0; row < W().RowCount(); ++row)
      if (W().Cell(row, TCheckColumn::Name) == name) return row;
    return -1;
  }
  // Tab from wherever the focus is until name has it: at most one round.
  void TabTo(std::string_view name) {
    for (std::size_t i = 0; i <= CheckTabStops().size() && W().Focused() != name; ++i) W().Press(TCheckKey::Tab);
    ASSERT_EQ(W().Focused(), name);
  }
  // The file's row selected from the keyboard, and its report come back.
  void SelectByKeys(std::string_view name) {
    const int row = RowOf(name);
    ASSERT_GE(row, 0) << name;
    TabTo("fileList");
    W().Press(TCheckKey::Home);
    for (int i = 0; i < row; ++i) W().Press(TCheckKey::Down);
    W().WaitForWork();
    ASSERT_EQ(W().SelectedRow(), row);
  }
  // The tab stops that take the focus now, in the cycle's order.
  std::vector<std::string> EnabledStops() {
    std::vector<std::string> stops;
    for (std::string_view stop : CheckTabStops())
      if (W().IsEnabled(stop)) stops.emplace_back(stop);
    return stops;
  }
  // Every control at its table place in the client area as it is now, each text whole in it.
  void ExpectTablePlacesAndWholeTexts() {
    const TCheckMeasures measures = W().Measures();
    const std::vector<TRect> places = PlaceCheckControls(W().ClientSize(), measures);
    for (const TCheckRow& row : CheckRows()) {
      SCOPED_TRACE(row.Name);
      EXPECT_TRUE(W().IsShown(row.Name));
      EXPECT_EQ(W().RectOf(row.Name), CheckRectOf(places, row.Name));
      if (!HasTableText(row)) continue;
      const bool button = row.Kind == TCheckKind::Button || row.Kind == TCheckKind::ToggleButton;
      EXPECT_LE(W().InkWidth(row.Name) + (button ? measures.ButtonFrame : 0), W().RectOf(row.Name).Width)
          << W().Text(row.Name);
      EXPECT_TRUE(W().ShowsWhole(row.Name)) << W().Text(row.Name);
    }
  }

  static inline std::unique_ptr<ScratchFolder> folder_;
  std::unique_ptr<ICheckWindowDriver> window_;
};

TEST_F(CheckWindowContract, StartsWithTheFolderScannedAndTheFocusOnTheList) {
  EXPECT_EQ(W().WindowTitle(), kCheckCaption);
  EXPECT_EQ(W().Focused(), kCheckFirstFocus);
  EXPECT_EQ(W().ScansStarted(), 1);
  EXPECT_EQ(W().RowCount(), static_cast<int>(std::size(kEditions)));
  EXPECT_EQ(W().Text("folderPath"), Folder());
  for (const TCheckRow& row : CheckRows()) {
    SCOPED_TRACE(row.Name);
    EXPECT_TRUE(W().IsShown(row.Name));
    if (!row.Text.empty()) {
      EXPECT_EQ(W().Text(row.Name), row.Text);
    }
  }
  EXPECT_EQ(W().Text("foreignToggle"), "Pokaż");
  EXPECT_EQ(W().Text("foreignLine"), "Pliki, które nie pasują do żadnego programu: 2");
  EXPECT_EQ(W().Text("openButton"), "Otwórz w programie…");
  EXPECT_EQ(W().Text("detail"), kDetailPlaceholder);
  EXPECT_FALSE(W().IsEnabled("cancelButton"));
  EXPECT_FALSE(W().IsEnabled("openButton")) << "no file selected";
  EXPECT_FALSE(W().IsEnabled("compareButton"));
  EXPECT_TRUE(W().IsEnabled("rule1From")) << "a listed file's edition has rules";
  EXPECT_EQ(W().SortShown().Column, TCheckColumn::Name);
  EXPECT_TRUE(W().SortShown().Ascending);
}

TEST_F(CheckWindowContract, TabAndShiftTabVisitEveryEnabledTabStopInTheTablesOrder) {
  SelectByKeys(FileWithRules());
  const std::vector<std::string> cycle = EnabledStops();
  ASSERT_EQ(cycle.size(), CheckTabStops().size() - 1) << "all but Przerwij, with no scan running";
  TabTo(cycle.front());
  for (std::size_t step = 1; step <= cycle.size(); ++step) {
    SCOPED_TRACE(step);
    W().Press(TCheckKey::Tab);
    EXPECT_EQ(W().Focused(), cycle[step % cycle.size()]);
  }
  for (std::size_t step = 1; step <= cycle.size(); ++step) {
    SCOPED_TRACE(step);
    W().Press(TCheckKey::ShiftTab);
    EXPECT_EQ(W().Focused(), cycle[(cycle.size() - step) % cycle.size()]);
  }
}

TEST_F(CheckWindowContract, EscapeDoesNothingAnywhere) {
  SelectByKeys(FileWithRules());
  const std::string status = W().Text("status");
  const std::string rule = W().Text("rule1From");
  for (const std::string& stop : EnabledStops()) {
    SCOPED_TRACE(stop);
    TabTo(stop);
    W().Press(TCheckKey::Escape);
    EXPECT_EQ(W().Focused(), stop);
    EXPECT_TRUE(W().IsShown("fileList")) << "the window is still there";
  }
  EXPECT_EQ(W().ScansStarted(), 1);
  EXPECT_TRUE(W().DialogTitles().empty());
  EXPECT_EQ(W().Text("status"), status);
  EXPECT_EQ(W().Text("rule1From"), rule) << "a rule field keeps its text";
}

TEST_F(CheckWindowContract, F1OpensTheGuideOnceHoweverLongItIsHeld) {
  int opened = 0;
  for (const char* control : {"fileList", "rule1From", "folderButton", "detail"}) {
    SCOPED_TRACE(control);
    TabTo(control);
    W().Press(TCheckKey::F1, 5);
    EXPECT_EQ(W().GuidesOpened(), ++opened);
    EXPECT_EQ(W().Focused(), control);
  }
}

TEST_F(CheckWindowContract, F5ScansAgainOnceFromAnyControl) {
  int scans = 1;
  for (const char* control : {"fileList", "cutoffDate", "detail", "rescanButton"}) {
    SCOPED_TRACE(control);
    TabTo(control);
    W().Press(TCheckKey::F5, 3);
    W().WaitForWork();
    EXPECT_EQ(W().ScansStarted(), ++scans) << "a held key scans once";
    EXPECT_EQ(W().RowCount(), static_cast<int>(std::size(kEditions)));
    EXPECT_EQ(W().Focused(), control);
  }
}

// F5 or a click on "Sprawdź ponownie" while the caret is still in a rule field just typed in: after
// one scan the list says what a run would do with the field as it stands (a TO too large to round
// stops the run where the rule first applies), and the caret stays in the field; leaving the field
// then scans nothing more.
TEST_F(CheckWindowContract, ARuleFieldStillBeingTypedInCountsAsItStands) {
  const std::string file = FileWithRules();
  for (const bool clicked : {false, true}) {
    SCOPED_TRACE(clicked ? "button clicked" : "F5");
    Open({Folder()});
    SelectByKeys(file);
    ASSERT_EQ(W().Cell(RowOf(file), TCheckColumn::Result), "—");
    TabTo("rule1To");
    W().Type("99999999999999999999");
    if (clicked) {
      W().Click("rescanButton");
    } else {
      W().Press(TCheckKey::F5);
    }
    W().WaitForWork();
    EXPECT_EQ(W().ScansStarted(), 2);
    EXPECT_NE(W().Cell(RowOf(file), TCheckColumn::Result).find("nie da się zaokrąglić"), std::string::npos)
        << W().Cell(RowOf(file), TCheckColumn::Result);
    EXPECT_NE(W().Text("detail").find("reguła 1 (4:1e+20): identyfikator"), std::string::npos) << W().Text("detail");
    EXPECT_EQ(W().Focused(), "rule1To");
    EXPECT_EQ(W().Text("rule1To"), "99999999999999999999");
    W().Press(TCheckKey::Tab);
    EXPECT_NE(W().Focused(), "rule1To");
    W().WaitForWork();
    EXPECT_EQ(W().ScansStarted(), 2);
  }
}

// The rule fields keep their place as the selection moves between editions: disabled where the
// selected file's edition has no rules.
TEST_F(CheckWindowContract, TheRuleFieldsKeepTheirPlaceAndAreDisabledWhereTheyDoNotApply) {
  SelectByKeys(FileWithRules());
  std::vector<TRect> places;
  for (std::string_view field : kCheckRuleFields) {
    EXPECT_TRUE(W().IsEnabled(field)) << field;
    places.push_back(W().RectOf(field));
  }
  for (const std::string& file : {FileWithoutRules(), FileWithRules()}) {
    SCOPED_TRACE(file);
    SelectByKeys(file);
    const bool rules = file == FileWithRules();
    for (std::size_t i = 0; i < std::size(kCheckRuleFields); ++i) {
      SCOPED_TRACE(kCheckRuleFields[i]);
      EXPECT_TRUE(W().IsShown(kCheckRuleFields[i]));
      EXPECT_EQ(W().IsEnabled(kCheckRuleFields[i]), rules);
      EXPECT_EQ(W().RectOf(kCheckRuleFields[i]), places[i]);
    }
    EXPECT_TRUE(W().IsShown("rule1Label"));
    EXPECT_EQ(W().Focused(), "fileList");
  }
}

TEST_F(CheckWindowContract, TheForeignFilesAreListedOnRequest) {
  const int fitting = W().RowCount();
  W().Click("foreignToggle");
  EXPECT_EQ(W().RowCount(), fitting + 2);
  EXPECT_GE(RowOf("notatki.txt"), 0);
  EXPECT_EQ(W().Cell(RowOf("notatki.txt"), TCheckColumn::Program), "—");
  EXPECT_EQ(W().Text("foreignToggle"), "Ukryj");
  TabTo("foreignToggle");
  W().Press(TCheckKey::Space);
  EXPECT_EQ(W().RowCount(), fitting);
  EXPECT_EQ(W().Text("foreignToggle"), "Pokaż");
  EXPECT_EQ(W().Focused(), "foreignToggle");
}

TEST_F(CheckWindowContract, AHeaderClickSortsEachColumnBothWays) {
  for (std::size_t c = 0; c < kCheckColumns; ++c) {
    const auto column = static_cast<TCheckColumn>(c);
    SCOPED_TRACE(ColumnTitle(column));
    for (int click = 0; click < 2; ++click) {
      const TSortShown before = W().SortShown();
      W().ClickColumnHeader(column);
      const bool ascending = before.Column == column ? !before.Ascending : true;
      EXPECT_EQ(W().SortShown().Column, column);
      EXPECT_EQ(W().SortShown().Ascending, ascending);
      if (column != TCheckColumn::Records) continue;
      for (int row = 1; row < W().RowCount(); ++row) {
        const int above = std::stoi(W().Cell(row - 1, column));
        const int below = std::stoi(W().Cell(row, column));
        EXPECT_TRUE(ascending ? above <= below : above >= below) << row;
      }
    }
  }
}

TEST_F(CheckWindowContract, EnterOnARowOpensItsProgram) {
  const TEdition& edition = kEditions[0];
  const std::string menuName(ProgramMenuName(edition.ProgramName));
  SelectByKeys(std::string(edition.ProgramName) + ".dat");
  EXPECT_EQ(W().Text("openButton"), "Otwórz w programie " + menuName);
  W().Press(TCheckKey::Enter);
  // The converter beside the test program, or the word that it is not there: either way it was asked.
  const std::string status = W().Text("status");
  EXPECT_TRUE(status.starts_with("Uruchomiono program „" + menuName + "”") ||
              status.starts_with("Nie ma programu „" + menuName + "”"))
      << status;
  EXPECT_EQ(W().Focused(), "fileList");
}

// "Przerwij" by the mouse or the keyboard ends the scan; what it found stays, and the focus moves on
// from the button that went grey.
TEST_F(CheckWindowContract, PrzerwijEndsTheScanAndTheFocusMovesOn) {
  for (const bool byKeys : {false, true}) {
    SCOPED_TRACE(byKeys ? "Space" : "click");
    Open({Held()});
    W().WaitUntilHolding();
    ASSERT_TRUE(W().IsEnabled("cancelButton"));
    if (byKeys) {
      TabTo("cancelButton");
      W().Press(TCheckKey::Space);
    } else {
      W().Click("cancelButton");
    }
    W().WaitForWork();
    EXPECT_TRUE(W().Text("status").starts_with("Przerwano.")) << W().Text("status");
    EXPECT_FALSE(W().IsEnabled("cancelButton"));
    EXPECT_EQ(W().ScansRunning(), 0);
    const std::string focused = W().Focused();
    EXPECT_FALSE(focused.empty());
    EXPECT_NE(focused, "cancelButton");
    if (!focused.empty()) {
      EXPECT_TRUE(W().IsEnabled(focused)) << focused;
    }
  }
}

// Closing the window while a scan holds ends the scan, and nothing of it reaches the window after.
TEST_F(CheckWindowContract, ClosingDuringAScanEndsItAndNothingReachesTheWindow) {
  Open({Held()});
  W().WaitUntilHolding();
  ASSERT_EQ(W().ScansRunning(), 1);
  const std::string status = W().Text("status");
  W().Close();
  EXPECT_EQ(W().ScansRunning(), 0);
  EXPECT_EQ(W().Text("status"), status);
  EXPECT_FALSE(W().Text("status").starts_with("Przerwano."));
}

// The control that had the focus has it again after either dialog, cancelled or answered.
TEST_F(CheckWindowContract, TheFocusComesBackAfterEachDialog) {
  struct TCase {
    const char* Name;
    std::string_view Button;
    std::string_view Title;
    bool Answered;
  };
  const TCase cases[] = {
      {"folder cancelled", "folderButton", kChooseFolderTitle, false},
      {"folder chosen", "folderButton", kChooseFolderTitle, true},
      {"file cancelled", "compareButton", kChooseConvertedTitle, false},
      {"file chosen", "compareButton", kChooseConvertedTitle, true},
  };
  SelectByKeys(FileWithRules());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::size_t dialogs = W().DialogTitles().size();
    TabTo(c.Button);
    const std::string file = Utf8(folder_->Root() / FileWithRules());
    W().AnswerNextDialog(c.Answered ? std::optional<std::string>(c.Button == "folderButton" ? Folder() : file)
                                    : std::nullopt);
    W().Press(TCheckKey::Space);
    ASSERT_EQ(W().DialogTitles().size(), dialogs + 1);
    EXPECT_EQ(W().DialogTitles().back(), c.Title);
    EXPECT_EQ(W().Focused(), c.Button);
    W().WaitForWork();
    if (c.Answered && c.Button == "folderButton") SelectByKeys(FileWithRules());
  }
}

TEST_F(CheckWindowContract, TheFocusStaysWhereItWasWhenTheWindowComesBack) {
  SelectByKeys(FileWithRules());
  for (const char* control : {"rule1To", "detail", "compareButton"}) {
    SCOPED_TRACE(control);
    TabTo(control);
    W().Deactivate();
    W().Activate();
    EXPECT_EQ(W().Focused(), control);
  }
}

TEST_F(CheckWindowContract, EveryControlHasItsScreenReaderName) {
  SelectByKeys(FileWithRules());
  for (const TCheckRow& row : CheckRows()) {
    if (row.TabOrder < 0) continue;
    SCOPED_TRACE(row.Name);
    const std::string_view expected = CheckReadName(row);
    EXPECT_EQ(W().AccessibleName(row.Name), expected.empty() ? W().Text(row.Name) : std::string(expected));
  }
}

// Run at 96 and at 144 dots per inch.
TEST_F(CheckWindowContract, EveryTextShowsWholeInItsTablePlace) {
  SelectByKeys(FileWithRules());
  ExpectTablePlacesAndWholeTexts();
  for (std::size_t c = 0; c < kCheckColumns; ++c) {
    const auto column = static_cast<TCheckColumn>(c);
    SCOPED_TRACE(ColumnTitle(column));
    EXPECT_GE(W().ColumnWidth(column), W().ColumnTitleInk(column) + kSortArrowCharacters * W().Measures().CharacterWidth);
  }
}

// Made as small as 500 x 300, the window keeps the smallest size at which every text shows whole:
// no label reads "Reguł", no button "órz w programie …".
TEST_F(CheckWindowContract, TheWindowIsNeverSmallerThanItsTextsNeed) {
  SelectByKeys(FileWithRules());
  W().Resize({500, 300});
  const TPixelSize least = MinimumCheckClientSize(W().Measures());
  EXPECT_GE(W().ClientSize().Width, least.Width);
  EXPECT_GE(W().ClientSize().Height, least.Height);
  ExpectTablePlacesAndWholeTexts();
  W().Resize(least);
  EXPECT_EQ(W().ClientSize().Width, least.Width);
  EXPECT_EQ(W().ClientSize().Height, least.Height);
  ExpectTablePlacesAndWholeTexts();
}

}  // namespace
}  // namespace testing
}  // namespace tolmar
