// The check window contract run against the Win32 view under Wine: keys and the mouse through
// SendInput and the program's own message loop; the folder and file dialogs answered through the
// window's ICheckDialogs seam by a modal box captioned with the dialog's title, which takes the
// focus as the dialog does and is found on the screen by its caption.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "tests/ui/check_window_fixture.h"
#include "tests/ui/contract/check_contract.h"
#include "tests/ui/win32/real_input.h"
#include "ui/model/check_work.h"
#include "ui/win32/check_window.h"
#include "ui/win32/input_table.h"
#include "ui/win32/system_dialogs.h"
#include "ui/win32/text.h"

namespace tolmar::testing {
namespace {

using win32::TListView;
using win32::TWindow;
using win32::Utf8;
using win32::Wide;

// The tests' own key for the remembered folder, so that a user's setting is never touched.
constexpr wchar_t kTestSettingsKey[] = L"Software\\Tolmar Converters\\tolmar-check-contract";
constexpr wchar_t kOtherProgramClass[] = L"TolmarOtherProgram";
// Each wait serves the window's messages in steps of this many milliseconds, up to kPatience steps:
// generous, as Wine on a loaded machine is slow; no case depends on how long anything takes.
constexpr DWORD kStep = 50;
constexpr int kPatience = 2400;

// What the thread's hook sees of the driven window: the dialogs' boxes as they come up, and the
// texts the controls had when they went.
struct TSeen {
  HHOOK Hook = nullptr;
  HWND Window = nullptr;
  std::vector<std::string> DialogTitles;
  std::map<HWND, std::string> LastTexts;
  int Guides = 0;
};
TSeen gSeen;

// Runs from the box's own message loop once it is up: presses its button.
void CALLBACK AnswerBox(HWND box, UINT, UINT_PTR timer, DWORD) {
  KillTimer(box, timer);
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

std::string TextOf(HWND control) {
  std::string text = Utf8(TWindow(control).Text());
  std::erase(text, '\r');
  return text;
}

LRESULT CALLBACK WatchWindows(int code, WPARAM wParam, LPARAM lParam) {
  const HWND window = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_DESTROYWND && gSeen.Window != nullptr && GetParent(window) == gSeen.Window)
    gSeen.LastTexts[window] = TextOf(window);
  if (code == HCBT_ACTIVATE) {
    wchar_t kind[16] = {};
    GetClassNameW(window, kind, 16);
    const std::string caption = Utf8(TWindow(window).Text());
    if (lstrcmpW(kind, L"#32770") == 0 && (caption == kChooseFolderTitle || caption == kChooseConvertedTitle)) {
      gSeen.DialogTitles.push_back(caption);
      SetTimer(window, 1, 1, AnswerBox);
    }
  }
  return CallNextHookEx(gSeen.Hook, code, wParam, lParam);
}

// The dialogs as the tests answer them: a modal box over the window, captioned with the dialog's
// title, stands for the dialog; then the next queued answer is taken.
class TQueuedDialogs final : public win32::ICheckDialogs {
 public:
  std::deque<std::optional<std::wstring>> Answers;
  std::optional<std::wstring> ChooseFolder(HWND owner, const std::wstring&) override {
    return Answer(owner, kChooseFolderTitle);
  }
  std::optional<std::wstring> ChooseFile(HWND owner, const std::wstring&) override {
    return Answer(owner, kChooseConvertedTitle);
  }

 private:
  std::optional<std::wstring> Answer(HWND owner, std::string_view title) {
    MessageBoxW(owner, Wide(title).c_str(), Wide(title).c_str(), MB_OK);
    if (Answers.empty()) return std::nullopt;
    std::optional<std::wstring> answer = std::move(Answers.front());
    Answers.pop_front();
    return answer;
  }
};

// The ink of a text drawn on one line in font, black on white, from the bitmap's left edge.
int TextInk(HFONT font, const std::wstring& text) {
  return win32::RightmostInk(4096, 200, [&](HDC dc) {
    RECT all{0, 0, 4096, 200};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const win32::TSelection selected(dc, font);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &all, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  });
}

HFONT FontOf(HWND control) { return reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)); }

