// The whole of one tolmar-convert command: the checks, the run in the chosen mode, the reports
// and the exit status.
#pragma once

#include <string>

#include "cli/console.h"
#include "cli/destination_files.h"
#include "cli/options.h"
#include "engine/conversion_run.h"

namespace tolmar::cli {

enum TExitStatus : int {
  kExitCompleted = 0,  // the run ended normally (--verify: the destination is identical)
  kExitFailed = 1,     // a failure ended the run
  kExitRefused = 2,    // refused before any file was opened: a usage error or a failed check
  kExitDiffers = 3,    // --verify: the destination differs from what the run writes
};

// Runs the command with the given file services (the system's, or a test double).
int RunConvertCommand(const TConvertOptions& options, TConsole& console, IFileServices& files);

// The --summary line of a run.
std::string SummaryText(const TRunSummary& summary);

// What --verify found, for a run that ended normally.
std::string VerifyText(const TComparingFileServices& comparison, const TRecordProfile& profile,
                       std::uint64_t recordsWritten);

}  // namespace tolmar::cli
