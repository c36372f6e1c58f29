// Thin wrappers over the handles of the system's controls, one message per method, and RAII for
// the GDI objects and handles the window keeps.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <utility>

#include "engine/packed_date.h"

namespace tolmar::win32 {

// A window class of the program's own, registered once per program by RegisterWindowClass.
struct TWindowClass {
  const wchar_t* Name = nullptr;
  WNDPROC Procedure = nullptr;
  UINT Style = 0;
  LPCWSTR Cursor = nullptr;  // a system cursor (IDC_…); none: the class sets none
  int Background = -1;       // a system colour (COLOR_…); -1: none
  bool ProgramIcon = false;  // the program's icon (resource 1)
};
// False when the system refused it; a class already registered is left as it is.
bool RegisterWindowClass(const TWindowClass& kind);

// Any window or control. The wrapper does not own the handle: the window that created the
// control destroys it with itself.
class TWindow {
 public:
  TWindow() = default;
  explicit TWindow(HWND handle) : handle_(handle) {}
  HWND Handle() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

  void SetText(const std::wstring& text) { Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())); }
  int TextLength() const { return static_cast<int>(Send(WM_GETTEXTLENGTH)); }
  std::wstring Text() const;
  void SetFont(HFONT font) { Send(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE); }
  void SetRedraw(bool redraw) { Send(WM_SETREDRAW, redraw ? TRUE : FALSE); }
  void Show(bool visible) { ShowWindow(handle_, visible ? SW_SHOW : SW_HIDE); }
  bool IsVisible() const { return IsWindowVisible(handle_) != FALSE; }
  void Place(int left, int top, int width, int height, bool redraw = true) {
    MoveWindow(handle_, left, top, width, height, redraw ? TRUE : FALSE);
  }
  // The whole of the control drawn again, whatever part of it the system thinks is still right.
  void Redraw() { InvalidateRect(handle_, nullptr, TRUE); }
  // The control's rectangle in its parent's client coordinates.
  RECT RectInParent() const;

 protected:
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendMessageW(handle_, message, wParam, lParam);
  }

 private:
  HWND handle_ = nullptr;
};

class TButton : public TWindow {
 public:
  using TWindow::TWindow;
  void Click() { Send(BM_CLICK); }
};

class TCheckBox : public TButton {
 public:
  using TButton::TButton;
  bool IsChecked() const { return Send(BM_GETCHECK) == BST_CHECKED; }
};

class TEdit : public TWindow {
 public:
  using TWindow::TWindow;
  // 0 lifts the limit: the largest text the control can hold.
  void SetLimitText(UINT limit) { Send(EM_SETLIMITTEXT, limit); }
  void SetSel(int start, int end) { Send(EM_SETSEL, static_cast<WPARAM>(start), end); }
  void SelectAll() { SetSel(0, -1); }
  std::pair<int, int> Sel() const;
  void ReplaceSel(const std::wstring& text) { Send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str())); }
  void ScrollCaret() { Send(EM_SCROLLCARET); }
  int LineCount() const { return static_cast<int>(Send(EM_GETLINECOUNT)); }
};

class TDatePicker : public TWindow {
 public:
  using TWindow::TWindow;
  SYSTEMTIME Time() const;
  void SetTime(const SYSTEMTIME& time) { Send(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time)); }
  void SetFormat(const std::wstring& format) { Send(DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(format.c_str())); }
  // The calendar that drops down from the picker: Windows makes it as it drops down, Wine keeps
  // one hidden. Open: there and shown.
  HWND Calendar() const { return reinterpret_cast<HWND>(Send(DTM_GETMONTHCAL)); }
  bool CalendarOpen() const { return Calendar() != nullptr && IsWindowVisible(Calendar()); }
};

// A GDI object, deleted with its owner.
template <typename Handle>
class TGdiObject {
 public:
  TGdiObject() = default;
  explicit TGdiObject(Handle handle) : handle_(handle) {}
  TGdiObject(const TGdiObject&) = delete;
  TGdiObject& operator=(const TGdiObject&) = delete;
  TGdiObject(TGdiObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  TGdiObject& operator=(TGdiObject&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  ~TGdiObject() {
    if (handle_) DeleteObject(handle_);
  }
  Handle Get() const { return handle_; }

 private:
  Handle handle_ = nullptr;
};
using TFont = TGdiObject<HFONT>;

// A window's device context for drawing or measuring, released on leaving the scope.
class TWindowDC {
 public:
  explicit TWindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  TWindowDC(const TWindowDC&) = delete;
  TWindowDC& operator=(const TWindowDC&) = delete;
  ~TWindowDC() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  HDC Get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// An object selected into a device context; the previous one is put back on leaving the scope.
class TSelection {
 public:
  TSelection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  TSelection(const TSelection&) = delete;
  TSelection& operator=(const TSelection&) = delete;
  ~TSelection() { SelectObject(dc_, previous_); }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// The screen's dots per inch, 96 where the system does not say.
int SystemDpi();

// A calendar date as the system's date picker takes it, and the picker's date as a calendar date.
SYSTEMTIME SystemDate(TCalendarDate date);
TCalendarDate CalendarDate(const SYSTEMTIME& time);

}  // namespace tolmar::win32
