// The rate identifier field's rules without a toolkit: typed keys, Escape, Enter, the focus, the two texts.
#include "ui/model/rate_field.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/utf8.h"

namespace tolmar {
namespace {

const TNumberSeparators kPolish{",", "\xC2\xA0"};  // decimal comma, no-break space grouping
const TNumberSeparators kEnglish{".", ","};
const TNumberSeparators kGerman{",", "."};
const TNumberSeparators kPlainC{".", ""};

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
  struct Case {
    const char* name;
    const TNumberSeparators& separators;
    std::u16string start;
    std::size_t cursor;  // npos: at the end
    std::u16string keys;
    std::u16string expected;
    int refused;
  };
  constexpr std::size_t kEnd = std::u16string::npos;
  const Case cases[] = {
      {"digits", kPolish, u"", kEnd, u"125", u"125", 0},
      {"comma types the separator", kPolish, u"12", kEnd, u",", u"12,", 0},
      {"full stop types the separator", kPolish, u"12", kEnd, u".", u"12,", 0},
      {"two decimals", kPolish, u"12", kEnd, u".56", u"12,56", 0},
      {"third decimal refused", kPolish, u"12,56", kEnd, u"7", u"12,56", 1},
      {"third decimal before the others refused", kPolish, u"12,56", 3, u"7", u"12,56", 1},
      {"digit before the separator", kPolish, u"2,56", 0, u"1", u"12,56", 0},
      {"letter refused", kPolish, u"4", kEnd, u"a", u"4", 1},
      {"second separator refused", kPolish, u"1,5", kEnd, u".", u"1,5", 1},
      {"separator first", kPolish, u"", kEnd, u",5", u",5", 0},
      {"minus first", kPolish, u"", kEnd, u"-3", u"-3", 0},
      {"minus after a digit refused", kPolish, u"3", kEnd, u"-", u"3", 1},
      {"second minus refused", kPolish, u"-", kEnd, u"-", u"-", 1},
      {"blank refused", kPolish, u"3", kEnd, u" ", u"3", 1},
      {"plus refused", kPolish, u"", kEnd, u"+", u"", 1},
      {"refusals change nothing between takes", kPolish, u"", kEnd, u"1x2y,3z4", u"12,34", 3},
      {"no-break space, the grouping key, refused", kPolish, u"1", kEnd, u"\u00A0", u"1", 1},
      {"english point", kEnglish, u"12", kEnd, u".5", u"12.5", 0},
      {"english comma is the grouping key, refused", kEnglish, u"12", kEnd, u",", u"12", 1},
      {"german comma", kGerman, u"12", kEnd, u",25", u"12,25", 0},
      {"german point is the grouping key, refused", kGerman, u"12", kEnd, u".", u"12", 1},
      {"C: comma types the point", kPlainC, u"4", kEnd, u",5", u"4.5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRateField field(c.separators);
    const TTyping typing = TypeKeys(field, c.start, c.cursor == kEnd ? c.start.size() : c.cursor, c.keys);
    EXPECT_EQ(typing.Text, c.expected);
    EXPECT_EQ(typing.Refused, c.refused);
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
  struct Case {
    const char* name;
    const TNumberSeparators& separators;
    TExtended value;
    std::u16string unfocused;
    std::u16string focused;
  };
  const Case cases[] = {
      {"4", kPolish, 4, u"4", u"4"},
      {"0 is empty with the focus", kPolish, 0, u"0", u""},
      {"grouping", kPolish, 1234.5L, u"1\u00A0234,5", u"1234,5"},
      {"negative, two groups", kPolish, -1234567.25L, u"-1\u00A0234\u00A0567,25", u"-1234567,25"},
      {"fraction below one", kPolish, 0.5L, u"0,5", u"0,5"},
      {"rounded to two decimals", kPolish, 2.999L, u"3", u"3"},
      {"tiny negative shows no sign", kPolish, -0.001L, u"0", u"0"},
      {"english grouping", kEnglish, 1234.5L, u"1,234.5", u"1234.5"},
      {"three digits, no group", kEnglish, 999, u"999", u"999"},
      {"C: no grouping", kPlainC, 1234.5L, u"1234.5", u"1234.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRateField field(c.separators);
    EXPECT_EQ(field.SetValue(c.value), c.unfocused);
    EXPECT_EQ(field.FocusIn(), c.focused);
    EXPECT_EQ(field.ShownText(), c.focused);
    EXPECT_EQ(field.FocusOut(c.focused), c.unfocused);
    // What either text reads back as is the value the field shows, so the run sees what the user sees.
    EXPECT_EQ(RuleValueFromText(Utf8FromUtf16(c.unfocused), c.separators),
              RuleValueFromText(Utf8FromUtf16(c.focused), c.separators));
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
