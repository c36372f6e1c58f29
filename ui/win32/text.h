// UTF-8 (the engine's texts) to UTF-16 (the system's wide-character calls) and back.
#pragma once

#include <string>
#include <string_view>

namespace tolmar::win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

}  // namespace tolmar::win32
