// What the Win32 window adds to the window contract: the system's controls' own settings, the rate
// fields typed into, the boxes of the checks and of a run, and conversions through the window.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/run_error.h"
#include "tests/support/record_builder.h"
#include "tests/support/test_support.h"
#include "tests/ui/win32/real_input.h"
#include "ui/model/window_editions.h"
#include "ui/win32/controls.h"
#include "ui/win32/form1.h"
#include "ui/win32/text.h"

namespace tolmar::win32 {
namespace {

using tolmar::testing::Bytes;
using tolmar::testing::FixedLocale;
using tolmar::testing::ReadBytes;
using tolmar::testing::ScratchFolder;
using tolmar::testing::WriteBytes;

// Program serves as the trace label and, in the comparison with the command-line converter, as the
// stem of the file names. Edition is the row FindWindowEdition returns for that same name.
struct TEditionCase {
  const char* Program;
  const TWindowEdition* Edition;
};

// The order of the rows is part of the contract: the named references below pick editions by
// index, so a row put in front of them shifts what they mean. New editions go at the end.
const TEditionCase kEditions[] = {
    {"purchase-convert", FindWindowEdition("purchase-convert")},
    {"purchase-convert-export", FindWindowEdition("purchase-convert-export")},
    {"transfer-convert", FindWindowEdition("transfer-convert")},
    {"sales-convert", FindWindowEdition("sales-convert")},
    {"sales-convert-export", FindWindowEdition("sales-convert-export")},
};
// These references read kEditions while the program starts. That works because variables of one
// source file are initialised in the order they are written, so they must stay below the array.
const TWindowEdition& kPurchaseConvert = *kEditions[0].Edition;
const TWindowEdition& kPurchaseConvertExport = *kEditions[1].Edition;
const TWindowEdition& kTransferConvert = *kEditions[2].Edition;
const TWindowEdition& kSalesConvert = *kEditions[3].Edition;

// One box as the window asked for it, with the log as the user saw it behind the box.
struct TShownBox {
  std::string Kind;  // "box", "notice" or "error"
  // For a notice or an error report the call supplies the text alone; the caption, icon and
  // buttons then keep the defaults of TMessageBox and say nothing about what was shown.
  TMessageBox Box;
  std::wstring LogBehind;
};

// Answers every box from a script and keeps what it was shown.
class TScriptedBoxes final : public IWin32Boxes {
 public:
  // Taken from the front, one for each box that offers a choice. Boxes with just an Ok button
  // leave the queue untouched.
  std::deque<TBoxAnswer> Answers;
  std::vector<TShownBox> Shown;
  HWND Log = nullptr;

