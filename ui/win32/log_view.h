// mmo_1 drawn with Win32: a window class of its own over the log's lines that lays out and paints
// only the lines in sight.
#pragma once

#include <windows.h>

#include <string>

#include "ui/model/log_lines.h"
#include "ui/model/log_view_state.h"

namespace tolmar::win32 {

// The window class of the log. A window of it is created by the form like any control
// (CreateWindowEx with this class) and then attached to a TLogView, which answers its messages.
inline constexpr wchar_t kLogViewClass[] = L"TolmarLog";

// Paints the lines TLogViewState puts in sight and hands it the keys, the mouse, the wheel and the
// scroll bar; what they do is the state's (the clipboard gets lines joined by CR LF). To screen readers (through
// the system's proxy of an edit control) and to WM_GETTEXT it is a read-only multi-line edit whose
// text is the lines joined by CR LF, and EM_GETLINECOUNT answers the number of lines, as the memo
// it replaces did.
class TLogView {
 public:
  // Registers the class once per program; false when the system refused.
  static bool Register();

  TLogView(HWND window, const TLogLines& lines, bool wordWrap);
  TLogView(const TLogView&) = delete;
  TLogView& operator=(const TLogView&) = delete;
  ~TLogView();

  HWND Handle() const { return window_; }
  const TLogViewState& State() const { return state_; }
  bool WordWrap() const { return wordWrap_; }
  int RowHeight() const { return lineHeight_; }
  // The lines were emptied or grew, or the end is to be in sight.
  void Follow(TLogChange change);
  // The lines joined by CR LF, as the clipboard and WM_GETTEXT get them.
  std::wstring Text(std::size_t first, std::size_t last) const;
  // Where a line in sight is drawn (client coordinates); empty when it is not in sight.
  RECT LineRect(std::size_t line) const;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnPaint();
  void OnVScroll(int code);
  void SetFont(HFONT font);
  void UpdateRoom();
  void Refresh();
  void CopySelection();
  int RowsOf(std::size_t line) const;
  int TextWidth() const;
  LRESULT WholeText(WPARAM capacity, wchar_t* buffer) const;
  std::size_t WholeTextLength() const;

  HWND window_;
  const TLogLines& lines_;
  const bool wordWrap_;
  TLogViewState state_;
  HFONT font_ = nullptr;
  int lineHeight_ = 13;
};

}  // namespace tolmar::win32
