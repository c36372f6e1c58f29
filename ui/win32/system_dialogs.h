// The system's boxes and open-file dialog as the window uses them; the window tests hand in
// their own, which answer without any box on the screen.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "ui/model/form1_presenter.h"

namespace tolmar::win32 {

// The boxes over one window, modal to it.
class IWin32Boxes : public IWindowBoxes {
 public:
  // The window the boxes belong to.
  virtual void SetOwner(HWND owner) = 0;
};

// od_1: opens on the file chosen last.
class IFileChooser {
 public:
  virtual ~IFileChooser() = default;
  // The accepted file's name as the dialog gives it, or nullopt when the user cancelled.
  virtual std::optional<std::wstring> Choose(HWND owner, const std::wstring& initialFile) = 0;
};

// MessageBoxW with the boxes' own captions, icons and buttons; notices and the standard error
// report are captioned with the application title.
class TSystemBoxes final : public IWin32Boxes {
 public:
  explicit TSystemBoxes(std::wstring applicationTitle) : title_(std::move(applicationTitle)) {}
  void SetOwner(HWND owner) override { owner_ = owner; }
  TBoxAnswer Show(const TMessageBox& box) override;
  void ShowNotice(std::string_view utf8Text) override;
  void ShowStandardErrorReport(std::string_view utf8ReportText) override;

 private:
  std::wstring title_;
  HWND owner_ = nullptr;
};

// GetOpenFileNameW: no filter, no title of its own, read-only box hidden, resizable, and a
// typed name of a file that does not exist is taken as it is.
class TSystemFileChooser final : public IFileChooser {
 public:
  std::optional<std::wstring> Choose(HWND owner, const std::wstring& initialFile) override;
};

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
// GetOpenFileNameW for a file that must exist; their titles are the check window's.
class TSystemCheckDialogs final : public ICheckDialogs {
 public:
  std::optional<std::wstring> ChooseFolder(HWND owner, const std::wstring& initialFolder) override;
  std::optional<std::wstring> ChooseFile(HWND owner, const std::wstring& initialFolder) override;
};

// The program file's full name, as the platform layer reads it (ProgramFile).
std::wstring ProgramFilePath();
// The application title of a program file (folder and all), by the model's rule and the system's lower case.
std::wstring ApplicationTitleOf(std::wstring_view programFilePath);

// The style flags of the checks' boxes.
UINT MessageBoxStyle(const TMessageBox& box);

}  // namespace tolmar::win32
