// The main window: controls placed from the layout table, every event handed to the presenter.
#include "ui/win32/form1.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/run_error.h"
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
  if (!TLogView::Register(instance)) return false;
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

SYSTEMTIME SystemDate(TCalendarDate date) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(date.Year);
  time.wMonth = static_cast<WORD>(date.Month);
  time.wDay = static_cast<WORD>(date.Day);
  return time;
}

}  // namespace

HFONT CreateWindowFont(int dpi) {
  // Where "MS Sans Serif" is missing the system's font mapper picks the nearest sans serif.
  return CreateFontW(-MulDiv(8, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS,
                     L"MS Sans Serif");
}

TForm1::TForm1(const TWindowEdition& edition, const TWindowServices& services)
    : services_(services), presenter_(edition, services.Locale, *services.Files, *this) {}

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
  const TPixelSize clientSize = presenter_.Layout().ClientSize;
  RECT outer{0, 0, Scaled(clientSize.Width), Scaled(clientSize.Height)};
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int left = work.left + std::max(0, static_cast<int>(work.right - work.left - width) / 2);
  const int top = work.top + std::max(0, static_cast<int>(work.bottom - work.top - height) / 2);

  CreateWindowExW(exStyle, kFormClass, Wide(presenter_.Edition().StoredCaption).c_str(), style, left, top, width, height,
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
      if (wParam && lParam == 0) presenter_.FormShow();
      break;
    case WM_SETCURSOR:
      if (busy_ && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_DESTROY:
      for (std::unique_ptr<TNumberField>& field : ed_) field.reset();
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      const HWND window = std::exchange(window_, nullptr);
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return DefWindowProcW(window, message, wParam, lParam);
    }
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

bool TForm1::OnCreate() {
  BuildControls();
  if (services_.Boxes) services_.Boxes->SetOwner(window_);
  RECT client;
  GetClientRect(window_, &client);
  OnSize(client.right, client.bottom);
  presenter_.FormCreate();
  return true;
}

void TForm1::OnCommand(int id, int code) {
  if (code != BN_CLICKED) return;
  switch (id) {
    case kChk1:
      presenter_.chk_1Click(chk_1.IsChecked());
      return;
    case kBtn1:
      presenter_.btn_1Click();
      return;
    case kBtn2:
      presenter_.btn_2Click();
      return;
    case kBtn3:
      presenter_.btn_3Click();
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
  services_.Boxes->ShowStandardErrorReport(StandardErrorReportText(failureText));
}

void TForm1::BuildControls() {
  // Creation order is tab order: the panels first, then each panel's controls by their place in
  // it; controls that take no focus follow.
  const TResolvedLayout& layout = presenter_.Layout();
  std::vector<std::size_t> order(layout.Controls.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto key = [&layout](std::size_t i) {
    const TControlRow& row = layout.Controls[i];
    const int panel = row.Place == TPlace::Window ? 0 : row.Place == TPlace::TopPanel ? 1 : 2;
    return std::pair(panel, row.TabOrder < 0 ? 1000 : row.TabOrder);
  };
  std::ranges::stable_sort(order, {}, key);
  controls_.reserve(order.size());
  for (const std::size_t i : order) {
    const TControlRow& row = layout.Controls[i];
    const HWND control = BuildControl(row, IdOf(row.Name, static_cast<int>(i)));
    controls_.push_back({row, control});
    if (row.Name == "pnl_1") pnl_1 = TWindow(control);
    if (row.Name == "pnl_2") pnl_2 = TWindow(control);
  }
  chk_1 = TCheckBox(Control("chk_1"));
  dtp_1 = TDatePicker(Control("dtp_1"));
}

HWND TForm1::BuildControl(const TControlRow& row, int id) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const HWND parent = row.Place == TPlace::Window     ? window_
                      : row.Place == TPlace::TopPanel ? pnl_1.Handle()
                                                      : pnl_2.Handle();
  const std::wstring text = Wide(row.Role == TRole::Heading ? presenter_.Edition().Heading : row.Text);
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
      // A view of its own over the presenter's lines: a run of any length costs its lines' bytes.
      windowClass = kLogViewClass;
      style |= WS_TABSTOP | WS_VSCROLL;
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
      picker.SetFormat(Wide(presenter_.Locale().ShortDate.Text()));
      picker.SetTime(SystemDate(kStoredCutoffDate));
      break;
    }
    case TControlKind::NumberField: {
      const TNumberSeparators& separators = presenter_.Locale().Separators;
      for (std::size_t i = 0; i < ed_.size(); ++i)
        if (row.Name == kRuleFieldNames[i])
          ed_[i] = std::make_unique<TNumberField>(control, separators, RuleValueFromText(row.Text, separators));
      break;
    }
    case TControlKind::Log:
      mmo_1 = std::make_unique<TLogView>(control, presenter_.LogLines(), presenter_.Layout().LogWraps);
      SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
      break;
    default:
      break;
  }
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

void TForm1::ClearLog() { mmo_1->LinesChanged(); }

void TForm1::ShowLogLines(const TLogLines&) { mmo_1->LinesChanged(); }

void TForm1::ShowLogEnd() { mmo_1->ShowEnd(); }

TCalendarDate TForm1::CutoffDate() const {
  const SYSTEMTIME date = dtp_1.Time();
  return TCalendarDate{date.wYear, date.wMonth, date.wDay};
}

void TForm1::SetCutoffDate(TCalendarDate date) { dtp_1.SetTime(SystemDate(date)); }

void TForm1::SetBusy(bool busy) {
  // Nothing is served during a run; the cursor set here stays until the run lets go of it.
  busy_ = busy;
  SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

void TForm1::SetCaption(std::string_view utf8Caption) { TWindow(window_).SetText(Wide(utf8Caption)); }

void TForm1::ShowWorkPanel(bool visible) { pnl_2.Show(visible); }

void TForm1::ShowPathText(TPathLabel label, std::string_view utf8Path) {
  const TControlRow* row = ControlWithRole(
      presenter_.Layout(), label == TPathLabel::Source ? TRole::SourcePath : TRole::DestinationPath);
  if (row == nullptr) return;
  const HWND control = Control(row->Name);
  TWindow(control).SetText(Wide(utf8Path));
  // A path label grows to the right with its text; what passes the window's edge is cut off.
  const RECT rect = ControlRect(*row, control);
  MoveWindow(control, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

std::optional<std::string> TForm1::ChooseFile(std::string_view utf8InitialFile) {
  const std::optional<std::wstring> chosen = services_.Chooser->Choose(window_, Wide(utf8InitialFile));
  if (!chosen) return std::nullopt;
  return Utf8(*chosen);
}

TExtended TForm1::RuleFieldValue(std::size_t index) {
  if (index >= ed_.size() || !ed_[index]) return 0;
  return ed_[index]->ValueNow();
}

}  // namespace tolmar::win32
