// The main window: its controls come from the layout table; its handlers call the engine.
#include "ui/win32/form1.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>

#include "engine/file_pair_checks.h"
#include "ui/win32/text.h"

namespace tolmar::win32 {

namespace {

constexpr wchar_t kFormClass[] = L"TolmarForm1";
constexpr wchar_t kPanelClass[] = L"TolmarPanel";
constexpr int kIconId = 1;

// The controls with an action of their own; every other control gets an identifier from 100 on.
enum TControlId : int { kChk1 = 1, kBtn1, kBtn2, kBtn3, kFirstOtherId = 100 };

int IdOf(std::string_view name, int index) {
  if (name == "chk_1") return kChk1;
  if (name == "btn_1") return kBtn1;
  if (name == "btn_2") return kBtn2;
  if (name == "btn_3") return kBtn3;
  return kFirstOtherId + index;
}

// Lines gathered before the memo gets them: enough to keep the memo's share of a run small.
constexpr int kLinesPerBatch = 4096;

SYSTEMTIME DateOnly(WORD year, WORD month, WORD day) {
  SYSTEMTIME time{};
  time.wYear = year;
  time.wMonth = month;
  time.wDay = day;
  return time;
}

// The date stored with the window; FormShow replaces it before the window is first seen.
SYSTEMTIME StoredDate() { return DateOnly(2011, 4, 18); }
SYSTEMTIME ShownDate() { return DateOnly(2011, 1, 1); }

// A panel: the button face with a raised one-pixel bevel. The controls on it report to the
// window, which handles every event in one place.
LRESULT CALLBACK PanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
      return SendMessageW(GetParent(panel), message, wParam, lParam);
    case WM_SIZE:
      InvalidateRect(panel, nullptr, TRUE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(panel, &paint);
      RECT client;
      GetClientRect(panel, &client);
      DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);
      EndPaint(panel, &paint);
      return 0;
    }
  }
  return DefWindowProcW(panel, message, wParam, lParam);
}

bool RegisterClasses(HINSTANCE instance, WNDPROC formProc) {
  WNDCLASSEXW form{};
  form.cbSize = sizeof form;
  if (!GetClassInfoExW(instance, kFormClass, &form)) {
    form = WNDCLASSEXW{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = formProc;
    form.hInstance = instance;
    form.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconId));
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kFormClass;
    if (!RegisterClassExW(&form)) return false;
  }
  WNDCLASSEXW panel{};
  panel.cbSize = sizeof panel;
  if (GetClassInfoExW(instance, kPanelClass, &panel)) return true;
  panel = WNDCLASSEXW{};
  panel.cbSize = sizeof panel;
  panel.lpfnWndProc = PanelProc;
  panel.hInstance = instance;
  panel.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  panel.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  panel.lpszClassName = kPanelClass;
  return RegisterClassExW(&panel) != 0;
}

int SystemDpi() {
  const TWindowDC screen(nullptr);
  const int dpi = GetDeviceCaps(screen.Get(), LOGPIXELSY);
  return dpi > 0 ? dpi : 96;
}

// The window's side of a run: the date picker's date, the log and the notices.
class TWindowRunHost final : public IRunHost {
 public:
  TWindowRunHost(const TDatePicker& cutoff, TBatchedLog& log, IWindowBoxes& boxes)
      : cutoff_(cutoff), log_(log), boxes_(boxes) {}
  TCalendarDate CutoffDate() override {
    const SYSTEMTIME date = cutoff_.Time();
    return TCalendarDate{date.wYear, date.wMonth, date.wDay};
  }
  void AppendLogLine(std::string_view utf8Line) override { log_.Append(utf8Line); }
  void ShowNotice(std::string_view utf8Text) override {
    log_.Flush();
    boxes_.ShowNotice(utf8Text);
  }

 private:
  const TDatePicker& cutoff_;
  TBatchedLog& log_;
  IWindowBoxes& boxes_;
};

// The boxes the checks show come after the log was emptied: what the user sees behind them is current.
class TFlushingBoxes final : public IMessageBoxes {
 public:
  TFlushingBoxes(IMessageBoxes& boxes, TBatchedLog& log) : boxes_(boxes), log_(log) {}
  TBoxAnswer Show(const TMessageBox& box) override {
    log_.Flush();
    return boxes_.Show(box);
  }

