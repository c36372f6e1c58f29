// The main window TForm1 drawn with the system's own controls: panels, labels, check box,
// buttons, date picker, number fields and the log.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/platform/platform.h"
#include "ui/form1_layout.h"
#include "ui/win32/controls.h"
#include "ui/win32/number_field.h"
#include "ui/win32/system_dialogs.h"

namespace tolmar::win32 {

// What the window uses of the system besides its controls; the tests hand in their own.
struct TWindowServices {
  IWindowBoxes* Boxes = nullptr;
  IFileChooser* Chooser = nullptr;
  IFileServices* Files = nullptr;
  TUserLocale Locale;
};

// The log. The window does not repaint during a run, so lines are gathered and handed to the
// memo in batches; Flush() puts every gathered line into it and shows its end. Callers flush
// before anything that lets the user see the window (a box, a notice, the end of a run).
class TBatchedLog {
 public:
  void Attach(HWND memo) { memo_ = TEdit(memo); }
  void Clear();
  void Append(std::string_view utf8Line);
  void Flush();

 private:
  void Insert();

  TEdit memo_;
  std::wstring pending_;
  int pendingLines_ = 0;
  bool memoHasText_ = false;
};

class TForm1 {
 public:
  TForm1(const TWindowEdition& edition, const TWindowServices& services);
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;
  ~TForm1();

  // Creates the window with its controls, hidden and centred on the screen. False when the
  // system refused to create it.
  bool Create();
  HWND Handle() const { return window_; }
  // The control of that name in the layout table, or nullptr when the edition has none.
  HWND Control(std::string_view name) const;
  // A length of the layout tables (96 dots per inch) in the system's pixels.
  int Scaled(int length) const;

 private:
  struct TPlacedControl {
    TControlRow Row;
    HWND Handle = nullptr;
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool OnCreate();
  void OnCommand(int id, int code);
  void OnSize(int width, int height);
  void ReportFailure(std::string_view failureText);

  void BuildControls();
  HWND BuildControl(const TControlRow& row, int id);
  RECT ControlRect(const TControlRow& row, HWND control) const;
  int TextWidth(const std::wstring& text) const;
  void SetPathText(HWND label, const TControlRow& row, const std::wstring& path);
  void ChooseFile(HWND pathLabel);

  void FormCreate();
  void FormShow();
  void chk_1Click();
  void btn_1Click();
  void btn_2Click();
  void btn_3Click();

  const TWindowEdition edition_;
  const TResolvedLayout layout_;
  TWindowServices services_;
  int dpi_ = 96;
  TFont font_;
  HWND window_ = nullptr;
  std::vector<TPlacedControl> controls_;
  TWindow pnl_1;
  TWindow pnl_2;
  TCheckBox chk_1;
  TDatePicker dtp_1;
  HWND sourcePath_ = nullptr;
  HWND destinationPath_ = nullptr;
  std::unique_ptr<TNumberField> ed_1, ed_2, ed_3, ed_4;
  TBatchedLog log_;
  std::wstring lastChosenFile_;  // od_1's file name, kept between uses
  bool running_ = false;
};

// The font of the window: "MS Sans Serif" at 8 points for the given dots per inch.
HFONT CreateWindowFont(int dpi);

}  // namespace tolmar::win32
