// The check window's view of the five converters: their menu names, the program file beside the
// check, and what the user does in a converter's window to pick a file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "documents/editions.h"
#include "ui/model/window_editions.h"

namespace tolmar {

// The name a converter has in the menus (its desktop entry's Name=, the Start-menu shortcut's):
// the name a bookkeeper knows it by. Empty for a program that is no edition.
std::string_view ProgramMenuName(std::string_view programName);

// The program file of a converter beside the check's own: programFolder/PROGRAM plus the
// system's suffix for programs ("" on Linux, ".exe" on Windows).
std::filesystem::path ConverterProgramFile(const std::filesystem::path& programFolder, std::string_view programName,
                                           std::string_view programSuffix);

// The texts of a converter's window that the instruction quotes: the acknowledgement box that
// shows the working panel, and the button that chooses the source file.
struct TConverterSteps {
  std::string_view Acknowledgement;
  std::string_view SourceButton;
};
TConverterSteps ConverterSteps(const TWindowEdition& edition);

}  // namespace tolmar