 private:
  IMessageBoxes& boxes_;
  TBatchedLog& log_;
};

}  // namespace

HFONT CreateWindowFont(int dpi) {
  // Where "MS Sans Serif" is missing the system's font mapper picks the nearest sans serif.
  return CreateFontW(-MulDiv(8, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS,
                     L"MS Sans Serif");
}

void TBatchedLog::Clear() {
  pending_.clear();
  pendingLines_ = 0;
  memoHasText_ = false;
  memo_.SetText(L"");
}

void TBatchedLog::Append(std::string_view utf8Line) {
  if (memoHasText_ || pendingLines_ > 0) pending_ += L"\r\n";
  pending_ += Wide(utf8Line);
  if (++pendingLines_ >= kLinesPerBatch) Insert();
}

void TBatchedLog::Insert() {
  if (pendingLines_ == 0) return;
  const int end = memo_.TextLength();
  memo_.SetSel(end, end);
  memo_.ReplaceSel(pending_);
  memoHasText_ = true;
  pending_.clear();
  pendingLines_ = 0;
}

void TBatchedLog::Flush() {
  Insert();
  // The caret follows the last line, as after each line added to a memo.
  const int end = memo_.TextLength();
  memo_.SetSel(end, end);
  memo_.ScrollCaret();
}

TForm1::TForm1(const TWindowEdition& edition, const TWindowServices& services)
    : edition_(edition), layout_(LayoutOf(edition)), services_(services) {}

TForm1::~TForm1() {
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
}

int TForm1::Scaled(int length) const { return MulDiv(length, dpi_, 96); }

HWND TForm1::Control(std::string_view name) const {
  for (const TPlacedControl& control : controls_)
    if (control.Row.Name == name) return control.Handle;
  return nullptr;
}

bool TForm1::Create() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterClasses(instance, WindowProc)) return false;
  dpi_ = SystemDpi();
  font_ = TFont(CreateWindowFont(dpi_));

  constexpr DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  constexpr DWORD exStyle = WS_EX_CONTROLPARENT;
  RECT outer{0, 0, Scaled(layout_.ClientSize.width()), Scaled(layout_.ClientSize.height())};
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int left = work.left + std::max(0, static_cast<int>(work.right - work.left - width) / 2);
  const int top = work.top + std::max(0, static_cast<int>(work.bottom - work.top - height) / 2);

  CreateWindowExW(exStyle, kFormClass, Wide(edition_.StoredCaption).c_str(), style, left, top, width, height,
                  nullptr, nullptr, instance, this);
  return window_ != nullptr;
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    self = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  }
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  // No failure may cross the system's call back into the message loop.
  try {
    return self->OnMessage(message, wParam, lParam);
  } catch (const std::exception& failure) {
    self->ReportFailure(failure.what());
  } catch (...) {
    self->ReportFailure("Unknown failure");
  }
  // A window whose controls could not all be made is not shown half built.
  return message == WM_CREATE ? -1 : 0;
}

