// The window contract run against the Win32 view under Wine: keys through SendInput, so that they
// pass the program's own message loop and the dialog handling; the system's real boxes, answered
// with their default button as they come up.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <deque>
#include <utility>

#include "tests/ui_win32/real_input.h"
#include "tests/window_contract/window_contract.h"
#include "ui/win32/application_window.h"
#include "ui/win32/form1.h"
#include "ui/win32/system_dialogs.h"
#include "ui/win32/text.h"

namespace tolmar::testing {
namespace {

using win32::TWindow;
using win32::Utf8;
using win32::Wide;

// The caption of the modal window that stands in for od_1.
constexpr wchar_t kFileDialogCaption[] = L"od_1";

TUserLocale FixedLocale() {
  TUserLocale locale;
  locale.ShortDate = TDatePattern::Iso();
  locale.Separators = TNumberSeparators{".", ","};
  return locale;
}

// What the boxes' hook reports to: the window driven now.
struct TCaughtBoxes {
  std::vector<TShownBox> Boxes;
  int FileDialogs = 0;
  HHOOK Hook = nullptr;
};
TCaughtBoxes gHooks;

// The longest text of a box's static controls: its message.
BOOL CALLBACK LongestText(HWND child, LPARAM longest) {
  wchar_t kind[32] = {};
  GetClassNameW(child, kind, 32);
  if (lstrcmpiW(kind, L"Static") != 0) return TRUE;
  const std::wstring text = TWindow(child).Text();
  auto& found = *reinterpret_cast<std::wstring*>(longest);
  if (text.size() > found.size()) found = text;
  return TRUE;
}

// Runs from the box's own message loop once it is up: notes it and presses its default button,
// the one that has the focus.
void CALLBACK AnswerBox(HWND box, UINT, UINT_PTR timer, DWORD) {
  KillTimer(box, timer);
  const std::wstring caption = TWindow(box).Text();
  if (caption == kFileDialogCaption) {
    ++gHooks.FileDialogs;
  } else {
    std::wstring text;
    EnumChildWindows(box, LongestText, reinterpret_cast<LPARAM>(&text));
    gHooks.Boxes.push_back({Utf8(caption), Utf8(text)});
  }
  const int defaultId = GetDlgCtrlID(GetFocus());
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(defaultId > 0 ? defaultId : IDOK, BN_CLICKED), 0);
}

LRESULT CALLBACK CatchBoxes(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    const HWND window = reinterpret_cast<HWND>(wParam);
    wchar_t kind[16] = {};
    GetClassNameW(window, kind, 16);
    if (lstrcmpW(kind, L"#32770") == 0) SetTimer(window, 1, 1, AnswerBox);
  }
  return CallNextHookEx(gHooks.Hook, code, wParam, lParam);
}

// od_1 as the tests answer it: a modal window over the form stands for the dialog (it takes the
// focus and the activation as the dialog does), then the next queued name is taken.
class TQueuedChooser final : public win32::IFileChooser {
 public:
  std::deque<std::wstring> Paths;
  std::optional<std::wstring> Choose(HWND owner, const std::wstring&) override {
    MessageBoxW(owner, kFileDialogCaption, kFileDialogCaption, MB_OK);
    if (Paths.empty()) return std::nullopt;
    std::wstring path = std::move(Paths.front());
    Paths.pop_front();
    return path;
  }
};

