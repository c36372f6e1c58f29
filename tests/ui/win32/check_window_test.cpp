// What only the Win32 check window has, over the real scan of a generated folder (one file of each
// edition and two foreign ones); the check window contract covers the rest: the program named for
// each file, the remembered folder in the registry, a converter started beside the check with the
// file's path on the clipboard, the detail's fixed-width font, dropped files, and the system's
// message font at the system's density.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "documents/editions.h"
#include "engine/platform/platform.h"
#include "tests/support/record_generator.h"
#include "tests/support/test_support.h"
#include "tests/ui/check_window_fixture.h"
#include "tests/ui/win32/real_input.h"
#include "ui/model/check_programs.h"
#include "ui/model/check_work.h"
#include "ui/model/window_editions.h"
#include "ui/win32/check_window.h"
#include "ui/win32/input_table.h"
#include "ui/win32/system_dialogs.h"
#include "ui/win32/text.h"

namespace tolmar::win32 {
namespace {

using tolmar::testing::FixedLocale;
using tolmar::testing::KeyInput;
using tolmar::testing::RecordsOf;
using tolmar::testing::SendKeys;
using tolmar::testing::ServeMessages;

// The tests' own key for the remembered folder, so that a user's setting is never touched.
constexpr wchar_t kTestSettingsKey[] = L"Software\\Tolmar Converters\\tolmar-check-tests";
// Each wait serves the window's messages in steps of this many milliseconds, up to kPatience steps:
// generous, as Wine on a loaded machine is slow; no test depends on how long anything takes.
constexpr DWORD kStep = 50;
constexpr int kPatience = 2400;

// The dialogs answered without any window: no folder, no file.
class TNoDialogs final : public ICheckDialogs {
 public:
  int Asked = 0;
  std::optional<std::wstring> ChooseFolder(HWND, const std::wstring&) override {
    ++Asked;
    return std::nullopt;
  }
  std::optional<std::wstring> ChooseFile(HWND, const std::wstring&) override {
    ++Asked;
    return std::nullopt;
  }
};

std::filesystem::path OwnFolder() { return std::filesystem::path(ProgramFilePath()).parent_path(); }

std::wstring ClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* locked = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = locked;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void SetClipboard(const std::wstring& text) {
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
  GlobalUnlock(memory);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

std::wstring RememberedFolder() {
  wchar_t folder[32768] = {};
  DWORD bytes = sizeof folder;
  if (RegGetValueW(HKEY_CURRENT_USER, kTestSettingsKey, kCheckFolderValue, RRF_RT_REG_SZ, nullptr, folder, &bytes) !=
      ERROR_SUCCESS)
    return {};
  return folder;
}

// Counts this program's check windows (other programs on the display do not count).
BOOL CALLBACK CountOwnWindows(HWND window, LPARAM count) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t kind[32] = {};
  GetClassNameW(window, kind, 32);
  if (process == GetCurrentProcessId() && lstrcmpW(kind, L"TolmarCheckWindow") == 0) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

class Win32CheckWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new tolmar::testing::ScratchFolder();
    data_ = scratch_->Root() / L"Dane Tolmar";
    programs_ = scratch_->Root() / L"Konwertery";
    std::filesystem::create_directories(data_);
    std::filesystem::create_directories(programs_);
    tolmar::testing::WriteCheckFolder(data_);
    tolmar::testing::UseDispatch(DispatchCheckMessage);
  }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestSettingsKey);
  }
  void SetUp() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestSettingsKey);
    std::error_code ignored;
    for (const TEdition& edition : kEditions)
      std::filesystem::remove(programs_ / (std::string(edition.ProgramName) + ".exe"), ignored);
    std::filesystem::remove(programs_ / "started.txt", ignored);
  }
  void TearDown() override {
    window_.reset();
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    // Every window of a test is gone with it: nothing is left for the next one to meet.
    int windows = 0;
    EnumWindows(CountOwnWindows, reinterpret_cast<LPARAM>(&windows));
    EXPECT_EQ(windows, 0);
  }

  // The window made and shown as the program makes it, not yet started.
  TCheckWindow& MakeWindow() {
    window_ = std::make_unique<TCheckWindow>(
        TCheckServices{&work_, &dialogs_, FixedLocale(), programs_ / L"tolmar-check.exe", kTestSettingsKey});
    EXPECT_TRUE(window_->Create());
    ShowWindow(window_->Handle(), SW_SHOWNORMAL);
    UpdateWindow(window_->Handle());
    SetForegroundWindow(window_->Handle());  // typed keys go to the active window
    ServeMessages(window_->Handle());
    return *window_;
  }
  TCheckWindow& OpenWindow(const std::vector<std::wstring>& paths) {
    TCheckWindow& window = MakeWindow();
    window.Start(paths);
    WaitForWork();
    return window;
  }
  TCheckWindow& OpenWindow() { return OpenWindow({data_.wstring()}); }

  // Serves the window's messages until the scan and the selected file's report have come back.
  void WaitForWork() {
    const TCheckPresenter& presenter = window_->Presenter();
    const auto busy = [&presenter] {
      return presenter.Scanning() ||
             (!presenter.DetailLines().empty() && presenter.DetailLines().front().starts_with("Czytanie"));
    };
    for (int step = 0; step < kPatience && busy(); ++step) ServeMessages(window_->Handle(), kStep);
    ASSERT_FALSE(busy()) << "the work never came back";
  }
  HWND operator[](std::string_view name) const { return window_->Control(name); }
  std::wstring Text(std::string_view name) const { return TWindow((*this)[name]).Text(); }
  TListView List() const { return TListView((*this)["fileList"]); }
  int RowCount() const { return List().ItemCount(); }
  // A cell as the list itself hands it out.
  std::wstring Cell(int row, TCheckColumn column) const { return List().ItemText(row, static_cast<int>(column)); }
  int RowOf(const std::wstring& name) const {
    for (int row = 0; row < RowCount(); ++row)
      if (Cell(row, TCheckColumn::Name) == name) return row;
    return -1;
  }
  int SelectedRow() const { return List().Selected(); }
  void Press(WORD key, bool shift = false) {
    std::vector<INPUT> keys;
    if (shift) keys.push_back(KeyInput(VK_SHIFT, false));
    keys.push_back(KeyInput(key, false));
    keys.push_back(KeyInput(key, true));
    if (shift) keys.push_back(KeyInput(VK_SHIFT, true));
    EXPECT_TRUE(SendKeys(window_->Handle(), keys)) << "the keys never reached the window";
  }
  // The row of a file selected as the user selects it: the list focused, Home, then Down.
  void SelectByKeys(const std::wstring& name) {
    const int row = RowOf(name);
    ASSERT_GE(row, 0) << Utf8(name);
    SetFocus((*this)["fileList"]);
    Press(VK_HOME);
    for (int i = 0; i < row; ++i) Press(VK_DOWN);
    WaitForWork();
    ASSERT_EQ(SelectedRow(), row);
  }

  static tolmar::testing::ScratchFolder* scratch_;
  static std::filesystem::path data_;
  static std::filesystem::path programs_;
  std::unique_ptr<ICheckWork> real_ = MakeCheckWork(SystemFileServices(), FixedLocale().ShortDate);
  tolmar::testing::TCountingWork work_{*real_};
  TNoDialogs dialogs_;
  std::unique_ptr<TCheckWindow> window_;
};

