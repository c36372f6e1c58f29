// The check window's work with the system's files: the folder scan, the preview reports and the
// comparison of a converted file, all reading only.
#include "ui/model/check_work.h"

#include <algorithm>

#include "engine/conversion_run.h"
#include "engine/run_error.h"
#include "inspection/destination_files.h"
#include "inspection/preview.h"
#include "inspection/record_fields.h"

namespace tolmar {

namespace {

// Carries out the check window's three jobs through one IFileServices. A scan goes straight to
// inspection::ScanFolder; a report reads the file's head again to rank the layouts and then, if
// the file has an edition, previews its run. A comparison performs a real conversion run, but
// through file services that compare what the run writes with the converted file. The caller's
// stop token reaches each job, and an interrupted report or comparison comes back without a
// verdict.
inspection::TPreviewedRun RunOf(const inspection::TCheckedFile& file, const inspection::TCheckSettings& settings,
                                const TDatePattern& datePattern) {
  inspection::TPreviewedRun run{file.Edition, file.Path, settings};
  run.Inputs.DatePattern = datePattern;
  run.Inputs.DatePatternGiven = true;  // the user's short date, as the list shows dates
  return run;
}

// The head is read and the file closed before the ranking, which needs only the bytes and size
// held in head. Report therefore has this handle closed before it starts the preview of the same
// path.
std::vector<inspection::TLayoutFit> FitsOf(const std::string& path, IFileServices& files) {
  const std::unique_ptr<IFile> file = files.OpenForReading(path);
  const inspection::TFileHead head = inspection::ReadLayoutHead(*file);
  file->Close();
  return inspection::RankLayoutFits(head.Bytes, head.Size);
}

// The reports' words: the command line's reports, in Polish. The one place that chooses their language.
std::vector<std::string> PreviewReportLines(const inspection::TPreviewedRun& run,
                                            const inspection::TEditionPreview& preview,
                                            const std::vector<inspection::TLayoutFit>& fits) {
  return inspection::EditionPreviewReport(run, preview, fits, inspection::TReportLanguage::Polish);
}
// For a file without an edition there is no run to preview, so the report shows how the layouts
// fit. Name and size come from the scan's entry; only the fits are freshly read.
std::vector<std::string> FitReportLines(const inspection::TCheckedFile& file,
                                        const std::vector<inspection::TLayoutFit>& fits) {
  return inspection::LayoutFitReport(file.Name, file.Size, fits, inspection::TReportLanguage::Polish);
}

// A run's host that only answers the cut-off and the window's wish to stop.
class TQuietHost final : public IRunHost {
 public:
  // Keeps its own copies of the date and the token, so it does not depend on the caller's
  // variables. Notices and finished records are dropped, since Compare takes its result from the
  // summary and the comparing services.
  TQuietHost(TCalendarDate cutoff, std::stop_token stop) : cutoff_(cutoff), stop_(std::move(stop)) {}
  void ShowNotice(std::string_view) override {}
  TCalendarDate CutoffDate() override { return cutoff_; }
  void RecordDone(const TRecordDone&) override {}
  bool ShowsLogLines() const override { return false; }
  // This is how a stop request gets into RunConversion; the run then reports it as Interrupted in
  // its summary.
  bool StopRequested() override { return stop_.stop_requested(); }

 private:
  TCalendarDate cutoff_;
  std::stop_token stop_;
};

class TSystemCheckWork final : public ICheckWork {
 public:
  TSystemCheckWork(IFileServices& files, const TDatePattern& datePattern) : files_(files), datePattern_(datePattern) {}

  inspection::TFolderScan Scan(const std::string& path, const inspection::TCheckSettings& settings,
                               std::stop_token stop,
                               const std::function<void(const inspection::TScanProgress&)>& progress) override {
    return inspection::ScanFolder(path, settings, files_, std::move(stop), progress);
  }

