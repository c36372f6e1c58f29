// UTF-8 and UTF-16 through the engine's converters, the window model's own, so that both views
// read texts alike.
#include "ui/win32/text.h"

#include "engine/utf8.h"

namespace tolmar::win32 {

std::wstring Wide(std::string_view utf8) { return AsWide(Utf16FromUtf8(utf8)); }

std::string Utf8(std::wstring_view wide) { return Utf8FromUtf16(AsUtf16(wide)); }

}  // namespace tolmar::win32
