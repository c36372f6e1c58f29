// UTF-8, the encoding of every text the program holds, and UTF-16, the one of the system's
// wide-character calls and of the window model's fields: one decoder, one answer to bytes that
// are not UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tolmar {

// What stands for bytes that are no character, and for a lone UTF-16 surrogate.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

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
