// The text module: UTF-8 decoding, and UTF-16 both ways with U+FFFD for what is no character.
#include "engine/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tolmar {
namespace {

// A good row is decoded and then encoded again, so the decoder and the encoder check each other. A
// refused row ends once both DecodeUtf8At and IsUtf8 have turned it down.
TEST(Utf8, DecodesEachLengthAndRefusesWhatIsNoCharacter) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<TDecodedCodePoint> expected;
  };
  // The bytes C4 8D give 4 * 64 + 13 = 0x10D. C0 AF would give 0x2F, which fits in one byte, so
  // the longer form is refused. "\xC4" "A" is written as two literals because a hex escape would
  // otherwise take the A as another digit.
  const Case cases[] = {
      {"ASCII", "A", TDecodedCodePoint{U'A', 1}},
      {"two bytes", "\xC4\x8D", TDecodedCodePoint{0x010D, 2}},
      {"three bytes", "\xE2\x82\xAC", TDecodedCodePoint{0x20AC, 3}},
      {"four bytes", "\xF0\x9F\x98\x80", TDecodedCodePoint{0x1F600, 4}},
      {"the last code point", "\xF4\x8F\xBF\xBF", TDecodedCodePoint{0x10FFFF, 4}},
      {"a stray continuation byte", "\x80", std::nullopt},
      {"cut short", "\xE2\x82", std::nullopt},
      {"a lead byte without its continuation", "\xC4" "A", std::nullopt},
      {"overlong slash", "\xC0\xAF", std::nullopt},
      {"overlong in three bytes", "\xE0\x80\xAF", std::nullopt},
      {"a surrogate", "\xED\xA0\x80", std::nullopt},
      {"past U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
      {"no lead byte at all", "\xFF", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = DecodeUtf8At(c.text, 0);
    // This has to be an ASSERT: the checks below read c.expected whenever decoded holds a value.
    ASSERT_EQ(decoded.has_value(), c.expected.has_value());
    // IsUtf8 judges the whole text, DecodeUtf8At only the character at one place, so they agree
    // only where that character fills the text.
    EXPECT_EQ(IsUtf8(c.text), c.expected.has_value() && c.expected->Length == c.text.size());
    if (!decoded) continue;
    EXPECT_EQ(decoded->CodePoint, c.expected->CodePoint);
    EXPECT_EQ(decoded->Length, c.expected->Length);
    std::string encoded;
    AppendUtf8(encoded, decoded->CodePoint);
    EXPECT_EQ(encoded, c.text.substr(0, decoded->Length)) << "encoding gives the bytes back";
  }
}

// The rows stand on both sides of each change of length, such as 0x7FF with two bytes and 0x800
// with three.
TEST(Utf8, EachLengthsFirstAndLastCodePointEncodeAndDecodeBack) {
  const struct {
    char32_t codePoint;
    std::size_t size;
  } rows[] = {{0x00, 1},   {0x7F, 1},    {0x80, 2},    {0x7FF, 2},    {0x800, 3},
              {0xFFFF, 3}, {0x10000, 4}, {0x10FFFF, 4}};
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<unsigned>(row.codePoint));
    const TUtf8Sequence sequence = Utf8Sequence(row.codePoint);
    ASSERT_EQ(sequence.Size, row.size);
    // The size is given because U+0000 encodes as a zero byte, at which a string made from a bare
    // pointer would end.
    const std::string bytes(sequence.Bytes, sequence.Size);
    const auto decoded = DecodeUtf8At(bytes, 0);
    ASSERT_TRUE(decoded.has_value()) << "the decoder takes what the encoder makes";
    EXPECT_EQ(decoded->CodePoint, row.codePoint);
    EXPECT_EQ(decoded->Length, row.size);
    // Starting from "x" shows that AppendUtf8 adds to the text and does not replace it.
    std::string appended = "x";
    AppendUtf8(appended, row.codePoint);
    EXPECT_EQ(appended, "x" + bytes);
  }
}

TEST(Utf8, Utf16BothWaysWithOneReplacementPerFault) {
  // One character of each length: ten bytes of UTF-8 and five UTF-16 units, as the last character
  // needs a surrogate pair.
  const std::string text = "a\xC4\x8D\xE2\x82\xAC\xF0\x9F\x98\x80";
  EXPECT_EQ(Utf16FromUtf8(text), u"a\u010D\u20AC\U0001F600");
  EXPECT_EQ(Utf8FromUtf16(Utf16FromUtf8(text)), text);
  EXPECT_EQ(Utf16FromUtf8(""), u"");

  EXPECT_EQ(Utf16FromUtf8("a\xC5"), u"a\uFFFD") << "cut short at the end";
  EXPECT_EQ(Utf16FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD") << "one U+FFFD per byte of an overlong form";
  EXPECT_EQ(Utf16FromUtf8("\xE2\x82" "b"), u"\uFFFD\uFFFD" "b") << "the next character is kept";
  EXPECT_EQ(Utf8FromUtf16(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD") << "a lone high surrogate";
  EXPECT_EQ(Utf8FromUtf16(u"x" + std::u16string(1, char16_t(0xDC00)) + u"y"), "x\xEF\xBF\xBDy") << "a lone low one";
}

}  // namespace
}  // namespace tolmar
