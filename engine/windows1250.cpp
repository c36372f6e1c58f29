// Windows-1250 to UTF-8.
#include "engine/windows1250.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "engine/control_pictures.h"
#include "engine/utf8.h"

namespace tolmar {

namespace {

// Code points of the bytes 80..FF (generated from Python's cp1250 codec; the unassigned
// bytes keep their own code).
constexpr char16_t kHighHalf[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

// A byte's UTF-8 text in the log line: at most three bytes, as no code point of the table or of
// the pictures is above FFFF, so that each byte is copied with one fixed-size move.
struct TShownByte {
  char Bytes[3] = {};
  std::uint8_t Size = 0;
};

constexpr TShownByte ShownUtf8(char32_t cp) {
  const TUtf8Sequence sequence = Utf8Sequence(cp);
  TShownByte shown;
  // A fourth byte would not fit: writing it stops the table's compile-time evaluation.
  for (std::uint8_t i = 0; i < sequence.Size; ++i) shown.Bytes[i] = sequence.Bytes[i];
  shown.Size = sequence.Size;
  return shown;
}

// Every byte as a one-line text shows it (the rule of ReplaceControlsWithPictures): controls as
// their pictures, the bytes no character stands for as U+FFFD, the high half from the table above.
constexpr std::array<TShownByte, 256> kShownBytes = [] {
  std::array<TShownByte, 256> table{};
  for (unsigned b = 0; b < 256; ++b) table[b] = ShownUtf8(ShownCodePoint(b < 0x80 ? char32_t{b} : kHighHalf[b - 0x80]));
  return table;
}();
static_assert(kShownBytes['\n'].Size == 3 && kShownBytes['A'].Size == 1 && kShownBytes[0x81].Size == 3 &&
              kShownBytes[0xA5].Size == 2);

}  // namespace

// Whether all eight bytes of word are printable ASCII (20..7E), each of which the table shows as
// itself. Each test is exact for the word as a whole: a byte below 20 borrows in its own high
// bit, and one that does not leaves no borrow for the byte above it.
constexpr bool AllPrintableAscii(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  const std::uint64_t belowSpace = (word - kOnes * 0x20) & ~word & kHighBits;
  const std::uint64_t del = word ^ (kOnes * 0x7F);  // a zero byte where word has 7F
  const std::uint64_t isDel = (del - kOnes) & ~del & kHighBits;
  return ((word & kHighBits) | belowSpace | isDel) == 0;
}
static_assert(AllPrintableAscii(0x7E7E7E7E20202020u) && !AllPrintableAscii(0x202020207F202020u) &&
              !AllPrintableAscii(0x2020202020201F20u) && !AllPrintableAscii(0x8020202020202020u));

char* WriteWindows1250Shown(char* out, std::string_view bytes) {
  const char* in = bytes.data();
  const char* const end = in + bytes.size();
  // A number is mostly printable ASCII: eight such bytes are copied as they stand.
  for (std::uint64_t word; end - in >= 8; in += 8, out += 8) {
    std::memcpy(&word, in, 8);
    if (!AllPrintableAscii(word)) break;
    std::memcpy(out, in, 8);
  }
  for (; in != end; ++in) {
    const TShownByte& shown = kShownBytes[static_cast<std::uint8_t>(*in)];
    std::memcpy(out, shown.Bytes, 3);
    out += shown.Size;
  }
  return out;
}

void AppendWindows1250Shown(std::string& out, std::string_view bytes) {
  // Room for three bytes a byte, written through a pointer and cut to what was used.
  const std::size_t at = out.size();
  out.resize(at + bytes.size() * 3);
  char* const end = WriteWindows1250Shown(out.data() + at, bytes);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string DecodeWindows1250(std::string_view bytes) {
  std::string out;
  AppendWindows1250(out, bytes);
  return out;
}

void AppendWindows1250(std::string& out, std::string_view bytes) {
  // Every byte gives at most three UTF-8 bytes (the table holds no code point above FFFF).
  out.reserve(out.size() + bytes.size() * 3);
  std::size_t plain = 0;  // bytes below 80 still to be copied as they stand
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b < 0x80) continue;
    out.append(bytes.substr(plain, i - plain));
    AppendUtf8(out, kHighHalf[b - 0x80]);
    plain = i + 1;
  }
  out.append(bytes.substr(plain));
}

}  // namespace tolmar