  std::vector<std::string> Report(const inspection::TCheckedFile& file, const inspection::TCheckSettings& settings,
                                  std::stop_token stop) override {
    // Both reading the head and the preview can fail, so both stand inside the try: a refusal or
    // run error becomes lines for the detail instead of leaving the worker's call.
    try {
      const std::vector<inspection::TLayoutFit> fits = FitsOf(file.Path, files_);
      if (file.Edition == nullptr) return FitReportLines(file, fits);
      const inspection::TPreviewedRun run = RunOf(file, settings, datePattern_);
      inspection::TPreviewWatch watch;
      // Captures stop by reference, which holds because watch is used only within this call.
      watch.StopRequested = [&stop] { return stop.stop_requested(); };
      watch.LockSource = false;  // as the scan: a look never stands in a converter's way
      const inspection::TEditionPreview preview = inspection::PreviewEdition(run, files_, watch);
      // A preview cut short covers part of the file only, so no lines are given rather than a
      // report that looks complete.
      if (preview.Run.Interrupted) return {};
      return PreviewReportLines(run, preview, fits);
    } catch (const inspection::TPreviewRefused& refusal) {
      return {ReadFailureText(refusal.Text()), refusal.Detail()};
    } catch (const TRunError& failure) {
      return {ReadFailureText(failure.Text())};
    }
  }

  TResultComparison Compare(const inspection::TCheckedFile& file, const std::string& convertedFile,
                            const inspection::TCheckSettings& settings, std::stop_token stop) override {
    TResultComparison result;
    // Must come before the profile is read through Edition. The result stays unfinished with an
    // empty failure text.
    if (file.Edition == nullptr) return result;
    const TRecordProfile& profile = *file.Edition->Profile;
    result.RecordSize = profile.RecordSize;
    const inspection::TRunRules rules = inspection::RunRules(settings, profile);
    // Stands in for files_ during the run and is asked for the outcome afterwards, so it has to
    // outlive RunConversion.
    inspection::TComparingFileServices comparing(files_);
    TQuietHost host(settings.Cutoff, stop);
    const TRunSummary summary = RunConversion(file.Path, convertedFile, profile, rules.First, rules.Second,
                                              TDatePattern::Iso(), host, comparing, TDestinationOpening::Replace);
    result.RecordsWritten = summary.RecordsWritten;
    // Leaves Finished false and FailureText empty, which ComparisonText words as a cancelled
    // comparison.
    if (summary.Interrupted) return result;
    // A run that stops at a record wrote what came before it, as the converter would: compared as written.
    result.Finished =
        summary.Completed || (summary.Refusal == TOpeningRefusal::None && summary.Changed == TChangedFile::None &&
                              comparing.BytesWritten() == summary.RecordsWritten * profile.RecordSize &&
                              (summary.FailureText == kInvalidDateText || summary.FailureText == kInvalidFloatText));
    // Left over here are refused openings, files that changed, a record written in part, and
    // failures other than an invalid date or number. An empty text would read as a cancellation,
    // so a failure without one is given the access-denied text.
    if (!result.Finished) {
      result.FailureText = summary.FailureText.empty() ? std::string(kFileAccessDeniedText) : summary.FailureText;
      return result;
    }
    result.Identical = comparing.Identical();
    result.First = comparing.FirstDifference();
    // The remainder is the position within the record: offset 450 with records of 200 bytes is
    // byte 50 of its record.
    if (result.First) result.FieldName = inspection::FieldNameAt(profile, result.First->Offset % profile.RecordSize);
    const std::uint64_t written = comparing.BytesWritten();
    // The sizes are unsigned, so max comes before the subtraction: 1000 bytes written against a
    // file of 1300 gives 300 extra, against one of 800 gives 0 instead of wrapping round. An
    // unknown size counts as no extra bytes.
    result.ExtraBytes = std::max(comparing.DestinationSize().value_or(written), written) - written;
    return result;
  }

 private:
  // Held by reference: the services must outlive the object MakeCheckWork returns.
  IFileServices& files_;
  const TDatePattern datePattern_;
};

}  // namespace

std::unique_ptr<ICheckWork> MakeCheckWork(IFileServices& files, const TDatePattern& datePattern) {
  return std::make_unique<TSystemCheckWork>(files, datePattern);
}

}  // namespace tolmar
