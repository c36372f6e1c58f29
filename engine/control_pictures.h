// One record is one line: control characters in a shown text become their visible pictures.
#pragma once

#include <string>
#include <string_view>

namespace tolmar {

// Replaces, from byte `from` on, every control character of the UTF-8 text (codes 0x00 to 0x1F
// and 0x7F) with its picture from the Unicode block "Control Pictures": U+2400 + code, and U+2421
// for 0x7F. A line break, a carriage return or an escape sequence in a record's number would
// otherwise split the log line, forge another one or drive the terminal. Bytes of multi-byte
// characters are 0x80 and above, so they are never taken for controls.
void ReplaceControlsWithPictures(std::string& text, std::size_t from = 0);

// The text with its control characters shown as pictures.
std::string WithControlPictures(std::string_view text);

}  // namespace tolmar