tolmar::testing::ScratchFolder* Win32CheckWindowTest::scratch_ = nullptr;
std::filesystem::path Win32CheckWindowTest::data_;
std::filesystem::path Win32CheckWindowTest::programs_;

TEST_F(Win32CheckWindowTest, EachFileGetsItsProgram) {
  TCheckWindow& window = OpenWindow();
  EXPECT_EQ(Utf8(TWindow(window.Handle()).Text()), kCheckCaption);
  ASSERT_EQ(RowCount(), static_cast<int>(std::size(kEditions)));
  for (const TEdition& edition : kEditions) {
    SCOPED_TRACE(edition.ProgramName);
    const int row = RowOf(Wide(std::string(edition.ProgramName) + ".dat"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(Utf8(Cell(row, TCheckColumn::Program)), ProgramMenuName(edition.ProgramName));
    EXPECT_EQ(Utf8(Cell(row, TCheckColumn::Certainty)), "pewne");
  }
  EXPECT_EQ(Utf8(Text("foreignLine")), "Pliki, które nie pasują do żadnego programu: 2");
  EXPECT_EQ(Text("folderPath"), data_.wstring());
  EXPECT_EQ(RememberedFolder(), data_.wstring());
  EXPECT_TRUE(Utf8(Text("status")).starts_with("Sprawdzono 7 plików; 5 pasuje do programów.")) << Utf8(Text("status"));
  EXPECT_FALSE(IsWindowEnabled((*this)["cancelButton"]));
  EXPECT_FALSE(IsWindowEnabled((*this)["openButton"]));
}

TEST_F(Win32CheckWindowTest, StartsWithTheRememberedFolderOrSaysWhatToDo) {
  struct TCase {
    const char* Name;
    bool Remembered;
    int Rows;
    const char* StatusStart;
  };
  const TCase cases[] = {
      {"remembered folder", true, static_cast<int>(std::size(kEditions)), "Sprawdzono "},
      {"nothing remembered", false, 0, "Wybierz folder"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestSettingsKey);
    if (c.Remembered) {
      const std::wstring folder = data_.wstring();
      ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kTestSettingsKey, kCheckFolderValue, REG_SZ, folder.c_str(),
                                static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t))),
                ERROR_SUCCESS);
    }
    OpenWindow({});
    EXPECT_EQ(RowCount(), c.Rows);
    EXPECT_TRUE(Utf8(Text("status")).starts_with(c.StatusStart)) << Utf8(Text("status"));
    window_.reset();
  }
}

