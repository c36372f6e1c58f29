// Why the checks before a run and the run itself refuse a file, in the words both use: the boxes'
// texts that the run repeats when what it opened fails a check, and what a name leads to instead.
#pragma once

#include <string>
#include <string_view>

#include "engine/platform/platform.h"

namespace tolmar {

inline constexpr std::string_view kSourceMissingText = "Plik żródłowy nie istenieje. Popraw.";
// Two different texts that name one file (a link, "..", another spelling): creating the
// destination would empty the source before it is read.
inline constexpr std::string_view kSameFileText = "Plik źródłowy i docelowy to ten sam plik!";
// The destination label still shows its placeholder: no file of that name is ever created.
inline constexpr std::string_view kNoDestinationText = "Nie wskazano pliku docelowego!";

// What a name leads to, as a phrase for the user: "a named pipe (FIFO)".
std::string_view FileKindText(TFileKind kind);

// The sentence that says why what which ("the source") leads to is refused:
// "the source is a named pipe (FIFO), not a regular file".
std::string NotARegularFileText(std::string_view which, TFileKind kind);

}  // namespace tolmar
