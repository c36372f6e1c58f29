// One record is one line: control characters in a shown text become their visible pictures.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tolmar {

// How a text shown on one line shows a code point: a C0 control as its picture (U+2400 + code,
// U+2421 for DEL), a C1 control, which has none, as U+FFFD, every other code point as itself.
constexpr char32_t ShownCodePoint(char32_t cp) {
  if (cp < 0x20) return char32_t{0x2400} + cp;
  if (cp == 0x7F) return 0x2421;
  if (cp >= 0x80 && cp <= 0x9F) return 0xFFFD;
  return cp;
}

// Replaces, from byte `from` on, every control character of the UTF-8 text (codes 0x00 to 0x1F
// and 0x7F) with its picture from the Unicode block "Control Pictures": U+2400 + code, and U+2421
// for 0x7F. A line break, a carriage return or an escape sequence in a record's number would
// otherwise split the log line, forge another one or drive the terminal. The C1 controls
// (U+0080 to U+009F), which have no picture, become U+FFFD: the Windows-1250 bytes 81 83 88 90 98
// that no character stands for decode to them, and a terminal may obey them (U+009B starts an
// escape sequence). Bytes of other multi-byte characters are never taken for controls.
void ReplaceControlsWithPictures(std::string& text, std::size_t from = 0);

// The text with its control characters shown as pictures.
std::string WithControlPictures(std::string_view text);

// A character that a text shown on one line must not hold (a date pattern's): a byte that is no
// part of valid UTF-8, or a character of the Unicode categories Cc (controls), Cf (format
// characters such as U+202E, which turns a line around), Zl or Zp (U+2028, U+2029).
struct TUnshowable {
  enum class TKind { NotUtf8, Control, Format, Separator };
  TKind Kind = TKind::NotUtf8;
  std::size_t Offset = 0;    // of its first byte
  char32_t CodePoint = 0;    // NotUtf8: the byte
};
std::optional<TUnshowable> FirstUnshowable(std::string_view text);

// The text as a message quotes it: C0 controls as their pictures; every other character that
// FirstUnshowable finds as "U+XXXX"; a byte that is not UTF-8 as "\xFF".
std::string ShownVisibly(std::string_view text);

// "U+202E"
std::string CodePointName(char32_t codePoint);

}  // namespace tolmar
