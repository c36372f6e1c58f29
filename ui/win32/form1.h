// The main window TForm1 drawn with the system's own controls: panels, labels, check box,
// buttons, date picker, number fields and the log. It draws, reads its controls and forwards
// events; every decision is the presenter's.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/platform.h"
#include "ui/model/form1_presenter.h"
#include "ui/win32/controls.h"
#include "ui/win32/log_view.h"
#include "ui/win32/number_field.h"
#include "ui/win32/system_dialogs.h"

namespace tolmar::win32 {

// What the window uses of the system besides its controls; the tests hand in their own.
struct TWindowServices {
  IWin32Boxes* Boxes = nullptr;
  IFileChooser* Chooser = nullptr;
  IFileServices* Files = nullptr;
  TUserLocale Locale;
};

class TForm1 final : private IForm1View {
 public:
  TForm1(const TWindowEdition& edition, const TWindowServices& services);
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;
  ~TForm1() override;

  // Creates the window with its controls, hidden and centred on the screen, owned by owner (the
  // application window; nullptr: none). False when the system refused to create it.
  bool Create(HWND owner = nullptr);
  HWND Handle() const { return window_; }
  // The form whose window this is; nullptr for any other window.
  static TForm1* FromHandle(HWND window);
  // The view's input table for keys, for the message loop before the system's dialog handling:
  // every key pressed in the window goes to the presenter first. True when the key is done with.
  bool PreTranslate(const MSG& message);
  // The control of that name in the layout table, or nullptr when the edition has none.
  HWND Control(std::string_view name) const;
  // A length of the layout tables (96 dots per inch) in the system's pixels.
  int Scaled(int length) const { return scale_(length); }
  TScale Scale() const { return scale_; }
  // mmo_1.
  const TLogView& Log() const { return *mmo_1; }

 private:
  struct TPlacedControl {
    TControlRow Row;
    HWND Handle = nullptr;
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool OnCreate();
  void OnCommand(int id, int code, HWND from);
  void OnActivate(bool active);
  void OnSize(int width, int height);
  // chk_1's own drawing, for its focus mark (NM_CUSTOMDRAW); what the system is to draw itself.
  LRESULT OnCheckBoxDraw(const NMCUSTOMDRAW& draw);
  void ReportFailure(std::string_view failureText);

  void BuildControls();
  HWND BuildControl(const TControlRow& row, int id);
  void PlaceControl(const TControlRow& row, HWND control, bool redraw) const;
  // What the control's text needs, measured with the font and on the device that draw it.
  TPixelSize TextSize(const TControlRow& row, HWND control) const;
  // The path label's text as its button's description (PathButton).
  void DescribePathButton(TRole pathRole, const std::wstring& text) const;

  // IForm1View: what the presenter asks the window to draw or tell, the focus and the fields first.
  std::string FocusedControl() const override;
  void FocusControl(std::string_view name) override;
  void RateFieldKey(std::size_t index, const TKeyPress& key) override;
  TExtended RuleFieldValue(std::size_t index) override;
  void OpenGuide() override;
  void OpenCalendar() override;
  void CloseCalendar() override;
  std::optional<std::string> ChooseFile(std::string_view utf8InitialFile) override;
  void ShowPathText(TPathLabel label, std::string_view utf8Path) override;
  void ShowWorkPanel(bool visible) override;
  void SetCaption(std::string_view utf8Caption) override;
  void SetBusy(bool busy) override;
  TCalendarDate CutoffDate() const override;
  void SetCutoffDate(TCalendarDate date) override;
  void ClearLog() override;
  void ShowLogLines(const TLogLines& lines) override;
  void ShowLogEnd() override;
  TBoxAnswer Show(const TMessageBox& box) override { return services_.Boxes->Show(box); }
  void ShowNotice(std::string_view utf8Text) override { services_.Boxes->ShowNotice(utf8Text); }
  void ShowStandardErrorReport(std::string_view utf8ReportText) override {
    services_.Boxes->ShowStandardErrorReport(utf8ReportText);
  }

  TWindowServices services_;
  TForm1Presenter presenter_;
  TScale scale_;
  TFont font_;
  HWND window_ = nullptr;
  std::vector<TPlacedControl> controls_;
  TWindow pnl_1;
  TWindow pnl_2;
  TCheckBox chk_1;
  TDatePicker dtp_1;
  std::unique_ptr<TLogView> mmo_1;
  std::array<std::unique_ptr<TNumberField>, 4> ed_;  // ed_1 … ed_4
  bool busy_ = false;
};

// The font of the window: "MS Sans Serif" at 8 points for the given dots per inch.
HFONT CreateWindowFont(int dpi);
// That font for the window of layout: a substitute sized so that the labels' drawn texts measure
// the widths their tables give them (FitWindowFont); "MS Sans Serif" itself as it is.
HFONT CreateWindowFont(int dpi, const TResolvedLayout& layout);

}  // namespace tolmar::win32
