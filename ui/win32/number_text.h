// The rate identifier fields' text rules, without any toolkit.
#pragma once

#include <string>
#include <string_view>

#include "engine/extended.h"
#include "engine/remap.h"

namespace tolmar::win32 {

// Whether text is a number as the field lets the user type it: an optional minus sign,
// digits, and the decimal separator followed by at most two digits. The empty text, a lone
// minus sign and a separator without digits count, since typing passes through them.
bool IsAcceptableNumberText(std::string_view text, std::string_view decimalSeparator);
// "." and "," both type the decimal separator, unless the key is the thousands separator.
std::string TypedNumberCharacter(std::string_view character, const TNumberSeparators& separators);
// The value as the field shows it without the focus: at most two decimals, digit grouping.
std::string NumberDisplayText(TExtended value, const TNumberSeparators& separators);
// The value as the field shows it with the focus: no grouping, empty for 0.
std::string NumberEditText(TExtended value, const TNumberSeparators& separators);

}  // namespace tolmar::win32
