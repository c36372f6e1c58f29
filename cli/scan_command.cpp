// The --scan command: the folder scan, its list on standard output and how it ended.
#include "cli/scan_command.h"

#include <algorithm>
#include <stop_token>

#include "cli/texts.h"
#include "engine/control_pictures.h"
#include "engine/run_error.h"

namespace tolmar::cli {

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
                   nothing, nothing, nothing, nothing, ShownVisibly(file.ReadFailure)});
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
  const TCheckSettings settings{options.Cutoff, options.Rule1, options.Rule2};
  // A signal is noted, not obeyed: the scan sees it at the next file or the next piece of one.
  std::stop_source stop;
  const auto watchSignals = [&](const TScanProgress&) {
    if (environment.StopRequest() != 0) stop.request_stop();
  };
  TFolderScan scan;
  try {
    scan = ScanFolder(options.Source, settings, files, stop.get_token(), watchSignals);
  } catch (const TRunError& failure) {
    console.ErrorLine(Prefixed(failure.Text()));
    return kExitFailed;
  }
  for (const std::string& line : ScanReport(scan)) console.LogLine(line);
  console.Finish();
  if (scan.SkippedNames > 0) {
    console.ErrorLine(AboutFile(options.Source, Plural(scan.SkippedNames, "name", "names") +
                                                    " passed over without opening: pipes, devices, sockets, "
                                                    "folders that cannot be listed, links leading outside the "
                                                    "folder or nowhere"));
  }
  if (console.OutputFailed()) {
    console.ErrorLine(Prefixed("the list could not be written to standard output (" + console.OutputFailure() + ")"));
    return kExitFailed;
  }
  if (scan.Cancelled) {
    const int request = environment.StopRequest();
    const std::size_t checked = scan.Fitting.size() + scan.Foreign.size();
    const std::string held = checked == 0 ? " before the first file was checked"
                                          : "; the list holds the " + Plural(checked, "file", "files") + " checked before";
    console.ErrorLine(AboutFile(options.Source, "the scan was stopped by " + environment.StopRequestName(request) + held));
    return kExitSignalBase + request;
  }
  return kExitCompleted;
}

}  // namespace tolmar::cli
