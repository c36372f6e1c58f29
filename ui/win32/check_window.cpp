// The check window's system controls, its one message switch, and the drawing of what the presenter holds.
#include "ui/win32/check_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windowsx.h>

#include <algorithm>
#include <cassert>
#include <exception>
#include <stdexcept>
#include <utility>

#include "ui/model/window_input.h"
#include "ui/win32/guide_key.h"
#include "ui/win32/input_table.h"
#include "ui/win32/named_accessible.h"
#include "ui/win32/text.h"

namespace tolmar::win32 {

namespace {

constexpr wchar_t kCheckClass[] = L"TolmarCheckWindow";
constexpr wchar_t kHolderClass[] = L"TolmarCheckHolder";
// A task of a worker thread, posted with its std::function (owned, on the heap) in lParam.
constexpr UINT kRunTask = WM_APP + 1;

constexpr TCheckControl kRuleFieldIds[] = {kRuleField1, kRuleField2, kRuleField3, kRuleField4};
constexpr TCheckControl kRuleLabelIds[] = {kRuleLabel1, kRuleLabel2, kRuleLabel3, kRuleLabel4};
constexpr const char* kRuleLabels[] = {"Reguła 1: stawka", "na", "Reguła 2: stawka", "na"};
// What a screen reader says for each field: the label beside "na" alone would not tell the rules apart.
constexpr const char* kRuleNamesRead[] = {"Reguła 1: stawka", "Reguła 1: zamiana na", "Reguła 2: stawka",
                                          "Reguła 2: zamiana na"};
// The columns' widths at the start, in average characters; each grows to its longest text.
constexpr int kColumnCharacters[kCheckColumns] = {22, 30, 10, 8, 12, 12, 10, 12, 30};

// The detail's holder: it fills itself with its one child and hands its events to the window. A
// multi-line edit asks its parent to close on Escape; the holder is never closed.
LRESULT CALLBACK HolderProc(HWND holder, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: return SendMessageW(GetParent(holder), message, wParam, lParam);
    case WM_CLOSE: return 0;
    case WM_SIZE:
      if (const HWND child = GetWindow(holder, GW_CHILD)) MoveWindow(child, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
  }
  return DefWindowProcW(holder, message, wParam, lParam);
}

// The detail leaves Tab and Shift+Tab to the window's dialog handling, as every other control:
// a read-only text has nothing to do with them.
LRESULT CALLBACK DetailProc(HWND detail, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message == WM_GETDLGCODE) {
    const auto* key = reinterpret_cast<const MSG*>(lParam);
    if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_TAB) return 0;
    return DefSubclassProc(detail, message, wParam, lParam) & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB);
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(detail, DetailProc, 1);
  return DefSubclassProc(detail, message, wParam, lParam);
}

// "Sprawdź ponownie" pressed with the mouse leaves the focus where it is, as F5 does: a rule field
// being typed in keeps its caret and the scan takes its text as it stands, once (leaving the field
// would scan before the click). The button shows itself pushed while the mouse, held, stays on it,
// and clicks when let go there; its keys are the system's.
LRESULT CALLBACK ClickKeepingFocusProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetCapture(button);
      SendMessageW(button, BM_SETSTATE, TRUE, 0);
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == button) {
        RECT client;
        GetClientRect(button, &client);
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const bool on = PtInRect(&client, at);
        if (on != ((SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0))
          SendMessageW(button, BM_SETSTATE, on, 0);
      }
      break;
    case WM_LBUTTONUP:
      if (GetCapture() == button) {
        const bool pushed = (SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
        ReleaseCapture();  // WM_CAPTURECHANGED lets the button out
        if (pushed) {
          SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                       reinterpret_cast<LPARAM>(button));
        }
      }
      return 0;
    case WM_CAPTURECHANGED: SendMessageW(button, BM_SETSTATE, FALSE, 0); break;
    case WM_NCDESTROY: RemoveWindowSubclass(button, ClickKeepingFocusProc, 1); break;
  }
  return DefSubclassProc(button, message, wParam, lParam);
}

// The system's message font at dpi, and a fixed-width font of the same height.
NONCLIENTMETRICSW SystemMetrics(int dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi)))
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return metrics;
}

