// The rate identifier field's keys, pastes and focus changes, handed to the model's rate field.
#include "ui/win32/number_field.h"

#include <commctrl.h>

#include "ui/win32/input_table.h"
#include "ui/win32/text.h"

namespace tolmar::win32 {

namespace {

// Puts an edit control's keys, edits and focus changes before field_, whose answer decides what
// the control takes. A typed character passes through OnChar to Apply, which carries out the
// answer. Paste, cut, clear and undo run in the control first, and KeepingNumber restores the
// earlier text if no number is left. The subclass holds a bare pointer to the object, so it comes
// off in the destructor or at WM_NCDESTROY, whichever is first.
constexpr UINT_PTR kSubclassId = 1;

}  // namespace

TNumberField::TNumberField(HWND edit, const TNumberSeparators& separators, TExtended value)
    : edit_(edit), field_(separators, value) {
  edit_.SetText(AsWide(field_.ShownText()));
  SetWindowSubclass(edit, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

TNumberField::~TNumberField() {
  // If the control went first, WM_NCDESTROY has already taken the subclass off and the handle
  // names no window.
  if (IsWindow(edit_.Handle())) RemoveWindowSubclass(edit_.Handle(), SubclassProc, kSubclassId);
}

TExtended TNumberField::ValueNow() const { return field_.ValueNow(AsUtf16(edit_.Text())); }

void TNumberField::ShowAllSelected(const std::u16string& text) {
  edit_.SetText(AsWide(text));
  edit_.SelectAll();
}

LRESULT CALLBACK TNumberField::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR self) {
  if (self == 0) return DefSubclassProc(window, message, wParam, lParam);
  return reinterpret_cast<TNumberField*>(self)->OnMessage(message, wParam, lParam);
}

LRESULT TNumberField::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND window = edit_.Handle();
  switch (message) {
    case WM_CHAR:
      return OnChar(static_cast<wchar_t>(wParam), wParam, lParam);
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
      return KeepingNumber(message, wParam, lParam);
    case WM_SETFOCUS:
      ShowAllSelected(field_.FocusIn());
      break;
    case WM_KILLFOCUS:
      // What the user left is read before it is replaced by the text FocusOut answers with.
      edit_.SetText(AsWide(field_.FocusOut(AsUtf16(edit_.Text()))));
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(window, SubclassProc, kSubclassId);
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

TFieldEditState TNumberField::EditState(const std::wstring& text) const {
  // A selection from 2 to 5 is handed over as start 2, length 3 and end 5.
  const auto [start, end] = edit_.Sel();
  return TFieldEditState{AsUtf16(text), static_cast<std::size_t>(start), static_cast<std::size_t>(end - start),
                         static_cast<std::size_t>(end)};
}

// The answer is dropped: there is no message to pass on, so Default does nothing here.
void TNumberField::Key(const TKeyPress& key) { Apply(key, {}); }

LRESULT TNumberField::OnChar(wchar_t character, WPARAM wParam, LPARAM lParam) {
  const char16_t typed = static_cast<char16_t>(character);
  if (Apply(ModifiersNow(), std::u16string_view(&typed, 1))) return 0;
  // Backspace and the control shortcuts keep their usual meaning.
  return DefSubclassProc(edit_.Handle(), WM_CHAR, wParam, lParam);
}

bool TNumberField::Apply(const TKeyPress& key, std::u16string_view characters) {
  const std::wstring text = edit_.Text();
  const TFieldKeyResult result = field_.Key(key, characters, EditState(text));
  switch (result.Action) {
    case TFieldKeyResult::TAction::Default:
      return false;
    case TFieldKeyResult::TAction::Insert:
      edit_.ReplaceSel(AsWide(result.Text));
      return true;
    // Like an insertion this returns true, so OnChar swallows the character instead of letting the
    // control insert it.
    case TFieldKeyResult::TAction::Refuse:
      MessageBeep(MB_OK);
      return true;
    case TFieldKeyResult::TAction::PutBack:
      ShowAllSelected(result.Text);
      return true;
  }
  return false;
}

LRESULT TNumberField::KeepingNumber(UINT message, WPARAM wParam, LPARAM lParam) {
  // Pasted text obeys the rule of typed keys: what would leave no number is undone.
  const std::wstring before = edit_.Text();
  // Taken before the control acts, because setting the text back loses the selection.
  const auto [start, end] = edit_.Sel();
  const LRESULT result = DefSubclassProc(edit_.Handle(), message, wParam, lParam);
  if (field_.MayHold(AsUtf16(edit_.Text()))) return result;
  edit_.SetText(before);
  edit_.SetSel(start, end);
  return result;
}

}  // namespace tolmar::win32
