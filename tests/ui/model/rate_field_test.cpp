// The rate identifier field's rules without a toolkit: typed keys, Escape, Enter, the focus, the two texts.
#include "ui/model/rate_field.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/utf8.h"
#include "tests/ui/rate_field_cases.h"

namespace tolmar {
namespace {

const TNumberSeparators& kPolish = testing::kPolishSeparators;
const TNumberSeparators& kEnglish = testing::kEnglishSeparators;

// Types each character of keys into a text, with the caret after what was typed, as a
// control does; counts the keys the field refused.
struct TTyping {
  std::u16string Text;
  int Refused = 0;
};

TTyping TypeKeys(const TRateField& field, std::u16string text, std::size_t cursor, std::u16string_view keys) {
  TTyping typing{std::move(text)};
  for (char16_t key : keys) {
    const auto typed = field.Type(std::u16string_view(&key, 1), {.Text = typing.Text, .Cursor = cursor});
    if (!typed) {
      ++typing.Refused;
      continue;
    }
    typing.Text = typed->Text;
    cursor += typed->Inserted.size();
  }
  return typing;
}

TEST(RateField, TakesATypedKeyOnlyIfTheTextStaysANumberWithTwoDecimals) {
  for (const testing::TRateTypingCase& c : testing::RateTypingCases()) {
    SCOPED_TRACE(c.Name);
    const TRateField field(c.Separators);
    const TTyping typing =
        TypeKeys(field, c.Start, c.Cursor == testing::kCursorAtEnd ? c.Start.size() : c.Cursor, c.Keys);
    EXPECT_EQ(typing.Text, c.Expected);
    EXPECT_EQ(typing.Refused, c.Refused);
  }
}

TEST(RateField, ATypedKeyReplacesTheSelection) {
  const TRateField field(kPolish);
  const auto whole = field.Type(u"7", {.Text = u"12,56", .SelectionStart = 0, .SelectionLength = 5, .Cursor = 5});
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->Text, u"7");
  // The decimals selected: a third one cannot come of typing over two.
  const auto decimals = field.Type(u"9", {.Text = u"12,56", .SelectionStart = 3, .SelectionLength = 2, .Cursor = 5});
  ASSERT_TRUE(decimals);
  EXPECT_EQ(decimals->Text, u"12,9");
  // Over the separator, a second one would be refused without the selection.
  const auto separator = field.Type(u".", {.Text = u"12,5", .SelectionStart = 2, .SelectionLength = 1, .Cursor = 3});
  ASSERT_TRUE(separator);
  EXPECT_EQ(separator->Inserted, u",");
  EXPECT_EQ(separator->Text, u"12,5");
}

TEST(RateField, PastedTextObeysTheRuleOfTypedKeys) {
  const TRateField field(kPolish);
  EXPECT_TRUE(field.MayHold(u"1,25"));
  EXPECT_TRUE(field.MayHold(u""));
  EXPECT_FALSE(field.MayHold(u"abc"));
  EXPECT_FALSE(field.MayHold(u"1,255"));
  EXPECT_FALSE(field.MayHold(u"1\u00A0000"));  // grouping is shown, never typed
}

TEST(RateField, TextWithAndWithoutTheFocus) {
  for (const testing::TRateTextCase& c : testing::RateTextCases()) {
    SCOPED_TRACE(c.Name);
    TRateField field(c.Separators);
    EXPECT_EQ(field.SetValue(c.Value), c.Unfocused);
    EXPECT_EQ(field.FocusIn(), c.Focused);
    EXPECT_EQ(field.ShownText(), c.Focused);
    EXPECT_EQ(field.FocusOut(c.Focused), c.Unfocused);
    // What either text reads back as is the value the field shows, so the run sees what the user sees.
    EXPECT_EQ(RuleValueFromText(Utf8FromUtf16(c.Unfocused), c.Separators), c.ReadBack);
    EXPECT_EQ(RuleValueFromText(Utf8FromUtf16(c.Focused), c.Separators), c.ReadBack);
  }
}

TEST(RateField, LeavingOrEnterAcceptsTheTextAndEscapePutsBackTheLastAccepted) {
  TRateField field(kPolish, 4);
  EXPECT_EQ(field.FocusIn(), u"4");
  EXPECT_EQ(field.Escape(), u"4");  // after "47,5" was typed
  EXPECT_EQ(field.FocusOut(u"4"), u"4");
  EXPECT_EQ(field.Value(), 4);

  field.FocusIn();
  field.Enter(u"9");
  EXPECT_EQ(field.Value(), 9);
  EXPECT_EQ(field.Escape(), u"9");  // "95" typed after Enter goes back to what Enter took
  EXPECT_EQ(field.FocusOut(u"1234,5"), u"1\u00A0234,5");
  EXPECT_EQ(field.Value(), 1234.5L);

  field.FocusIn();
  EXPECT_EQ(field.FocusOut(u""), u"0");
  EXPECT_EQ(field.Value(), 0);
}

TEST(RateField, ValueNowIsTheTextBeingEditedOrTheAcceptedValue) {
  TRateField field(kPolish, 6);
  EXPECT_EQ(field.ValueNow(u"6"), 6);
  field.FocusIn();
  EXPECT_EQ(field.ValueNow(u"7,5"), 7.5L);  // the button was pressed without leaving the field
  EXPECT_EQ(field.Value(), 6);
  EXPECT_EQ(field.ValueNow(u""), 0);
}

// A key in the field: Escape puts back, Enter takes the text, typed characters obey the rule of
// two decimals, and editing keys and shortcuts stay the control's.
TEST(RateField, KeysAreTakenRefusedPutBackOrLeftToTheControl) {
  using enum TFieldKeyResult::TAction;
  struct Case {
    const char* name;
    TKeyPress key;
    std::u16string characters;
    std::u16string shown;  // with the caret at its end
    TFieldKeyResult::TAction action;
    std::u16string text;
    TExtended valueAfter;
  };
  const Case cases[] = {
      {"a digit", TKeyPress{TKey::Other}, u"5", u"1", Insert, u"5", 4},
      {"a point types the decimal comma", TKeyPress{TKey::Other}, u".", u"1", Insert, u",", 4},
      {"a letter", TKeyPress{TKey::Other}, u"x", u"1", Refuse, u"", 4},
      {"a third decimal", TKeyPress{TKey::Other}, u"7", u"1,25", Refuse, u"", 4},
      {"Escape puts back the accepted value", TKeyPress{TKey::Escape}, u"\x1B", u"99", PutBack, u"4", 4},
      {"Enter takes the text", TKeyPress{TKey::Enter}, u"\r", u"12,5", Default, u"", 12.5L},
      {"Backspace is the control's", TKeyPress{TKey::Other}, u"\b", u"12", Default, u"", 4},
      {"Ctrl+V is the control's", TKeyPress{TKey::Other, false, true}, u"\x16", u"12", Default, u"", 4},
      {"an arrow is the control's", TKeyPress{TKey::Left}, u"", u"12", Default, u"", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRateField field(kPolish, 4);
    field.FocusIn();
    const TFieldEditState state{c.shown, c.shown.size(), 0, c.shown.size()};
    const TFieldKeyResult result = field.Key(c.key, c.characters, state);
    EXPECT_EQ(result.Action, c.action);
    EXPECT_EQ(result.Text, c.text);
    EXPECT_EQ(field.Value(), c.valueAfter);
  }
}

TEST(NumberText, WithAndWithoutGrouping) {
  EXPECT_EQ(NumberText(1234567.891L, kPolish, true), "1\xC2\xA0" "234\xC2\xA0" "567,89");
  EXPECT_EQ(NumberText(1234567.891L, kPolish, false), "1234567,89");
  EXPECT_EQ(NumberText(-1000, kEnglish, true), "-1,000");
  EXPECT_EQ(NumberText(2.5L, TNumberSeparators{",", ","}, true), "2,5");  // grouping like the decimal: none
}

TEST(Utf16, RoundTripsAndReplacesBrokenSequences) {
  const std::string text = "Zamień 4,5 \xF0\x9F\x98\x80";
  EXPECT_EQ(Utf8FromUtf16(Utf16FromUtf8(text)), text);
  EXPECT_EQ(Utf16FromUtf8("a\xC5"), u"a\uFFFD");
  EXPECT_EQ(Utf16FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong "/"
  EXPECT_EQ(Utf8FromUtf16(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tolmar
