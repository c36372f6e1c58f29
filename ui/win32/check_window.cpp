// The check window's system controls made from the table, its one message switch, and the drawing of what the presenter holds.
#include "ui/win32/check_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "ui/model/window_input.h"
#include "ui/win32/input_table.h"
#include "ui/win32/named_accessible.h"
#include "ui/win32/text.h"

namespace tolmar::win32 {

namespace {

using enum TCheckKind;

constexpr wchar_t kCheckClass[] = L"TolmarCheckWindow";
// A task of a worker thread, posted with its std::function (owned, on the heap) in lParam.
constexpr UINT kRunTask = WM_APP + 1;
constexpr DWORD kFrameStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFrameExStyle = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;

// The system's control for each kind of the table's controls.
struct TControlClass {
  const wchar_t* Name;
  DWORD Style;
  DWORD ExStyle;
};

TControlClass ClassOf(TCheckKind kind) {
  constexpr DWORD line = SS_LEFTNOWORDWRAP | SS_NOPREFIX;
  switch (kind) {
    // BS_NOTIFY: the button reports that it takes the focus, as the other controls do.
    case Button:
    case ToggleButton: return {L"BUTTON", BS_PUSHBUTTON | BS_NOTIFY, 0};
    case PathField: return {L"EDIT", ES_AUTOHSCROLL | ES_READONLY, WS_EX_CLIENTEDGE};
    case Label:
    case LineLabel: return {L"STATIC", line, 0};
    case DatePicker: return {DATETIMEPICK_CLASSW, DTS_SHORTDATEFORMAT, 0};
    case RuleField: return {L"EDIT", ES_RIGHT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case FileList:
      return {WC_LISTVIEWW, LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE};
    case DetailText:
      return {L"EDIT", WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL,
              WS_EX_CLIENTEDGE};
    case ProgressLabel: return {L"STATIC", line | SS_ENDELLIPSIS, 0};
    case StatusLabel: return {L"STATIC", SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 0};
  }
  return {L"STATIC", line, 0};
}

int ControlId(const TCheckRow& row) { return kFirstControlId + static_cast<int>(&row - CheckRows().data()); }

const TCheckRow* RowById(UINT_PTR id) {
  const std::span<const TCheckRow> rows = CheckRows();
  if (id < static_cast<UINT_PTR>(kFirstControlId) || id - kFirstControlId >= rows.size()) return nullptr;
  return &rows[id - kFirstControlId];
}

// The table's rows in the order of making, which is the order Tab follows: the tab stops by their
// place in the cycle, each after the labels the table puts before it (the system takes a field's
// name from the label made just before it), then the rest.
std::vector<const TCheckRow*> CreationOrder() {
  const std::span<const TCheckRow> rows = CheckRows();
  std::vector<const TCheckRow*> order;
  const auto made = [&order](const TCheckRow& row) { return std::ranges::find(order, &row) != order.end(); };
  for (std::string_view stop : CheckTabStops()) {
    const auto at = static_cast<std::size_t>(FindCheckRow(stop) - rows.data());
    std::size_t first = at;
    while (first > 0 && rows[first - 1].TabOrder < 0 && !made(rows[first - 1])) --first;
    for (std::size_t i = first; i <= at; ++i) order.push_back(&rows[i]);
  }
  for (const TCheckRow& row : rows)
    if (!made(row)) order.push_back(&row);
  return order;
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

// The system's message font at dpi.
LOGFONTW MessageFont(int dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi)))
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return metrics.lfMessageFont;
}

HFONT CreateFixedFont(const LOGFONTW& like) {
  return CreateFontW(like.lfHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New");
}

// The frame's size around a client area of clientSize.
TPixelSize OuterSize(TPixelSize clientSize) {
  RECT outer{0, 0, clientSize.Width, clientSize.Height};
  AdjustWindowRectEx(&outer, kFrameStyle, FALSE, kFrameExStyle);
  return {outer.right - outer.left, outer.bottom - outer.top};
}

bool IsRegularFile(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

TCheckWindow::TCheckWindow(const TCheckServices& services)
    : services_(services),
      presenter_(services.Locale, *services.Work,
                 TProgramPlace{services.ProgramFile.parent_path(), ".exe", IsRegularFile}, *this) {}

TCheckWindow::~TCheckWindow() {
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
  presenter_.Close();
}

HWND TCheckWindow::Control(std::string_view name) const {
  const TCheckRow* row = FindCheckRow(name);
  return row == nullptr ? nullptr : GetDlgItem(window_, ControlId(*row));
}

void TCheckWindow::Measure() {
  const int dpi = SystemDpi();
  const LOGFONTW font = MessageFont(dpi);
  font_ = TFont(CreateFontIndirectW(&font));
  fixedFont_ = TFont(CreateFixedFont(font));
  const TWindowDC screen(nullptr);
  const TSelection selected(screen.Get(), font_.Get());
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen.Get(), &metrics);
  // The system's dialog units: a quarter of the average character across, an eighth of a line down.
  const int character = metrics.tmAveCharWidth;
  const int line = metrics.tmHeight;
  const HFONT measured = font_.Get();
  measures_.CharacterWidth = character;
  measures_.LineHeight = line;
  measures_.ControlHeight = MulDiv(14, line, 8);
  measures_.ButtonFrame = MulDiv(12, character, 4);
  measures_.TextWidth = [measured](std::string_view text) { return TextInkWidth(measured, Wide(text)); };
  // The longest date beside the picker's drop-down button.
  measures_.DatePickerWidth = measures_.TextWidth(services_.Locale.ShortDate.Format(TCalendarDate{2088, 12, 28})) +
                              GetSystemMetrics(SM_CXVSCROLL) + MulDiv(16, character, 4);
}

bool TCheckWindow::Create() {
  if (!RegisterWindowClass({.Name = kCheckClass,
                            .Procedure = WindowProc,
                            .Cursor = IDC_ARROW,
                            .Background = COLOR_BTNFACE,
                            .ProgramIcon = true}))
    return false;
  Measure();
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const TRect area{work.left, work.top, work.right - work.left, work.bottom - work.top};
  const TPixelSize frame = OuterSize({0, 0});
  const TPixelSize client =
      DefaultCheckClientSize(measures_, {area.Width - frame.Width, area.Height - frame.Height});
  const TRect place = CentredIn(area, OuterSize(client));
  CreateWindowExW(kFrameExStyle, kCheckClass, Wide(kCheckCaption).c_str(), kFrameStyle, place.Left, place.Top,
                  place.Width, place.Height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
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
  const TCheckRow* focused = FocusedRow();
  return presenter_.KeyPressed(KeyPressOf(message.wParam, message.lParam),
                               focused == nullptr ? std::string_view() : focused->Name);
}

const TCheckRow* TCheckWindow::FocusedRow() const {
  HWND part = GetFocus();
  while (part != nullptr && GetParent(part) != window_) part = GetParent(part);
  return part == nullptr ? nullptr : RowById(static_cast<UINT_PTR>(GetDlgCtrlID(part)));
}

void TCheckWindow::PutFocus() {
  // While the window is not active the presenter keeps the control for its next activation.
  if (GetActiveWindow() == window_) SetFocus(Control(presenter_.FocusTarget()));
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
    case WM_SIZE: Layout(); return 0;
    case WM_GETMINMAXINFO: {
      const TPixelSize least = OuterSize(MinimumCheckClientSize(measures_));
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {least.Width, least.Height};
      return 0;
    }
    case WM_ACTIVATE:
      if (HIWORD(wParam) != 0) break;  // minimised: the system decides
      if (LOWORD(wParam) != WA_INACTIVE) PutFocus();
      return 0;
    case WM_SETFOCUS: PutFocus(); return 0;  // the window itself never keeps the focus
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
  for (const TCheckRow* row : CreationOrder()) BuildControl(*row);
  DragAcceptFiles(window_, TRUE);
  postTarget_ = window_;
  for (const TCheckPart part : {TCheckPart::Folder, TCheckPart::Rows, TCheckPart::Progress, TCheckPart::Detail,
                                TCheckPart::Status, TCheckPart::Foreign, TCheckPart::Buttons})
    Changed(part);
}

void TCheckWindow::BuildControl(const TCheckRow& row) {
  const TControlClass kind = ClassOf(row.Kind);
  const DWORD style = WS_CHILD | WS_VISIBLE | kind.Style | (row.TabOrder >= 0 ? WS_TABSTOP : 0);
  const HWND control =
      CreateWindowExW(kind.ExStyle, kind.Name, Wide(row.Text).c_str(), style, 0, 0, 0, 0, window_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(row))), GetModuleHandleW(nullptr), nullptr);
  if (control == nullptr) throw std::runtime_error("Cannot create " + std::string(row.Name));
  TWindow(control).SetFont(font_.Get());
  if (!row.ReadName.empty()) NameForScreenReaders(control, Wide(row.ReadName));
  if (!row.ClickTakesFocus) KeepFocusOnClick(control);
  switch (row.Kind) {
    case DatePicker: {
      TDatePicker picker(control);
      picker.SetFormat(Wide(services_.Locale.ShortDate.Text()));
      picker.SetTime(SystemDate(presenter_.Settings().Cutoff));
      return;
    }
    case RuleField: {
      const auto index = static_cast<std::size_t>(RuleFieldIndex(row.Name));
      ruleFields_[index] = std::make_unique<TNumberField>(control, services_.Locale.Separators, presenter_.RuleValue(index));
      return;
    }
    case FileList:
      list_ = TListView(control);
      list_.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
      for (std::size_t column = 0; column < kCheckColumns; ++column)
        list_.InsertColumn(static_cast<int>(column), Wide(ColumnTitle(static_cast<TCheckColumn>(column))),
                           ColumnStartWidth(column, measures_), ColumnIsRightAligned(column));
      return;
    case DetailText:
      TWindow(control).SetFont(fixedFont_.Get());
      TEdit(control).SetLimitText(0);
      SetWindowSubclass(control, DetailProc, 1, 0);
      return;
    default: return;
  }
}

void TCheckWindow::Layout() {
  if (window_ == nullptr || !list_) return;
  RECT client;
  GetClientRect(window_, &client);
  const std::vector<TRect> places = PlaceCheckControls({client.right, client.bottom}, measures_);
  for (const TCheckRow& row : CheckRows()) {
    const TRect place = CheckRectOf(places, row.Name);
    TWindow(Control(row.Name)).Place(place.Left, place.Top, place.Width, place.Height);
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
  const TCheckRow* row = RowById(static_cast<UINT_PTR>(id));
  if (row == nullptr) return;
  const int field = RuleFieldIndex(row->Name);
  switch (code) {
    case EN_SETFOCUS:
    case BN_SETFOCUS: return presenter_.FocusChanged(row->Name);
    case EN_KILLFOCUS:
      if (field >= 0) presenter_.SetRuleValue(static_cast<std::size_t>(field), ruleFields_[static_cast<std::size_t>(field)]->ValueNow());
      return;
    // A button that reports its focus (BS_NOTIFY) reports a quick second click as a double click.
    case BN_CLICKED:
    case BN_DOUBLECLICKED: return presenter_.Clicked(row->Name);
    default: return;
  }
}

LRESULT TCheckWindow::OnNotify(const NMHDR& header) {
  const TCheckRow* row = RowById(header.idFrom);
  if (postTarget_.load() == nullptr || row == nullptr) return 0;
  if (header.code == NM_SETFOCUS) {
    presenter_.FocusChanged(row->Name);
    return 0;
  }
  if (row->Kind == DatePicker && header.code == DTN_DATETIMECHANGE) {
    const auto& change = reinterpret_cast<const NMDATETIMECHANGE&>(header);
    if (change.dwFlags == GDT_VALID) presenter_.SetCutoffDate(CalendarDate(change.st));
    return 0;
  }
  if (row->Kind != FileList) return 0;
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
      if (syncingSelection_ || !TListView::SelectionChanged(header)) return 0;
      const int selected = list_.Selected();
      presenter_.SelectRow(selected < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(selected)));
      return 0;
    }
    case LVN_COLUMNCLICK: {
      const int column = TListView::ClickedColumn(header);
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

void TCheckWindow::ShowRows() {
  syncingSelection_ = true;
  list_.SetSelected(-1, false);
  list_.SetItemCount(presenter_.RowCount());
  // A column grows to show its longest text whole; one the user widened keeps its width.
  const int padding = 3 * measures_.CharacterWidth;
  const std::size_t measured = std::min<std::size_t>(presenter_.RowCount(), 2000);
  for (std::size_t column = 0; column + 1 < kCheckColumns; ++column) {
    int needed = list_.ColumnWidth(static_cast<int>(column));
    for (std::size_t row = 0; row < measured; ++row)
      needed = std::max(needed, measures_.TextWidth(presenter_.CellText(row, static_cast<TCheckColumn>(column))) + padding);
    list_.SetColumnWidth(static_cast<int>(column), needed);
  }
  list_.Redraw();
  list_.ShowSortArrow(static_cast<int>(presenter_.SortColumn()), presenter_.SortAscending());
  syncingSelection_ = false;
  ShowSelection();
}

void TCheckWindow::ShowSelection() {
  syncingSelection_ = true;
  const std::optional<std::size_t> row = presenter_.SelectedRow();
  if (!row || list_.Selected() != static_cast<int>(*row)) list_.SetSelected(-1, false);
  if (row) {
    list_.SetSelected(static_cast<int>(*row), true);
    list_.EnsureVisible(static_cast<int>(*row));
  }
  syncingSelection_ = false;
}

void TCheckWindow::ShowStates() {
  // A control that goes grey while it has the focus hands it on first, where the presenter says.
  if (const TCheckRow* focused = FocusedRow(); focused != nullptr && !presenter_.IsEnabled(focused->Name)) PutFocus();
  for (const TCheckRow& row : CheckRows()) TWindow(Control(row.Name)).Enable(presenter_.IsEnabled(row.Name));
}

void TCheckWindow::Changed(TCheckPart part) {
  if (window_ == nullptr) return;
  const auto show = [this](std::string_view name, std::string_view utf8Text) {
    TWindow(Control(name)).SetText(Wide(utf8Text));
  };
  switch (part) {
    case TCheckPart::Folder: return show("folderPath", presenter_.FolderText());
    case TCheckPart::Rows: return ShowRows();
    case TCheckPart::Selection: return ShowSelection();
    case TCheckPart::Progress: show("progress", presenter_.ProgressLine()); return ShowStates();
    case TCheckPart::Detail: {
      std::string text;
      for (const std::string& line : presenter_.DetailLines()) text += (text.empty() ? "" : "\r\n") + line;
      return show("detail", presenter_.DetailLines().empty() ? std::string(kDetailPlaceholder) : text);
    }
    case TCheckPart::Status: return show("status", presenter_.StatusLine());
    case TCheckPart::Foreign:
      show("foreignLine", presenter_.ForeignLine());
      show("foreignToggle", presenter_.ForeignToggleText());
      return ShowStates();
    case TCheckPart::Inputs: return ShowStates();
    case TCheckPart::Buttons:
      show("openButton", presenter_.OpenButtonText());
      return ShowStates();
    case TCheckPart::Focus: return PutFocus();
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

void TCheckWindow::OpenGuide() { services_.OpenGuide(window_); }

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
