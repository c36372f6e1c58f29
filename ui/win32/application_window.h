// The application window: the program's entry on the task bar, carrying the application title, and
// the owner of the form.
#pragma once

#include <windows.h>

#include <string>

namespace tolmar::win32 {

// A window with the application title and no area of its own, shown so that the task bar lists the
// program under its title; the form it owns is listed no more. Activating it (from the task bar)
// activates the form; minimising the form minimises it, which hides the form with it, and
// restoring it brings the form back.
class TApplicationWindow {
 public:
  TApplicationWindow() = default;
  TApplicationWindow(const TApplicationWindow&) = delete;
  TApplicationWindow& operator=(const TApplicationWindow&) = delete;
  ~TApplicationWindow();

  // False when the system refused to create it.
  bool Create(const std::wstring& applicationTitle);
  HWND Handle() const { return window_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
};

}  // namespace tolmar::win32
