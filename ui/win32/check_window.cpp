// The check window's system controls made from the table, its one message switch, and the drawing of
// what the presenter holds.
#include "ui/win32/check_window.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "ui/model/window_input.h"
#include "ui/win32/input_table.h"
#include "ui/win32/named_accessible.h"
#include "ui/win32/system_services.h"
#include "ui/win32/text.h"

namespace tolmar::win32 {

namespace {

using enum TCheckKind;

// Builds the check window from the rows of CheckRows(), turns system messages into presenter
// calls, and turns the presenter's Changed calls into control updates. Create measures the fonts
// first, because CreateWindowExW sends WM_CREATE before it returns and the controls are built
// there. A control's id is its row's place in the table, which is how commands, notifications and
// the focus find their row again. The open state of tasks_ gates what the controls report:
// OnCommand and OnNotify drop everything while it is not open. syncingSelection_ keeps a selection
// set by the code from coming back as the user's choice.
constexpr wchar_t kCheckClass[] = L"TolmarCheckWindow";
constexpr DWORD kFrameStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFrameExStyle = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;

// The system's control for each kind of the table's controls.
struct TControlClass {
  const wchar_t* Name;
  DWORD Style;
  DWORD ExStyle;
};

// Gives the part of the style that depends on the kind. BuildControl adds WS_CHILD, WS_VISIBLE and
// the tab stop, and the text, font and position come from elsewhere too.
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
      // LVS_OWNERDATA: the list keeps a row count and no texts, and asks for each cell with
      // LVN_GETDISPINFOW, which OnNotify answers. LVS_SHOWSELALWAYS keeps the chosen row marked
      // while the focus is on another control.
      return {WC_LISTVIEWW, LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE};
    case DetailText:
      return {L"EDIT", WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL,
              WS_EX_CLIENTEDGE};
    case ProgressLabel: return {L"STATIC", line | SS_ENDELLIPSIS, 0};
    // Unlike the other labels this one wraps: SS_LEFT breaks long text at words, and
    // SS_EDITCONTROL lays it out as a multiline edit would.
    case StatusLabel: return {L"STATIC", SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 0};
  }
  return {L"STATIC", line, 0};
}

// The id comes from the row's address, so row must be an element of CheckRows() itself and not a
// copy. The third row gets kFirstControlId + 2.
int ControlId(const TCheckRow& row) { return kFirstControlId + static_cast<int>(&row - CheckRows().data()); }

const TCheckRow* RowById(UINT_PTR id) {
  const std::span<const TCheckRow> rows = CheckRows();
  // The first test must come before the subtraction: id is unsigned, and a smaller one would wrap
  // round to a huge index. Id 0, which GetDlgCtrlID gives on failure, ends here or at the size
  // test.
  if (id < static_cast<UINT_PTR>(kFirstControlId) || id - kFirstControlId >= rows.size()) return nullptr;
  return &rows[id - kFirstControlId];
}

// The frame's size around a client area of clientSize.
TPixelSize OuterSize(TPixelSize clientSize) {
  // AdjustWindowRectEx moves the left and top edges below zero, so the size is a difference of
  // edges. With borders of 8 a client width of 400 becomes -8 to 408, which is 416.
  RECT outer{0, 0, clientSize.Width, clientSize.Height};
  AdjustWindowRectEx(&outer, kFrameStyle, FALSE, kFrameExStyle);
  return {outer.right - outer.left, outer.bottom - outer.top};
}

}  // namespace

// services.Work must not be null, as it is dereferenced here. The presenter receives this object
// as its view before any window exists; Changed returns at once while window_ is null. Create has
// to follow before anything is shown.
TCheckWindow::TCheckWindow(const TCheckServices& services)
    : services_(services),
      presenter_(services.Locale, *services.Work,
                 TProgramPlace{services.ProgramFile.parent_path(), ".exe", IsRegularFile}, *this) {}

