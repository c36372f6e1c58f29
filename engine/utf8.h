// UTF-8, the encoding of every text the program holds, and UTF-16, the one of the system's
// wide-character calls and of the window model's fields: one decoder, one answer to bytes that
// are not UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolmar {

// What stands for bytes that are no character, and for a lone UTF-16 surrogate.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One code point's UTF-8 bytes, the first Size of Bytes. Made at compile time where the code
// point is known then, so that a table of texts (a code page's) needs no encoder of its own.
struct TUtf8Sequence {
  char Bytes[4] = {};
  std::uint8_t Size = 0;
};
constexpr TUtf8Sequence Utf8Sequence(char32_t codePoint) {
  TUtf8Sequence sequence;
  const auto put = [&sequence](char32_t bits) { sequence.Bytes[sequence.Size++] = static_cast<char>(bits); };
  if (codePoint < 0x80) {
    put(codePoint);
    return sequence;
  }
  if (codePoint < 0x800) {
    put(0xC0 | (codePoint >> 6));
  } else if (codePoint < 0x10000) {
    put(0xE0 | (codePoint >> 12));
    put(0x80 | ((codePoint >> 6) & 0x3F));
  } else {
    put(0xF0 | (codePoint >> 18));
    put(0x80 | ((codePoint >> 12) & 0x3F));
    put(0x80 | ((codePoint >> 6) & 0x3F));
  }
  put(0x80 | (codePoint & 0x3F));
  return sequence;
}

// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

struct TDecodedCodePoint {
  char32_t CodePoint = 0;
  std::size_t Length = 0;  // in bytes
};
// The code point that starts at text[at] (at < text.size()); nullopt where the bytes are not
// UTF-8: a stray continuation byte, a sequence cut short, an overlong form, a surrogate, a value
// past U+10FFFF.
std::optional<TDecodedCodePoint> DecodeUtf8At(std::string_view text, std::size_t at);
// True when every byte of text belongs to a character.
bool IsUtf8(std::string_view text);

// UTF-8 to UTF-16: each byte that starts no character becomes one U+FFFD.
std::u16string Utf16FromUtf8(std::string_view utf8);
// UTF-16 to UTF-8: each surrogate without its partner becomes one U+FFFD.
std::string Utf8FromUtf16(std::u16string_view utf16);

}  // namespace tolmar
