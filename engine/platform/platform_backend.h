// What each backend (platform_posix.cpp or platform_win32.cpp) gives the code both share
// (platform_common.cpp): the system's own facts, without the rules built on them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/platform/platform.h"

namespace tolmar::platform {

struct TNamedStopRequest {
  int Number = 0;
  std::string_view Name;
};
// The stop requests that have a usual name on this system (POSIX: the signals WatchStopRequests
// notes, the real-time ones apart; Win32: the console's events).
std::span<const TNamedStopRequest> NamedStopRequests();
// A real-time signal's place after SIGRTMIN; nullopt for any other number, and where there are none.
std::optional<int> RealTimeSignalOffset(int number);

// The user's regional settings as the system states them now; UserLocaleSettings asks once.
TLocaleSettings ReadUserLocale();

// A message of the system's as one line: its line breaks (Windows ends each message with one)
// turned into blanks, and blanks and one full stop at the end cut off, as the line it is shown in
// goes on after it.
std::string OneLineOfSystemText(std::string_view text);

// Whether the last part of a Windows path is one of the names that Windows gives its devices
// (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9), in any case and with any extension: Windows
// opens the device under such a name in any folder, so no file can be made under it. A \\?\ path
// is taken as it stands and names no device.
bool IsWindowsDeviceName(std::string_view path);

}  // namespace tolmar::platform
