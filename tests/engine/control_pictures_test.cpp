// What a shown line may hold: control pictures, the replacement character for C1 controls, and
// the characters a one-line text (a date pattern) refuses, found in valid and invalid UTF-8.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/control_pictures.h"

namespace tolmar {
namespace {

TEST(ControlPictures, ControlsBecomePicturesAndC1ControlsTheReplacementCharacter) {
  // A C0 control becomes U+2400 plus its value, so 0x0A gives U+240A and 0x1B gives U+241B; DEL,
  // 0x7F, has a picture of its own, U+2421. A C1 control is two bytes in UTF-8, C2 80 to C2 9F,
  // and the pair gives one replacement character. The rows with C2 A0, C2 BF and a lone C2 share
  // that first byte and must stay.
  const struct {
    const char* name;
    std::string text, shown;
  } rows[] = {
      {"plain text and Polish letters stay", "Zażółć 17/2011", "Zażółć 17/2011"},
      {"line feed, carriage return, escape, DEL", "A\nB\rC\x1B[D\x7F", "A\u240AB\u240DC\u241B[D\u2421"},
      {"C1 controls U+0081 and U+009B", "A\u0081B\u009BC", "A\uFFFDB\uFFFDC"},
      {"U+00A0 and U+00BF are no controls", "\u00A0\u00BF", "\u00A0\u00BF"},
      {"a lone C2 at the end stays", "A\xC2", "A\xC2"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(WithControlPictures(row.text), row.shown);
  }
  // The text is eight bytes long, with a control at 0 and another at 7. Starting from 7 changes
  // only the last one, and the text grows, since U+2401 takes three bytes in place of one.
  std::string line = "\x01prefix\x01";
  ReplaceControlsWithPictures(line, 7);
  EXPECT_EQ(line, "\x01prefix\u2401") << "the bytes before `from` are left as they are";
}

TEST(ControlPictures, FirstUnshowableFindsWhatALineMustNotHold) {
  using TKind = TUnshowable::TKind;
  // Rows without a kind leave the offset and code point at 0, and those are not compared. For
  // NotUtf8 the code point column holds the first byte of the bad sequence, such as 0xE2 for a
  // sequence cut short.
  const struct {
    const char* name;
    std::string text;
    std::optional<TKind> kind;  // nullopt: nothing found
    std::size_t offset;
    char32_t codePoint;
    std::string shown;
  } rows[] = {
      {"a date pattern", "dd.MM.yyyy", std::nullopt, 0, 0, "dd.MM.yyyy"},
      {"letters beyond the BMP", "yyyy \U0001F600", std::nullopt, 0, 0, "yyyy \U0001F600"},
      {"tab", "d\tM", TKind::Control, 1, 0x09, "d\u2409M"},
      {"next line U+0085", "d\u0085M", TKind::Control, 1, 0x85, "dU+0085M"},
      {"soft hyphen U+00AD", "d\u00ADM", TKind::Format, 1, 0xAD, "dU+00ADM"},
      {"right-to-left override U+202E", "dd.\u202EMM", TKind::Format, 3, 0x202E, "dd.U+202EMM"},
      {"byte order mark U+FEFF", "\uFEFFd", TKind::Format, 0, 0xFEFF, "U+FEFFd"},
      {"tag character U+E0041", "d\U000E0041", TKind::Format, 1, 0xE0041, "dU+E0041"},
      {"line separator U+2028", "d\u2028M", TKind::Separator, 1, 0x2028, "dU+2028M"},
      {"paragraph separator U+2029", "d\u2029M", TKind::Separator, 1, 0x2029, "dU+2029M"},
      {"a byte that starts nothing", "d\xFFM", TKind::NotUtf8, 1, 0xFF, "d\\xFFM"},
      {"a stray continuation byte", "d\x80M", TKind::NotUtf8, 1, 0x80, "d\\x80M"},
      {"a sequence cut short", "dd\xE2\x80", TKind::NotUtf8, 2, 0xE2, "dd\\xE2\\x80"},
      {"an overlong slash", "d\xC0\xAF", TKind::NotUtf8, 1, 0xC0, "d\\xC0\\xAF"},
      {"an overlong form of three bytes", "d\xE0\x80\xAF", TKind::NotUtf8, 1, 0xE0, "d\\xE0\\x80\\xAF"},
      {"a surrogate", "d\xED\xA0\x80", TKind::NotUtf8, 1, 0xED, "d\\xED\\xA0\\x80"},
      {"past U+10FFFF", "d\xF4\x90\x80\x80", TKind::NotUtf8, 1, 0xF4, "d\\xF4\\x90\\x80\\x80"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<TUnshowable> found = FirstUnshowable(row.text);
    // Stops the test on a mismatch, because the lines below read both optionals.
    ASSERT_EQ(found.has_value(), row.kind.has_value());
    if (found) {
      EXPECT_EQ(found->Kind, *row.kind);
      EXPECT_EQ(found->Offset, row.offset);
      EXPECT_EQ(found->CodePoint, row.codePoint);
    }
    EXPECT_EQ(ShownVisibly(row.text), row.shown);
    EXPECT_FALSE(FirstUnshowable(ShownVisibly(row.text))) << "what is shown is shown as it is";
  }
  // The hexadecimal number is padded to four digits at least, so 0x85 gives 0085, while larger
  // values keep their five or six.
  EXPECT_EQ(CodePointName(0x85), "U+0085");
  EXPECT_EQ(CodePointName(0x10FFFF), "U+10FFFF");
}

}  // namespace
}  // namespace tolmar