TCheckWindow::~TCheckWindow() {
  // DestroyWindow sends WM_DESTROY and WM_NCDESTROY before it returns, so OnDestroy runs here
  // while the members still exist.
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
  // Needed for a window that was never created, where OnDestroy has not run. After a normal end
  // this is a second Close, so the presenter's Close must stand being called twice.
  presenter_.Close();
}

// A name that is not in the table gives nullptr, and so does a row whose control has not been
// created yet.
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
  // A fresh screen device context has the system's default font selected. Without this selection
  // the metrics below would describe that font and not the window's.
  const TSelection selected(screen.Get(), font_.Get());
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen.Get(), &metrics);
  // The system's dialog units: a quarter of the average character across, an eighth of a line down.
  const int character = metrics.tmAveCharWidth;
  const int line = metrics.tmHeight;
  const HFONT measured = font_.Get();
  measures_.CharacterWidth = character;
  measures_.LineHeight = line;
  // MulDiv rounds to the nearest pixel. A line of 16 pixels gives 14 * 16 / 8 = 28 for the height,
  // and an average character of 7 gives 12 * 7 / 4 = 21 for the button frame.
  measures_.ControlHeight = MulDiv(14, line, 8);
  measures_.ButtonFrame = MulDiv(12, character, 4);
  // The closure holds the bare font handle, so it is good for as long as font_ keeps that font. A
  // new Measure replaces both together.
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
  // Must precede CreateWindowExW: BuildControl uses the fonts and the column widths from measures_
  // while that call is still running.
  Measure();
  // The whole primary screen stands in as the work area if the system call below fails and leaves
  // the rectangle as it is.
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const TRect area{work.left, work.top, work.right - work.left, work.bottom - work.top};
  // The outer size of an empty client area is the frame alone. Taking it off the work area gives
  // the largest client area that fits: 1040 high less a frame of 39 leaves 1001.
  const TPixelSize frame = OuterSize({0, 0});
  const TPixelSize client =
      DefaultCheckClientSize(measures_, {area.Width - frame.Width, area.Height - frame.Height});
  const TRect place = CentredIn(area, OuterSize(client));
  // The returned handle is not needed. WindowProc sets window_ at WM_NCCREATE and clears it at
  // WM_NCDESTROY, so after a failed WM_CREATE it is null again and Create returns false.
  CreateWindowExW(kFrameExStyle, kCheckClass, Wide(kCheckCaption).c_str(), kFrameStyle, place.Left, place.Top,
                  place.Width, place.Height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  return window_ != nullptr;
}

// The class is compared before the user data is read, since a window of another class may keep
// something quite different there. A longer class name is cut to 31 characters and still does not
// match. The result is also nullptr once WM_NCDESTROY has cleared the pointer.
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
  // The remembered folder is read and handed over even when paths are given; the choice between
  // them is the presenter's.
  presenter_.Start(given, Utf8(UserSetting(services_.SettingsKey, kCheckFolderValue)));
}

// IsChild also accepts keys sent to windows nested inside a control. Keys pressed with Alt arrive
// as WM_SYSKEYDOWN and are not offered to the presenter. When this returns true the caller skips
// TranslateMessage, so the key makes no character either.
bool TCheckWindow::PreTranslate(const MSG& message) {
  if (message.message != WM_KEYDOWN || (message.hwnd != window_ && !IsChild(window_, message.hwnd))) return false;
  const TCheckRow* focused = FocusedRow();
  return presenter_.KeyPressed(KeyPressOf(message.wParam, message.lParam),
                               focused == nullptr ? std::string_view() : focused->Name);
}

