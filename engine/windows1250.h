// Character data inside records is Windows-1250; everything the user reads is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tolmar {

// Decodes Windows-1250 bytes to UTF-8. The five unassigned bytes (81 83 88 90 98) map to the
// control characters of the same code, as the Windows conversion does.
std::string DecodeWindows1250(std::string_view bytes);
// The same, appended to out: a run builds every log line in one buffer.
void AppendWindows1250(std::string& out, std::string_view bytes);

// Appends the bytes decoded as AppendWindows1250 does, but with each control character (00 to 1F
// and 7F) shown as its picture (U+2400 + code, U+2421 for 7F), in one pass through one table:
// a record's number in the log line, which must stay one line.
void AppendWindows1250Shown(std::string& out, std::string_view bytes);
// The same, written at out, which has room for three bytes a byte; returns the end of what was written.
char* WriteWindows1250Shown(char* out, std::string_view bytes);

}  // namespace tolmar
