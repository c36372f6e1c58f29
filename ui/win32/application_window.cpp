// The application window: the task bar's entry of the program, which owns the form.
#include "ui/win32/application_window.h"

#include "ui/win32/controls.h"

namespace tolmar::win32 {

namespace {

constexpr wchar_t kApplicationClass[] = L"TolmarApplication";

}  // namespace

LRESULT CALLBACK TApplicationWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS: {
      // Chosen on the task bar: the form (or the box over it) takes over.
      const HWND popup = GetLastActivePopup(window);
      if (popup != window && IsWindowEnabled(popup)) SetActiveWindow(popup);
      return 0;
    }
    case WM_CLOSE: {
      // "Close window" on the task bar closes the form, which ends the program.
      const HWND popup = GetLastActivePopup(window);
      if (popup != window) PostMessageW(popup, WM_CLOSE, 0, 0);
      return 0;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TApplicationWindow::~TApplicationWindow() {
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
}

bool TApplicationWindow::Create(const std::wstring& applicationTitle) {
  if (!RegisterWindowClass({.Name = kApplicationClass, .Procedure = WindowProc, .ProgramIcon = true})) return false;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // No area: only its entry on the task bar is ever seen. It sits in the middle of the screen,
  // where the boxes that have no other owner come up.
  const int left = GetSystemMetrics(SM_CXSCREEN) / 2;
  const int top = GetSystemMetrics(SM_CYSCREEN) / 2;
  window_ = CreateWindowExW(0, kApplicationClass, applicationTitle.c_str(),
                            WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, left, top, 0, 0,
                            nullptr, nullptr, instance, nullptr);
  if (window_ == nullptr) return false;
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  return true;
}

}  // namespace tolmar::win32