HFONT CreateFixedFont(const LOGFONTW& like) {
  return CreateFontW(like.lfHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New");
}

bool IsRegularFile(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A COM interface released on leaving the scope.
template <typename Interface>
struct TComRelease {
  void operator()(Interface* object) const { object->Release(); }
};
template <typename Interface>
using TCom = std::unique_ptr<Interface, TComRelease<Interface>>;

std::optional<std::wstring> BrowseForFolder(HWND owner) {
  BROWSEINFOW browse{};
  browse.hwndOwner = owner;
  browse.lpszTitle = L"Wybierz folder z plikami Tolmar";
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
  if (chosen == nullptr) return std::nullopt;
  std::wstring path(32768, L'\0');
  const bool named = SHGetPathFromIDListEx(chosen, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT);
  CoTaskMemFree(chosen);
  if (!named) return std::nullopt;
  path.resize(wcslen(path.c_str()));
  return path;
}

// A control that goes away or grey while it has the focus hands it to the list, so that the keys still work.
void KeepFocusFrom(HWND control, HWND list) {
  if (GetFocus() == control) SetFocus(list);
}

}  // namespace

std::optional<std::wstring> TSystemCheckDialogs::ChooseFolder(HWND owner, const std::wstring& initialFolder) {
  IFileOpenDialog* made = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&made))))
    return BrowseForFolder(owner);
  const TCom<IFileOpenDialog> dialog(made);
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);
  dialog->SetTitle(L"Wybierz folder z plikami Tolmar");
  if (!initialFolder.empty()) {
    IShellItem* folder = nullptr;
    if (SUCCEEDED(SHCreateItemFromParsingName(initialFolder.c_str(), nullptr, IID_PPV_ARGS(&folder)))) {
      const TCom<IShellItem> held(folder);
      dialog->SetFolder(folder);
    }
  }
  if (FAILED(dialog->Show(owner))) return std::nullopt;  // cancelled, or no dialog at all
  IShellItem* result = nullptr;
  if (FAILED(dialog->GetResult(&result))) return std::nullopt;
  const TCom<IShellItem> chosen(result);
  wchar_t* name = nullptr;
  if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &name))) return std::nullopt;
  std::wstring path(name);
  CoTaskMemFree(name);
  return path;
}

std::optional<std::wstring> TSystemCheckDialogs::ChooseFile(HWND owner, const std::wstring& initial) {
  std::vector<wchar_t> name(32768, L'\0');
  const bool folder = IsFolder(initial);
  if (!folder) initial.copy(name.data(), std::min(initial.size(), name.size() - 1));
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  dialog.lpstrInitialDir = folder ? initial.c_str() : nullptr;
  dialog.lpstrTitle = L"Wskaż plik po konwersji";
  // Only read: the file must exist. The paths are full, so the program's folder need not follow.
  dialog.Flags =
      OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  if (!GetOpenFileNameW(&dialog)) return std::nullopt;
  return std::wstring(name.data());
}

TCheckWindow::TCheckWindow(const TCheckServices& services)
    : services_(services),
      presenter_(services.Locale, *services.Work,
                 TProgramPlace{services.ProgramFile.parent_path(), ".exe", IsRegularFile}, *this) {}

TCheckWindow::~TCheckWindow() {
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
  presenter_.Close();
}

HWND TCheckWindow::Control(TCheckControl id) const {
  if (id == kDetail) return GetDlgItem(GetDlgItem(window_, kDetailPanel), kDetail);
  return GetDlgItem(window_, id);
}

bool TCheckWindow::Create() {
  const bool registered =
      RegisterWindowClass({.Name = kCheckClass,
                           .Procedure = WindowProc,
                           .Cursor = IDC_ARROW,
                           .Background = COLOR_BTNFACE,
                           .ProgramIcon = true}) &&
      RegisterWindowClass({.Name = kHolderClass, .Procedure = HolderProc, .Background = COLOR_BTNFACE});
  if (!registered) return false;
  dpi_ = SystemDpi();
  const NONCLIENTMETRICSW metrics = SystemMetrics(dpi_);
  font_ = TFont(CreateFontIndirectW(&metrics.lfMessageFont));
  fixedFont_ = TFont(CreateFixedFont(metrics.lfMessageFont));

  // Room for the columns and a few rows in the system's font, within the work area.
  const SIZE character = Character();
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const TRect area{work.left, work.top, work.right - work.left, work.bottom - work.top};
  const TPixelSize size{std::min<int>(character.cx * 150, area.Width), std::min<int>(character.cy * 44, area.Height)};
  const TRect place = CentredIn(area, size);
  CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_APPWINDOW, kCheckClass, Wide(kCheckCaption).c_str(),
                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, place.Left, place.Top, place.Width, place.Height, nullptr,
                  nullptr, GetModuleHandleW(nullptr), this);
  return window_ != nullptr;
}

