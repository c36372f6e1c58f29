// The main window: controls placed from the layout table, every event handed to the presenter.
#include "ui/win32/form1.h"

#include <commctrl.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "engine/run_error.h"
#include "ui/model/window_font.h"
#include "ui/win32/guide_key.h"
#include "ui/win32/input_table.h"
#include "ui/win32/named_accessible.h"
#include "ui/win32/text.h"

namespace tolmar::win32 {

namespace {

constexpr wchar_t kFormClass[] = L"TolmarForm1";
constexpr wchar_t kPanelClass[] = L"TolmarPanel";

// A panel: the button face with a raised one-pixel bevel. The controls on it report to the
// window, which handles every event in one place.
LRESULT CALLBACK PanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
      return SendMessageW(GetParent(panel), message, wParam, lParam);
    case WM_CLOSE:
      // A multi-line edit asks its parent to close on Escape; a panel is never closed.
      return 0;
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

bool RegisterClasses(WNDPROC formProc) {
  return RegisterWindowClass({.Name = kFormClass,
                              .Procedure = formProc,
                              .Cursor = IDC_ARROW,
                              .Background = COLOR_BTNFACE,
                              .ProgramIcon = true}) &&
         RegisterWindowClass(
             {.Name = kPanelClass, .Procedure = PanelProc, .Cursor = IDC_ARROW, .Background = COLOR_BTNFACE}) &&
         TLogView::Register();
}

// How far right a one-line label's own drawing of its text leaves ink: the label draws itself
// (WM_PRINTCLIENT) into a bitmap, made wider than its text needs for the drawing. Some font
// renderers (Wine's among them) place the glyphs a few pixels further over a line than the
// advance widths that DrawTextW and GetTextExtentPoint32W report.
int DrawnTextWidth(HWND label, int measuredWidth, int height) {
  const int width = measuredWidth + measuredWidth / 4 + 16;
  if (height <= 0) return 0;
  SetWindowPos(label, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
  return RightmostInk(width, height, [label](HDC dc) {
    SendMessageW(label, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  });
}

// The same for a text drawn in font as a one-line label draws it, before any label is made: what
// the window font is fitted by (the advance widths would not do, as above).
int DrawnTextWidth(HFONT font, std::string_view utf8Text) {
  const std::wstring text = Wide(utf8Text);
  const TWindowDC screen(nullptr);
  const TSelection selected(screen.Get(), font);
  SIZE extent{};
  TEXTMETRICW metrics{};
  GetTextExtentPoint32W(screen.Get(), text.c_str(), static_cast<int>(text.size()), &extent);
  GetTextMetricsW(screen.Get(), &metrics);
  const int width = extent.cx + extent.cx / 4 + 16;
  const int height = metrics.tmHeight;
  return RightmostInk(width, height, [&](HDC dc) {
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const TSelection drawn(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &all,
              DT_LEFT | DT_EXPANDTABS | DT_NOPREFIX | DT_SINGLELINE);
  });
}

// The window font at a fit for the given dots per inch. The fit changes its size only: the
// system's widths (lfWidth, a whole pixel of the average character width) come in steps of a
// sixth at 8 points, too coarse to bring each label near its width.
HFONT CreateFontAt(int dpi, TFontFit fit) {
  assert(fit.Stretch == 100 && "the window font is fitted by its size");
  return CreateFontW(-MulDiv(kWindowFontPoints * fit.Size, dpi, 72 * 100), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     VARIABLE_PITCH | FF_SWISS, Wide(kWindowFontFamily).c_str());
}

// The face the system's font mapper really chose for a font.
std::string FaceName(HFONT font) {
  const TWindowDC screen(nullptr);
  const TSelection selected(screen.Get(), font);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(screen.Get(), LF_FACESIZE, face);
  return Utf8(face);
}

}  // namespace

HFONT CreateWindowFont(int dpi) {
  // Where "MS Sans Serif" is missing the system's font mapper picks the nearest sans serif.
  return CreateFontAt(dpi, TFontFit{});
}

HFONT CreateWindowFont(int dpi, const TResolvedLayout& layout) {
  const TFont natural(CreateWindowFont(dpi));
  const TFontFit fit = FitWindowFont(FaceName(natural.Get()), FixedLabels(layout), TScale{dpi},
                                     TFontAdjustment::Size, [dpi](std::string_view text, TFontFit candidate) {
                                       const TFont font(CreateFontAt(dpi, candidate));
                                       return static_cast<double>(DrawnTextWidth(font.Get(), text));
                                     });
  return CreateFontAt(dpi, fit);
}

TForm1::TForm1(const TWindowEdition& edition, const TWindowServices& services)
    : services_(services), presenter_(edition, services.Locale, *services.Files, *this) {}

TForm1::~TForm1() {
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
}

HWND TForm1::Control(std::string_view name) const {
  for (const TPlacedControl& control : controls_)
    if (control.Row.Name == name) return control.Handle;
  return nullptr;
}

bool TForm1::Create(HWND owner) {
  if (!RegisterClasses(WindowProc)) return false;
  scale_ = TScale{SystemDpi()};
  font_ = TFont(CreateWindowFont(scale_.Dpi, presenter_.Layout()));

  constexpr DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  constexpr DWORD exStyle = WS_EX_CONTROLPARENT;
  const TPixelSize clientSize = presenter_.Layout().ClientSize;
  RECT outer{0, 0, Scaled(clientSize.Width), Scaled(clientSize.Height)};
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const TRect place = CentredIn(TRect{work.left, work.top, work.right - work.left, work.bottom - work.top},
                                TPixelSize{outer.right - outer.left, outer.bottom - outer.top});
  CreateWindowExW(exStyle, kFormClass, Wide(presenter_.Edition().StoredCaption).c_str(), style, place.Left, place.Top,
                  place.Width, place.Height, owner, nullptr, GetModuleHandleW(nullptr), this);
  return window_ != nullptr;
}

TForm1* TForm1::FromHandle(HWND window) {
  if (window == nullptr) return nullptr;
  wchar_t kind[32] = {};
  GetClassNameW(window, kind, 32);
  if (lstrcmpW(kind, kFormClass) != 0) return nullptr;
  return reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

bool TForm1::PreTranslate(const MSG& message) {
  // Keys with Alt come as system keys (Alt+Down on the picker among them).
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  // The picker's calendar is a window of its own while it is dropped down.
  if (const HWND calendar = dtp_1 ? dtp_1.Calendar() : nullptr;
      calendar && dtp_1.CalendarOpen() && (message.hwnd == calendar || IsChild(calendar, message.hwnd)))
    return presenter_.CalendarKeyPressed(KeyPressOf(message.wParam, message.lParam));
  if (message.hwnd != window_ && !IsChild(window_, message.hwnd)) return false;
  return presenter_.KeyPressed(KeyPressOf(message.wParam, message.lParam));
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
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code == NM_CUSTOMDRAW && header->hwndFrom == chk_1.Handle())
        return OnCheckBoxDraw(*reinterpret_cast<const NMCUSTOMDRAW*>(lParam));
      break;
    }
    case WM_ACTIVATE:
      if (HIWORD(wParam) != 0) break;  // minimised: the system decides
      OnActivate(LOWORD(wParam) != WA_INACTIVE);
      return 0;
    case WM_SETFOCUS:
      // The window itself never keeps the focus: it goes on to the control that had it.
      presenter_.WindowActivated();
      return 0;
    case WM_SYSCOMMAND:
      // Minimising the form minimises the program: its entry on the task bar is the owner's.
      if ((wParam & 0xFFF0) == SC_MINIMIZE && GetWindow(window_, GW_OWNER)) {
        ShowWindow(GetWindow(window_, GW_OWNER), SW_MINIMIZE);
        return 0;
      }
      break;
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

void TForm1::OnCommand(int id, int code, HWND from) {
  // Keys never come here as commands: the input table routes Enter and Escape before the
  // system's dialog handling could turn them into IDOK and IDCANCEL.
  if (from == nullptr || code != BN_CLICKED) return;
  const TControlRow* row = ControlById(presenter_.Layout(), id);
  if (row && Control(row->Name) == from) presenter_.Clicked(row->Name, chk_1.IsChecked());
}

void TForm1::OnActivate(bool active) {
  if (active) {
    presenter_.WindowActivated();
    return;
  }
  presenter_.WindowDeactivated();
}

void TForm1::OnSize(int width, int height) {
  if (!pnl_1 || !pnl_2) return;
  const TPanelRects panels = PanelRects(presenter_.Layout(), TPixelSize{width, height}, scale_);
  pnl_1.Place(panels.Top.Left, panels.Top.Top, panels.Top.Width, panels.Top.Height);
  pnl_2.Place(panels.Work.Left, panels.Work.Top, panels.Work.Width, panels.Work.Height);
}

LRESULT TForm1::OnCheckBoxDraw(const NMCUSTOMDRAW& draw) {
  // The system puts its focus mark around the text as its advance widths measure it, and Wine
  // draws the glyphs further than that: the mark stopped short of the last letters. The box draws
  // its own mark instead, from the left of its text to its right edge, which is past all its text
  // (TextSize).
  if (draw.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYPOSTPAINT | CDRF_SKIPPOSTPAINT;
  if (draw.dwDrawStage != CDDS_POSTPAINT || GetFocus() != chk_1.Handle()) return CDRF_DODEFAULT;
  if ((SendMessageW(chk_1.Handle(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) != 0) return CDRF_DODEFAULT;
  RECT mark{};
  GetClientRect(chk_1.Handle(), &mark);
  mark.left = std::min<LONG>(mark.right, GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE) - 1);
  DrawFocusRect(draw.hdc, &mark);
  return CDRF_DODEFAULT;
}

void TForm1::ReportFailure(std::string_view failureText) { presenter_.ReportFailure(failureText); }

void TForm1::BuildControls() {
  // The order of making is the order Tab follows.
  const TResolvedLayout& layout = presenter_.Layout();
  const std::vector<const TControlRow*> order = CreationOrder(layout);
  controls_.reserve(order.size());
  for (const TControlRow* row : order) {
    const HWND control = BuildControl(*row, ControlId(layout, row->Name));
    controls_.push_back({*row, control});
    if (row->Name == "pnl_1") pnl_1 = TWindow(control);
    if (row->Name == "pnl_2") pnl_2 = TWindow(control);
  }
  chk_1 = TCheckBox(Control("chk_1"));
  dtp_1 = TDatePicker(Control("dtp_1"));
}

HWND TForm1::BuildControl(const TControlRow& row, int id) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const HWND parent = row.Place == TPlace::Window     ? window_
                      : row.Place == TPlace::TopPanel ? pnl_1.Handle()
                                                      : pnl_2.Handle();
  const std::wstring text = Wide(row.Text);
  const wchar_t* windowClass = L"STATIC";
  DWORD style = WS_CHILD | WS_VISIBLE;
  DWORD exStyle = 0;
  switch (row.Kind) {
    case TControlKind::Panel:
      windowClass = kPanelClass;
      // A panel holds tab stops: Tab and the dialog keys go into it.
      style = WS_CHILD | WS_CLIPSIBLINGS | (ShownAtStart(row) ? WS_VISIBLE : 0);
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
  TWindow(control).SetFont(font_.Get());
  PlaceControl(row, control, false);
  // The fields and the picker are named by the label beside them (made just before them, as the
  // system's rule asks), and say so themselves where the system reads a name another way.
  if (row.Kind == TControlKind::DatePicker || row.Kind == TControlKind::NumberField)
    NameForScreenReaders(control, Wide(AccessibleName(presenter_.Layout(), row)));
  // The file buttons keep their names and say their path as their description.
  if (row.Name == PathButton(TRole::SourcePath) || row.Name == PathButton(TRole::DestinationPath)) {
    NameForScreenReaders(control, Wide(AccessibleName(presenter_.Layout(), row)));
    DescribeForScreenReaders(control, Wide(presenter_.Layout().Placeholder));
  }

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
          ed_[i] = std::make_unique<TNumberField>(control, separators, presenter_.StartValue(row));
      break;
    }
    case TControlKind::Log:
      mmo_1 = std::make_unique<TLogView>(control, presenter_.LogLines(), presenter_.Layout().LogWraps);
      TWindow(control).SetFont(font_.Get());
      break;
    default:
      break;
  }
  return control;
}

TPixelSize TForm1::TextSize(const TControlRow& row, HWND control) const {
  const bool label = row.Kind == TControlKind::Label || row.Kind == TControlKind::WrappingLabel;
  if (!label && row.Kind != TControlKind::CheckBox) return {};
  // Measured on the control's own device context with the font it draws with, with the flags
  // of its own drawing, so that the size is the one its text takes on the screen.
  const TWindowDC dc(control);
  const TSelection font(dc.Get(), font_.Get());
  const std::wstring text = TWindow(control).Text();
  RECT needed{0, 0, row.Kind == TControlKind::WrappingLabel ? Scaled(row.Width) : 0, 0};
  const UINT format = DT_CALCRECT | DT_LEFT | DT_EXPANDTABS | DT_NOPREFIX |
                      (row.Kind == TControlKind::WrappingLabel ? DT_WORDBREAK : DT_SINGLELINE);
  DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &needed, format);
  int width = needed.right - needed.left;
  const int height = needed.bottom - needed.top;
  if (row.Kind == TControlKind::Label && !text.empty())
    width = std::max(width, DrawnTextWidth(control, width, std::max(height, Scaled(row.Height))));
  if (row.Kind == TControlKind::CheckBox) {
    width += GetSystemMetrics(SM_CXMENUCHECK) + 2 * GetSystemMetrics(SM_CXEDGE);
    // The box as it draws itself, its check and its text, and a pixel for its focus mark beyond:
    // where the glyphs go further than the advance widths (Wine), the drawing is the wider.
    width = std::max(width, DrawnTextWidth(control, width, std::max(height, Scaled(row.Height))) + 2);
  }
  return TPixelSize{width, height};
}

void TForm1::PlaceControl(const TControlRow& row, HWND control, bool redraw) const {
  const TRect rect = ControlRect(row, scale_, TextSize(row, control));
  TWindow(control).Place(rect.Left, rect.Top, rect.Width, rect.Height, redraw);
}

void TForm1::ClearLog() { mmo_1->Follow(TLogChange::Lines); }

void TForm1::ShowLogLines(const TLogLines&) { mmo_1->Follow(TLogChange::Lines); }

void TForm1::ShowLogEnd() { mmo_1->Follow(TLogChange::End); }

TCalendarDate TForm1::CutoffDate() const { return CalendarDate(dtp_1.Time()); }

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
  DescribePathButton(row->Role, Wide(utf8Path));
  PlaceControl(*row, control, true);
  // Measuring widened the label without drawing it (DrawnTextWidth), and a label that then shrinks
  // to its place draws only what its text change marked: all of it is drawn anew.
  TWindow(control).Redraw();
}

std::optional<std::string> TForm1::ChooseFile(std::string_view utf8InitialFile) {
  const std::optional<std::wstring> chosen = services_.Chooser->Choose(window_, Wide(utf8InitialFile));
  if (!chosen) return std::nullopt;
  return Utf8(*chosen);
}

void TForm1::OpenGuide() { win32::OpenGuide(window_); }

void TForm1::OpenCalendar() {
  if (dtp_1.CalendarOpen()) return;
  // Windows' picker drops its calendar down for F4 itself; Wine's only for a click on its button,
  // at the right end of the picker, which Windows' takes the same way.
  SendMessageW(dtp_1.Handle(), WM_KEYDOWN, VK_F4, 0);
  if (dtp_1.CalendarOpen()) return;
  RECT client{};
  GetClientRect(dtp_1.Handle(), &client);
  const LPARAM button = MAKELPARAM(std::max(0L, client.right - 6), client.bottom / 2);
  SendMessageW(dtp_1.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, button);
  SendMessageW(dtp_1.Handle(), WM_LBUTTONUP, 0, button);
}

void TForm1::CloseCalendar() {
  if (!dtp_1.CalendarOpen()) return;
  // Windows' picker closes its calendar on this message; Wine's knows no such message and closes it
  // when it takes the focus back from it.
  SendMessageW(dtp_1.Handle(), DTM_CLOSEMONTHCAL, 0, 0);
  if (dtp_1.CalendarOpen()) SetFocus(dtp_1.Handle());
}

void TForm1::DescribePathButton(TRole pathRole, const std::wstring& text) const {
  DescribeForScreenReaders(Control(PathButton(pathRole)), text);
}

void TForm1::RateFieldKey(std::size_t index, const TKeyPress& key) {
  assert(index < ed_.size() && ed_[index] && "a key for a field the edition lacks");
  ed_[index]->Key(key);
}

TExtended TForm1::RuleFieldValue(std::size_t index) {
  assert(index < ed_.size() && ed_[index] && "asked for a field the edition lacks");
  return ed_[index]->ValueNow();
}

std::string TForm1::FocusedControl() const {
  std::vector<std::string_view> chain;
  for (HWND part = GetFocus(); part != nullptr && part != window_; part = GetParent(part))
    for (const TPlacedControl& control : controls_)
      if (control.Handle == part) chain.push_back(control.Row.Name);
  const TControlRow* control = OwningControl(presenter_.Layout(), chain);
  return control ? std::string(control->Name) : std::string();
}

void TForm1::FocusControl(std::string_view name) {
  const HWND control = Control(name);
  // While the window is not active the presenter keeps the name for its next activation.
  if (control != nullptr && GetActiveWindow() == window_ && IsWindowVisible(control)) SetFocus(control);
}

}  // namespace tolmar::win32