const TCheckRow* TCheckWindow::FocusedRow() const {
  // The focus can sit in a window inside a control, so the loop climbs until it reaches a direct
  // child of the window. If the window itself has the focus, the climb runs past it to null and
  // the result is nullptr.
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
  // WM_NCCREATE carries the object that Create passed as the last argument. Storing it and the
  // handle now lets WM_CREATE, which follows, already work on members.
  if (message == WM_NCCREATE) {
    self = static_cast<TCheckWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  }
  if (self == nullptr) {
    // A posted task is carried by its lParam. One that arrives with no object to run it is freed
    // here, or it would leak.
    if (message == kPostedTaskMessage) TPostedTasks::Free(lParam);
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
  // Returning -1 from WM_CREATE makes the system destroy the window and CreateWindowExW fail, so a
  // control that cannot be created does not leave a half-built window behind.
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
      // The system wants the least size of the whole window, so the client minimum is first
      // wrapped in the frame.
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {least.Width, least.Height};
      return 0;
    }
    case WM_ACTIVATE:
      if (HIWORD(wParam) != 0) break;  // minimised: the system decides
      if (LOWORD(wParam) != WA_INACTIVE) PutFocus();
      // Returning here keeps the message from DefWindowProcW, which would give the focus to the
      // window itself.
      return 0;
    case WM_SETFOCUS: PutFocus(); return 0;  // the window itself never keeps the focus
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case kPostedTaskMessage: tasks_.Run(lParam); return 0;
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_NCDESTROY: {
      // WM_NCDESTROY is the last message of a window. The handle is kept in a local for
      // DefWindowProcW, because window_ must be null from here on: Changed and the destructor test
      // it.
      const HWND window = std::exchange(window_, nullptr);
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return DefWindowProcW(window, message, wParam, lParam);
    }
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void TCheckWindow::OnCreate() {
  // The dialog handling moves Tab through sibling controls in the order they were created, so this
  // order is what the user feels.
  for (const TCheckRow* row : CheckCreationOrder()) BuildControl(*row);
  DragAcceptFiles(window_, TRUE);
  // Opened after the controls stand, so that notifications sent while they are being built do not
  // reach the presenter.
  tasks_.Open(window_);
  // Fills the new controls with the presenter's present state. Selection and Inputs need no entry,
  // as ShowRows ends with ShowSelection and several of the others end with ShowStates. The focus
  // follows when the window is activated.
  for (const TCheckPart part : {TCheckPart::Folder, TCheckPart::Rows, TCheckPart::Progress, TCheckPart::Detail,
                                TCheckPart::Status, TCheckPart::Foreign, TCheckPart::Buttons})
    Changed(part);
}

void TCheckWindow::BuildControl(const TCheckRow& row) {
  const TControlClass kind = ClassOf(row.Kind);
  const DWORD style = WS_CHILD | WS_VISIBLE | kind.Style | (row.TabOrder >= 0 ? WS_TABSTOP : 0);
  // For a child window the menu argument carries the control's id. The position and size stay zero
  // until Layout places the control.
  const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(row)));
  const HWND control = CreateWindowExW(kind.ExStyle, kind.Name, Wide(row.Text).c_str(), style, 0, 0, 0, 0, window_, id,
                                       GetModuleHandleW(nullptr), nullptr);
  // Thrown inside WM_CREATE: WindowProc catches it, shows the text and makes the creation fail.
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
      // The index is used unchecked, so each RuleField row's name must map to 0 to 3, the places
      // of ruleFields_.
      const auto index = static_cast<std::size_t>(RuleFieldIndex(row.Name));
      ruleFields_[index] =
          std::make_unique<TNumberField>(control, services_.Locale.Separators, presenter_.RuleValue(index));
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
      // Replaces the window's font set above.
      TWindow(control).SetFont(fixedFont_.Get());
      TEdit(control).SetLimitText(0);
      // A multiline edit claims Tab for itself, which would trap keyboard users in the report.
      LeaveTabToTheDialog(control);
      return;
    default: return;
  }
}

void TCheckWindow::Layout() {
  // A WM_SIZE that comes before the list is built has nothing to place yet.
  if (window_ == nullptr || !list_) return;
  RECT client;
  GetClientRect(window_, &client);
  // The places are worked out afresh from the client area each time, with nothing carried over
  // from the last size. The client rectangle starts at 0,0, so its right and bottom are the width
  // and height.
  const std::vector<TRect> places = PlaceCheckControls({client.right, client.bottom}, measures_);
  for (const TCheckRow& row : CheckRows()) {
    const TRect place = CheckRectOf(places, row.Name);
    TWindow(Control(row.Name)).Place(place.Left, place.Top, place.Width, place.Height);
  }
}