TCheckWindow* TCheckWindow::FromHandle(HWND window) {
  if (window == nullptr) return nullptr;
  wchar_t kind[32] = {};
  GetClassNameW(window, kind, 32);
  if (lstrcmpW(kind, kCheckClass) != 0) return nullptr;
  return reinterpret_cast<TCheckWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void TCheckWindow::Start(const std::vector<std::wstring>& paths) {
  std::vector<std::string> given;
  for (const std::wstring& path : paths) given.push_back(Utf8(path));
  std::wstring remembered;
  DWORD bytes = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, services_.SettingsKey.c_str(), kCheckFolderValue, RRF_RT_REG_SZ, nullptr, nullptr,
                   &bytes) == ERROR_SUCCESS &&
      bytes > sizeof(wchar_t)) {
    remembered.resize(bytes / sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, services_.SettingsKey.c_str(), kCheckFolderValue, RRF_RT_REG_SZ, nullptr,
                     remembered.data(), &bytes) != ERROR_SUCCESS)
      remembered.clear();
    remembered.resize(wcslen(remembered.c_str()));
  }
  presenter_.Start(given, Utf8(remembered));
}

bool TCheckWindow::PreTranslate(const MSG& message) {
  if (message.message != WM_KEYDOWN || (message.hwnd != window_ && !IsChild(window_, message.hwnd))) return false;
  return presenter_.KeyPressed(KeyPressOf(message.wParam, message.lParam), FocusedName());
}

std::string_view TCheckWindow::FocusedName() const {
  static constexpr std::pair<TCheckControl, std::string_view> kNames[] = {
      {kFolderButton, "folderButton"}, {kFolderPath, "folderPath"},     {kRescanButton, "rescanButton"},
      {kCutoffDate, "cutoffDate"},     {kRuleField1, "rule1From"},      {kRuleField2, "rule1To"},
      {kRuleField3, "rule2From"},      {kRuleField4, "rule2To"},        {kForeignToggle, "foreignToggle"},
      {kFileList, "fileList"},         {kDetail, "detail"},             {kCancelButton, "cancelButton"},
      {kOpenButton, "openButton"},     {kCompareButton, "compareButton"}};
  const HWND focused = GetFocus();
  for (const auto& [id, name] : kNames)
    if (focused != nullptr && focused == Control(id)) return name;
  return {};
}

LRESULT CALLBACK TCheckWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TCheckWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    self = static_cast<TCheckWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  }
  if (self == nullptr) {
    // A task that reached the window after it was gone is freed, never run.
    if (message == kRunTask) delete reinterpret_cast<std::function<void()>*>(lParam);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // No failure may cross the system's call back into the message loop.
  try {
    return self->OnMessage(message, wParam, lParam);
  } catch (const std::exception& failure) {
    self->ReportFailure(failure.what());
  } catch (...) {
    self->ReportFailure("Unknown failure");
  }
  return message == WM_CREATE ? -1 : 0;
}

