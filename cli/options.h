// The command line of tolmar-convert: what it asks for, read and checked before any file is touched.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "documents/editions.h"
#include "engine/defaults.h"
#include "engine/packed_date.h"
#include "engine/remap.h"
#include "engine/user_locale.h"
#include "inspection/run_inputs.h"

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
  // --cutoff, --rule1, --rule2, --date-format (DatePatternGiven; else the user's short date format).
  inspection::TRunInputs Inputs;
  TDestinationMode Mode = TDestinationMode::Create;
  bool Summary = false;
  // --verify --log: the comparison writes the run's log too; without it, only its verdict.
  bool Log = false;
  bool Brief = false;  // --preview: only the name of the program the file belongs to
  std::string Source;       // for a scan, the folder (or the one file) to scan
  std::string Destination;  // empty for a preview and a scan
};

struct TCommandLine {
  // Preview: SOURCE only, Edition may be null; no destination mode and no summary.
  // Scan: the folder in Source, the cut-off and the rules; no edition, no destination.
  enum class TAction { Convert, Preview, Scan, Help, Version, UsageError };
  TAction Action = TAction::UsageError;
  TConvertOptions Options;
  std::string Error;  // what is wrong, for UsageError
};

// Reads the arguments (without the program's name). Rule texts are read with the user's
// separators, and the log's date pattern defaults to the user's short date format.
TCommandLine ParseCommandLine(std::span<const std::string> arguments, const TUserLocale& locale);

std::string UsageText();
std::string VersionText();

}  // namespace tolmar::cli
