// Control characters shown as the pictures of the Unicode block U+2400.
#include "engine/control_pictures.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/utf8.h"

namespace tolmar {

namespace {

// Finds and makes visible the characters that would disturb a text shown on one line. Replacing
// controls scans bytes without decoding, so malformed UTF-8 passes through unchanged. The search
// for unshowable characters and the quoting for messages decode one code point at a time instead,
// and share one classification, so that what the search finds is also what the quoting makes
// visible.
bool IsControl(char c) {
  // Where char is signed, bytes from 0x80 up are negative and would pass the test below 0x20
  // without this cast.
  const auto code = static_cast<unsigned char>(c);
  return code < 0x20 || code == 0x7F;
}

// The UTF-8 lead byte of U+0080 to U+00BF; the C1 controls follow it with 0x80 to 0x9F.
bool IsC1At(std::string_view text, std::size_t i) {
  // 0xC2 is never a continuation byte, so a match cannot begin inside another character. A lone
  // 0xC2 at the end of the text is no match.
  return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
         static_cast<unsigned char>(text[i + 1]) <= 0x9F && static_cast<unsigned char>(text[i + 1]) >= 0x80;
}

bool NeedsShowing(std::string_view text, std::size_t i) { return IsControl(text[i]) || IsC1At(text, i); }

void AppendPicture(std::string& text, char c) { AppendUtf8(text, ShownCodePoint(static_cast<unsigned char>(c))); }

// Unicode's general category Cf (format characters), as of Unicode 15.
bool IsFormatCharacter(char32_t cp) {
  struct TRange {
    char32_t First, Last;
  };
  static constexpr TRange kFormat[] = {
      {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
      {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
      {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
      {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
      {0xE0020, 0xE007F},
  };
  return std::any_of(std::begin(kFormat), std::end(kFormat),
                     [cp](const TRange& range) { return cp >= range.First && cp <= range.Last; });
}

std::optional<TUnshowable::TKind> UnshowableKind(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return TUnshowable::TKind::Control;
  if (cp == 0x2028 || cp == 0x2029) return TUnshowable::TKind::Separator;
  if (IsFormatCharacter(cp)) return TUnshowable::TKind::Format;
  return std::nullopt;
}

}  // namespace

void ReplaceControlsWithPictures(std::string& text, std::size_t from) {
  // A start beyond the end is clamped, which leaves the text unchanged.
  std::size_t start = std::min(from, text.size());
  while (start < text.size() && !NeedsShowing(text, start)) ++start;
  if (start == text.size()) return;  // the usual case: nothing to copy
  std::string shown(text, 0, start);
  // A picture takes three bytes in place of one, so the spare 8 cover four replaced C0 controls;
  // more only cost a reallocation.
  shown.reserve(text.size() + 8);
  for (std::size_t i = start; i < text.size(); ++i) {
    if (IsControl(text[i])) {
      AppendPicture(shown, text[i]);
    } else if (IsC1At(text, i)) {
      AppendUtf8(shown, kReplacementCharacter);
      // Skips the pair's second byte, which would otherwise be copied as a stray continuation
      // byte.
      ++i;
    } else {
      shown += text[i];
    }
  }
  text = std::move(shown);
}

std::string WithControlPictures(std::string_view text) {
  std::string shown(text);
  ReplaceControlsWithPictures(shown);
  return shown;
}

std::optional<TUnshowable> FirstUnshowable(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto decoded = DecodeUtf8At(text, i);
    if (!decoded) return TUnshowable{TUnshowable::TKind::NotUtf8, i, static_cast<unsigned char>(text[i])};
    if (const auto kind = UnshowableKind(decoded->CodePoint)) return TUnshowable{*kind, i, decoded->CodePoint};
    i += decoded->Length;
  }
  return std::nullopt;
}

std::string CodePointName(char32_t codePoint) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  // Takes the lowest hex digit first, hence the insertion at the front, and pads to four digits:
  // 0x9B gives U+009B, 0xE0001 gives U+E0001.
  for (char32_t rest = codePoint; rest != 0 || digits.size() < 4; rest >>= 4) digits.insert(digits.begin(), kDigits[rest & 0xF]);
  return "U+" + digits;
}

std::string ShownVisibly(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto decoded = DecodeUtf8At(text, i);
    if (!decoded) {
      constexpr char kDigits[] = "0123456789ABCDEF";
      const auto b = static_cast<unsigned char>(text[i]);
      shown += std::string("\\x") + kDigits[b >> 4] + kDigits[b & 0xF];
      // Only one byte is passed over, so decoding resumes at the very next one.
      ++i;
      continue;
    }
    const char32_t cp = decoded->CodePoint;
    // Must come before the general test, which counts these as controls too and would show a line
    // feed as U+000A instead of its picture.
    if (cp < 0x20 || cp == 0x7F) {
      AppendPicture(shown, static_cast<char>(cp));
    } else if (UnshowableKind(cp)) {
      shown += CodePointName(cp);
    } else {
      shown.append(text.substr(i, decoded->Length));
    }
    i += decoded->Length;
  }
  return shown;
}

}  // namespace tolmar
