// The check window of tolmar-check drawn with the system's own controls, made from the check
// window's table (check_layout.h): a list of a folder's files with the converter each goes with,
// the inputs of the check, the selected file's report, and the buttons that open a file's
// converter and compare a converted file. What it does is TCheckPresenter's; this only draws and forwards.
#pragma once

#include <windows.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/user_locale.h"
#include "ui/model/check_layout.h"
#include "ui/model/check_presenter.h"
#include "ui/win32/controls.h"
#include "ui/win32/guide_key.h"
#include "ui/win32/number_field.h"
#include "ui/win32/system_dialogs.h"
#include "ui/win32/system_services.h"
#include "ui/win32/text.h"

namespace tolmar::win32 {

// Where the folder scanned last is kept: HKEY_CURRENT_USER\kCheckSettingsKey, value Folder.
inline constexpr wchar_t kCheckSettingsKey[] = L"Software\\Tolmar Converters\\tolmar-check";
inline constexpr wchar_t kCheckFolderValue[] = L"Folder";

// What the check window uses of the system besides its controls.
struct TCheckServices {
  ICheckWork* Work = nullptr;
  ICheckDialogs* Dialogs = nullptr;
  TUserLocale Locale;
  // This program's own file: the converters lie beside it.
  std::filesystem::path ProgramFile;
  // The key under HKEY_CURRENT_USER that keeps the folder (the tests use one of their own).
  std::wstring SettingsKey = kCheckSettingsKey;
  // F1's guide (the tests count it instead).
  void (*OpenGuide)(HWND owner) = win32::OpenGuide;
};

class TCheckWindow final : private ICheckView {
 public:
  explicit TCheckWindow(const TCheckServices& services);
  TCheckWindow(const TCheckWindow&) = delete;
  TCheckWindow& operator=(const TCheckWindow&) = delete;
  ~TCheckWindow() override;

  // Creates the window with its controls, hidden and in the middle of the work area. False when
  // the system refused to create it.
  bool Create();
  HWND Handle() const { return window_; }
  // The check window whose window this is; nullptr for any other window.
  static TCheckWindow* FromHandle(HWND window);
  // The start: the paths given (command line), else the folder kept in the settings.
  void Start(const std::vector<std::wstring>& paths);
  // Every key pressed in the window goes to the presenter first, from the message loop before the
  // system's dialog handling. True when the key is done with.
  bool PreTranslate(const MSG& message);
  // The control of the table called name (its id: kFirstControlId on, in the table's order).
  HWND Control(std::string_view name) const;
  // What the table's sizes are measured with: the window's font on the screen at its density.
  const TCheckMeasures& Measures() const { return measures_; }
  TCheckPresenter& Presenter() { return presenter_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCreate();
  void OnCommand(int id, int code);
  LRESULT OnNotify(const NMHDR& header);
  void OnDropFiles(HDROP drop);
  void OnDestroy();

  void BuildControl(const TCheckRow& row);
  void Measure();
  void Layout();
  // The control of the table with the focus (or a part of it); nullptr when none of them has it.
  const TCheckRow* FocusedRow() const;
  // The focus where the presenter says it belongs, while the window is the active one.
  void PutFocus();
  // Each control enabled as the presenter says.
  void ShowStates();

  void ShowRows();
  void ShowSelection();
  void ReportFailure(std::string_view failureText);

  // ICheckView: what the presenter asks of the window, most of it the system's own calls.
  void Changed(TCheckPart part) override;
  void PostToWindow(std::function<void()> task) override { tasks_.Post(std::move(task)); }
  bool StartProgram(const std::filesystem::path& program) override { return win32::StartProgram(program); }
  void SetClipboardText(std::string_view utf8Text) override { win32::SetClipboardText(window_, Wide(utf8Text)); }
  void OpenGuide() override { services_.OpenGuide(window_); }
  void RememberFolder(std::string_view utf8Path) override {
    SetUserSetting(services_.SettingsKey, kCheckFolderValue, Wide(utf8Path));
  }
  std::optional<std::string> ChooseFolder(std::string_view initialFolder) override;
  std::optional<std::string> ChooseConvertedFile(std::string_view initialFolder) override;
  std::optional<TExtended> RuleFieldValue(std::size_t index) override;

  TCheckServices services_;
  HWND window_ = nullptr;
  // The worker threads' results for the window; closed once it is going away.
  TPostedTasks tasks_;
  TFont font_;
  TFont fixedFont_;
  TCheckMeasures measures_;
  TListView list_;
  std::array<std::unique_ptr<TNumberField>, 4> ruleFields_;
  bool syncingSelection_ = false;  // the list's selection is being set from the presenter
  // Last: its work ends first when the window goes.
  TCheckPresenter presenter_;
};

// The window's message loop step: the presenter's keys first (PreTranslate), the dialog handling
// (Tab, Shift+Tab, Space and Enter on buttons) next, then the usual translation and dispatch.
void DispatchCheckMessage(HWND window, MSG& message);

}  // namespace tolmar::win32