LRESULT TCheckWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: OnCreate(); return 0;
    case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_NOTIFY: return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_SIZE: OnSize(LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      const SIZE character = Character();
      RECT outer{0, 0, std::max<int>(character.cx * 100, neededWidth_), character.cy * 30};
      AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CONTROLPARENT);
      limits->ptMinTrackSize = {outer.right - outer.left, outer.bottom - outer.top};
      return 0;
    }
    case WM_ACTIVATE:
      if (HIWORD(wParam) != 0) break;  // minimised: the system decides
      if (LOWORD(wParam) == WA_INACTIVE) {
        // The control that had the focus takes it again when the window comes back.
        if (const HWND focused = GetFocus(); focused != nullptr && IsChild(window_, focused)) lastFocus_ = focused;
        return 0;
      }
      [[fallthrough]];
    case WM_SETFOCUS: {
      // The window itself never keeps the focus: the control that had it last, else the list.
      const HWND focused = GetFocus();
      if (focused != nullptr && focused != window_ && IsChild(window_, focused)) return 0;
      const bool takes = lastFocus_ != nullptr && IsChild(window_, lastFocus_) && IsWindowVisible(lastFocus_) &&
                         IsWindowEnabled(lastFocus_);
      SetFocus(takes ? lastFocus_ : Control(kFileList));
      return 0;
    }
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case kRunTask: {
      const std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lParam));
      if (postTarget_.load() != nullptr) (*task)();
      return 0;
    }
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_NCDESTROY: {
      const HWND window = std::exchange(window_, nullptr);
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return DefWindowProcW(window, message, wParam, lParam);
    }
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void TCheckWindow::OnCreate() {
  BuildControls();
  DragAcceptFiles(window_, TRUE);
  postTarget_ = window_;
  for (const TCheckPart part : {TCheckPart::Folder, TCheckPart::Rows, TCheckPart::Progress, TCheckPart::Detail,
                                TCheckPart::Status, TCheckPart::Foreign, TCheckPart::Inputs, TCheckPart::Buttons})
    Changed(part);
  RECT client;
  GetClientRect(window_, &client);
  OnSize(client.right, client.bottom);
  if (client.right < neededWidth_) {
    RECT outer{0, 0, neededWidth_, client.bottom};
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CONTROLPARENT);
    SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void TCheckWindow::OnDestroy() {
  // The work ends first, so that nothing posts any more; what it posted is freed, not run.
  postTarget_ = nullptr;
  presenter_.Close();
  MSG left;
  while (PeekMessageW(&left, window_, kRunTask, kRunTask, PM_REMOVE))
    delete reinterpret_cast<std::function<void()>*>(left.lParam);
  for (std::unique_ptr<TNumberField>& field : ruleFields_) field.reset();
  PostQuitMessage(0);
}

void TCheckWindow::OnCommand(int id, int code) {
  if (postTarget_.load() == nullptr) return;  // going away
  // Keys never come here as commands that matter: IDOK and IDCANCEL from the dialog handling are
  // no control of the window.
  if (code == EN_KILLFOCUS) {
    for (std::size_t i = 0; i < ruleFields_.size(); ++i)
      if (id == kRuleFieldIds[i] && ruleFields_[i]) presenter_.SetRuleValue(i, ruleFields_[i]->ValueNow());
    return;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    case kFolderButton: return presenter_.ChooseFolderClicked();
    case kRescanButton: return presenter_.Rescan();
    case kForeignToggle: return presenter_.ToggleForeign();
    case kCancelButton: return presenter_.Cancel();
    case kOpenButton: return presenter_.OpenInProgram();
    case kCompareButton: return presenter_.CompareClicked();
    default: return;
  }
}

LRESULT TCheckWindow::OnNotify(const NMHDR& header) {
  if (postTarget_.load() == nullptr) return 0;
  if (header.idFrom == kFileList) {
    switch (header.code) {
      case LVN_GETDISPINFOW: {
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header))->item;
        if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) return 0;
        if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= presenter_.RowCount() || item.iSubItem < 0 ||
            static_cast<std::size_t>(item.iSubItem) >= kCheckColumns)
          return 0;
        cellText_ =
            Wide(presenter_.CellText(static_cast<std::size_t>(item.iItem), static_cast<TCheckColumn>(item.iSubItem)));
        lstrcpynW(item.pszText, cellText_.c_str(), item.cchTextMax);
        return 0;
      }
      case LVN_ITEMCHANGED: {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if (syncingSelection_ || (change.uChanged & LVIF_STATE) == 0 ||
            ((change.uOldState ^ change.uNewState) & LVIS_SELECTED) == 0)
          return 0;
        const LRESULT selected = SendMessageW(header.hwndFrom, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
        presenter_.SelectRow(selected < 0 ? std::nullopt
                                          : std::optional<std::size_t>(static_cast<std::size_t>(selected)));
        return 0;
      }
      case LVN_COLUMNCLICK: {
        const int column = reinterpret_cast<const NMLISTVIEW&>(header).iSubItem;
        if (column >= 0 && static_cast<std::size_t>(column) < kCheckColumns)
          presenter_.SortBy(static_cast<TCheckColumn>(column));
        return 0;
      }
      case NM_DBLCLK:
        if (reinterpret_cast<const NMITEMACTIVATE&>(header).iItem >= 0) presenter_.OpenInProgram();
        return 0;
    }
    return 0;
  }
  if (header.idFrom == kCutoffDate && header.code == DTN_DATETIMECHANGE) {
    const auto& change = reinterpret_cast<const NMDATETIMECHANGE&>(header);
    if (change.dwFlags == GDT_VALID)
      presenter_.SetCutoffDate(CalendarDate(change.st));
  }
  return 0;
}