// What the system's accessibility (MSAA) answers for a window's name.
std::string AccessibleNameOf(HWND window) {
  IAccessible* accessible = nullptr;
  const HRESULT found = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                   reinterpret_cast<void**>(&accessible));
  if (FAILED(found) || accessible == nullptr) return "(no accessible object)";
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  const HRESULT answer = accessible->get_accName(self, &name);
  std::string text = SUCCEEDED(answer) && name ? Utf8(name) : std::string();
  SysFreeString(name);
  accessible->Release();
  return text;
}

WORD VirtualKeyOf(TCheckKey key) {
  switch (key) {
    case TCheckKey::Tab:
    case TCheckKey::ShiftTab: return win32::VirtualKeyOf(TKey::Tab);
    case TCheckKey::Escape: return win32::VirtualKeyOf(TKey::Escape);
    case TCheckKey::Enter: return win32::VirtualKeyOf(TKey::Enter);
    case TCheckKey::Space: return win32::VirtualKeyOf(TKey::Space);
    case TCheckKey::F1: return win32::VirtualKeyOf(TKey::F1);
    case TCheckKey::F5: return win32::VirtualKeyOf(TKey::F5);
    case TCheckKey::Home: return win32::VirtualKeyOf(TKey::Home);
    case TCheckKey::Down: return win32::VirtualKeyOf(TKey::Down);
  }
  return 0;
}

// The check's program file as the window takes it: in a folder with no converter, for the test
// programs lie beside the real converters, and Enter on a row would start one that outlives the test
// (and holds its output open).
std::filesystem::path NoConvertersBeside() {
  return std::filesystem::temp_directory_path() / L"tolmar-check-contract-no-converters" / L"tolmar-check.exe";
}