LRESULT TForm1::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate() ? 0 : -1;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_SIZE:
      OnSize(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_SHOWWINDOW:
      // Shown by the program (not restored from the task bar): the handler of showing.
      if (wParam && lParam == 0) FormShow();
      break;
    case WM_SETCURSOR:
      // Nothing is served during a run, but a box of the run may be: the window stays busy behind it.
      if (running_ && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_DESTROY:
      ed_1.reset();
      ed_2.reset();
      ed_3.reset();
      ed_4.reset();
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      window_ = nullptr;
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

bool TForm1::OnCreate() {
  BuildControls();
  if (services_.Boxes) services_.Boxes->SetOwner(window_);
  RECT client;
  GetClientRect(window_, &client);
  OnSize(client.right, client.bottom);
  FormCreate();
  return true;
}

void TForm1::OnCommand(int id, int code) {
  if (code != BN_CLICKED) return;
  switch (id) {
    case kChk1:
      chk_1Click();
      return;
    case kBtn1:
      btn_1Click();
      return;
    case kBtn2:
      btn_2Click();
      return;
    case kBtn3:
      btn_3Click();
      return;
  }
}

void TForm1::OnSize(int width, int height) {
  // pnl_1 keeps its height at the top; pnl_2 takes the rest. The controls inside stay put.
  if (!pnl_1 || !pnl_2) return;
  const RECT top = pnl_1.RectInParent();
  const int topHeight = top.bottom - top.top;
  pnl_1.Place(0, 0, width, topHeight);
  pnl_2.Place(0, topHeight, width, std::max(0, height - topHeight));
}

void TForm1::ReportFailure(std::string_view failureText) {
  log_.Flush();
  if (services_.Boxes) services_.Boxes->ShowErrorReport(failureText);
}

void TForm1::BuildControls() {
  // Creation order is tab order: the panels first, then each panel's controls by their place in
  // it; controls that take no focus follow.
  std::vector<std::size_t> order(layout_.Controls.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto key = [this](std::size_t i) {
    const TControlRow& row = layout_.Controls[i];
    const int panel = row.Place == TPlace::Window ? 0 : row.Place == TPlace::TopPanel ? 1 : 2;
    return std::pair(panel, row.TabOrder < 0 ? 1000 : row.TabOrder);
  };
  std::ranges::stable_sort(order, {}, key);
  controls_.reserve(order.size());
  for (const std::size_t i : order) {
    const TControlRow& row = layout_.Controls[i];
    const HWND control = BuildControl(row, IdOf(row.Name, static_cast<int>(i)));
    controls_.push_back({row, control});
    if (row.Name == "pnl_1") pnl_1 = TWindow(control);
    if (row.Name == "pnl_2") pnl_2 = TWindow(control);
  }
  chk_1 = TCheckBox(Control("chk_1"));
  dtp_1 = TDatePicker(Control("dtp_1"));
  log_.Attach(Control("mmo_1"));
}

HWND TForm1::BuildControl(const TControlRow& row, int id) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const HWND parent = row.Place == TPlace::Window     ? window_
                      : row.Place == TPlace::TopPanel ? pnl_1.Handle()
                                                      : pnl_2.Handle();
  const std::wstring text = Wide(row.Role == TRole::Heading ? edition_.Heading : row.Text);
  const wchar_t* windowClass = L"STATIC";
  DWORD style = WS_CHILD | WS_VISIBLE;
  DWORD exStyle = 0;
  switch (row.Kind) {
    case TControlKind::Panel:
      windowClass = kPanelClass;
      style = WS_CHILD | WS_CLIPSIBLINGS | (row.Name == "pnl_2" ? 0 : WS_VISIBLE);  // pnl_2 waits for chk_1
      exStyle = WS_EX_CONTROLPARENT;
      break;
    case TControlKind::Label:
      style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX;
      break;
    case TControlKind::WrappingLabel:
      style |= SS_LEFT | SS_NOPREFIX;
      break;
    case TControlKind::CheckBox:
      windowClass = L"BUTTON";
      style |= WS_TABSTOP | BS_AUTOCHECKBOX;
      break;
    case TControlKind::Button:
      windowClass = L"BUTTON";
      style |= WS_TABSTOP | BS_PUSHBUTTON;  // the window has no default button
      break;
    case TControlKind::DatePicker:
      windowClass = DATETIMEPICK_CLASSW;
      style |= WS_TABSTOP | DTS_SHORTDATEFORMAT;
      break;
    case TControlKind::NumberField:
      windowClass = L"EDIT";
      style |= WS_TABSTOP | ES_RIGHT | ES_AUTOHSCROLL;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case TControlKind::Log:
      windowClass = L"EDIT";
      // Without a horizontal scroll bar and without ES_AUTOHSCROLL the lines wrap.
      style |= WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN |
               (layout_.LogWraps ? 0 : ES_AUTOHSCROLL);
      exStyle = WS_EX_CLIENTEDGE;
      break;
  }
  const bool isPanel = row.Kind == TControlKind::Panel;
  const HWND control =
      CreateWindowExW(exStyle, windowClass, isPanel ? L"" : text.c_str(), style, Scaled(row.Left), Scaled(row.Top),
                      Scaled(row.Width), Scaled(row.Height), parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (control == nullptr) throw std::runtime_error("Cannot create " + std::string(row.Name));
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
  const RECT rect = ControlRect(row, control);
  MoveWindow(control, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);

  switch (row.Kind) {
    case TControlKind::DatePicker: {
      TDatePicker picker(control);
      picker.SetFormat(Wide(services_.Locale.ShortDate.Text()));
      picker.SetTime(StoredDate());
      break;
    }
    case TControlKind::NumberField: {
      auto field =
          std::make_unique<TNumberField>(control, services_.Locale.Separators,
                                         RuleValueFromText(row.Text, services_.Locale.Separators));
      if (row.Name == "ed_1") ed_1 = std::move(field);
      if (row.Name == "ed_2") ed_2 = std::move(field);
      if (row.Name == "ed_3") ed_3 = std::move(field);
      if (row.Name == "ed_4") ed_4 = std::move(field);
      break;
    }
    case TControlKind::Log:
      TEdit(control).SetLimitText(0);
      break;
    default:
      break;
  }
  if (row.Role == TRole::SourcePath) sourcePath_ = control;
  if (row.Role == TRole::DestinationPath) destinationPath_ = control;
  return control;
}

int TForm1::TextWidth(const std::wstring& text) const {
  const TWindowDC dc(window_);
  const TSelection font(dc.Get(), font_.Get());
  SIZE size{};
  GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

RECT TForm1::ControlRect(const TControlRow& row, HWND control) const {
  RECT rect{Scaled(row.Left), Scaled(row.Top), Scaled(row.Left + row.Width), Scaled(row.Top + row.Height)};
  if (row.Kind == TControlKind::Label) {
    // Labels take the size of their text; a font wider than the original grows them to the right.
    const int text = TextWidth(TWindow(control).Text());
    rect.right = row.Role == TRole::Heading ? rect.left + text : std::max<LONG>(rect.right, rect.left + text);
  }
  if (row.Kind == TControlKind::WrappingLabel) {
    // The explanation wraps within its width; a wider font may need another line.
    const TWindowDC dc(window_);
    const TSelection font(dc.Get(), font_.Get());
    RECT needed = rect;
    const std::wstring text = TWindow(control).Text();
    DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &needed,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    rect.bottom = std::max(rect.bottom, needed.bottom);
  }
  return rect;
}

void TForm1::SetPathText(HWND label, const TControlRow& row, const std::wstring& path) {
  TWindow(label).SetText(path);
  const RECT rect = ControlRect(row, label);
  MoveWindow(label, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

void TForm1::FormCreate() {
  if (edition_.CaptionSuffix.empty()) return;
  TWindow(window_).SetText(Wide(std::string(edition_.StoredCaption) + std::string(edition_.CaptionSuffix)));
}

void TForm1::FormShow() { dtp_1.SetTime(ShownDate()); }

void TForm1::chk_1Click() { pnl_2.Show(chk_1.IsChecked()); }

void TForm1::btn_2Click() { ChooseFile(sourcePath_); }

void TForm1::btn_3Click() { ChooseFile(destinationPath_); }

void TForm1::ChooseFile(HWND pathLabel) {
  if (services_.Chooser == nullptr) return;
  const std::optional<std::wstring> chosen = services_.Chooser->Choose(window_, lastChosenFile_);
  if (!chosen) return;
  lastChosenFile_ = *chosen;
  for (const TPlacedControl& control : controls_)
    if (control.Handle == pathLabel) SetPathText(pathLabel, control.Row, lastChosenFile_);
}

void TForm1::btn_1Click() {
  // A box opened by a run serves events; the window is blocked meanwhile, but never start twice.
  if (running_) return;
  running_ = true;
  const TWaitCursor busy;
  log_.Clear();
  try {
    const std::string source = Utf8(TWindow(sourcePath_).Text());
    const std::string destination = Utf8(TWindow(destinationPath_).Text());
    TFlushingBoxes boxes(*services_.Boxes, log_);
    if (ValidateFilePair(source, destination, boxes, *services_.Files, layout_.Placeholder)) {
      TRemapRule rule1;
      TRemapRule rule2;
      if (edition_.HasRules) {
        const auto value = [this](const TNumberField& field) {
          return RuleValueFromText(field.Utf8Text(), services_.Locale.Separators);
        };
        rule1 = TRemapRule{value(*ed_1), value(*ed_2)};
        rule2 = TRemapRule{value(*ed_3), value(*ed_4)};
      }
      TWindowRunHost host(dtp_1, log_, *services_.Boxes);
      const TRunSummary summary = RunConversion(source, destination, *edition_.Profile, rule1, rule2,
                                                services_.Locale.ShortDate, host, *services_.Files);
      if (!summary.Completed) ReportFailure(summary.FailureText);
    }
  } catch (const std::exception& failure) {
    ReportFailure(failure.what());
  }
  log_.Flush();
  running_ = false;
}

}  // namespace tolmar::win32