void TCheckWindow::OnDropFiles(HDROP drop) {
  std::vector<std::string> paths;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
    if (!path.empty()) paths.push_back(Utf8(path));
  }
  DragFinish(drop);
  presenter_.Scan(std::move(paths));
}

HWND TCheckWindow::Make(const wchar_t* windowClass, TCheckControl id, DWORD style, DWORD exStyle,
                        const std::wstring& text, HWND parent) {
  const HWND control = CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                                       parent ? parent : window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       GetModuleHandleW(nullptr), nullptr);
  if (control == nullptr) throw std::runtime_error("Cannot create control " + std::to_string(id));
  TWindow(control).SetFont(font_.Get());
  return control;
}

void TCheckWindow::BuildControls() {
  // The order of making is the order Tab follows; each field's label is made just before it,
  // where the system takes a field's name from.
  constexpr DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
  constexpr DWORD label = SS_LEFTNOWORDWRAP | SS_NOPREFIX;
  Make(L"BUTTON", kFolderButton, button, 0, L"Wybierz folder…");
  const HWND path = Make(L"EDIT", kFolderPath, WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY, WS_EX_CLIENTEDGE);
  NameForScreenReaders(path, L"Sprawdzany folder");
  SetWindowSubclass(Make(L"BUTTON", kRescanButton, button, 0, L"Sprawdź ponownie (F5)"), ClickKeepingFocusProc, 1, 0);

  Make(L"STATIC", kCutoffLabel, label, 0, L"Data graniczna:");
  TDatePicker picker(Make(DATETIMEPICK_CLASSW, kCutoffDate, WS_TABSTOP | DTS_SHORTDATEFORMAT));
  picker.SetFormat(Wide(services_.Locale.ShortDate.Text()));
  picker.SetTime(SystemDate(presenter_.Settings().Cutoff));
  NameForScreenReaders(picker.Handle(), L"Data graniczna");
  for (std::size_t i = 0; i < ruleFields_.size(); ++i) {
    Make(L"STATIC", kRuleLabelIds[i], label, 0, Wide(kRuleLabels[i]));
    const HWND field = Make(L"EDIT", kRuleFieldIds[i], WS_TABSTOP | ES_RIGHT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
    ruleFields_[i] = std::make_unique<TNumberField>(field, services_.Locale.Separators, presenter_.RuleValue(i));
    NameForScreenReaders(field, Wide(kRuleNamesRead[i]));
  }

  Make(L"STATIC", kForeignLine, label);
  Make(L"BUTTON", kForeignToggle, button);

  const HWND list = Make(WC_LISTVIEWW, kFileList,
                         WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
               LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  NameForScreenReaders(list, L"Pliki folderu");
  BuildColumns();

  const HWND holder = Make(kHolderClass, kDetailPanel, 0, WS_EX_CONTROLPARENT);
  const HWND detail =
      Make(L"EDIT", kDetail,
           WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL,
           WS_EX_CLIENTEDGE, {}, holder);
  TWindow(detail).SetFont(fixedFont_.Get());
  TEdit(detail).SetLimitText(0);
  SetWindowSubclass(detail, DetailProc, 1, 0);
  NameForScreenReaders(detail, L"Szczegóły zaznaczonego pliku");

  Make(L"STATIC", kProgress, label | SS_ENDELLIPSIS);
  Make(L"BUTTON", kCancelButton, button, 0, L"Przerwij");
  Make(L"STATIC", kStatus, SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL);
  Make(L"BUTTON", kOpenButton, button);
  Make(L"BUTTON", kCompareButton, button, 0, L"Sprawdź wynik…");
}

void TCheckWindow::BuildColumns() {
  const HWND list = Control(kFileList);
  const int character = Character().cx;
  for (std::size_t column = 0; column < kCheckColumns; ++column) {
    std::wstring title = Wide(ColumnTitle(static_cast<TCheckColumn>(column)));
    LVCOLUMNW item{};
    item.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    const auto kind = static_cast<TCheckColumn>(column);
    const bool number =
        kind == TCheckColumn::Records || kind == TCheckColumn::Copied || kind == TCheckColumn::Converted;
    item.fmt = number ? LVCFMT_RIGHT : LVCFMT_LEFT;
    // The title beside the sort arrow, whatever the column's start width.
    item.cx = std::max<int>(kColumnCharacters[column] * character, TextSize(title).cx + MulDiv(40, dpi_, 96));
    item.pszText = title.data();
    item.iSubItem = static_cast<int>(column);
    SendMessageW(list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&item));
  }
}

SIZE TCheckWindow::TextSize(const std::wstring& text) const {
  const TWindowDC dc(window_);
  const TSelection selected(dc.Get(), font_.Get());
  SIZE size{};
  RECT needed{0, 0, 0, 0};
  DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &needed, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  size.cx = needed.right - needed.left;
  size.cy = needed.bottom - needed.top;
  return size;
}

SIZE TCheckWindow::Character() const {
  // The average character, as the system measures a dialog's unit, and the line's height.
  const TWindowDC dc(window_);
  const TSelection selected(dc.Get(), font_.Get());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc.Get(), &metrics);
  return SIZE{metrics.tmAveCharWidth, metrics.tmHeight};
}

