// Windows-1250 to UTF-8: the plain decoding of a notice and the one-line text of a log line.
#include "engine/windows1250.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/control_pictures.h"
#include "engine/utf8.h"

namespace tolmar {
namespace {

// The log line's table is made at compile time, the plain decoding at run time: for every byte
// both must give the same character, the log line's with its control shown as a picture.
TEST(Windows1250, TheLogLinesTextOfEveryByteIsItsDecodingShownOnOneLine) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::string one(1, static_cast<char>(byte));
    const std::string decoded = DecodeWindows1250(one);
    ASSERT_TRUE(IsUtf8(decoded));
    std::string shown = "zapis:";
    AppendWindows1250Shown(shown, one);
    EXPECT_EQ(shown, "zapis:" + WithControlPictures(decoded));
  }
}

// Eight printable ASCII bytes are copied whole; any other byte, wherever it stands among them,
// must still be shown as one byte alone is.
TEST(Windows1250, EveryByteAtEveryPlaceOfALongNumberIsShownAsItIsAlone) {
  const auto shownAlone = [](std::string_view bytes) {
    std::string text;
    for (const char c : bytes) AppendWindows1250Shown(text, std::string_view(&c, 1));
    return text;
  };
  for (const std::size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 24u, 40u}) {
    for (std::size_t at = 0; at < length; ++at) {
      for (unsigned byte = 0; byte < 256; ++byte) {
        std::string number(length, 'A');
        for (std::size_t i = 0; i < length; ++i) number[i] = static_cast<char>(0x20 + (i * 7) % 0x5F);
        number[at] = static_cast<char>(byte);
        std::string shown = "zapis:";
        AppendWindows1250Shown(shown, number);
        ASSERT_EQ(shown, "zapis:" + shownAlone(number)) << "length " << length << ", byte " << byte << " at " << at;
      }
    }
  }
}

TEST(Windows1250, KnownLettersAndTheEuroSign) {
  EXPECT_EQ(DecodeWindows1250("\xAF\xF3\xB3w"), "Żółw");
  EXPECT_EQ(DecodeWindows1250("\x80 \xA5\xB9"), "€ Ąą");
}

}  // namespace
}  // namespace tolmar
