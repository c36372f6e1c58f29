// The rate identifier field's keystroke rules and its two ways of showing the value.
#include "ui/model/rate_field.h"

#include <array>
#include <cassert>
#include <charconv>
#include <cmath>

#include "engine/utf8.h"

namespace tolmar {

// Turns a field's number into text and its text back into a number, and decides which keystrokes
// the control may carry out. The field stores only the accepted value and whether it has the
// focus, so the text on screen is passed in with each call that needs it. Typed characters are
// tried on a copy of that text and change no state. The value changes through SetValue, or through
// Accept when Enter is pressed or the focus leaves. Both shown forms come from NumberText.
std::string NumberText(TExtended value, const TNumberSeparators& separators, bool grouping) {
  if (!std::isfinite(value)) return "0";  // no field ever holds one
  // Room for the largest extended value written out in full with two decimals.
  std::array<char, 5000> buffer;
  // to_chars ignores the locale and writes a point, which the search below relies on; the user's
  // separators are put in afterwards.
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 2);
  if (error != std::errc()) return "0";
  std::string plain(buffer.data(), end);

  const bool negative = !plain.empty() && plain.front() == '-';
  if (negative) plain.erase(0, 1);
  const std::size_t point = plain.find('.');
  const std::string whole = plain.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : plain.substr(point + 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();

  std::string text;
  // -0.001 rounds to 0 and shows no sign.
  if (negative && (whole.find_first_not_of('0') != std::string::npos || !fraction.empty())) text += '-';
  const bool groups = grouping && !separators.Thousands.empty() && separators.Thousands != separators.Decimal;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A separator goes in wherever the digits left are a multiple of three: for 1234567 that is
    // before the 2, with 6 left, and before the 5, with 3 left.
    if (groups && i > 0 && (whole.size() - i) % 3 == 0) text += separators.Thousands;
    text += whole[i];
  }
  // With its trailing zeros gone, 12.50 shows one decimal and 12.00 shows neither decimals nor
  // separator.
  if (!fraction.empty()) text += separators.Decimal + fraction;
  return text;
}

// decimal_ and thousands_ are made from the member separators_, as the parameter has been moved
// from by then. This relies on separators_ being declared before them in the class.
TRateField::TRateField(TNumberSeparators separators, TExtended value)
    : separators_(std::move(separators)),
      decimal_(Utf16FromUtf8(separators_.Decimal)),
      thousands_(Utf16FromUtf8(separators_.Thousands)),
      value_(value) {}

std::u16string TRateField::SetValue(TExtended value) {
  value_ = value;
  return ShownText();
}

std::u16string TRateField::EditText() const {
  return value_ == 0 ? std::u16string() : Utf16FromUtf8(NumberText(value_, separators_, false));
}

std::u16string TRateField::DisplayText() const { return Utf16FromUtf8(NumberText(value_, separators_, true)); }

bool TRateField::MayHold(std::u16string_view text) const {
  return IsRateIdentifierText(Utf8FromUtf16(text), separators_, TRateTextSource::Typing);
}

std::optional<TTypedCharacter> TRateField::Type(std::u16string_view typed, const TFieldEditState& state) const {
  assert(state.SelectionStart + state.SelectionLength <= state.Text.size() && state.Cursor <= state.Text.size() &&
         "the control reported a selection or caret outside its text");
  // Both keys that look like a decimal point type the user's own, unless the key is the
  // user's thousands separator.
  std::u16string inserted(typed);
  // With a comma for decimals and a space for thousands, "." is inserted as ",". With "." for
  // thousands it stays ".".
  if ((typed == u"." || typed == u",") && typed != thousands_) inserted = decimal_;
  std::u16string text(state.Text);
  if (state.SelectionLength > 0) {
    text.replace(state.SelectionStart, state.SelectionLength, inserted);
  } else {
    text.insert(state.Cursor, inserted);
  }
  // The rule is put to the whole resulting text, so whether a character is taken depends on where
  // it lands too.
  if (!MayHold(text)) return std::nullopt;
  return TTypedCharacter{std::move(inserted), std::move(text)};
}

TFieldKeyResult TRateField::Key(const TKeyPress& key, std::u16string_view characters, const TFieldEditState& state) {
  using enum TFieldKeyResult::TAction;
  // Escape and Enter are dealt with before the characters are looked at, so nothing they carry is
  // typed into the field.
  if (key.Key == TKey::Escape) return {PutBack, Escape()};
  if (key.Key == TKey::Enter) {
    Enter(state.Text);
    return {Default, {}};
  }
  if (!TypesText(characters, key)) return {Default, {}};
  std::optional<TTypedCharacter> typed = Type(characters, state);
  if (!typed) return {Refuse, {}};
  return {Insert, std::move(typed->Inserted)};
}

std::u16string TRateField::FocusIn() {
  focused_ = true;
  return EditText();
}

std::u16string TRateField::FocusOut(std::u16string_view shownText) {
  Accept(shownText);
  focused_ = false;
  return DisplayText();
}

void TRateField::Enter(std::u16string_view shownText) { Accept(shownText); }

TExtended TRateField::ValueNow(std::u16string_view shownText) const {
  // Without the focus the shown text is rounded to two decimals, so reading it back would turn a
  // value of 1.239 into 1.24.
  if (!focused_) return value_;
  // The result is not stored, so Escape still returns to the value accepted before.
  return RuleValueFromText(Utf8FromUtf16(shownText), separators_);
}

void TRateField::Accept(std::u16string_view shownText) {
  value_ = RuleValueFromText(Utf8FromUtf16(shownText), separators_);
}

}  // namespace tolmar
