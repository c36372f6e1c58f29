// The rate identifier field's keystrokes, focus changes and two ways of showing its value.
#include "ui/win32/number_field.h"

#include <commctrl.h>

#include "ui/win32/number_text.h"
#include "ui/win32/text.h"

namespace tolmar::win32 {

namespace {

constexpr UINT_PTR kSubclassId = 1;

bool IsEditingKey(const MSG* message) {
  if (message == nullptr) return false;
  if (message->message != WM_KEYDOWN && message->message != WM_CHAR) return false;
  return message->wParam == VK_ESCAPE || message->wParam == VK_RETURN;
}

}  // namespace

TNumberField::TNumberField(HWND edit, const TNumberSeparators& separators, TExtended value)
    : edit_(edit), separators_(separators), value_(value) {
  edit_.SetText(DisplayText());
  SetWindowSubclass(edit, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

TNumberField::~TNumberField() {
  if (IsWindow(edit_.Handle())) RemoveWindowSubclass(edit_.Handle(), SubclassProc, kSubclassId);
}

std::string TNumberField::Utf8Text() const { return Utf8(edit_.Text()); }

std::wstring TNumberField::EditText() const { return Wide(NumberEditText(value_, separators_)); }

std::wstring TNumberField::DisplayText() const { return Wide(NumberDisplayText(value_, separators_)); }

void TNumberField::AcceptText() { value_ = RuleValueFromText(Utf8Text(), separators_); }

LRESULT CALLBACK TNumberField::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR self) {
  if (self == 0) return DefSubclassProc(window, message, wParam, lParam);
  return reinterpret_cast<TNumberField*>(self)->OnMessage(message, wParam, lParam);
}

LRESULT TNumberField::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND window = edit_.Handle();
  switch (message) {
    case WM_GETDLGCODE: {
      // Escape and Enter belong to the field, not to the window's keyboard navigation.
      const LRESULT code = DefSubclassProc(window, message, wParam, lParam);
      return IsEditingKey(reinterpret_cast<const MSG*>(lParam)) ? code | DLGC_WANTMESSAGE : code;
    }
    case WM_CHAR:
      return OnChar(static_cast<wchar_t>(wParam), wParam, lParam);
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
      return KeepingNumber(message, wParam, lParam);
    case WM_SETFOCUS:
      edit_.SetText(EditText());
      edit_.SelectAll();
      break;
    case WM_KILLFOCUS:
      AcceptText();
      edit_.SetText(DisplayText());
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(window, SubclassProc, kSubclassId);
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT TNumberField::OnChar(wchar_t character, WPARAM wParam, LPARAM lParam) {
  const HWND window = edit_.Handle();
  if (character == VK_ESCAPE) {
    edit_.SetText(EditText());
    edit_.SelectAll();
    return 0;
  }
  if (character == VK_RETURN) {
    AcceptText();
    return 0;
  }
  // Backspace and the control shortcuts keep their usual meaning.
  if (character < L' ') return DefSubclassProc(window, WM_CHAR, wParam, lParam);

  const auto [start, end] = edit_.Sel();
  const std::wstring text = edit_.Text();
  const std::string typed = TypedNumberCharacter(Utf8(std::wstring(1, character)), separators_);
  std::wstring candidate = text;
  candidate.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), Wide(typed));
  if (!IsAcceptableNumberText(Utf8(candidate), separators_.Decimal)) {
    MessageBeep(MB_OK);
    return 0;
  }
  edit_.ReplaceSel(Wide(typed));
  return 0;
}

LRESULT TNumberField::KeepingNumber(UINT message, WPARAM wParam, LPARAM lParam) {
  // Pasted text obeys the same rule as typed characters: what would leave no number is undone.
  const std::wstring before = edit_.Text();
  const auto [start, end] = edit_.Sel();
  const LRESULT result = DefSubclassProc(edit_.Handle(), message, wParam, lParam);
  if (IsAcceptableNumberText(Utf8(edit_.Text()), separators_.Decimal)) return result;
  edit_.SetText(before);
  edit_.SetSel(start, end);
  return result;
}

}  // namespace tolmar::win32