void TCheckWindow::OnDestroy() {
  // The work ends first, so that nothing posts any more; what it posted is freed, not run.
  tasks_.Close(window_);
  presenter_.Close();
  // The parent gets WM_DESTROY before its children are destroyed, so the number fields let go
  // while their controls still exist. RuleFieldValue answers nullopt from now on.
  for (std::unique_ptr<TNumberField>& field : ruleFields_) field.reset();
  PostQuitMessage(0);
}

void TCheckWindow::OnCommand(int id, int code) {
  if (!tasks_.IsOpen()) return;  // going away
  // Keys never come here as commands that matter: IDOK and IDCANCEL from the dialog handling are
  // no control of the window.
  const TCheckRow* row = RowById(static_cast<UINT_PTR>(id));
  if (row == nullptr) return;
  const auto field = static_cast<std::size_t>(RuleFieldIndex(row->Name));
  // One switch serves buttons and edits because their notification codes do not overlap:
  // BN_CLICKED is 0 and BN_SETFOCUS 6, while EN_SETFOCUS is 0x100.
  switch (code) {
    case EN_SETFOCUS:
    case BN_SETFOCUS: return presenter_.FocusChanged(row->Name);
    case EN_KILLFOCUS:
      // The path and detail edits send EN_KILLFOCUS too, and the size test drops them: a negative
      // index becomes a huge size_t. The value is taken when the focus leaves, not at each
      // keystroke. The fields are gone after OnDestroy, which the IsOpen test above covers.
      if (field < ruleFields_.size()) presenter_.SetRuleValue(field, ruleFields_[field]->ValueNow());
      return;
    // A button that reports its focus (BS_NOTIFY) reports a quick second click as a double click.
    case BN_CLICKED:
    case BN_DOUBLECLICKED: return presenter_.Clicked(row->Name);
    default: return;
  }
}

LRESULT TCheckWindow::OnNotify(const NMHDR& header) {
  const TCheckRow* row = RowById(header.idFrom);
  if (!tasks_.IsOpen() || row == nullptr) return 0;
  if (header.code == NM_SETFOCUS) {
    presenter_.FocusChanged(row->Name);
    return 0;
  }
  if (row->Kind == DatePicker && header.code == DTN_DATETIMECHANGE) {
    const auto& change = reinterpret_cast<const NMDATETIMECHANGE&>(header);
    // The picker's structure holds a usable date only with GDT_VALID.
    if (change.dwFlags == GDT_VALID) presenter_.SetCutoffDate(CalendarDate(change.st));
    return 0;
  }
  if (row->Kind != FileList) return 0;
  switch (header.code) {
    case LVN_GETDISPINFOW:
      TListView::GiveCellText(header, [this](std::size_t row, std::size_t column) {
        // An index outside the presenter's rows or columns gets empty text. Here row is the list's
        // row number and hides the table row of the same name.
        if (row >= presenter_.RowCount() || column >= kCheckColumns) return std::wstring();
        return Wide(presenter_.CellText(row, static_cast<TCheckColumn>(column)));
      });
      return 0;
    case LVN_ITEMCHANGED: {
      if (syncingSelection_ || !TListView::SelectionChanged(header)) return 0;
      // Moving from row 2 to row 5 can bring one notification for the row left and one for the row
      // entered. Asking the list each time gives its present state, so the presenter may see no
      // selection for a moment before it sees 5.
      const int selected = list_.Selected();
      presenter_.SelectRow(selected < 0 ? std::nullopt
                                        : std::optional<std::size_t>(static_cast<std::size_t>(selected)));
      return 0;
    }
    case LVN_COLUMNCLICK: {
      const int column = TListView::ClickedColumn(header);
      if (column >= 0 && static_cast<std::size_t>(column) < kCheckColumns)
        presenter_.SortBy(static_cast<TCheckColumn>(column));
      return 0;
    }
    case NM_DBLCLK:
      // A double click on the empty space below the rows has iItem -1 and opens nothing.
      if (reinterpret_cast<const NMITEMACTIVATE&>(header).iItem >= 0) presenter_.OpenInProgram();
      return 0;
  }
  return 0;
}

