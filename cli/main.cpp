// tolmar-convert: the converters' run without a window, for batch use and scripts.
#include <cstdio>

#include "cli/console.h"
#include "cli/convert_command.h"
#include "cli/options.h"
#include "cli/preview_command.h"
#include "cli/scan_command.h"
#include "cli/texts.h"
#include "engine/platform/platform.h"

namespace {

// The usage or the version on standard output. A text that did not all get out (a full disk, a
// closed stream) is a failure, as a report that could not be written is.
// mayTell: standard error goes to no file the command line names.
int WriteOut(const std::string& text, bool mayTell) {
  using namespace tolmar;
  const TStandardStreamWrite written = WriteStandardStream(TStandardStreamNumber::Output, text);
  if (written.Written == text.size()) return cli::kExitCompleted;
  if (!mayTell) return cli::kExitFailed;
  const std::string line = cli::Prefixed("the text could not be written to standard output (" + written.Failure + ")");
  std::fprintf(stderr, "%s\n", line.c_str());
  return cli::kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolmar;
  using namespace tolmar::cli;
  // Before any file is opened: a closed standard stream would lend its number to the source.
  EnsureStandardStreamsOpen();
  PrepareConsoleForUtf8();
  const std::vector<std::string> arguments = Utf8Arguments(argc, argv);
  const TCommandLine commandLine = ParseCommandLine(arguments, UserLocale());
  // A run and a preview check their streams against their files themselves, with a message of
  // their own; the texts below are checked here against whatever the line names.
  const auto aimed = [&] { return StreamsWritingToNamedFiles(arguments, SystemFileServices()); };
  switch (commandLine.Action) {
    case TCommandLine::TAction::Help:
    case TCommandLine::TAction::Version: {
      const TStreamsWritingTo streams = aimed();
      if (streams.Output) {
        // Standard error aimed at a named file too: nothing can be told safely.
        if (!streams.Error) {
          const std::string line = Prefixed("standard output is a file named on the command line: the text would be "
                                            "written into it; send it elsewhere");
          std::fprintf(stderr, "%s\n", line.c_str());
        }
        return kExitRefused;
      }
      return WriteOut(commandLine.Action == TCommandLine::TAction::Version ? VersionText() + "\n" : UsageText(),
                      !streams.Error);
    }
    case TCommandLine::TAction::UsageError:
      // The message would be written into a file the line names, maybe a record file.
      if (aimed().Error) return kExitRefused;
      std::fprintf(stderr, "%s\nTry '%s --help' for more information.\n", Prefixed(commandLine.Error).c_str(),
                   kProgramName.data());
      return kExitRefused;
    case TCommandLine::TAction::Convert:
    case TCommandLine::TAction::Preview:
    case TCommandLine::TAction::Scan:
      break;
  }
  // A signal stops the run between two records; a log nobody reads no longer ends it.
  WatchStopRequests();
  TConsole console(stdout, stderr, IsTerminal(TStandardStreamNumber::Error), IsTerminal(TStandardStreamNumber::Output));
  // A log or messages nobody reads hold the program only until a signal asks it to stop.
  console.WriteLogThrough(
      [](std::string_view bytes) { return WriteStandardStream(TStandardStreamNumber::Output, bytes); },
      AtomicWriteSize(TStandardStreamNumber::Output));
  console.WriteMessagesThrough(
      [](std::string_view bytes) { return WriteStandardStream(TStandardStreamNumber::Error, bytes); });
  if (commandLine.Action == TCommandLine::TAction::Preview) {
    return RunPreviewCommand(commandLine.Options, console, SystemFileServices(), UserReportTexts());
  }
  TCommandEnvironment environment;
  environment.StopRequest = &StopRequestNumber;
  environment.StopRequestName = &StopRequestName;
  environment.Output = StandardStreamIdentity(TStandardStreamNumber::Output);
  environment.Error = StandardStreamIdentity(TStandardStreamNumber::Error);
  if (commandLine.Action == TCommandLine::TAction::Scan) {
    return RunScanCommand(commandLine.Options, console, SystemFileServices(), environment);
  }
  return RunConvertCommand(commandLine.Options, console, SystemFileServices(), environment);
}
