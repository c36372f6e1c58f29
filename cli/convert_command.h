// The whole of one tolmar-convert command: the checks, the run in the chosen mode, the reports
// and the exit status.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/console.h"
#include "cli/options.h"
#include "engine/conversion_run.h"
#include "inspection/destination_files.h"

namespace tolmar::cli {

enum TExitStatus : int {
  kExitCompleted = 0,  // the run ended normally (--verify: the destination is identical)
  kExitFailed = 1,     // a failure ended the run
  kExitRefused = 2,    // refused before any file was opened: a usage error or a failed check
  kExitDiffers = 3,    // --verify: the destination differs from what the run writes
  kExitNoEdition = 3,  // --preview --brief: no edition fits the file with confidence
  kExitLogLost = 4,    // the run ended normally, but its log could not be written to standard output
  // A run stopped by a signal exits with 128 + the signal's number, as a shell reports it.
  kExitSignalBase = 128,
};

// What the command learns from the process around it; a test double leaves it as it is.
struct TCommandEnvironment {
  // The regular files standard output and standard error write to, where they are files.
  std::optional<TFileIdentity> Output;
  std::optional<TFileIdentity> Error;
  // The number of the first stop request (a signal) that came, 0 while none came.
  std::function<int()> StopRequest = [] { return 0; };
  std::function<std::string(int)> StopRequestName = [](int number) { return "signal " + std::to_string(number); };
  // How the system numbers its errors, and its own words for one of them.
  TOsErrorNumbering ErrorNumbering = SystemErrorNumbering();
  std::function<std::string(int)> ErrorText = SystemErrorText;
};

// Runs the command with the given file services (the system's, or a test double).
int RunConvertCommand(const TConvertOptions& options, TConsole& console, IFileServices& files,
                      const TCommandEnvironment& environment = {});

// Which standard streams write to a file that an argument names: as it is given, without the
// blanks and control characters around it, or as the value of an --option=value. Until the command
// line is read, any argument may be a file, and a usage text written into it would land among its
// records.
TStreamsWritingTo StreamsWritingToNamedFiles(std::span<const std::string> arguments, IFileServices& files);

// The line that adds what the system said of a failure of a call on the file under path, where
// the failure's own text (the window's) hides the cause: "tolmar-convert: FILE: a folder on its
// path does not exist (No such file or directory)". systemText is the system's text for osCode,
// shown in brackets where there is one. nullopt where the failure's text says it all.
std::optional<std::string> SystemCauseLine(std::string_view path, TIoErrorKind kind, int osCode,
                                           TOsErrorNumbering numbering, std::string_view systemText);

// The --summary line of a run of source.
std::string SummaryText(const std::string& source, const TRunSummary& summary);

// What --verify found, for a run that ended normally.
std::string VerifyText(const inspection::TComparingFileServices& comparison, const TRecordProfile& profile,
                       std::uint64_t recordsWritten, const std::string& destination);

}  // namespace tolmar::cli
