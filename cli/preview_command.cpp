// The --preview command: the source checked and read, then the report of the layouts' fit or
// of one edition's run.
#include "cli/preview_command.h"

#include <algorithm>

#include "cli/convert_command.h"
#include "cli/texts.h"
#include "engine/file_pair_checks.h"
#include "engine/run_error.h"
#include "inspection/preview.h"

namespace tolmar::cli {

// The command line only words what the inspection layer finds.
using namespace inspection;

namespace {

// What was opened, not what the name led to when it was looked at, must be a regular file that
// no standard stream writes to.
void RefuseUnlessRecordFile(IFile& file, IFileServices& files) {
  if (const TFileKind kind = file.Kind(); kind != TFileKind::Regular) {
    throw TPreviewRefused(kSourceMissingText, NotARegularFileText("the source", kind));
  }
  if (const TStreamsWritingTo streams = StandardStreamsWritingTo(files, file.Identity())) {
    throw TPreviewRefused(kSourceMissingText, std::string(streams.FirstName()) +
                                                  " is the source file: the report would be written into its records");
  }
}

// doing says what was being done when a failure comes: opening the file, then reading it.
TFileHead ReadHead(const std::string& path, IFileServices& files, std::string& doing) {
  const std::unique_ptr<IFile> file = files.OpenForReading(path);
  doing = "cannot read";
  RefuseUnlessRecordFile(*file, files);
  TFileHead head = ReadLayoutHead(*file);
  file->Close();
  return head;
}

}  // namespace

int RunPreviewCommand(const TConvertOptions& options, TConsole& console, IFileServices& files,
                      const ITextCatalogue& texts) {
  // The report aimed at the source would be written into its records; so would the messages.
  if (const auto sourceId = files.IdentityOf(options.Source)) {
    if (const TStreamsWritingTo streams = StandardStreamsWritingTo(files, *sourceId)) {
      const std::string text = AboutFile(options.Source, std::string(streams.FirstName()) + " is the source file: " +
                                                             (streams.Output ? "the report" : "the messages") +
                                                             " would be written into its records; send it elsewhere");
      RefuseOnTheOtherStream(console, streams, text);
      return kExitRefused;
    }
  }
  // A pipe, a device, a folder or a file of /proc: no record file, refused as the run refuses it.
  if (const TFileKind kind = files.KindOf(options.Source); kind != TFileKind::Regular && kind != TFileKind::Missing) {
    console.ErrorLine(AboutFile(options.Source, kSourceMissingText));
    console.ErrorLine(AboutFile(options.Source, NotARegularFileText("the source", kind)));
    return kExitRefused;
  }
  std::vector<std::string> lines;
  std::string doing = "cannot open";  // what was being done with the source when a failure came
  try {
    const TFileHead head = ReadHead(options.Source, files, doing);
    const std::vector<TLayoutFit> fits = RankLayoutFits(head.Bytes, head.Size);
    if (options.Brief) {
      lines = BriefReport(head.Size, fits);
      if (lines.empty()) return kExitNoEdition;
    } else if (options.Edition == nullptr) {
      lines = LayoutFitReport(options.Source, head.Size, fits, texts);
    } else {
      console.BeginProgress(console.ShowsProgress() ? head.Size / options.Edition->Profile->RecordSize : 0);
      const TPreviewedRun run{options.Edition, options.Source, options.Inputs};
      const TEditionPreview preview = PreviewEdition(run, files, [&console] { console.RecordDone(); });
      console.Finish();
      lines = EditionPreviewReport(run, preview, fits, texts);
    }
  } catch (const TPreviewRefused& refusal) {
    console.Finish();
    console.ErrorLine(AboutFile(options.Source, refusal.Text()));
    if (!refusal.Detail().empty()) console.ErrorLine(AboutFile(options.Source, refusal.Detail()));
    return kExitRefused;
  } catch (const TRunError& failure) {
    console.Finish();
    console.ErrorLine(AboutFile(options.Source, doing + ": " + StandardErrorReportText(failure.Text())));
    if (const auto* io = dynamic_cast<const TIoError*>(&failure); io && io->OsCode() != 0) {
      const auto cause = SystemCauseLine(options.Source, io->Kind(), io->OsCode(), SystemErrorNumbering(),
                                         SystemErrorText(io->OsCode()));
      if (cause) console.ErrorLine(*cause);
    }
    return kExitFailed;
  }
  for (const std::string& line : lines) console.LogLine(line);
  console.Finish();
  if (console.OutputFailed()) {
    console.ErrorLine(Prefixed("the report could not be written to standard output (" + console.OutputFailure() + ")"));
    return kExitFailed;
  }
  return kExitCompleted;
}

}  // namespace tolmar::cli
