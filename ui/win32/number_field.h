// ed_1 … ed_4: a system edit control, subclassed so that its keys and focus changes go through
// the model's rate field, which decides what the control takes and shows.
#pragma once

#include <windows.h>

#include "engine/extended.h"
#include "ui/model/rate_field.h"
#include "ui/win32/controls.h"

namespace tolmar::win32 {

class TNumberField {
 public:
  TNumberField(HWND edit, const TNumberSeparators& separators, TExtended value);
  TNumberField(const TNumberField&) = delete;
  TNumberField& operator=(const TNumberField&) = delete;
  ~TNumberField();

  HWND Handle() const { return edit_.Handle(); }
  // The value the field stands for now, as the convert button reads it.
  TExtended ValueNow() const;

 private:
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR self);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnChar(wchar_t character, WPARAM wParam, LPARAM lParam);
  LRESULT KeepingNumber(UINT message, WPARAM wParam, LPARAM lParam);
  void ShowAllSelected(const std::u16string& text);

  TEdit edit_;
  TRateField field_;
};

}  // namespace tolmar::win32
