// The rate identifier field's rules, without a toolkit: which typed key is taken, Escape, focus, its two texts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/extended.h"
#include "engine/remap.h"
#include "ui/model/window_input.h"

namespace tolmar {

// The value with at most two decimals (rounded), the given decimal separator, and the
// thousands separator between groups of three digits when grouping is asked for and one is
// set (and differs from the decimal one). UTF-8.
std::string NumberText(TExtended value, const TNumberSeparators& separators, bool grouping);

// What the control shows while a key is typed: its text and, in UTF-16 code units as both
// toolkits count them, the selection (length 0: none) and the caret.
struct TFieldEditState {
  std::u16string_view Text;
  std::size_t SelectionStart = 0;
  std::size_t SelectionLength = 0;
  std::size_t Cursor = 0;
};

// A typed character the field takes: what to insert in place of the selection (or at the
// caret), and the text that results.
struct TTypedCharacter {
  std::u16string Inserted;
  std::u16string Text;
};

// What a key does in a field. Default: the control's own handling (editing keys, shortcuts, moving
// the caret); Insert: Text typed in place of the selection (or at the caret); Refuse: nothing
// changes and the view beeps; PutBack: Text, the last accepted value, shown all selected.
struct TFieldKeyResult {
  enum class TAction { Default, Insert, Refuse, PutBack };
  TAction Action = TAction::Default;
  std::u16string Text;
};

// One field's state: the last accepted value and whether it has the focus. The control holds
// the text; the view hands it in where a rule needs it and shows what the rule gives back.
//
// Without the focus the field shows its value with digit grouping; with the focus the plain
// editable text, empty for 0. A typed character is taken only if the text stays a number with
// at most two decimals (otherwise the view beeps and nothing changes). "." and "," both type
// the decimal separator unless the key is the thousands separator. Escape puts back the last
// accepted value, which is taken from the text when the field loses the focus or Enter is pressed.
class TRateField {
 public:
  explicit TRateField(TNumberSeparators separators, TExtended value = 0);

  const TNumberSeparators& Separators() const { return separators_; }
  TExtended Value() const { return value_; }
  bool HasFocus() const { return focused_; }

  // Makes value the accepted value; returns the text to show now.
  std::u16string SetValue(TExtended value);
  // The text to show now for the accepted value: editable text with the focus, grouped without it.
  std::u16string ShownText() const { return focused_ ? EditText() : DisplayText(); }
  std::u16string EditText() const;
  std::u16string DisplayText() const;

  // A key pressed in the field, with the characters it types (empty for none) and what the control
  // shows. Escape puts back the last accepted value; Enter takes the text as it stands and then
  // does what the control does with it; a key that types text (TypesText) is taken or refused.
  TFieldKeyResult Key(const TKeyPress& key, std::u16string_view characters, const TFieldEditState& state);

  // A key that types text: the character(s) to insert, or nothing when the field refuses it.
  std::optional<TTypedCharacter> Type(std::u16string_view typed, const TFieldEditState& state) const;
  // Whether the field may hold text as a whole (a paste or a drop): the rule of typed keys.
  bool MayHold(std::u16string_view text) const;

  // Returns the text to show after the event. The focus taken and given back by a context
  // menu is no such event: the view does not report it.
  std::u16string FocusIn();
  std::u16string FocusOut(std::u16string_view shownText);
  // Enter accepts the text as it stands; the text does not change.
  void Enter(std::u16string_view shownText);
  // Escape: the last accepted value as editable text, which the view shows all selected.
  std::u16string Escape() const { return EditText(); }

  // The value the field stands for now, read once by the convert button: the accepted value,
  // or while the user is still editing, the value of the text being edited.
  TExtended ValueNow(std::u16string_view shownText) const;

 private:
  void Accept(std::u16string_view shownText);

  TNumberSeparators separators_;
  std::u16string decimal_;
  std::u16string thousands_;
  TExtended value_ = 0;
  bool focused_ = false;
};

}  // namespace tolmar
