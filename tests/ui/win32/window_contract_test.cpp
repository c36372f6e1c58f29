// The window and log contracts run against the Win32 view under Wine: keys and the mouse through
// SendInput, so that they pass the program's own message loop and the dialog handling; the system's
// real boxes, answered with their default button as they come up.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

#include "tests/ui/win32/real_input.h"
#include "tests/ui/contract/log_contract.h"
#include "tests/ui/contract/window_contract.h"
#include "ui/win32/application_window.h"
#include "ui/win32/form1.h"
#include "ui/win32/input_table.h"
#include "ui/win32/log_view.h"
#include "ui/win32/system_dialogs.h"
#include "ui/win32/text.h"

namespace tolmar::testing {
namespace {

using win32::TWindow;
using win32::Utf8;
using win32::Wide;

// The caption of the modal window that stands in for od_1.
constexpr wchar_t kFileDialogCaption[] = L"od_1";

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
    if (lstrcmpW(kind, L"#32770") != 0) return CallNextHookEx(gHooks.Hook, code, wParam, lParam);
    // In the screen's corner, clear of the form: when it goes, nothing of the form was under it to
    // be drawn again, so the form shows only what it drew itself.
    RECT box{};
    GetWindowRect(window, &box);
    SetWindowPos(window, nullptr, GetSystemMetrics(SM_CXSCREEN) - (box.right - box.left),
                 GetSystemMetrics(SM_CYSCREEN) - (box.bottom - box.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetTimer(window, 1, 1, AnswerBox);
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

// A colour as 0xRRGGBB.
std::uint32_t Rgb(COLORREF colour) {
  return (std::uint32_t{GetRValue(colour)} << 16) | (std::uint32_t{GetGValue(colour)} << 8) | GetBValue(colour);
}

// How far right ink reaches in a picture of width x height that draw makes on a bitmap compatible
// with window: the rightmost pixel unlike background (none given: the picture's top right pixel).
int InkIn(HWND window, int width, int height, std::optional<COLORREF> background,
          const std::function<void(HDC)>& draw) {
  std::optional<std::uint32_t> unlike;
  if (background) unlike = Rgb(*background);
  return win32::RightmostInk(width, height, draw, unlike, window);
}

// The pixels of a part of a window's client area as the screen shows them (0xRRGGBB, rows from the top).
std::vector<std::uint32_t> ScreenPixels(HWND window, const RECT& part) {
  return win32::DrawnPixels(
      part.right - part.left, part.bottom - part.top,
      [&](HDC dc) {
        const win32::TWindowDC screen(window);
        BitBlt(dc, 0, 0, part.right - part.left, part.bottom - part.top, screen.Get(), part.left, part.top, SRCCOPY);
      },
      window);
}

// What the system's accessibility (MSAA) answers for a window's name or description.
std::string AccessibleTextOf(HWND window, bool description) {
  IAccessible* accessible = nullptr;
  const HRESULT found = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                   reinterpret_cast<void**>(&accessible));
  if (FAILED(found) || accessible == nullptr)
    return "(no accessible object: " + std::to_string(static_cast<unsigned long>(found)) + ")";
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  const HRESULT answer =
      description ? accessible->get_accDescription(self, &name) : accessible->get_accName(self, &name);
  std::string text = SUCCEEDED(answer) && name ? Utf8(name) : std::string();
  SysFreeString(name);
  accessible->Release();
  return text;
}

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
  bool CalendarOpen() override { return win32::TDatePicker(form_.Control("dtp_1")).CalendarOpen(); }
  std::string Focused() override {
    const HWND focus = GetFocus();
    if (focus != nullptr && focus == form_.Handle()) return "Form1";
    for (HWND part = focus; part != nullptr && part != form_.Handle(); part = GetParent(part))
      for (const TControlRow& row : layout_.Controls)
        if (row.Kind != TControlKind::Panel && form_.Control(row.Name) == part) return std::string(row.Name);
    return {};
  }

  void Press(TContractKey key) override {
    const WORD held = key == TContractKey::ShiftTab ? VK_SHIFT : HeldAlt(key) ? VK_MENU : 0;
    const WORD vk = win32::VirtualKeyOf(ModelKey(key));
    std::vector<INPUT> inputs;
    if (held) inputs.push_back(KeyInput(held, false));
    inputs.push_back(KeyInput(vk, false));
    inputs.push_back(KeyInput(vk, true));
    if (held) inputs.push_back(KeyInput(held, true));
    EXPECT_TRUE(SendKeys(form_.Handle(), inputs)) << "the key never reached the window";
  }

  int InkWidth(std::string_view name) override {
    // The label draws itself (WM_PRINTCLIENT) on room enough never to cut its text: it is made
    // wider for the drawing and put back after it.
    const HWND label = form_.Control(name);
    const RECT place = TWindow(label).RectInParent();
    const int height = place.bottom - place.top;
    const int width = place.right - place.left + 400;
    SetWindowPos(label, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
    // Ink: any pixel unlike the background at the far right.
    const int ink = InkIn(label, width, height, std::nullopt, [label](HDC dc) {
      SendMessageW(label, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    });
    SetWindowPos(label, nullptr, 0, 0, place.right - place.left, height, SWP_NOMOVE | SWP_NOZORDER);
    return ink;
  }

  int ShownInkWidth(std::string_view name) override {
    // What the window has drawn, read back from the screen: only what it painted is there.
    ServeMessages(form_.Handle());
    UpdateWindow(form_.Handle());
    const HWND label = form_.Control(name);
    RECT client{};
    GetClientRect(form_.Handle(), &client);
    POINT origin{0, 0};
    MapWindowPoints(label, form_.Handle(), &origin, 1);
    const RECT place = TWindow(label).RectInParent();
    // Up to the panels' bevel at the window's right edge; ink is any pixel unlike the panel's face.
    const win32::TWindowDC screen(form_.Handle());
    return InkIn(form_.Handle(), client.right - 2 - origin.x, place.bottom - place.top, GetSysColor(COLOR_BTNFACE),
                 [&](HDC dc) {
                   BitBlt(dc, 0, 0, client.right - 2 - origin.x, place.bottom - place.top, screen.Get(), origin.x,
                          origin.y, SRCCOPY);
                 });
  }

  TShownControl Shown(std::string_view name) override {
    // What the window has drawn, read back from the screen, as ShownInkWidth reads it.
    ServeMessages(form_.Handle());
    UpdateWindow(form_.Handle());
    RECT place{};
    GetWindowRect(form_.Control(name), &place);
    MapWindowPoints(HWND_DESKTOP, form_.Handle(), reinterpret_cast<POINT*>(&place), 2);
    TShownControl seen;
    seen.Width = place.right - place.left;
    seen.Height = place.bottom - place.top;
    seen.Pixels = ScreenPixels(form_.Handle(), place);
    seen.Face = Rgb(GetSysColor(COLOR_BTNFACE));
    seen.Ground = Rgb(GetSysColor(COLOR_WINDOW));
    return seen;
  }

  std::string AccessibleName(std::string_view name) override { return AccessibleTextOf(form_.Control(name), false); }
  std::string AccessibleDescription(std::string_view name) override {
    return AccessibleTextOf(form_.Control(name), true);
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

constexpr wchar_t kLogFrameClass[] = L"TolmarLogContract";

// The log in a window of its own, beside a button that has the focus at first.
class TWin32LogDriver final : public ILogDriver {
 public:
  TWin32LogDriver(bool wordWrap, TPixelSize size) : font_(win32::CreateWindowFont(96)) {
    win32::RegisterWindowClass({.Name = kLogFrameClass, .Procedure = DefWindowProcW, .Cursor = IDC_ARROW,
                                .Background = COLOR_BTNFACE});
    win32::TLogView::Register();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    frame_ = CreateWindowExW(WS_EX_CONTROLPARENT, kLogFrameClass, L"log", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                             size.Width + 60, size.Height + 100, nullptr, nullptr, instance, nullptr);
    other_ = CreateWindowExW(0, L"BUTTON", L"other", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 75, 25, frame_, nullptr,
                             instance, nullptr);
    const HWND log = CreateWindowExW(WS_EX_CLIENTEDGE, win32::kLogViewClass, L"",
                                     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL, 0, 30, size.Width, size.Height,
                                     frame_, nullptr, instance, nullptr);
    view_ = std::make_unique<win32::TLogView>(log, lines_, wordWrap);
    SendMessageW(log, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    SetForegroundWindow(frame_);
    for (int i = 0; i < 100 && GetActiveWindow() != frame_; ++i) ServeMessages(frame_, 50);
    SetFocus(other_);
    ServeMessages(frame_);
  }
  ~TWin32LogDriver() override {
    DestroyWindow(frame_);
    ServeMessages(nullptr);
  }
  bool Shown() const { return GetActiveWindow() == frame_; }

  TLogLines& Lines() override { return lines_; }
  void Follow(TLogChange change) override {
    view_->Follow(change);
    ServeMessages(frame_);
  }
  const TLogViewState& State() override { return view_->State(); }
  TScrollBarState ScrollBar() override {
    SCROLLINFO bar{};
    bar.cbSize = sizeof bar;
    bar.fMask = SIF_ALL;
    GetScrollInfo(Log(), SB_VERT, &bar);
    return {static_cast<std::size_t>(bar.nMax - static_cast<int>(bar.nPage) + 1), bar.nPage,
            static_cast<std::size_t>(bar.nPos)};
  }
  int LineHeight(std::size_t line) override {
    const RECT box = view_->LineRect(line);
    return box.bottom - box.top;
  }
  int RowHeight() override { return view_->RowHeight(); }
  int TextAreaHeight() override {
    RECT client{};
    GetClientRect(Log(), &client);
    return client.bottom;
  }
  bool HasFocus() override { return GetFocus() == Log(); }
  bool HasHorizontalScrollBar() override { return (GetWindowLongW(Log(), GWL_STYLE) & WS_HSCROLL) != 0; }

  void Press(TKey key, bool shift, bool control) override {
    const WORD vk = key == TKey::Other ? 'X' : win32::VirtualKeyOf(key);
    std::vector<INPUT> inputs;
    if (control) inputs.push_back(KeyInput(VK_CONTROL, false));
    if (shift) inputs.push_back(KeyInput(VK_SHIFT, false));
    inputs.push_back(KeyInput(vk, false));
    inputs.push_back(KeyInput(vk, true));
    if (shift) inputs.push_back(KeyInput(VK_SHIFT, true));
    if (control) inputs.push_back(KeyInput(VK_CONTROL, true));
    EXPECT_TRUE(SendKeys(frame_, inputs)) << "the key never reached the window";
  }
  void MousePress(int y, bool shift) override {
    std::vector<INPUT> inputs;
    if (shift) inputs.push_back(KeyInput(VK_SHIFT, false));
    inputs.push_back(MouseInput(Log(), POINT{20, y}, MOUSEEVENTF_LEFTDOWN));
    if (shift) inputs.push_back(KeyInput(VK_SHIFT, true));
    EXPECT_TRUE(SendMouse(frame_, inputs));
  }
  void MouseMove(int y) override { EXPECT_TRUE(SendMouse(frame_, {MouseInput(Log(), POINT{20, y})})); }
  void MouseRelease(int y) override {
    EXPECT_TRUE(SendMouse(frame_, {MouseInput(Log(), POINT{20, y}, MOUSEEVENTF_LEFTUP)}));
  }
  void WheelNotch(bool up) override {
    const DWORD turn = static_cast<DWORD>(up ? WHEEL_DELTA : -WHEEL_DELTA);
    EXPECT_TRUE(SendMouse(frame_, {MouseInput(Log(), POINT{20, 20}, MOUSEEVENTF_WHEEL, turn)}));
  }
  void ScrollBarPageDown() override {
    // On the scroll bar's track, below the thumb and above the arrow at its end.
    RECT window{};
    GetWindowRect(Log(), &window);
    POINT track{window.right - GetSystemMetrics(SM_CXVSCROLL) / 2 - 2, window.bottom - 3 * GetSystemMetrics(SM_CYVSCROLL)};
    ScreenToClient(Log(), &track);
    EXPECT_TRUE(SendMouse(frame_, {MouseInput(Log(), track, MOUSEEVENTF_LEFTDOWN),
                                   MouseInput(Log(), track, MOUSEEVENTF_LEFTUP)}));
  }
  void Serve(int milliseconds) override {
    const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
    while (static_cast<LONG>(end - GetTickCount()) > 0) ServeMessages(frame_, 10);
  }
  std::string Clipboard() override {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return "(clipboard not opened)";
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* characters = static_cast<const wchar_t*>(GlobalLock(data))) {
        text = characters;
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
    std::string lines;
    for (const char c : Utf8(text))
      if (c != '\r') lines += c;
    return lines;
  }
  void SetClipboard(const std::string& text) override {
    const std::wstring wide = Wide(text);
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(memory), wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
  }

 private:
  HWND Log() const { return view_->Handle(); }

  win32::TFont font_;
  TLogLines lines_;
  HWND frame_ = nullptr;
  HWND other_ = nullptr;
  std::unique_ptr<win32::TLogView> view_;
};

}  // namespace

std::unique_ptr<ILogDriver> OpenLog(bool wordWrap, TPixelSize size) {
  auto driver = std::make_unique<TWin32LogDriver>(wordWrap, size);
  if (!driver->Shown()) return nullptr;
  return driver;
}

std::unique_ptr<IWindowDriver> OpenWindow(const TWindowEdition& edition) {
  auto driver = std::make_unique<TWin32WindowDriver>(edition);
  if (!driver->Created()) return nullptr;
  return driver;
}

}  // namespace tolmar::testing

int main(int argc, char** argv) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_DATE_CLASSES};
  InitCommonControlsEx(&controls);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // the accessibility interface's calls
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