// F5 or a click on "Sprawdź ponownie" while the caret is still in a rule field just typed in: after
// one scan the list says what a run would do with the field as it stands (a TO too large to round
// stops the run where the rule first applies), and the caret stays in the field.
// "Otwórz w programie …" by Enter on the row or by the button: the file's converter beside the
// check started by its own path, the file's path on the clipboard, and what to do in the status line.
TEST_F(Win32CheckWindowTest, OpeningAFileStartsItsConverter) {
  struct TCase {
    const char* Name;
    const char* Program;
    bool Installed;
    bool ByEnter;
  };
  const TCase cases[] = {
      {"Enter on the row", "transfer-convert", true, true},
      {"the button", "sales-convert-export", true, false},
      {"a converter that is not there", "purchase-convert", false, true},
  };
  const std::filesystem::path standIn = OwnFolder() / L"tolmar-stand-in-converter.exe";
  ASSERT_TRUE(std::filesystem::exists(standIn)) << "the stand-in converter lies beside the tests";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    const std::filesystem::path program = programs_ / (std::string(c.Program) + ".exe");
    if (c.Installed) std::filesystem::copy_file(standIn, program);
    SetClipboard(L"schowek przed");
    OpenWindow();
    const std::wstring file = Wide(std::string(c.Program) + ".dat");
    SelectByKeys(file);
    const std::string menuName(ProgramMenuName(c.Program));
    EXPECT_EQ(Utf8(Text("openButton")), "Otwórz w programie " + menuName);
    if (c.ByEnter) {
      SetFocus((*this)["fileList"]);
      Press(VK_RETURN);
    } else {
      SetFocus((*this)["openButton"]);
      Press(VK_SPACE);
    }
    const std::string status = Utf8(Text("status"));
    const std::wstring path = Wide(window_->Presenter().Row(static_cast<std::size_t>(RowOf(file))).Path);
    if (!c.Installed) {
      EXPECT_TRUE(status.starts_with("Nie ma programu „" + menuName + "”")) << status;
      EXPECT_EQ(ClipboardText(), L"schowek przed");
      window_.reset();
      continue;
    }
    EXPECT_TRUE(status.starts_with("Uruchomiono program „" + menuName + "”")) << status;
    EXPECT_NE(status.find(Utf8(path)), std::string::npos) << status;
    EXPECT_EQ(ClipboardText(), path);
    // The stand-in's note, once it is there whole (its two lines).
    const std::filesystem::path note = programs_ / "started.txt";
    std::wstring started;
    for (int step = 0; step < kPatience && std::ranges::count(started, L'\n') < 2; ++step) {
      ServeMessages(window_->Handle(), kStep);
      std::ifstream noted(note, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(noted)), std::istreambuf_iterator<char>());
      started.assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    }
    ASSERT_EQ(std::ranges::count(started, L'\n'), 2) << "the converter was never started";
    // The program file it was started as, and a command line of nothing but that path, quoted.
    const std::wstring expected = program.wstring() + L"\n\"" + program.wstring() + L"\"\n";
    EXPECT_EQ(_wcsicmp(started.c_str(), expected.c_str()), 0)
        << "noted: " << Utf8(started) << "expected: " << Utf8(expected);
    window_.reset();
  }
}