int TCheckWindow::ButtonWidth(HWND button) const {
  return std::max<int>(TextSize(TWindow(button).Text()).cx + MulDiv(24, dpi_, 96), MulDiv(75, dpi_, 96));
}

void TCheckWindow::OnSize(int, int) { Layout(); }

void TCheckWindow::Layout() {
  if (window_ == nullptr || Control(kCompareButton) == nullptr) return;
  RECT client;
  GetClientRect(window_, &client);
  const int width = client.right;
  const int height = client.bottom;
  const auto scaled = [this](int length) { return MulDiv(length, dpi_, 96); };
  const int margin = scaled(7);
  const int gap = scaled(6);
  const int textHeight = Character().cy;
  const int rowHeight = std::max(scaled(23), textHeight + scaled(10));
  const auto place = [](HWND control, int left, int top, int w, int h) {
    MoveWindow(control, left, top, std::max(w, 0), std::max(h, 0), TRUE);
  };
  const auto placeLabel = [&](TCheckControl id, int left, int rowTop) {
    const HWND control = Control(id);
    const int w = TextSize(TWindow(control).Text()).cx + scaled(2);
    place(control, left, rowTop + (rowHeight - textHeight) / 2, w, textHeight);
    return left + w;
  };

  // The folder's row: its buttons at either end, the path between them.
  int top = margin;
  const int folderWidth = ButtonWidth(Control(kFolderButton));
  const int rescanWidth = ButtonWidth(Control(kRescanButton));
  place(Control(kFolderButton), margin, top, folderWidth, rowHeight);
  place(Control(kRescanButton), width - margin - rescanWidth, top, rescanWidth, rowHeight);
  place(Control(kFolderPath), margin + folderWidth + gap, top, width - 2 * margin - folderWidth - rescanWidth - 2 * gap,
        rowHeight);

  // The inputs' row.
  top += rowHeight + gap;
  int left = placeLabel(kCutoffLabel, margin, top) + gap;
  const std::wstring sampleDate = Wide(services_.Locale.ShortDate.Format(TCalendarDate{2088, 12, 28}));
  const int pickerWidth = TextSize(sampleDate).cx + GetSystemMetrics(SM_CXVSCROLL) + scaled(24);
  place(Control(kCutoffDate), left, top, pickerWidth, rowHeight);
  left += pickerWidth + 3 * Character().cx;
  const int fieldWidth = Character().cx * 10;
  for (std::size_t i = 0; i < ruleFields_.size(); ++i) {
    left = placeLabel(kRuleLabelIds[i], left, top) + gap;
    place(Control(kRuleFieldIds[i]), left, top, fieldWidth, rowHeight);
    left += fieldWidth + (i % 2 == 0 ? gap : 3 * Character().cx);
  }
  // The inputs' row is the widest that cannot shrink: the window is never narrower.
  neededWidth_ = left - 3 * Character().cx + margin;

  // The foreign files' row.
  top += rowHeight + gap;
  left = placeLabel(kForeignLine, margin, top) + gap;
  place(Control(kForeignToggle), left, top, ButtonWidth(Control(kForeignToggle)), rowHeight);
  const int listTop = top + rowHeight + gap;

  // From the bottom: the buttons, the status (three lines), the progress with "Przerwij".
  const int buttonsTop = height - margin - rowHeight;
  const int compareWidth = ButtonWidth(Control(kCompareButton));
  const int openWidth = ButtonWidth(Control(kOpenButton));
  place(Control(kCompareButton), width - margin - compareWidth, buttonsTop, compareWidth, rowHeight);
  place(Control(kOpenButton), width - margin - compareWidth - gap - openWidth, buttonsTop, openWidth, rowHeight);
  const int statusHeight = 3 * textHeight;
  const int statusTop = buttonsTop - gap - statusHeight;
  place(Control(kStatus), margin, statusTop, width - 2 * margin, statusHeight);
  const int progressTop = statusTop - gap - rowHeight;
  const int cancelWidth = ButtonWidth(Control(kCancelButton));
  place(Control(kCancelButton), width - margin - cancelWidth, progressTop, cancelWidth, rowHeight);
  place(Control(kProgress), margin, progressTop + (rowHeight - textHeight) / 2, width - 2 * margin - cancelWidth - gap,
        textHeight);

  // The list and the detail share what is left, three to two.
  const int shared = std::max(progressTop - gap - listTop - gap, 0);
  const int listHeight = shared * 3 / 5;
  place(Control(kFileList), margin, listTop, width - 2 * margin, listHeight);
  place(Control(kDetailPanel), margin, listTop + listHeight + gap, width - 2 * margin, shared - listHeight);
}