class TWin32CheckDriver final : public ICheckWindowDriver {
 public:
  TWin32CheckDriver()
      : real_(MakeCheckWork(SystemFileServices(), FixedLocale().ShortDate)),
        work_(*real_),
        window_(std::make_unique<win32::TCheckWindow>(win32::TCheckServices{
            &work_, &dialogs_, FixedLocale(), NoConvertersBeside(), kTestSettingsKey,
            [](HWND) { ++gSeen.Guides; }})) {
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestSettingsKey);
    gSeen = TSeen{};
    gSeen.Hook = SetWindowsHookExW(WH_CBT, WatchWindows, nullptr, GetCurrentThreadId());
    created_ = window_->Create();
    if (!created_) return;
    handle_ = window_->Handle();
    gSeen.Window = handle_;
    // As the program shows it.
    ShowWindow(handle_, SW_SHOWNORMAL);
    UpdateWindow(handle_);
    SetForegroundWindow(handle_);
    for (int i = 0; i < 100 && GetActiveWindow() != handle_; ++i) ServeMessages(handle_, kStep);
    ServeMessages(handle_);
  }
  ~TWin32CheckDriver() override {
    window_.reset();
    if (other_ != nullptr) DestroyWindow(other_);
    UnhookWindowsHookEx(gSeen.Hook);
    gSeen = TSeen{};
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestSettingsKey);
  }
  bool Shown() const { return created_ && GetActiveWindow() == handle_; }
  void Start(const std::vector<std::string>& paths) {
    std::vector<std::wstring> given;
    for (const std::string& path : paths) given.push_back(Wide(path));
    window_->Start(given);
  }

  TCheckMeasures Measures() override { return window_->Measures(); }
  TPixelSize ClientSize() override {
    RECT client{};
    GetClientRect(handle_, &client);
    return {client.right, client.bottom};
  }
  void Resize(TPixelSize size) override {
    const DWORD style = static_cast<DWORD>(GetWindowLongW(handle_, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(handle_, GWL_EXSTYLE));
    RECT outer{0, 0, size.Width, size.Height};
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    SetWindowPos(handle_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
    ServeMessages(handle_);
  }
  std::string WindowTitle() override { return Utf8(TWindow(handle_).Text()); }

  TRect RectOf(std::string_view name) override {
    const RECT rect = TWindow(Control(name)).RectInParent();
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  }
  bool IsShown(std::string_view name) override { return IsWindowVisible(Control(name)) != FALSE; }
  bool IsEnabled(std::string_view name) override { return IsWindowEnabled(Control(name)) != FALSE; }
  std::string Text(std::string_view name) override {
    const HWND control = Control(name);
    if (control != nullptr) return TextOf(control);
    const auto last = gSeen.LastTexts.find(gone_[std::string(name)]);
    return last == gSeen.LastTexts.end() ? std::string() : last->second;
  }
  int InkWidth(std::string_view name) override {
    const HWND control = Control(name);
    return TextInk(FontOf(control), TWindow(control).Text());
  }
  bool ShowsWhole(std::string_view name) override {
    ServeMessages(handle_);
    const HWND control = Control(name);
    RECT client{};
    GetClientRect(control, &client);
    wchar_t kind[16] = {};
    GetClassNameW(control, kind, 16);
    const int ink = InkWidth(name);
    if (lstrcmpiW(kind, L"Button") == 0) {
      // The text stands in the middle of the button, inside its edges.
      return ink + 2 * GetSystemMetrics(SM_CXEDGE) <= client.right;
    }
    // A label draws itself (WM_PRINTCLIENT) at its own size and on room enough: the same ink both
    // times, inside its box.
    const auto printed = [control](int width, int height) {
      return win32::RightmostInk(width, height, [control](HDC dc) {
        SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
      });
    };
    const int own = printed(client.right, client.bottom);
    const RECT place = TWindow(control).RectInParent();
    SetWindowPos(control, nullptr, 0, 0, client.right + 400, client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
    const int roomy = printed(client.right + 400, client.bottom);
    SetWindowPos(control, nullptr, 0, 0, place.right - place.left, place.bottom - place.top, SWP_NOMOVE | SWP_NOZORDER);
    return own == roomy && roomy <= client.right && roomy > 0;
  }
  std::string AccessibleName(std::string_view name) override { return AccessibleNameOf(Control(name)); }

  std::string Focused() override {
    for (HWND part = GetFocus(); part != nullptr && part != handle_; part = GetParent(part))
      for (const TCheckRow& row : CheckRows())
        if (Control(row.Name) == part) return std::string(row.Name);
    return {};
  }
  void Deactivate() override {
    // Another program's window in the screen's corner takes the activation.
    if (other_ == nullptr) {
      win32::RegisterWindowClass({.Name = kOtherProgramClass, .Procedure = DefWindowProcW, .Cursor = IDC_ARROW,
                                  .Background = COLOR_WINDOW});
      other_ = CreateWindowExW(0, kOtherProgramClass, L"other", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }
    ShowWindow(other_, SW_SHOWNORMAL);
    SetForegroundWindow(other_);
    for (int i = 0; i < 100 && GetActiveWindow() != other_; ++i) ServeMessages(handle_, kStep);
    EXPECT_EQ(GetActiveWindow(), other_);
  }
  void Activate() override {
    SetForegroundWindow(handle_);
    for (int i = 0; i < 100 && GetActiveWindow() != handle_; ++i) ServeMessages(handle_, kStep);
    ServeMessages(handle_);
    EXPECT_EQ(GetActiveWindow(), handle_);
  }

  void Press(TCheckKey key, int heldRepeats) override {
    const bool back = key == TCheckKey::ShiftTab;
    const WORD vk = VirtualKeyOf(key);
    std::vector<INPUT> inputs;
    if (back) inputs.push_back(KeyInput(VK_SHIFT, false));
    // A key already down that goes down again is the system repeating it.
    for (int i = 0; i <= heldRepeats; ++i) inputs.push_back(KeyInput(vk, false));
    inputs.push_back(KeyInput(vk, true));
    if (back) inputs.push_back(KeyInput(VK_SHIFT, true));
    EXPECT_TRUE(SendKeys(handle_, inputs)) << "the key never reached the window";
  }
  void Type(std::string_view utf8) override { EXPECT_TRUE(TypeText(handle_, Wide(utf8))); }
  void Click(std::string_view name) override {
    const HWND control = Control(name);
    RECT client{};
    GetClientRect(control, &client);
    const POINT middle{client.right / 2, client.bottom / 2};
    EXPECT_TRUE(SendMouse(handle_, {MouseInput(control, middle, MOUSEEVENTF_LEFTDOWN),
                                    MouseInput(control, middle, MOUSEEVENTF_LEFTUP)}));
  }
  void ClickColumnHeader(TCheckColumn column) override {
    // The header brought into the list's view first, as a person scrolls to it.
    RECT list{};
    GetClientRect(List().Handle(), &list);
    const RECT before = List().Header().ItemRect(static_cast<int>(column));
    const RECT shown = TWindow(List().Header().Handle()).RectInParent();
    const int left = before.left + shown.left;
    if (left < 0 || left + (before.right - before.left) > list.right) List().Scroll(left, 0);
    ServeMessages(handle_);
    const win32::THeader header = List().Header();
    const RECT place = header.ItemRect(static_cast<int>(column));
    // Each click a double click's reach away from the one before, so that it is a click of its own.
    shift_ = -shift_;
    const POINT middle{(place.left + place.right) / 2 + shift_ * GetSystemMetrics(SM_CXDOUBLECLK),
                       (place.top + place.bottom) / 2};
    EXPECT_TRUE(SendMouse(handle_, {MouseInput(header.Handle(), middle, MOUSEEVENTF_LEFTDOWN),
                                    MouseInput(header.Handle(), middle, MOUSEEVENTF_LEFTUP)}));
    ServeMessages(handle_, kStep);
  }

  int RowCount() override { return List().ItemCount(); }
  std::string Cell(int row, TCheckColumn column) override {
    return Utf8(List().ItemText(row, static_cast<int>(column)));
  }
  std::optional<int> SelectedRow() override {
    const int selected = List().Selected();
    return selected < 0 ? std::nullopt : std::optional<int>(selected);
  }
  TSortShown SortShown() override {
    const win32::THeader header = List().Header();
    for (int column = 0; column < header.Count(); ++column) {
      const int format = header.Format(column);
      if (format & (HDF_SORTUP | HDF_SORTDOWN))
        return {static_cast<TCheckColumn>(column), (format & HDF_SORTUP) != 0};
    }
    ADD_FAILURE() << "no sort arrow";
    return {};
  }
  int ColumnWidth(TCheckColumn column) override { return List().ColumnWidth(static_cast<int>(column)); }
  int ColumnTitleInk(TCheckColumn column) override {
    return TextInk(FontOf(List().Header().Handle()), Wide(ColumnTitle(column)));
  }

  void AnswerNextDialog(std::optional<std::string> utf8Path) override {
    dialogs_.Answers.push_back(utf8Path ? std::optional<std::wstring>(Wide(*utf8Path)) : std::nullopt);
  }
  std::vector<std::string> DialogTitles() override { return gSeen.DialogTitles; }

  void WaitForWork() override {
    const TCheckPresenter& presenter = window_->Presenter();
    const auto busy = [&presenter] {
      return presenter.Scanning() ||
             (!presenter.DetailLines().empty() && presenter.DetailLines().front().starts_with("Czytanie"));
    };
    for (int step = 0; step < kPatience && busy(); ++step) ServeMessages(handle_, kStep);
    EXPECT_FALSE(busy()) << "the work never came back";
    ServeMessages(handle_);
  }
  int ScansStarted() override { return work_.Scans.load(); }
  int ScansRunning() override { return work_.Running.load(); }
  void WaitUntilHolding() override {
    work_.Holding.Wait();
    ServeMessages(handle_, kStep);
  }
  int GuidesOpened() override { return gSeen.Guides; }
  void Close() override {
    for (const TCheckRow& row : CheckRows()) gone_[std::string(row.Name)] = Control(row.Name);
    SendMessageW(handle_, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(handle_));
    for (int i = 0; i < 10; ++i) ServeMessages(nullptr, kStep);
  }

 private:
  HWND Control(std::string_view name) const { return IsWindow(handle_) ? window_->Control(name) : nullptr; }
  TListView List() const { return TListView(Control("fileList")); }

  std::unique_ptr<ICheckWork> real_;
  TCountingWork work_;
  TQueuedDialogs dialogs_;
  std::unique_ptr<win32::TCheckWindow> window_;
  HWND handle_ = nullptr;
  HWND other_ = nullptr;
  bool created_ = false;
  int shift_ = 1;
  std::map<std::string, HWND> gone_;  // the controls as they were when the window closed
};

}  // namespace

std::unique_ptr<ICheckWindowDriver> OpenCheckWindow(const std::vector<std::string>& paths) {
  auto driver = std::make_unique<TWin32CheckDriver>();
  if (!driver->Shown()) return nullptr;
  driver->Start(paths);
  const bool holds = std::ranges::any_of(paths, [](const std::string& path) { return path.ends_with("hold"); });
  if (!holds) driver->WaitForWork();
  return driver;
}

}  // namespace tolmar::testing

int main(int argc, char** argv) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_DATE_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // the accessibility interface's calls
  tolmar::testing::UseDispatch(tolmar::win32::DispatchCheckMessage);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
