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
  // A key the window routes to the field (Escape, Enter: TKeyRoute::Field).
  void Key(const TKeyPress& key);

 private:
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR self);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnChar(wchar_t character, WPARAM wParam, LPARAM lParam);
  // The field's answer to a key carried out; false when the key is the control's own.
  bool Apply(const TKeyPress& key, std::u16string_view characters);
  TFieldEditState EditState(const std::wstring& text) const;
  LRESULT KeepingNumber(UINT message, WPARAM wParam, LPARAM lParam);
  void ShowAllSelected(const std::u16string& text);

  TEdit edit_;
  TRateField field_;
};

}  // namespace tolmar::win32