  void SetOwner(HWND owner) override { Owner = owner; }
  // The box is recorded before it is answered, so a test sees it whatever the answer. An Ok box
  // returns at once. With a choice and an empty script the default button is the answer, which for
  // the overwrite question is No.
  TBoxAnswer Show(const TMessageBox& box) override {
    Shown.push_back({"box", box, LogText()});
    if (box.Buttons == TBoxButtons::Ok) return TBoxAnswer::Ok;
    if (Answers.empty()) return box.DefaultButton;
    const TBoxAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  void ShowNotice(std::string_view text) override { Shown.push_back({"notice", {std::string(text)}, LogText()}); }
  void ShowStandardErrorReport(std::string_view text) override {
    Shown.push_back({"error", {std::string(text)}, LogText()});
  }
  HWND Owner = nullptr;

 private:
  // Reads the window text at the moment of the call, so the record keeps the log as it stood then,
  // even if the log changes later. Before the log's handle is known the result is empty.
  std::wstring LogText() const { return Log ? TWindow(Log).Text() : std::wstring(); }
};

// od_1 answered from a script: each call takes the next path; an empty one is a cancel.
class TScriptedChooser final : public IFileChooser {
 public:
  std::deque<std::wstring> Paths;
  std::vector<std::wstring> OpenedOn;
  // Records where the dialog would open before it looks at the script, so cancelled calls count in
  // OpenedOn too. A script that has run out also cancels; the difference is that an empty path
  // uses up an entry and lets later calls go on with the next one.
  std::optional<std::wstring> Choose(HWND, const std::wstring& lastChosen) override {
    OpenedOn.push_back(lastChosen);
    if (Paths.empty()) return std::nullopt;
    std::wstring path = Paths.front();
    Paths.pop_front();
    if (path.empty()) return std::nullopt;
    return path;
  }
};

// The window of one edition, created and shown as the program does it.
class TWindowUnderTest {
 public:
  explicit TWindowUnderTest(const TWindowEdition& edition)
      : form_(edition, TWindowServices{&boxes_, &chooser_, &SystemFileServices(), FixedLocale()}) {
    // If creation fails the constructor stops here without touching the controls. That is why the
    // tests assert Created() before they use anything else.
    created_ = form_.Create();
    if (!created_) return;
    // The log control exists only once Create has run, so the scripted boxes learn its handle here
    // rather than in the initialiser list.
    boxes_.Log = form_.Control("mmo_1");
    ShowWindow(form_.Handle(), SW_SHOWNORMAL);
    UpdateWindow(form_.Handle());
    SetForegroundWindow(form_.Handle());  // typed keys go to the active window
  }
  ~TWindowUnderTest() {
    DestroyWindow(form_.Handle());
    // Closing the window ends the program's message loop; the tests' own loops go on.
    MSG quit;
    // The filter takes quit messages and leaves other messages in the queue. A quit message left
    // behind would end the next message loop on this thread, such as that of a system box in a
    // later test.
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  bool Created() const { return created_; }
  TForm1& Form() { return form_; }
  TScriptedBoxes& Boxes() { return boxes_; }
  TScriptedChooser& Chooser() { return chooser_; }
  // Gives null for a control the edition does not have; the start test relies on this for ed_1 in
  // editions without rules.
  HWND operator[](std::string_view name) { return form_.Control(name); }
  std::wstring Text(std::string_view name) { return TWindow(form_.Control(name)).Text(); }
  // Tests read the outcome straight after this call, so the handling of the click, a whole run
  // included, has to be finished when it returns.
  void Click(std::string_view name) { TButton(form_.Control(name)).Click(); }
  // Typed into the focused field through the system's input and the program's message loop.
  void Type(std::string_view name, const std::wstring& keys) {
    // Keys go to whatever has the focus, not to the named field, so a test sets the focus first
    // and this line confirms it.
    EXPECT_EQ(GetFocus(), form_.Control(name));
    EXPECT_TRUE(tolmar::testing::TypeText(form_.Handle(), keys)) << "the keys never reached the window";
  }
  // The log's lines as a file holds them: each line ends with one line feed.
  std::string LogAsFile() {
    std::string text = Utf8(Text("mmo_1"));
    std::string lines;
    // Drops a carriage return only where a line feed follows; a lone one is kept as content. The
    // text \"a\\r\\nb\" becomes \"a\\nb\".
    for (std::size_t i = 0; i < text.size(); ++i)
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
    // The window text has no break after its last line, so one is added here. An empty log stays
    // empty instead of turning into one blank line.
    if (!lines.empty()) lines += '\n';
    return lines;
  }

 private:
  TScriptedBoxes boxes_;
  TScriptedChooser chooser_;
  TForm1 form_;
  bool created_ = false;
};

SYSTEMTIME PickerDate(HWND picker) {
  // Zeroed first, so a picker that gives no date yields year 0 and fails the comparison instead of
  // showing leftover memory.
  SYSTEMTIME date{};
  SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&date));
  return date;
}

// Returns the first row with the role, or null if the layout has none; the pointer refers into the
// layout passed in and is valid as long as that layout lives.
const TControlRow* PathRow(const TResolvedLayout& layout, TRole role) {
  for (const TControlRow& row : layout.Controls)
    if (row.Role == role) return &row;
  return nullptr;
}

std::string ExpectedCaption(const TWindowEdition& edition) {
  return std::string(edition.StoredCaption) + std::string(edition.CaptionSuffix);
}

// Counts this program's windows of the window's class (other programs on the display do not count).
BOOL CALLBACK CountOwnForms(HWND window, LPARAM count) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t kind[32] = {};
  GetClassNameW(window, kind, 32);
  // The count travels through the callback's LPARAM as the address of the caller's int. Returning
  // TRUE afterwards keeps the enumeration going to the last top-level window.
  if (process == GetCurrentProcessId() && lstrcmpW(kind, L"TolmarForm1") == 0) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

class Win32Form1Test : public ::testing::Test {
 protected:
  // GoogleTest calls this after the test body has returned, when its local TWindowUnderTest
  // objects have already been destroyed, so a count above 0 means a form outlived its owner.
  void TearDown() override {
    // Every window of a test is gone with it: nothing is left for the next one to meet.
    int forms = 0;
    EnumWindows(CountOwnForms, reinterpret_cast<LPARAM>(&forms));
    EXPECT_EQ(forms, 0);
  }
};

TEST_F(Win32Form1Test, StartsWithTheWarningOnlyAndTheFieldsAtTheirValues) {
  for (const TEditionCase& edition : kEditions) {
    SCOPED_TRACE(edition.Program);
    TWindowUnderTest window(*edition.Edition);
    ASSERT_TRUE(window.Created());
    EXPECT_EQ(Utf8(TWindow(window.Form().Handle()).Text()), ExpectedCaption(*edition.Edition));
    EXPECT_TRUE(IsWindowVisible(window["pnl_1"]));
    EXPECT_FALSE(IsWindowVisible(window["pnl_2"]));
    EXPECT_EQ(SendMessageW(window["chk_1"], BM_GETCHECK, 0, 0), BST_UNCHECKED);
    const TResolvedLayout layout = LayoutOf(*edition.Edition);
    // The labels are looked up by role because their names differ between editions: the source
    // path is in lbl_1 for purchase-convert and in lbl_5 for transfer-convert.
    for (const TRole role : {TRole::SourcePath, TRole::DestinationPath}) {
      const TControlRow* row = PathRow(layout, role);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(Utf8(window.Text(row->Name)), std::string(layout.Placeholder));
    }
    const SYSTEMTIME date = PickerDate(window["dtp_1"]);
    EXPECT_EQ(date.wYear, 2011);
    EXPECT_EQ(date.wMonth, 1);
    EXPECT_EQ(date.wDay, 1);
    EXPECT_EQ(window.Text("mmo_1"), L"");
    // Editions without rules have no rate fields. For them the check ends with ed_1 being absent,
    // and the loop goes on to the next edition.
    if (!edition.Edition->HasRules) {
      EXPECT_EQ(window["ed_1"], nullptr);
      continue;
    }
    // The four start values 4, 0, 6 and 0 are also what the typing tests below build on, for
    // instance when Escape brings back the 4 in ed_1.
    EXPECT_EQ(window.Text("ed_1"), L"4");
    EXPECT_EQ(window.Text("ed_2"), L"0");
    EXPECT_EQ(window.Text("ed_3"), L"6");
    EXPECT_EQ(window.Text("ed_4"), L"0");
    // The log has a vertical scroll bar only; it wraps in the document layout.
    const LONG logStyle = GetWindowLongW(window["mmo_1"], GWL_STYLE);
    EXPECT_TRUE(logStyle & WS_VSCROLL);
    EXPECT_FALSE(logStyle & WS_HSCROLL);
    EXPECT_EQ(window.Form().Log().WordWrap(), layout.LogWraps);
  }
}

TEST_F(Win32Form1Test, TheBoxShowsAndHidesTheWorkingPanelWhichKeepsItsControls) {
  TWindowUnderTest window(kTransferConvert);
  ASSERT_TRUE(window.Created());
  window.Click("chk_1");
  EXPECT_EQ(SendMessageW(window["chk_1"], BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(IsWindowVisible(window["pnl_2"]));
  // The file need not exist: choosing a path just fills the label, and the check for the file
  // comes when btn_1 is pressed.
  window.Chooser().Paths = {L"C:\\dane\\zrodlo.dat"};
  window.Click("btn_2");
  SetFocus(window["ed_1"]);
  window.Type("ed_1", L"7");
  // Moves the focus off the field before the panel is hidden, so the 7 has been taken as the
  // field's value by the time the panel goes.
  SetFocus(window["btn_1"]);
  window.Click("chk_1");
  EXPECT_FALSE(IsWindowVisible(window["pnl_2"]));
  window.Click("chk_1");
  EXPECT_TRUE(IsWindowVisible(window["pnl_2"]));
  EXPECT_EQ(window.Text("lbl_5"), L"C:\\dane\\zrodlo.dat");
  EXPECT_EQ(window.Text("ed_1"), L"7");  // the focus selected the 4; the 7 replaced it
}

// Refused keys are dropped one by one and the rest still count: \"2,5\" loses its comma and leaves
// 25, and \"-3-\" loses the second minus and leaves -3. Leaving the field reformats it, so 12345
// becomes 12,345, and the empty text that stands for 0 during editing reads 0 again.
TEST_F(Win32Form1Test, RateFieldsTakeOnlyWhatLeavesANumberWithTwoDecimals) {
  struct Case {
    const char* Name;
    const char* Field;
    // May hold control characters: \\x1b is Escape and \\b is Backspace. An empty string types
    // nothing, so that case shows the effect of the focus alone.
    std::wstring Keys;
    std::wstring WithFocus;     // after the keys, the field still focused
    std::wstring WithoutFocus;  // after the focus moved on
  };
  // The field starts with its table value; the focus selects all of it, so typing replaces it.
  const Case cases[] = {
      {"digits replace the selected value", "ed_1", L"12", L"12", L"12"},
      {"a letter is refused", "ed_1", L"x", L"4", L"4"},
      {"a point types the decimal separator", "ed_1", L"2.5", L"2.5", L"2.5"},
      {"a comma, the grouping character here, is refused", "ed_1", L"2,5", L"25", L"25"},
      {"a third decimal is refused", "ed_3", L"1.234", L"1.23", L"1.23"},
      {"a second separator is refused", "ed_3", L"1.2.", L"1.2", L"1.2"},
      {"a minus sign only in front", "ed_1", L"-3-", L"-3", L"-3"},
      {"thousands are grouped without the focus", "ed_1", L"12345", L"12345", L"12,345"},
      {"Escape puts back the last value", "ed_1", L"99\x1b", L"4", L"4"},
      {"0 reads empty with the focus", "ed_2", L"", L"", L"0"},
      {"Backspace edits as usual", "ed_3", L"75\b", L"7", L"7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new window for each case, so that the field begins at its table value and not at what the
    // previous case left in it.
    TWindowUnderTest window(kSalesConvert);
    ASSERT_TRUE(window.Created());
    window.Click("chk_1");
    SetFocus(window[c.Field]);
    ASSERT_EQ(GetFocus(), window[c.Field]);
    window.Type(c.Field, c.Keys);
    EXPECT_EQ(window.Text(c.Field), c.WithFocus);
    SetFocus(window["btn_1"]);
    EXPECT_EQ(window.Text(c.Field), c.WithoutFocus);
  }
}

// Escape goes back to the value taken when the focus last left, not to the table value. Here ed_2
// starts at 0, takes 8 on the first visit, and 31 followed by Escape gives 8 again.
TEST_F(Win32Form1Test, EscapePutsBackTheValueLastTakenWhenTheFocusLeft) {
  TWindowUnderTest window(kPurchaseConvertExport);
  ASSERT_TRUE(window.Created());
  window.Click("chk_1");
  SetFocus(window["ed_2"]);
  window.Type("ed_2", L"8");
  SetFocus(window["btn_1"]);
  SetFocus(window["ed_2"]);
  window.Type("ed_2", L"31\x1b");
  EXPECT_EQ(window.Text("ed_2"), L"8");
}

struct TBoxCase {
  const char* Name;
  // Covers both paths: when it is set the destination is chosen as well, and when it is not, both
  // labels keep the placeholder.
  bool ChooseSource;
  bool SourceExists;
  bool DestinationExists;
  std::string_view Caption;
  std::string_view Text;
  TBoxIcon Icon;
  TBoxButtons Buttons;
};

// The checks stop at the first that fails, which is why exactly one box is expected. With nothing
// chosen, the two labels hold the same placeholder text, so the paths count as the same and that
// box comes up rather than the one for a missing source.
TEST_F(Win32Form1Test, ChecksShowTheirBoxesAndStartNothing) {
  ScratchFolder folder;
  const TBoxCase cases[] = {
      {"no file chosen: both labels read the placeholder", false, false, false, kErrorCaption, kSamePathText,
       TBoxIcon::Warning, TBoxButtons::Ok},
      {"the source does not exist", true, false, false, kErrorCaption, kSourceMissingText, TBoxIcon::Warning,
       TBoxButtons::Ok},
      {"the destination exists: answered No", true, true, true, kQuestionCaption, kOverwriteText,
       TBoxIcon::Question, TBoxButtons::YesNo},
  };
  for (const TBoxCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The pointer difference is the index of the case, so the names run source-0, source-1 and so
    // on, and cases sharing the folder never meet one another's files.
    const std::string source = folder.Path(std::string("source-") + std::to_string(&c - cases));
    const std::string destination = folder.Path(std::string("destination-") + std::to_string(&c - cases));
    if (c.SourceExists) WriteBytes(source, Bytes(kTransferConvert.Profile->RecordSize * 2, 0));
    // Three recognisable bytes: reading them back after the answer No shows that the destination
    // was neither emptied nor rewritten.
    const Bytes kept = {1, 2, 3};
    if (c.DestinationExists) WriteBytes(destination, kept);

    TWindowUnderTest window(kTransferConvert);
    ASSERT_TRUE(window.Created());
    window.Click("chk_1");
    if (c.ChooseSource) {
      window.Chooser().Paths = {Wide(source), Wide(destination)};
      window.Click("btn_2");
      window.Click("btn_3");
    }
    // Queued in all three cases, but the two Ok boxes do not take it; only the overwrite question
    // does.
    window.Boxes().Answers = {TBoxAnswer::No};
    window.Click("btn_1");
    ASSERT_EQ(window.Boxes().Shown.size(), 1u);
    const TShownBox& shown = window.Boxes().Shown.front();
    EXPECT_EQ(shown.Kind, "box");
    EXPECT_EQ(shown.Box.Caption, c.Caption);
    EXPECT_EQ(shown.Box.Text, c.Text);
    EXPECT_EQ(shown.Box.Icon, c.Icon);
    EXPECT_EQ(shown.Box.Buttons, c.Buttons);
    if (c.Buttons == TBoxButtons::YesNo) {
      EXPECT_EQ(shown.Box.DefaultButton, TBoxAnswer::No);
    }
    EXPECT_EQ(window.Text("mmo_1"), L"");
    if (c.DestinationExists) {
      EXPECT_EQ(ReadBytes(destination), kept);
    } else {
      EXPECT_FALSE(std::filesystem::exists(destination));
    }
  }
}

TEST_F(Win32Form1Test, TheFileDialogOpensOnTheFileChosenLastAndCancelChangesNothing) {
  TWindowUnderTest window(kPurchaseConvert);
  ASSERT_TRUE(window.Created());
  window.Click("chk_1");
  // The second entry is empty and makes the second dialog a cancel. Both buttons share the last
  // chosen file: btn_3 opens on the path picked through btn_2, and after the cancel lbl_2 still
  // has its placeholder.
  window.Chooser().Paths = {L"C:\\a\\zakupy.dat", L""};
  window.Click("btn_2");
  window.Click("btn_3");
  ASSERT_EQ(window.Chooser().OpenedOn.size(), 2u);
  EXPECT_EQ(window.Chooser().OpenedOn[0], L"");
  EXPECT_EQ(window.Chooser().OpenedOn[1], L"C:\\a\\zakupy.dat");
  EXPECT_EQ(window.Text("lbl_1"), L"C:\\a\\zakupy.dat");
  EXPECT_EQ(Utf8(window.Text("lbl_2")), std::string(kPurchasePlaceholder));
}

// A failure of a run: the records before it are in the log before the error report shows.
TEST_F(Win32Form1Test, AFailedRunShowsTheErrorReportOverTheWholeLogAndTheWindowStaysUsable) {
  ScratchFolder folder;
  const TRecordProfile& profile = *kSalesConvert.Profile;
  constexpr int kGoodRecords = 5000;  // more than one batch of the log
  // Zero-filled records convert without an error, so the first 5000 serve as good ones and just
  // the last, record 5001, gets a bad date.
  Bytes records(profile.RecordSize * (kGoodRecords + 1), 0);
  // Day 31 of month 2: no calendar date.
  std::uint8_t* bad = records.data() + profile.RecordSize * kGoodRecords + profile.DateOffset;
  bad[0] = 31;
  bad[1] = 2;
  // The year is stored in two bytes, low byte first: 2011 is 0x07DB, so 0xDB comes here and 0x07
  // in the next byte.
  bad[2] = 2011 & 0xFF;
  bad[3] = 2011 >> 8;
  const std::string source = folder.Path("bad.dat");
  const std::string destination = folder.Path("bad.out");
  WriteBytes(source, records);

  TWindowUnderTest window(kSalesConvert);
  ASSERT_TRUE(window.Created());
  window.Click("chk_1");
  window.Chooser().Paths = {Wide(source), Wide(destination)};
  window.Click("btn_2");
  window.Click("btn_3");
  window.Click("btn_1");
  ASSERT_EQ(window.Boxes().Shown.size(), 1u);
  const TShownBox& report = window.Boxes().Shown.front();
  EXPECT_EQ(report.Kind, "error");
  EXPECT_EQ(report.Box.Text, std::string(kInvalidDateText) + ".");
  // One line for each good record; the failing record adds none.
  EXPECT_EQ(SendMessageW(window["mmo_1"], EM_GETLINECOUNT, 0, 0), kGoodRecords);
  // The text behind the report equals the final text, so the lines still waiting in a batch were
  // written to the log before the report opened, and nothing was added after it.
  EXPECT_EQ(report.LogBehind, window.Text("mmo_1"));
  // What was converted before the failure stays in the destination. The second press below depends
  // on this, because the existing file is what makes the window ask about overwriting.
  EXPECT_EQ(ReadBytes(destination).size(), profile.RecordSize * kGoodRecords);

  // The next press starts again with an empty log.
  window.Boxes().Shown.clear();
  window.Boxes().Answers = {TBoxAnswer::No};
  window.Click("btn_1");
  ASSERT_EQ(window.Boxes().Shown.size(), 1u);
  EXPECT_EQ(window.Boxes().Shown.front().Box.Caption, kQuestionCaption);
  // The log is already empty while the question is open, so it is cleared before the question is
  // asked, even though the answer is No.
  EXPECT_EQ(window.Boxes().Shown.front().LogBehind, L"");
}

TEST_F(Win32Form1Test, OnlyTheExportPurchaseEditionEndsWithTheCompletionNotice) {
  for (const TEditionCase& edition : kEditions) {
    SCOPED_TRACE(edition.Program);
    // The folder belongs to one pass of the loop, so empty.out does not exist yet and no overwrite
    // question adds to the count of boxes.
    ScratchFolder folder;
    const std::string source = folder.Path("empty.dat");
    // A source of zero length is a complete run without records: it still creates the destination,
    // and the completion notice does not depend on anything having been converted.
    WriteBytes(source, {});
    TWindowUnderTest window(*edition.Edition);
    ASSERT_TRUE(window.Created());
    window.Click("chk_1");
    window.Chooser().Paths = {Wide(source), Wide(folder.Path("empty.out"))};
    window.Click("btn_2");
    window.Click("btn_3");
    window.Click("btn_1");
    // The expectation is read from the profile's flag, so changing the flag for an edition changes
    // what this test demands.
    const bool notice = edition.Edition->Profile->ShowCompletionNotice;
    ASSERT_EQ(window.Boxes().Shown.size(), notice ? 1u : 0u);
    if (notice) {
      EXPECT_EQ(window.Boxes().Shown.front().Kind, "notice");
      EXPECT_EQ(window.Boxes().Shown.front().Box.Text, "Koniec");
    }
    EXPECT_TRUE(std::filesystem::exists(folder.Path("empty.out")));
  }
}

// Each run takes the cut-off date the picker shows when the run starts, for every record: a date
// changed between two runs counts from the next run on.
TEST_F(Win32Form1Test, EachRunTakesThePickersDateAsItStandsWhenTheRunStarts) {
  const TRecordProfile& profile = *kTransferConvert.Profile;
  std::vector<Bytes> records;
  // The dates fall on either side of the cut-offs used below. With the cut-off 2011-01-01 the
  // first record is earlier and logs \"b/z:\", while the other two log \"zapis:\".
  for (const TCalendarDate date : {TCalendarDate{2010, 6, 1}, TCalendarDate{2011, 3, 1}, TCalendarDate{2012, 2, 1}}) {
    Bytes record(profile.RecordSize);
    tolmar::testing::TRecordBuilder(profile, record).Date(date).Number("N");
    records.push_back(record);
  }
  ScratchFolder folder;
  const std::string source = folder.Path("dated.dat");
  WriteBytes(source, tolmar::testing::Concat(records));
  TWindowUnderTest window(kTransferConvert);
  ASSERT_TRUE(window.Created());
  window.Click("chk_1");
  // The cut-off moves forward and then back to 2010-01-01, which all three records are past, so a
  // date carried over from an earlier run would show in the outcomes.
  const struct {
    TCalendarDate cutoff;
    const char* outcomes;
  } runs[] = {
      {{2011, 1, 1}, "b/z: zapis: zapis:"},
      {{2012, 1, 1}, "b/z: b/z: zapis:"},
      {{2010, 1, 1}, "zapis: zapis: zapis:"},
  };
  int run = 0;
  for (const auto& expected : runs) {
    SCOPED_TRACE(expected.outcomes);
    const SYSTEMTIME picked = SystemDate(expected.cutoff);
    SendMessageW(window["dtp_1"], DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&picked));
    // A new destination for each run. With an existing one the overwrite question would come up,
    // the empty script would answer it with No, and the run would not start.
    window.Chooser().Paths = {Wide(source), Wide(folder.Path("run" + std::to_string(++run) + ".dat"))};
    window.Click("btn_2");
    window.Click("btn_3");
    window.Click("btn_1");
    std::string outcomes;
    const std::string log = window.LogAsFile();
    // Steps from line to line. LogAsFile ends a log that is not empty with a line feed, so after
    // the last line start equals the size and the loop ends; without that ending, find would fail
    // and start would wrap round to 0.
    for (std::size_t start = 0; start < log.size(); start = log.find('\n', start) + 1) {
      // Keeps the beginning of the line up to and including its first colon, so the date and
      // number after \"zapis:\" do not matter to the comparison.
      outcomes += (outcomes.empty() ? "" : " ") + log.substr(start, log.find(':', start) + 1 - start);
    }
    EXPECT_EQ(outcomes, expected.outcomes);
  }
}

// The files of scripts/test-windows.sh: EDITION.dat converted by the native tolmar-convert into
// EDITION.native with its log in EDITION.native.out (short date yyyy-MM-dd, default rules).
TEST_F(Win32Form1Test, ConvertsEveryEditionsFileAsTheCommandLineConverterDoes) {
  const char* folderSetting = std::getenv("TOLMAR_WINDOW_TEST_FILES");
  if (folderSetting == nullptr) GTEST_SKIP() << "TOLMAR_WINDOW_TEST_FILES names no folder of converted files";
  const std::filesystem::path folder = std::filesystem::absolute(folderSetting);
  for (const TEditionCase& edition : kEditions) {
    SCOPED_TRACE(edition.Program);
    const std::filesystem::path source = folder / (std::string(edition.Program) + ".dat");
    const std::filesystem::path destination = folder / (std::string(edition.Program) + ".window");
    const std::filesystem::path expected = folder / (std::string(edition.Program) + ".native");
    const std::filesystem::path expectedLog = folder / (std::string(edition.Program) + ".native.out");
    ASSERT_TRUE(std::filesystem::exists(source));
    ASSERT_TRUE(std::filesystem::exists(expected));
    // A result left by an earlier run would bring up the overwrite question, which is answered No
    // by default, and the old file would then be compared. Removing a file that does not exist is
    // no error.
    std::filesystem::remove(destination);

    TWindowUnderTest window(*edition.Edition);
    ASSERT_TRUE(window.Created());
    window.Click("chk_1");
    window.Chooser().Paths = {source.wstring(), destination.wstring()};
    window.Click("btn_2");
    window.Click("btn_3");
    window.Click("btn_1");
    // A completion notice is allowed, since some editions end with one; an error report fails the
    // test and its text is printed.
    for (const TShownBox& shown : window.Boxes().Shown) EXPECT_NE(shown.Kind, "error") << shown.Box.Text;
    // Compared as a plain condition, so a mismatch prints the short message instead of the bytes
    // of both files.
    EXPECT_TRUE(ReadBytes(destination.string()) == ReadBytes(expected.string())) << "the destinations differ";
    const Bytes log = ReadBytes(expectedLog.string());
    // LogAsFile has already turned the window's line breaks into single line feeds and the text
    // into UTF-8, which makes this a comparison byte for byte.
    EXPECT_EQ(window.LogAsFile(), std::string(log.begin(), log.end()));
  }
}

// The system's own boxes, caught as they open: caption, text, icon, buttons and default button.
struct TCaughtBox {
  std::wstring Caption;
  std::wstring Text;
  bool HasIcon = false;
  LRESULT DefaultId = 0;
  int Buttons = 0;
};
// The hook, timer and enumeration callbacks share their results through these globals, because the
// system calls the hook and the timer procedure without a pointer of the test's own.
TCaughtBox gCaught;
// The button id that InspectBox sends to the box; it must name a button the box has.
int gAnswer = IDOK;
HHOOK gHook = nullptr;

// Buttons, the icon and the text of a box, found by kind rather than by the system's numbering.
BOOL CALLBACK InspectChild(HWND child, LPARAM) {
  // Hidden children are passed over, so the count covers the buttons a user can see.
  if (!IsWindowVisible(child)) return TRUE;
  wchar_t kind[32] = {};
  GetClassNameW(child, kind, 32);
  if (lstrcmpiW(kind, L"Button") == 0) ++gCaught.Buttons;
  if (lstrcmpiW(kind, L"Static") != 0) return TRUE;
  if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
    // Once an icon is found the flag stays set, whatever other icon controls follow.
    gCaught.HasIcon = gCaught.HasIcon || SendMessageW(child, STM_GETICON, 0, 0) != 0;
    return TRUE;
  }
  const std::wstring text = TWindow(child).Text();
  // The longest static text wins, so the result does not depend on the order in which the children
  // are enumerated.
  if (text.size() > gCaught.Text.size()) gCaught.Text = text;
  return TRUE;
}

// Runs from the box's own message loop once the box is up, then answers it.
void CALLBACK InspectBox(HWND box, UINT, UINT_PTR timer, DWORD) {
  // A timer set with SetTimer repeats until it is killed. Without this the box could be inspected
  // and answered a second time.
  KillTimer(box, timer);
  gCaught.Caption = TWindow(box).Text();
  // The default button is the one that has the focus when the box opens: Enter presses it.
  gCaught.DefaultId = GetDlgCtrlID(GetFocus());
  EnumChildWindows(box, InspectChild, 0);
  // Posted rather than sent, so this callback returns first and the box then closes through its
  // own message loop, as if the button had been pressed.
  PostMessageW(box, WM_COMMAND, gAnswer, 0);
}

LRESULT CALLBACK CatchBox(int code, WPARAM wParam, LPARAM lParam) {
  // This hook code arrives when a window is about to be activated, before the focus is settled.
  // The timer puts the inspection off until the box runs its message loop; a repeated activation
  // resets the same timer 1 instead of adding another.
  if (code == HCBT_ACTIVATE) SetTimer(reinterpret_cast<HWND>(wParam), 1, 1, InspectBox);
  // The result is passed on because a nonzero return from this hook would prevent the activation.
  return CallNextHookEx(gHook, code, wParam, lParam);
}

TEST_F(Win32Form1Test, TheSystemBoxesCarryTheirCaptionsIconsAndButtons) {
  struct Case {
    const char* Name;
    std::function<void(TSystemBoxes&)> Show;
    std::wstring Caption;
    std::wstring Text;
    bool HasIcon;
    int Buttons;
    LRESULT DefaultId;
  };
  const Case cases[] = {
      {"the error box",
       [](TSystemBoxes& b) { b.Show({std::string(kSamePathText), std::string(kErrorCaption)}); },
       Wide(kErrorCaption), Wide(kSamePathText), true, 1, IDOK},
      {"the question, No by default",
       [](TSystemBoxes& b) {
         // Checks the way back as well: the IDNO posted by InspectBox has to come out of Show as
         // TBoxAnswer::No.
         EXPECT_EQ(b.Show({std::string(kOverwriteText), std::string(kQuestionCaption), TBoxIcon::Question,
                           TBoxButtons::YesNo, TBoxAnswer::No}),
                   TBoxAnswer::No);
       },
       Wide(kQuestionCaption), Wide(kOverwriteText), true, 2, IDNO},
      {"a notice without icon", [](TSystemBoxes& b) { b.ShowNotice("Koniec"); }, L"Purchase-convert", L"Koniec",
       false, 1, IDOK},
      {"the standard error report", [](TSystemBoxes& b) { b.ShowStandardErrorReport("File not found."); },
       L"Purchase-convert", L"File not found.", true, 1, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The title becomes the caption of the notice and of the error report, which bring none of
    // their own: PURCHASE-convert.exe gives \"Purchase-convert\".
    TSystemBoxes boxes(ApplicationTitleOf(L"C:\\Program Files\\Tolmar\\PURCHASE-convert.exe"));
    // InspectChild adds to the button count and keeps the longest text, so results of the previous
    // case would otherwise mix into this one.
    gCaught = {};
    // Two buttons mean the Yes/No question, which is answered with No; the boxes with one button
    // get IDOK.
    gAnswer = c.Buttons == 2 ? IDNO : IDOK;
    // Bound to this thread and in place just around the call, so activations of other windows are
    // not inspected.
    gHook = SetWindowsHookExW(WH_CBT, CatchBox, nullptr, GetCurrentThreadId());
    ASSERT_NE(gHook, nullptr);
    // Returns only when the box has closed. Hook, timer and inspection all run inside this call,
    // so gCaught is complete afterwards.
    c.Show(boxes);
    UnhookWindowsHookEx(gHook);
    EXPECT_EQ(gCaught.Caption, c.Caption);
    EXPECT_EQ(gCaught.Text, c.Text);
    EXPECT_EQ(gCaught.HasIcon, c.HasIcon);
    EXPECT_EQ(gCaught.Buttons, c.Buttons);
    EXPECT_EQ(gCaught.DefaultId, c.DefaultId);
  }
}

// The title is the file name after the last backslash, cut at its first dot:
// transfer-convert.old.exe gives \"transfer-convert\", and the dot in the folder x.y plays no
// part. The first letter keeps its case and the rest become lower case, Polish letters included,
// so ŻÓŁW gives Żółw while purchase-convert stays as it is.
TEST(Win32ApplicationTitle, FollowsTheProgramFileName) {
  struct Case {
    const wchar_t* Path;
    const wchar_t* Title;
  };
  const Case cases[] = {
      {L"C:\\Tolmar\\purchase-convert.exe", L"purchase-convert"},
      {L"C:\\Tolmar\\Purchase-Convert.exe", L"Purchase-convert"},
      {L"C:\\Tolmar\\SALES-CONVERT-EXPORT.EXE", L"Sales-convert-export"},
      {L"D:\\x.y\\transfer-convert.old.exe", L"transfer-convert"},
      {L"zakupy", L"zakupy"},
      {L"C:\\Tolmar\\ŻÓŁW.exe", L"Żółw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.Path));
    EXPECT_EQ(ApplicationTitleOf(c.Path), c.Title);
  }
}

}  // namespace
}  // namespace tolmar::win32

int main(int argc, char** argv) {
  // The date class registers the date picker that dtp_1 uses. This has to happen before the first
  // window is created, hence before the tests run.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_DATE_CLASSES};
  InitCommonControlsEx(&controls);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
