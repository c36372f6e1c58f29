// The check window's work with the system's files: the folder scan, the preview reports and the
// comparison of a converted file, all reading only.
#include "ui/model/check_work.h"

#include <algorithm>

#include "cli/destination_files.h"
#include "cli/preview.h"
#include "cli/record_fields.h"
#include "engine/conversion_run.h"
#include "engine/run_error.h"

namespace tolmar {

namespace {

cli::TConvertOptions OptionsFor(const cli::TCheckedFile& file, const cli::TCheckSettings& settings,
                                const TDatePattern& datePattern = TDatePattern::Iso()) {
  cli::TConvertOptions options;
  options.DatePattern = datePattern;
  options.DatePatternGiven = true;  // the user's short date, as the list shows dates
  options.Edition = file.Edition;
  options.Cutoff = settings.Cutoff;
  options.Rule1 = settings.Rule1;
  options.Rule2 = settings.Rule2;
  options.Source = file.Path;
  return options;
}

std::vector<cli::TLayoutFit> FitsOf(const std::string& path, IFileServices& files) {
  const std::unique_ptr<IFile> file = files.OpenForReading(path);
  const cli::TFileHead head = cli::ReadLayoutHead(*file);
  file->Close();
  return cli::RankLayoutFits(head.Bytes, head.Size);
}

// The reports' words: the command line's reports, in Polish. The one place that chooses their language.
std::vector<std::string> PreviewReportLines(const cli::TConvertOptions& options, const cli::TEditionPreview& preview,
                                            const std::vector<cli::TLayoutFit>& fits) {
  return cli::EditionPreviewReport(options, preview, fits, cli::TReportLanguage::Polish);
}
std::vector<std::string> FitReportLines(const cli::TCheckedFile& file, const std::vector<cli::TLayoutFit>& fits) {
  return cli::LayoutFitReport(file.Name, file.Size, fits, cli::TReportLanguage::Polish);
}

// A run's host that only answers the cut-off and the window's wish to stop.
class TQuietHost final : public IRunHost {
 public:
  TQuietHost(TCalendarDate cutoff, std::stop_token stop) : cutoff_(cutoff), stop_(std::move(stop)) {}
  void ShowNotice(std::string_view) override {}
  TCalendarDate CutoffDate() override { return cutoff_; }
  void RecordDone(const TRecordDone&) override {}
  bool ShowsLogLines() const override { return false; }
  bool StopRequested() override { return stop_.stop_requested(); }

 private:
  TCalendarDate cutoff_;
  std::stop_token stop_;
};

class TSystemCheckWork final : public ICheckWork {
 public:
  TSystemCheckWork(IFileServices& files, const TDatePattern& datePattern) : files_(files), datePattern_(datePattern) {}

  cli::TFolderScan Scan(const std::string& path, const cli::TCheckSettings& settings, std::stop_token stop,
                        const std::function<void(const cli::TScanProgress&)>& progress) override {
    return cli::ScanFolder(path, settings, files_, std::move(stop), progress);
  }

  std::vector<std::string> Report(const cli::TCheckedFile& file, const cli::TCheckSettings& settings,
                                  std::stop_token stop) override {
    try {
      const std::vector<cli::TLayoutFit> fits = FitsOf(file.Path, files_);
      if (file.Edition == nullptr) return FitReportLines(file, fits);
      const cli::TConvertOptions options = OptionsFor(file, settings, datePattern_);
      cli::TPreviewWatch watch;
      watch.StopRequested = [&stop] { return stop.stop_requested(); };
      watch.LockSource = false;  // as the scan: a look never stands in a converter's way
      const cli::TEditionPreview preview = cli::PreviewEdition(options, files_, watch);
      if (preview.Run.Interrupted) return {};
      return PreviewReportLines(options, preview, fits);
    } catch (const cli::TPreviewRefused& refusal) {
      return {ReadFailureText(refusal.Text()), refusal.Detail()};
    } catch (const TRunError& failure) {
      return {ReadFailureText(failure.Text())};
    }
  }

  TResultComparison Compare(const cli::TCheckedFile& file, const std::string& convertedFile,
                            const cli::TCheckSettings& settings, std::stop_token stop) override {
    TResultComparison result;
    if (file.Edition == nullptr) return result;
    const TRecordProfile& profile = *file.Edition->Profile;
    result.RecordSize = profile.RecordSize;
    const cli::TRunRules rules = cli::RunRules(OptionsFor(file, settings));
    cli::TComparingFileServices comparing(files_);
    TQuietHost host(settings.Cutoff, stop);
    const TRunSummary summary = RunConversion(file.Path, convertedFile, profile, rules.First, rules.Second,
                                              TDatePattern::Iso(), host, comparing, TDestinationOpening::Replace);
    result.RecordsWritten = summary.RecordsWritten;
    if (summary.Interrupted) return result;
    // A run that stops at a record wrote what came before it, as the converter would: compared as written.
    result.Finished =
        summary.Completed || (summary.Refusal == TOpeningRefusal::None && summary.Changed == TChangedFile::None &&
                              comparing.BytesWritten() == summary.RecordsWritten * profile.RecordSize &&
                              (summary.FailureText == kInvalidDateText || summary.FailureText == kInvalidFloatText));
    if (!result.Finished) {
      result.FailureText = summary.FailureText.empty() ? std::string(kFileAccessDeniedText) : summary.FailureText;
      return result;
    }
    result.Identical = comparing.Identical();
    result.First = comparing.FirstDifference();
    if (result.First) result.FieldName = cli::FieldNameAt(profile, result.First->Offset % profile.RecordSize);
    const std::uint64_t written = comparing.BytesWritten();
    result.ExtraBytes = std::max(comparing.DestinationSize().value_or(written), written) - written;
    return result;
  }

 private:
  IFileServices& files_;
  const TDatePattern datePattern_;
};

}  // namespace

std::unique_ptr<ICheckWork> MakeCheckWork(IFileServices& files, const TDatePattern& datePattern) {
  return std::make_unique<TSystemCheckWork>(files, datePattern);
}

}  // namespace tolmar