void TCheckWindow::ShowRows() {
  const HWND list = Control(kFileList);
  syncingSelection_ = true;
  LVITEMW none{};
  none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  SendMessageW(list, LVM_SETITEMCOUNT, presenter_.RowCount(), 0);
  // A column grows to show its longest text whole; one the user widened keeps its width.
  const int padding = MulDiv(16, dpi_, 96);
  const std::size_t measured = std::min<std::size_t>(presenter_.RowCount(), 2000);
  for (std::size_t column = 0; column + 1 < kCheckColumns; ++column) {
    int needed = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
    for (std::size_t row = 0; row < measured; ++row)
      needed = std::max<int>(needed,
                             TextSize(Wide(presenter_.CellText(row, static_cast<TCheckColumn>(column)))).cx + padding);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, column, needed);
  }
  InvalidateRect(list, nullptr, TRUE);
  ShowSortArrow();
  syncingSelection_ = false;
  ShowSelection();
}

void TCheckWindow::ShowSelection() {
  const HWND list = Control(kFileList);
  syncingSelection_ = true;
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  const std::optional<std::size_t> row = presenter_.SelectedRow();
  const LRESULT current = SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  if (!row || current != static_cast<LRESULT>(*row)) {
    state.state = 0;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  }
  if (row) {
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, *row, reinterpret_cast<LPARAM>(&state));
    SendMessageW(list, LVM_ENSUREVISIBLE, *row, FALSE);
  }
  syncingSelection_ = false;
}

void TCheckWindow::ShowSortArrow() {
  const HWND header = reinterpret_cast<HWND>(SendMessageW(Control(kFileList), LVM_GETHEADER, 0, 0));
  for (std::size_t column = 0; column < kCheckColumns; ++column) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    SendMessageW(header, HDM_GETITEMW, column, reinterpret_cast<LPARAM>(&item));
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (static_cast<TCheckColumn>(column) == presenter_.SortColumn())
      item.fmt |= presenter_.SortAscending() ? HDF_SORTUP : HDF_SORTDOWN;
    SendMessageW(header, HDM_SETITEMW, column, reinterpret_cast<LPARAM>(&item));
  }
}

void TCheckWindow::ShowInputs() {
  // The fields keep their place, grey where the file's edition has no rules.
  const bool enabled = presenter_.RuleFieldsEnabled();
  for (std::size_t i = 0; i < ruleFields_.size(); ++i) {
    if (!enabled) KeepFocusFrom(Control(kRuleFieldIds[i]), Control(kFileList));
    EnableWindow(Control(kRuleLabelIds[i]), enabled);
    EnableWindow(Control(kRuleFieldIds[i]), enabled);
  }
}

void TCheckWindow::ShowButtons() {
  const HWND open = Control(kOpenButton);
  const HWND compare = Control(kCompareButton);
  TWindow(open).SetText(Wide(presenter_.OpenButtonText()));
  if (!presenter_.CanOpen()) KeepFocusFrom(open, Control(kFileList));
  if (!presenter_.CanCompare()) KeepFocusFrom(compare, Control(kFileList));
  EnableWindow(open, presenter_.CanOpen());
  EnableWindow(compare, presenter_.CanCompare());
  ShowInputs();
  Layout();
}

