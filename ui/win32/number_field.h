// ed_1 … ed_4: a system edit control, subclassed so that it keeps a number with at most two decimals.
#pragma once

#include <windows.h>

#include <string>

#include "engine/extended.h"
#include "engine/remap.h"
#include "ui/win32/controls.h"

namespace tolmar::win32 {

// Without the focus the field shows its value with digit grouping; with the focus the plain
// editable text, empty for 0. A typed character is taken only if the text stays a number,
// otherwise the field beeps and nothing changes. Escape puts back the last accepted value,
// which is taken from the text when the field loses the focus or Enter is pressed.
class TNumberField {
 public:
  TNumberField(HWND edit, const TNumberSeparators& separators, TExtended value);
  TNumberField(const TNumberField&) = delete;
  TNumberField& operator=(const TNumberField&) = delete;
  ~TNumberField();

  HWND Handle() const { return edit_.Handle(); }
  // The text as shown now: what the run reads its rule value from.
  std::string Utf8Text() const;
  TExtended Value() const { return value_; }

 private:
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR self);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnChar(wchar_t character, WPARAM wParam, LPARAM lParam);
  LRESULT KeepingNumber(UINT message, WPARAM wParam, LPARAM lParam);
  void AcceptText();
  std::wstring EditText() const;
  std::wstring DisplayText() const;

  TEdit edit_;
  TNumberSeparators separators_;
  TExtended value_;
};

}  // namespace tolmar::win32
