// The application title: what boxes are captioned with and the task bar shows, from the program file's name.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tolmar {

// The system's lower-case mapping of a text (both toolkits have one that knows every letter).
using TLowerCase = std::function<std::u16string(std::u16string_view)>;

// The title of a program file named programFileName (its folder already dropped, as the system
// splits paths): everything from the first full stop on dropped, every character after the
// first in lower case. The programs never set it otherwise.
std::u16string ApplicationTitleOf(std::u16string_view programFileName, const TLowerCase& lower);

}  // namespace tolmar
