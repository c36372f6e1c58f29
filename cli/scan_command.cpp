// The --scan command: the folder scan, its list on standard output and how it ended.
#include "cli/scan_command.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <stop_token>

#include "cli/texts.h"
#include "engine/control_pictures.h"
#include "engine/run_error.h"

namespace tolmar::cli {

// The command line only words what the inspection layer finds.
using namespace inspection;

namespace {

constexpr char kColumnSeparator = '\t';
constexpr std::string_view kNothing = "-";

std::string_view CertaintyName(TFitCertainty certainty) {
  switch (certainty) {
    case TFitCertainty::None: return "none";
    case TFitCertainty::Sure: return "sure";
    case TFitCertainty::Alike: return "alike";
    case TFitCertainty::Untold: return "untold";
  }
  return "none";
}

std::string DateText(const std::optional<TCalendarDate>& date) {
  return date ? TDatePattern::Iso().Format(*date) : std::string(kNothing);
}

// How often the command looks for a signal while the walk goes on in a thread of its own.
constexpr std::chrono::milliseconds kStopRequestPoll{10};

// The reason column of a file that could not be read: the failure, and where another program
// holds the file open, what to do about it.
std::string ReadFailureColumn(const TCheckedFile& file) {
  std::string reason = file.ReadFailure;
  if (file.ReadCause == TIoErrorCause::HeldByAnotherProgram) {
    reason += ": another program holds the file open; close it there (in Tolmar too) and scan again";
  }
  return ShownVisibly(reason);
}

// The first listed file that a standard stream writes to, and which streams: the list or a
// message would be written among its records.
std::optional<std::pair<const TCheckedFile*, TStreamsWritingTo>> StreamAimedAtListed(
    const TFolderScan& scan, const TCommandEnvironment& environment) {
  if (!environment.Output && !environment.Error) return std::nullopt;
  for (const auto* list : {&scan.Fitting, &scan.Foreign}) {
    for (const TCheckedFile& file : *list) {
      if (!file.Identity) continue;
      if (const TStreamsWritingTo streams =
              StandardStreamsWritingTo(*file.Identity, environment.Output, environment.Error)) {
        return std::pair(&file, streams);
      }
    }
  }
  return std::nullopt;
}

// The walk in a thread of its own: a signal only sets a flag, which this thread looks at between
// two waits and turns into the walk's stop request, so that the walk ends between two names as
// well as within a file.
TFolderScan ScanUntilStopped(const TConvertOptions& options, IFileServices& files,
                             const TCommandEnvironment& environment) {
  const inspection::TCheckSettings& settings = options.Inputs;
  std::stop_source stop;
  if (environment.StopRequest() != 0) stop.request_stop();
  std::future<TFolderScan> walking = std::async(std::launch::async, [&, token = stop.get_token()] {
    return ScanFolder(options.Source, settings, files, token);
  });
  while (walking.wait_for(kStopRequestPoll) != std::future_status::ready) {
    if (environment.StopRequest() != 0) stop.request_stop();
  }
  return walking.get();
}

std::string Joined(const std::vector<std::string>& columns) {
  std::string line;
  for (const std::string& column : columns) {
    if (!line.empty()) line += kColumnSeparator;
    line += column;
  }
  return line;
}

}  // namespace

std::string ScanHeaderLine() {
  return "# " + Joined({"name", "program", "certainty", "size", "records", "trailing", "first", "last", "copied",
                        "converted", "stop", "reason"});
}

std::string ScanLine(const TCheckedFile& file) {
  const std::string name = Named(file.Name);
  const std::string nothing(kNothing);
  // A file that could not be read has nothing known but its name and why.
  if (!file.ReadFailure.empty()) {
    return Joined({name, nothing, std::string(CertaintyName(file.Certainty)), nothing, nothing, nothing, nothing,
                   nothing, nothing, nothing, nothing, ReadFailureColumn(file)});
  }
  if (file.Edition == nullptr) {
    return Joined({name, nothing, std::string(CertaintyName(file.Certainty)), Count(file.Size), nothing, nothing,
                   nothing, nothing, nothing, nothing, nothing, nothing});
  }
  return Joined({name, std::string(file.Edition->ProgramName), std::string(CertaintyName(file.Certainty)),
                 Count(file.Size), Count(file.Records), Count(file.TrailingBytes), DateText(file.Earliest),
                 DateText(file.Latest), Count(file.Copied), Count(file.Converted),
                 file.Stop ? Count(file.Stop->Record) : nothing, file.Stop ? ShownVisibly(file.Stop->Text) : nothing});
}

std::vector<std::string> ScanReport(const TFolderScan& scan) {
  std::vector<const TCheckedFile*> files;
  for (const auto* list : {&scan.Fitting, &scan.Foreign}) {
    for (const TCheckedFile& file : *list) files.push_back(&file);
  }
  std::sort(files.begin(), files.end(), [](const TCheckedFile* a, const TCheckedFile* b) { return a->Order < b->Order; });
  std::vector<std::string> lines = {ScanHeaderLine()};
  for (const TCheckedFile* file : files) lines.push_back(ScanLine(*file));
  return lines;
}

int RunScanCommand(const TConvertOptions& options, TConsole& console, IFileServices& files,
                   const TCommandEnvironment& environment) {
  TFolderScan scan;
  try {
    scan = ScanUntilStopped(options, files, environment);
  } catch (const TRunError& failure) {
    console.ErrorLine(Prefixed(failure.Text()));
    return kExitFailed;
  }
  // The list, or a message, aimed at a file the scan lists (--scan R.DAT >>R.DAT) would be written
  // among its records: refused before anything is written, on the stream that is not aimed there.
  if (const auto aimed = StreamAimedAtListed(scan, environment)) {
    const auto& [file, streams] = *aimed;
    const std::string text =
        AboutFile(options.Source, std::string(streams.FirstName()) + " is a file the scan lists (" +
                                      ShownVisibly(file->Name) + "): " + (streams.Output ? "the list" : "the messages") +
                                      " would be written into its records; send it elsewhere");
    RefuseOnTheOtherStream(console, streams, text);
    return kExitRefused;
  }
  for (const std::string& line : ScanReport(scan)) console.LogLine(line);
  console.Finish();
  if (scan.SkippedNames > 0) {
    console.ErrorLine(AboutFile(options.Source, Plural(scan.SkippedNames, "name", "names") +
                                                    " passed over without opening: pipes, devices, sockets, "
                                                    "folders that cannot be listed, links leading outside the "
                                                    "folder or nowhere"));
  }
  // A stop request ends the command as a signal would, whether it came during the walk or while a
  // list nobody read was written; what did not get out is told with it. One that came once the
  // whole list was out stopped nothing.
  const int request = environment.StopRequest();
  if (request != 0 && (scan.Cancelled || console.OutputFailed())) {
    std::string said = "the scan was stopped by " + environment.StopRequestName(request);
    if (scan.Cancelled) {
      const std::size_t checked = scan.Fitting.size() + scan.Foreign.size();
      said += checked == 0 ? " before the first file was checked"
                           : "; the list holds the " + Plural(checked, "file", "files") + " checked before";
    } else {
      said += " while its list was written";
    }
    if (console.OutputFailed()) {
      said += "; standard output took " + Count(console.LinesWritten()) + " of its " +
              Plural(console.LinesGiven(), "line", "lines") + " (" + console.OutputFailure() + ")";
    }
    console.ErrorLine(AboutFile(options.Source, said));
    return kExitSignalBase + request;
  }
  if (console.OutputFailed()) {
    console.ErrorLine(Prefixed("the list could not be written to standard output (" + console.OutputFailure() + ")"));
    return kExitFailed;
  }
  return kExitCompleted;
}

}  // namespace tolmar::cli