void TCheckWindow::Changed(TCheckPart part) {
  if (window_ == nullptr) return;
  switch (part) {
    case TCheckPart::Folder: TWindow(Control(kFolderPath)).SetText(Wide(presenter_.FolderText())); return;
    case TCheckPart::Rows: return ShowRows();
    case TCheckPart::Selection: return ShowSelection();
    case TCheckPart::Progress:
      TWindow(Control(kProgress)).SetText(Wide(presenter_.ProgressLine()));
      if (!presenter_.Scanning()) KeepFocusFrom(Control(kCancelButton), Control(kFileList));
      EnableWindow(Control(kCancelButton), presenter_.Scanning());
      return;
    case TCheckPart::Detail: {
      std::string text;
      for (const std::string& line : presenter_.DetailLines()) text += (text.empty() ? "" : "\r\n") + line;
      if (presenter_.DetailLines().empty()) text = kDetailPlaceholder;
      TWindow(Control(kDetail)).SetText(Wide(text));
      return;
    }
    case TCheckPart::Status: TWindow(Control(kStatus)).SetText(Wide(presenter_.StatusLine())); return;
    case TCheckPart::Foreign:
      TWindow(Control(kForeignLine)).SetText(Wide(presenter_.ForeignLine()));
      TWindow(Control(kForeignToggle)).SetText(Wide(presenter_.ForeignToggleText()));
      if (!presenter_.ForeignToggleEnabled()) KeepFocusFrom(Control(kForeignToggle), Control(kFileList));
      EnableWindow(Control(kForeignToggle), presenter_.ForeignToggleEnabled());
      Layout();
      return;
    case TCheckPart::Inputs: return ShowInputs();
    case TCheckPart::Buttons: return ShowButtons();
    case TCheckPart::Focus: return;  // the window keeps the focus itself (KeepFocusFrom, WM_ACTIVATE)
  }
}

void TCheckWindow::PostToWindow(std::function<void()> task) {
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  const HWND target = postTarget_.load();
  // Posted, the task belongs to the message until the window runs it or frees it.
  if (target != nullptr && PostMessageW(target, kRunTask, 0, reinterpret_cast<LPARAM>(owned.get()))) owned.release();
}

std::optional<std::string> TCheckWindow::ChooseFolder(std::string_view initialFolder) {
  const std::optional<std::wstring> folder = services_.Dialogs->ChooseFolder(window_, Wide(initialFolder));
  if (!folder) return std::nullopt;
  return Utf8(*folder);
}

std::optional<std::string> TCheckWindow::ChooseConvertedFile(std::string_view initialFolder) {
  const std::optional<std::wstring> file = services_.Dialogs->ChooseFile(window_, Wide(initialFolder));
  if (!file) return std::nullopt;
  return Utf8(*file);
}

bool TCheckWindow::StartProgram(const std::filesystem::path& program) {
  // The program's own path names it, and its command line is that path quoted, nothing else.
  std::wstring commandLine = L"\"" + program.wstring() + L"\"";
  const std::wstring folder = program.parent_path().wstring();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &started))
    return false;
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}

void TCheckWindow::SetClipboardText(std::string_view utf8Text) {
  const std::wstring text = Wide(utf8Text);
  const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory == nullptr) return;
  if (void* locked = GlobalLock(memory)) {
    std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(locked));
    GlobalUnlock(memory);
  }
  if (!OpenClipboard(window_)) {
    GlobalFree(memory);
    return;
  }
  EmptyClipboard();
  // Once set, the clipboard owns the memory.
  if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
  CloseClipboard();
}

void TCheckWindow::RememberFolder(std::string_view utf8Path) {
  const std::wstring path = Wide(utf8Path);
  RegSetKeyValueW(HKEY_CURRENT_USER, services_.SettingsKey.c_str(), kCheckFolderValue, REG_SZ, path.c_str(),
                  static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
}

void TCheckWindow::OpenGuide() { win32::OpenGuide(window_); }

std::optional<TExtended> TCheckWindow::RuleFieldValue(std::size_t index) {
  if (index >= ruleFields_.size() || !ruleFields_[index]) return std::nullopt;
  return ruleFields_[index]->ValueNow();
}

void TCheckWindow::ReportFailure(std::string_view failureText) {
  MessageBoxW(window_, Wide(failureText).c_str(), Wide(kCheckCaption).c_str(), MB_OK | MB_ICONSTOP | MB_APPLMODAL);
}

void DispatchCheckMessage(HWND window, MSG& message) {
  if (TCheckWindow* check = TCheckWindow::FromHandle(window); check && check->PreTranslate(message)) return;
  if (IsDialogMessageW(window, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

}  // namespace tolmar::win32
