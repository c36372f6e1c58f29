// The command line of tolmar-convert: what it asks for, read and checked before any file is touched.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "documents/editions.h"
#include "engine/packed_date.h"
#include "engine/platform/platform.h"
#include "engine/remap.h"

namespace tolmar::cli {

inline constexpr std::string_view kProgramName = "tolmar-convert";

// What happens to the destination.
enum class TDestinationMode {
  Create,     // created; an existing file is refused and left untouched
  Overwrite,  // created, an existing file replaced
  DryRun,     // nothing is created or changed
  Verify,     // the existing file is compared with what the run would write, never changed
};

struct TConvertOptions {
  const TEdition* Edition = nullptr;
  TCalendarDate Cutoff{2011, 1, 1};
  TRemapRule Rule1{4, 0};
  TRemapRule Rule2{6, 0};
  TDatePattern DatePattern = TDatePattern::Iso();
  TDestinationMode Mode = TDestinationMode::Create;
  bool Summary = false;
  std::string Source;
  std::string Destination;
};

struct TCommandLine {
  enum class TAction { Convert, Help, Version, UsageError };
  TAction Action = TAction::UsageError;
  TConvertOptions Options;
  std::string Error;  // what is wrong, for UsageError
};

// Reads the arguments (without the program's name). Rule texts are read with the user's
// separators, and the log's date pattern defaults to the user's short date format.
TCommandLine ParseCommandLine(std::span<const std::string> arguments, const TUserLocale& locale);

// YYYY-MM-DD naming a day of the calendar (years 1 to 9999).
std::optional<TCalendarDate> ParseIsoDate(std::string_view text);

std::string UsageText();
std::string VersionText();

}  // namespace tolmar::cli