void TCheckWindow::OnDropFiles(HDROP drop) {
  std::vector<std::string> paths;
  for (const std::wstring& path : DroppedPaths(drop)) paths.push_back(Utf8(path));
  // Dropped paths take the same way into the presenter whether they are folders or files.
  presenter_.Scan(std::move(paths));
}

void TCheckWindow::ShowRows() {
  syncingSelection_ = true;
  // Row -1 means all rows. The list remembers its selection by row number, and after a new scan or
  // sort that number can belong to another file, so it is cleared before the count changes.
  list_.SetSelected(-1, false);
  list_.SetItemCount(presenter_.RowCount());
  // A column grows to show its longest text whole; one the user widened keeps its width. The
  // padding holds the cell's margins and any ink past the advances.
  const int padding = 3 * measures_.CharacterWidth;
  // Limits the measuring to the first 2000 rows to bound the time on a huge folder. A longer text
  // further down does not widen its column.
  const std::size_t measured = std::min<std::size_t>(presenter_.RowCount(), 2000);
  const TTextExtents cells(font_.Get());
  // The last column is left out and keeps its width.
  for (std::size_t column = 0; column + 1 < kCheckColumns; ++column) {
    // Starts from the present width, so a column can grow but not shrink. At 80 wide with a
    // padding of 21, a text of 100 makes it 121, while one of 50 needs 71 and changes nothing.
    int needed = list_.ColumnWidth(static_cast<int>(column));
    for (std::size_t row = 0; row < measured; ++row) {
      const std::wstring cell = Wide(presenter_.CellText(row, static_cast<TCheckColumn>(column)));
      needed = std::max(needed, cells.Width(cell) + padding);
    }
    list_.SetColumnWidth(static_cast<int>(column), needed);
  }
  list_.Redraw();
  list_.ShowSortArrow(static_cast<int>(presenter_.SortColumn()), presenter_.SortAscending());
  // Cleared before ShowSelection, which sets the flag for itself and leaves it false.
  syncingSelection_ = false;
  ShowSelection();
}

void TCheckWindow::ShowSelection() {
  syncingSelection_ = true;
  const std::optional<std::size_t> row = presenter_.SelectedRow();
  // Clears the old mark unless the list already shows the right row, so a repeated call does not
  // unselect and reselect it.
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
  // The presenter lives longer than the window and may report a change when there is none.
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
      // A multiline edit breaks lines at CR LF, so the lines "a" and "b" go in as "a\r\nb".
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

std::optional<TExtended> TCheckWindow::RuleFieldValue(std::size_t index) {
  // Nothing to read before the control is built or after OnDestroy has dropped the field.
  if (index >= ruleFields_.size() || !ruleFields_[index]) return std::nullopt;
  return ruleFields_[index]->ValueNow();
}

void TCheckWindow::ReportFailure(std::string_view failureText) {
  // The box runs a message loop of its own, so the window goes on receiving messages, posted tasks
  // among them, while it is open.
  MessageBoxW(window_, Wide(failureText).c_str(), Wide(kCheckCaption).c_str(), MB_OK | MB_ICONSTOP | MB_APPLMODAL);
}

void DispatchCheckMessage(HWND window, MSG& message) {
  // Comes before IsDialogMessageW, which would use up keys such as Tab and Escape before the
  // presenter saw them.
  if (TCheckWindow* check = TCheckWindow::FromHandle(window); check && check->PreTranslate(message)) return;
  // When this returns true the message has already been processed, so dispatching it again would
  // handle it twice.
  if (IsDialogMessageW(window, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

}  // namespace tolmar::win32
