// Thin wrappers over the handles of the system's controls, one message per method, and RAII for
// the GDI objects and handles the window keeps.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
  void Show(bool visible) { ShowWindow(handle_, visible ? SW_SHOW : SW_HIDE); }
  void Enable(bool enabled) { EnableWindow(handle_, enabled ? TRUE : FALSE); }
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

// A list view's column headers.
class THeader : public TWindow {
 public:
  using TWindow::TWindow;
  int Count() const { return static_cast<int>(Send(HDM_GETITEMCOUNT)); }
  // The header item's HDF_ format flags (alignment, sort arrow).
  int Format(int column) const;
  void SetFormat(int column, int format);
  RECT ItemRect(int column) const;
};

// A report-view list with columns, its rows drawn from the owner's data (LVS_OWNERDATA: the list
// asks for each cell's text with LVN_GETDISPINFOW).
class TListView : public TWindow {
 public:
  using TWindow::TWindow;
  void SetExtendedStyle(DWORD style) { Send(LVM_SETEXTENDEDLISTVIEWSTYLE, style, static_cast<LPARAM>(style)); }
  void InsertColumn(int column, const std::wstring& title, int width, bool rightAligned);
  int ColumnWidth(int column) const { return static_cast<int>(Send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column))); }
  void SetColumnWidth(int column, int width) { Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), width); }
  void SetItemCount(std::size_t count) { Send(LVM_SETITEMCOUNT, count); }
  int ItemCount() const { return static_cast<int>(Send(LVM_GETITEMCOUNT)); }
  // The text the list shows in a cell.
  std::wstring ItemText(int row, int column) const;
  // The selected row; -1: none.
  int Selected() const { return static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); }
  // Selects and focuses row (-1: every row) or takes the selection and focus from it.
  void SetSelected(int row, bool selected);
  void EnsureVisible(int row) { Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE); }
  // Scrolls the rows by dx pixels across (a report view scrolls down by whole rows).
  void Scroll(int dx, int dy) { Send(LVM_SCROLL, static_cast<WPARAM>(dx), dy); }
  THeader Header() const { return THeader(reinterpret_cast<HWND>(Send(LVM_GETHEADER))); }
  // The sort arrow on column's header, and on no other.
  void ShowSortArrow(int column, bool ascending);

  // What a notification from the list says: the column whose header was clicked (LVN_COLUMNCLICK),
  // a change of a row's selection (LVN_ITEMCHANGED).
  static int ClickedColumn(const NMHDR& header) { return reinterpret_cast<const NMLISTVIEW&>(header).iSubItem; }
  static bool SelectionChanged(const NMHDR& header);
  // Answers the list's request for a cell's text (LVN_GETDISPINFOW) with text(row, column).
  static void GiveCellText(const NMHDR& header, const std::function<std::wstring(std::size_t, std::size_t)>& text);
};

// A click leaves the keyboard focus where it is: the control does all its own mouse handling (its
// pushed look, the capture, its notification) but the system refuses it the focus the click would
// give it. For as long as the control lives.
void KeepFocusOnClick(HWND control);

// A multi-line edit leaves Tab and Shift+Tab to the window's dialog handling, as every other
// control does: for a read-only text they have nothing to do. For as long as the edit lives.
void LeaveTabToTheDialog(HWND edit);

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

// The advance widths of texts drawn on one line in font, measured on one device context for all of
// them (a list's cells): far cheaper than TextInkWidth, and short of the ink by the pixel or two a
// renderer may put past the last advance.
class TTextExtents {
 public:
  explicit TTextExtents(HFONT font) : screen_(nullptr), selected_(screen_.Get(), font) {}
  int Width(std::wstring_view text) const;

 private:
  TWindowDC screen_;
  TSelection selected_;
};

// The pixels (0xRRGGBB, rows from the top) of a picture that draw makes on a 32-bit bitmap of
// width x height compatible with like's device (nullptr: the screen's); empty where none could be made.
std::vector<std::uint32_t> DrawnPixels(int width, int height, const std::function<void(HDC)>& draw,
                                       HWND like = nullptr);
// How far right ink reaches in such a picture: one past the rightmost pixel unlike background
// (0xRRGGBB; nullopt: unlike the picture's top right pixel); 0 where there is none.
int RightmostInk(int width, int height, const std::function<void(HDC)>& draw,
                 std::optional<std::uint32_t> background = std::nullopt, HWND like = nullptr);

// How far a text drawn on one line in font reaches: its advance widths, or further where the font's
// renderer puts a glyph's ink past its advance (Wine's does, by a pixel or two).
int TextInkWidth(HFONT font, std::wstring_view text);

// The system's message font at dpi, and a fixed-width font as high as font.
LOGFONTW MessageFont(int dpi);
HFONT CreateFixedFont(const LOGFONTW& font);

// The screen's dots per inch, 96 where the system does not say.
int SystemDpi();

// A calendar date as the system's date picker takes it, and the picker's date as a calendar date.
SYSTEMTIME SystemDate(TCalendarDate date);
TCalendarDate CalendarDate(const SYSTEMTIME& time);

}  // namespace tolmar::win32
