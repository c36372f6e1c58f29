// UTF-8 (the engine's texts) to UTF-16 (the system's wide-character calls) and back.
#pragma once

#include <string>
#include <string_view>

namespace tolmar::win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// The window model counts UTF-16 as char16_t; the system's wide characters are the same units.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide characters are UTF-16 code units");
inline std::u16string_view AsUtf16(std::wstring_view wide) {
  return {reinterpret_cast<const char16_t*>(wide.data()), wide.size()};
}
inline std::wstring AsWide(std::u16string_view text) {
  return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}

}  // namespace tolmar::win32
