// The check window of tolmar-check, "Sprawdzanie plików Tolmar", drawn with the system's own
// controls: a list of a folder's files with the converter each goes with, the inputs of the check,
// the selected file's report, and the buttons that open a file's converter and compare a
// converted file. What it does is TCheckPresenter's; this only draws and forwards.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/user_locale.h"
#include "ui/model/check_presenter.h"
#include "ui/win32/controls.h"
#include "ui/win32/number_field.h"

namespace tolmar::win32 {

// The folder and file dialogs of the check window; the tests hand in their own.
class ICheckDialogs {
 public:
  virtual ~ICheckDialogs() = default;
  // The chosen folder, or nullopt when the user cancelled.
  virtual std::optional<std::wstring> ChooseFolder(HWND owner, const std::wstring& initialFolder) = 0;
  // A converted file to compare, or nullopt when the user cancelled.
  virtual std::optional<std::wstring> ChooseFile(HWND owner, const std::wstring& initialFolder) = 0;
};

// IFileOpenDialog picking a folder (SHBrowseForFolderW where the system lacks it), and
// GetOpenFileNameW for a file that must exist.
class TSystemCheckDialogs final : public ICheckDialogs {
 public:
  std::optional<std::wstring> ChooseFolder(HWND owner, const std::wstring& initialFolder) override;
  std::optional<std::wstring> ChooseFile(HWND owner, const std::wstring& initialFolder) override;
};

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
};

// The controls' ids, for the tests and the one switch of commands; clear of IDOK and IDCANCEL.
enum TCheckControl : int {
  kFolderButton = 100,
  kFolderPath,
  kRescanButton,
  kCutoffLabel,
  kCutoffDate,
  kRuleLabel1,
  kRuleField1,
  kRuleLabel2,
  kRuleField2,
  kRuleLabel3,
  kRuleField3,
  kRuleLabel4,
  kRuleField4,
  kForeignLine,
  kForeignToggle,
  kFileList,
  kDetailPanel,
  kDetail,
  kProgress,
  kCancelButton,
  kStatus,
  kOpenButton,
  kCompareButton,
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
  HWND Control(TCheckControl id) const;
  TCheckPresenter& Presenter() { return presenter_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCreate();
  void OnCommand(int id, int code);
  LRESULT OnNotify(const NMHDR& header);
  void OnSize(int width, int height);
  void OnDropFiles(HDROP drop);
  void OnDestroy();
  void RunPostedTasks();

  void BuildControls();
  HWND Make(const wchar_t* windowClass, TCheckControl id, DWORD style, DWORD exStyle = 0, const std::wstring& text = {},
            HWND parent = nullptr);
  void BuildColumns();
  // The text's width and height in the window's font.
  SIZE TextSize(const std::wstring& text) const;
  // The average character's width and the line's height in the window's font.
  SIZE Character() const;
  int ButtonWidth(HWND button) const;
  void Layout();

  void ShowRows();
  void ShowSelection();
  void ShowSortArrow();
  void ShowInputs();
  void ShowButtons();
  // The table's name of the control with the focus; empty when none of them has it.
  std::string_view FocusedName() const;
  void ReportFailure(std::string_view failureText);

  // ICheckView
  void PostToWindow(std::function<void()> task) override;
  void Changed(TCheckPart part) override;
  std::optional<std::string> ChooseFolder(std::string_view initialFolder) override;
  std::optional<std::string> ChooseConvertedFile(std::string_view initialFolder) override;
  bool StartProgram(const std::filesystem::path& program) override;
  void SetClipboardText(std::string_view utf8Text) override;
  void RememberFolder(std::string_view utf8Path) override;
  void OpenGuide() override;
  std::optional<TExtended> RuleFieldValue(std::size_t index) override;

  TCheckServices services_;
  HWND window_ = nullptr;
  // The window the worker threads post to; null once it is going away.
  std::atomic<HWND> postTarget_ = nullptr;
  int dpi_ = 96;
  int neededWidth_ = 0;       // the client width the inputs' row needs
  HWND lastFocus_ = nullptr;  // the control that had the focus when the window was left
  TFont font_;
  TFont fixedFont_;
  std::array<std::unique_ptr<TNumberField>, 4> ruleFields_;
  std::wstring cellText_;          // the text a list cell hands the list, kept until it asks again
  bool syncingSelection_ = false;  // the list's selection is being set from the presenter
  // Last: its work ends first when the window goes.
  TCheckPresenter presenter_;
};

// The window's message loop step: the presenter's keys first (PreTranslate), the dialog handling
// (Tab, Shift+Tab, Space and Enter on buttons) next, then the usual translation and dispatch.
void DispatchCheckMessage(HWND window, MSG& message);

}  // namespace tolmar::win32
