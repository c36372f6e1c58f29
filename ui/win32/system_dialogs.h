// The system's boxes and open-file dialog as the window uses them, behind interfaces that the
// window tests answer themselves.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "engine/file_pair_checks.h"

namespace tolmar::win32 {

// The checks' boxes ("Błąd", "Pytanie"), the notices and the standard error report.
class IWindowBoxes : public IMessageBoxes {
 public:
  // The window the boxes belong to; they are modal to it.
  virtual void SetOwner(HWND owner) = 0;
  // A notice: the application title as caption, no icon, one OK.
  virtual void ShowNotice(std::string_view utf8Text) = 0;
  // The standard error report of a failure's text (the full-stop rule is applied here).
  virtual void ShowErrorReport(std::string_view failureText) = 0;
};

// od_1: one dialog that keeps the last accepted file name.
class IFileChooser {
 public:
  virtual ~IFileChooser() = default;
  // Opens the dialog on lastChosen (empty: nothing filled in); the full path of the accepted
  // file, or nullopt when the user cancelled.
  virtual std::optional<std::wstring> Choose(HWND owner, const std::wstring& lastChosen) = 0;
};

// MessageBoxW with the boxes' own captions, icons and buttons.
class TSystemBoxes final : public IWindowBoxes {
 public:
  explicit TSystemBoxes(std::wstring applicationTitle) : title_(std::move(applicationTitle)) {}
  void SetOwner(HWND owner) override { owner_ = owner; }
  TBoxAnswer Show(const TMessageBox& box) override;
  void ShowNotice(std::string_view utf8Text) override;
  void ShowErrorReport(std::string_view failureText) override;

 private:
  std::wstring title_;
  HWND owner_ = nullptr;
};

// GetOpenFileNameW: no filter, no title of its own, read-only box hidden, resizable, and a
// typed name of a file that does not exist is taken as it is.
class TSystemFileChooser final : public IFileChooser {
 public:
  std::optional<std::wstring> Choose(HWND owner, const std::wstring& lastChosen) override;
};

// The program file's full name, as the system reports it.
std::wstring ProgramFilePath();

// The style flags of each kind of box, in one place for the program and its tests.
UINT MessageBoxStyle(const TMessageBox& box);
inline constexpr UINT kNoticeStyle = MB_OK | MB_APPLMODAL | MB_SETFOREGROUND;
inline constexpr UINT kErrorReportStyle = MB_OK | MB_ICONSTOP | MB_APPLMODAL | MB_SETFOREGROUND;

}  // namespace tolmar::win32

namespace tolmar::win32 {

// The application title of a program file: its name without folder and without everything
// from the first full stop on, every character after the first in lower case.
std::wstring ApplicationTitleOf(std::wstring_view programFilePath);

}  // namespace tolmar::win32