TEST_F(Win32CheckWindowTest, TheDetailShowsTheSelectedFilesReport) {
  OpenWindow();
  EXPECT_EQ(Utf8(Text("detail")), kDetailPlaceholder);
  SelectByKeys(L"sales-convert.dat");
  const std::vector<std::string>& lines = window_->Presenter().DetailLines();
  ASSERT_GT(lines.size(), 3u);
  std::string expected;
  for (const std::string& line : lines) expected += (expected.empty() ? "" : "\r\n") + line;
  EXPECT_EQ(Utf8(Text("detail")), expected);
  EXPECT_NE(expected.find(std::to_string(RecordsOf(3))), std::string::npos) << expected;
  EXPECT_TRUE(GetWindowLongW((*this)["detail"], GWL_STYLE) & ES_READONLY);
  const TWindowDC dc((*this)["detail"]);
  const TSelection font(dc.Get(), reinterpret_cast<HFONT>(SendMessageW((*this)["detail"], WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc.Get(), &metrics);
  // The flag's name says the opposite of its meaning: set for a variable pitch.
  EXPECT_EQ(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "the detail's font has a fixed width";
}

// Files and folders dropped on the window are scanned together.
TEST_F(Win32CheckWindowTest, DroppedFilesAreScanned) {
  OpenWindow({});
  const std::wstring names =
      (data_ / L"transfer-convert.dat").wstring() + L'\0' + (data_ / L"sales-convert.dat").wstring() + L'\0' + L'\0';
  const HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::copy(names.begin(), names.end(), reinterpret_cast<wchar_t*>(drop + 1));
  GlobalUnlock(memory);
  ASSERT_TRUE(PostMessageW(window_->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0));
  ServeMessages(window_->Handle(), kStep);
  WaitForWork();
  EXPECT_EQ(RowCount(), 2);
  EXPECT_GE(RowOf(L"transfer-convert.dat"), 0);
  EXPECT_GE(RowOf(L"sales-convert.dat"), 0);
  EXPECT_NE(Text("folderPath").find(L"; "), std::wstring::npos) << Utf8(Text("folderPath"));
}

// Run at 96 and at 144 dots per inch by scripts/test-windows.sh.

// Run at 96 and at 144 dots per inch by scripts/test-windows.sh: the table's sizes are measured in
// the system's message font at the system's density (the contract checks the places and the texts).
TEST_F(Win32CheckWindowTest, TheWindowsFontIsTheSystemsMessageFontAtItsDensity) {
  OpenWindow();
  const TWindowDC screen(nullptr);
  const int dpi = GetDeviceCaps(screen.Get(), LOGPIXELSY);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi)));
  for (const TCheckRow& row : CheckRows()) {
    if (row.Kind == TCheckKind::DetailText) continue;  // a fixed width of the same height
    SCOPED_TRACE(row.Name);
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW((*this)[row.Name], WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_EQ(font.lfHeight, metrics.lfMessageFont.lfHeight);
    EXPECT_STREQ(font.lfFaceName, metrics.lfMessageFont.lfFaceName);
  }
  RECT client{};
  GetClientRect(window_->Handle(), &client);
  const TPixelSize least = MinimumCheckClientSize(window_->Measures());
  EXPECT_GE(client.right, least.Width);
  EXPECT_GE(client.bottom, least.Height);
  std::printf("check window at %d dpi: client %ldx%ld, font height %ld\n", dpi, client.right, client.bottom,
              metrics.lfMessageFont.lfHeight);
}

}  // namespace
}  // namespace tolmar::win32

int main(int argc, char** argv) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_DATE_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
