// UTF-8 encoding and decoding, and the conversions to and from UTF-16.
#include "engine/utf8.h"

#include <algorithm>
#include <iterator>

namespace tolmar {

namespace {

// Expects a code point up to 10FFFF that is no surrogate, which DecodeUtf8At and
// kReplacementCharacter both guarantee.
void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
    return;
  }
  // Twenty bits remain, ten for each surrogate: 1F600 leaves F600, whose upper ten bits (3D) give
  // D83D and lower ten (200) give DE00.
  c -= 0x10000;
  out += static_cast<char16_t>(0xD800 + (c >> 10));
  out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  const TUtf8Sequence sequence = Utf8Sequence(cp);
  out.append(sequence.Bytes, sequence.Size);
}

std::optional<TDecodedCodePoint> DecodeUtf8At(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return TDecodedCodePoint{lead, 1};
  // The lead byte gives the length, its own bits of the code point, and the least code point
  // that needs that length (a smaller one so written is an overlong form).
  struct TLead {
    unsigned char First, Last, Bits;
    std::size_t Length;
    char32_t Least;
  };
  // C0 and C1 could only begin overlong forms, and F5 to FF only values past 10FFFF, so they match
  // no row, and neither do the continuation bytes 80 to BF.
  static constexpr TLead kLeads[] = {{0xC2, 0xDF, 0x1F, 2, 0x80}, {0xE0, 0xEF, 0x0F, 3, 0x800},
                                     {0xF0, 0xF4, 0x07, 4, 0x10000}};
  const auto form = std::find_if(std::begin(kLeads), std::end(kLeads),
                                 [lead](const TLead& l) { return lead >= l.First && lead <= l.Last; });
  if (form == std::end(kLeads)) return std::nullopt;
  const std::size_t length = form->Length;
  // Must come before the loop, as byte() checks no bounds.
  if (at + length > text.size()) return std::nullopt;
  char32_t cp = lead & form->Bits;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (byte(at + k) & 0x3F);
  }
  // The lead's range alone does not rule these out: E0 80 AF yields 2F, below 800; ED A0 80 yields
  // D800; F4 90 80 80 yields 110000.
  if (cp < form->Least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return TDecodedCodePoint{cp, length};
}

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto decoded = DecodeUtf8At(text, i);
    if (!decoded) return false;
    i += decoded->Length;
  }
  return true;
}

std::u16string Utf16FromUtf8(std::string_view utf8) {
  std::u16string out;
  // One unit a byte is always enough: four bytes make at most two units, and a bad byte makes one.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto decoded = DecodeUtf8At(utf8, i);
    AppendUtf16(out, decoded ? decoded->CodePoint : kReplacementCharacter);
    // After a failure only one byte is skipped, so a character right behind a broken sequence
    // survives: E2 82 41 gives U+FFFD twice, then "A".
    i += decoded ? decoded->Length : 1;
  }
  return out;
}

std::string Utf8FromUtf16(std::u16string_view utf16) {
  std::string out;
  // Only a starting size: a single unit such as 20AC takes three bytes, so out may still grow.
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    if (IsHighSurrogate(unit) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
      AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(utf16[i + 1]) - 0xDC00));
      ++i;
      continue;
    }
    // A lone high surrogate consumes just itself, so D83D 0041 gives U+FFFD, then "A".
    AppendUtf8(out, IsHighSurrogate(unit) || IsLowSurrogate(unit) ? kReplacementCharacter : char32_t(unit));
  }
  return out;
}

}  // namespace tolmar