class TWin32WindowDriver final : public IWindowDriver {
 public:
  explicit TWin32WindowDriver(const TWindowEdition& edition)
      : title_(win32::ApplicationTitleOf(win32::ProgramFilePath())),
        boxes_(title_),
        form_(edition, win32::TWindowServices{&boxes_, &chooser_, &SystemFileServices(), FixedLocale()}),
        layout_(LayoutOf(edition)) {
    gHooks = TCaughtBoxes{};
    gHooks.Hook = SetWindowsHookExW(WH_CBT, CatchBoxes, nullptr, GetCurrentThreadId());
    // As the program starts it.
    created_ = application_.Create(title_) && form_.Create(application_.Handle());
    if (!created_) return;
    ShowWindow(form_.Handle(), SW_SHOWNORMAL);
    UpdateWindow(form_.Handle());
    SetForegroundWindow(form_.Handle());
    for (int i = 0; i < 100 && GetActiveWindow() != form_.Handle(); ++i) ServeMessages(form_.Handle(), 50);
    ServeMessages(form_.Handle());
  }
  ~TWin32WindowDriver() override {
    UnhookWindowsHookEx(gHooks.Hook);
    DestroyWindow(form_.Handle());
    // Closing the form ends the program's loop; the tests' own loops go on.
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  bool Created() const { return created_ && GetActiveWindow() == form_.Handle(); }

  TScale Scale() override { return form_.Scale(); }
  TPixelSize ClientSize() override {
    RECT client{};
    GetClientRect(form_.Handle(), &client);
    return {client.right, client.bottom};
  }
  void Resize(TPixelSize size) override {
    const DWORD style = static_cast<DWORD>(GetWindowLongW(form_.Handle(), GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(form_.Handle(), GWL_EXSTYLE));
    RECT outer{0, 0, size.Width, size.Height};
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    SetWindowPos(form_.Handle(), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    ServeMessages(form_.Handle());
  }
  bool Exists(std::string_view name) override { return IsWindow(form_.Control(name)) != FALSE; }
  TRect RectOf(std::string_view name) override {
    const RECT rect = TWindow(form_.Control(name)).RectInParent();
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  }
  std::string ParentOf(std::string_view name) override {
    const HWND parent = GetParent(form_.Control(name));
    if (parent == form_.Handle()) return "Form1";
    if (parent == form_.Control("pnl_1")) return "pnl_1";
    if (parent == form_.Control("pnl_2")) return "pnl_2";
    return "?";
  }
  bool IsShown(std::string_view name) override { return IsWindowVisible(form_.Control(name)) != FALSE; }
  std::string Text(std::string_view name) override { return Utf8(TWindow(form_.Control(name)).Text()); }
  bool IsChecked(std::string_view name) override {
    return SendMessageW(form_.Control(name), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  TCalendarDate CutoffDate() override {
    SYSTEMTIME date{};
    SendMessageW(form_.Control("dtp_1"), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&date));
    return {date.wYear, date.wMonth, date.wDay};
  }
  std::string Focused() override {
    const HWND focus = GetFocus();
    if (focus != nullptr && focus == form_.Handle()) return "Form1";
    for (HWND part = focus; part != nullptr && part != form_.Handle(); part = GetParent(part))
      for (const TControlRow& row : layout_.Controls)
        if (row.Kind != TControlKind::Panel && form_.Control(row.Name) == part) return std::string(row.Name);
    return {};
  }

  void Press(TKey key) override {
    const WORD vk = key == TKey::Tab || key == TKey::ShiftTab ? VK_TAB
                    : key == TKey::Escape                     ? VK_ESCAPE
                    : key == TKey::Space                      ? VK_SPACE
                                                              : VK_RETURN;
    std::vector<INPUT> inputs;
    if (key == TKey::ShiftTab) inputs.push_back(KeyInput(VK_SHIFT, false));
    inputs.push_back(KeyInput(vk, false));
    inputs.push_back(KeyInput(vk, true));
    if (key == TKey::ShiftTab) inputs.push_back(KeyInput(VK_SHIFT, true));
    EXPECT_TRUE(SendKeys(form_.Handle(), inputs)) << "the key never reached the window";
  }

  int InkWidth(std::string_view name) override {
    // The label draws itself (WM_PRINTCLIENT) on room enough never to cut its text: it is made
    // wider for the drawing and put back after it.
    const HWND label = form_.Control(name);
    const RECT place = TWindow(label).RectInParent();
    const int width = place.right - place.left + 400;
    const int height = place.bottom - place.top;
    SetWindowPos(label, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const win32::TWindowDC screen(label);
    const HDC dc = CreateCompatibleDC(screen.Get());
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
    SendMessageW(label, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    GdiFlush();
    SetWindowPos(label, nullptr, 0, 0, place.right - place.left, height, SWP_NOMOVE | SWP_NOZORDER);
    // Ink: any pixel unlike the background at the far right.
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    const std::uint32_t background = pixels[width - 1] & 0xFFFFFF;
    int ink = 0;
    for (int y = 0; y < height; ++y)
      for (int x = width - 1; x >= ink; --x)
        if ((pixels[y * width + x] & 0xFFFFFF) != background) {
          ink = x + 1;
          break;
        }
    SelectObject(dc, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return ink;
  }

  std::string TaskBarTitle() override {
    // An owned window has no entry of its own: the task bar shows its owner's.
    const HWND owner = GetWindow(form_.Handle(), GW_OWNER);
    const bool ownEntry = owner == nullptr || !IsWindowVisible(owner) ||
                          (GetWindowLongW(form_.Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0;
    return Utf8(TWindow(ownEntry ? form_.Handle() : owner).Text());
  }
  std::string ApplicationTitle() override { return Utf8(title_); }
  void QueueChosenFile(const std::string& path) override { chooser_.Paths.push_back(Wide(path)); }
  std::vector<TShownBox> TakeShownBoxes() override { return std::exchange(gHooks.Boxes, {}); }
  int FileDialogsOpened() override { return gHooks.FileDialogs; }

 private:
  std::wstring title_;
  win32::TApplicationWindow application_;
  win32::TSystemBoxes boxes_;
  TQueuedChooser chooser_;
  win32::TForm1 form_;
  TResolvedLayout layout_;
  bool created_ = false;
};

}  // namespace

std::unique_ptr<IWindowDriver> OpenWindow(const TWindowEdition& edition) {
  auto driver = std::make_unique<TWin32WindowDriver>(edition);
  if (!driver->Created()) return nullptr;
  return driver;
}

}  // namespace tolmar::testing

int main(int argc, char** argv) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_DATE_CLASSES};
  InitCommonControlsEx(&controls);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
