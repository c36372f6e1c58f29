// Where the user guide that F1 opens lies, seen from the program's own file.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

namespace tolmar {

// Whether a regular file is at a path (the tests give a list instead of the file system).
using TFileExists = std::function<bool(const std::filesystem::path&)>;

// The Polish guide's page for the program file programFile: the first of these that exists,
// nothing when none does.
//  1. przewodnik.html beside the program: the one folder of the Windows programs (portable ZIP,
//     the MSI's folder under Program Files);
//  2. PREFIX/share/doc/tolmar-converters/przewodnik.html for a program in PREFIX/bin: the Debian
//     package and any `cmake --install` prefix;
//  3. BUILD/guide/przewodnik.html for a program in BUILD/apps: a build folder.
std::optional<std::filesystem::path> FindGuidePage(const std::filesystem::path& programFile,
                                                   const TFileExists& exists);

// What F1 does (RouteKey lets a key held down open one page): the page FindGuidePage finds, handed
// to open (the system's browser, which answers whether it took it); a beep when there is no page
// or it could not be opened. The window itself shows nothing new.
void OpenGuidePage(const std::filesystem::path& programFile, const TFileExists& exists,
                   const std::function<bool(const std::filesystem::path&)>& open, const std::function<void()>& beep);

}  // namespace tolmar
