// One command: the window's checks answered from the command line, then the engine's own run.
#include "cli/convert_command.h"

#include "cli/record_fields.h"
#include "engine/file_pair_checks.h"
#include "engine/run_error.h"

namespace tolmar::cli {

namespace {

std::string Prefixed(std::string_view text) { return std::string(kProgramName) + ": " + std::string(text); }

// The checks' boxes as lines on standard error. The one question, whether to replace an
// existing destination, is answered by the mode: nobody is there to answer it.
class ConsoleMessageBoxes final : public IMessageBoxes {
 public:
  ConsoleMessageBoxes(TConsole& console, TDestinationMode mode) : console_(console), mode_(mode) {}

  TBoxAnswer Show(const TMessageBox& box) override {
    if (box.Buttons == TBoxButtons::Ok) {
      console_.ErrorLine(box.Text);
      return TBoxAnswer::Ok;
    }
    switch (mode_) {
      case TDestinationMode::Verify:
        // Nothing will be replaced: the comparison needs the file to exist.
        return TBoxAnswer::Yes;
      case TDestinationMode::Overwrite:
        console_.ErrorLine(box.Text);
        console_.ErrorLine(Prefixed("yes (--overwrite): the destination is replaced"));
        return TBoxAnswer::Yes;
      case TDestinationMode::DryRun:
        console_.ErrorLine(box.Text);
        console_.ErrorLine(Prefixed("yes for the dry run (--dry-run): the destination is left as it is"));
        return TBoxAnswer::Yes;
      case TDestinationMode::Create:
        break;
    }
    console_.ErrorLine(box.Text);
    console_.ErrorLine(Prefixed("no: the destination is left as it is; --overwrite replaces it"));
    return TBoxAnswer::No;
  }

 private:
  TConsole& console_;
  TDestinationMode mode_;
};

// The run's front end: the log to standard output, the notices to standard error as they come.
class ConsoleRunHost final : public IRunHost {
 public:
  ConsoleRunHost(TConsole& console, TCalendarDate cutoff) : console_(console), cutoff_(cutoff) {}

  TCalendarDate CutoffDate() override { return cutoff_; }
  void AppendLogLine(std::string_view utf8Line) override {
    console_.LogLine(utf8Line);
    console_.RecordDone();  // every record gives exactly one line
  }
  void ShowNotice(std::string_view utf8Text) override { console_.ErrorLine(utf8Text); }

 private:
  TConsole& console_;
  TCalendarDate cutoff_;
};

// The whole records of the source, for the progress line; 0 when it cannot be told.
std::uint64_t RecordsInSource(IFileServices& files, const std::string& source, std::size_t recordSize) {
  try {
    auto file = files.OpenForReading(source);
    const std::uint64_t size = file->Size();
    file->Close();
    return size / recordSize;
  } catch (const TRunError&) {
    return 0;  // the run itself will report what is wrong
  }
}

std::string Hex(std::uint8_t byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 0xF];
}

std::string Plural(std::uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// "record 3, byte 700 (byte 9582 of the file), rate identifier table (slot 0)"
std::string PlaceText(const TRecordProfile& profile, std::uint64_t fileOffset) {
  const std::uint64_t record = fileOffset / profile.RecordSize;
  const std::size_t inRecord = static_cast<std::size_t>(fileOffset % profile.RecordSize);
  std::string text = "record " + std::to_string(record + 1) + ", byte " + std::to_string(inRecord) + " (byte " +
                     std::to_string(fileOffset) + " of the file)";
  if (const auto field = FieldNameAt(profile, inRecord)) text += ", " + *field;
  return text;
}

std::string DifferenceText(const TDifference& difference, const TRecordProfile& profile, std::uint64_t recordsWritten) {
  if (difference.Kind == TDifference::TKind::Byte) {
    return Prefixed("differs at " + PlaceText(profile, difference.Offset) + ": the destination holds " +
                    Hex(difference.Found) + ", this run writes " + Hex(difference.Expected));
  }
  if (difference.Offset % profile.RecordSize == 0) {
    return Prefixed("differs: the destination ends after " +
                    Plural(difference.Offset / profile.RecordSize, "record", "records") + "; this run writes " +
                    Plural(recordsWritten, "record", "records"));
  }
  return Prefixed("differs: the destination ends inside " + PlaceText(profile, difference.Offset) +
                  "; this run writes " + Plural(recordsWritten, "record", "records"));
}

}  // namespace

std::string SummaryText(const TRunSummary& summary) {
  return Prefixed("records read " + std::to_string(summary.RecordsRead) + ", converted " +
                  std::to_string(summary.RecordsConverted) + ", copied unchanged " +
                  std::to_string(summary.RecordsUnchanged) + ", notices shown " +
                  std::to_string(summary.NoticesShown) + ", trailing bytes ignored " +
                  std::to_string(summary.TrailingBytes));
}

std::string VerifyText(const TComparingFileServices& comparison, const TRecordProfile& profile,
                       std::uint64_t recordsWritten) {
  if (const auto& difference = comparison.FirstDifference()) return DifferenceText(*difference, profile, recordsWritten);
  const std::uint64_t written = comparison.BytesWritten();
  const std::uint64_t size = comparison.DestinationSize().value_or(written);
  if (size > written) {
    return Prefixed("differs: the destination has " + Plural(size - written, "byte", "bytes") + " more after the " +
                    Plural(recordsWritten, "record", "records") + " this run writes");
  }
  return Prefixed("identical: " + (recordsWritten == 1 ? std::string("the one record matches")
                                                        : "all " + std::to_string(recordsWritten) + " records match") +
                  " byte for byte");
}

int RunConvertCommand(const TConvertOptions& options, TConsole& console, IFileServices& files) {
  const TRecordProfile& profile = *options.Edition->Profile;
  ConsoleMessageBoxes boxes(console, options.Mode);
  if (!ValidateFilePair(options.Source, options.Destination, boxes, files)) return kExitRefused;
  if (options.Mode == TDestinationMode::Verify && !files.FileExists(options.Destination)) {
    console.ErrorLine(Prefixed("--verify: there is no destination to compare with: " + options.Destination));
    return kExitRefused;
  }

  TDiscardingFileServices discarding(files);
  TComparingFileServices comparing(files);
  IFileServices& runFiles = options.Mode == TDestinationMode::DryRun ? static_cast<IFileServices&>(discarding)
                            : options.Mode == TDestinationMode::Verify ? static_cast<IFileServices&>(comparing)
                                                                       : files;
  console.BeginProgress(console.ShowsProgress() ? RecordsInSource(files, options.Source, profile.RecordSize) : 0);
  ConsoleRunHost host(console, options.Cutoff);
  // The edition without rules hands none: its profile has no remapping step to use them.
  const TRemapRule noRule{};
  const bool rules = options.Edition->HasRules;
  const TRunSummary summary = RunConversion(options.Source, options.Destination, profile,
                                            rules ? options.Rule1 : noRule, rules ? options.Rule2 : noRule,
                                            options.DatePattern, host, runFiles);

  int status = kExitCompleted;
  if (!summary.Completed) {
    console.ErrorLine(StandardErrorReportText(summary.FailureText));
    status = kExitFailed;
    // A difference found before the failure is still a fact worth knowing.
    if (options.Mode == TDestinationMode::Verify && comparing.FirstDifference()) {
      console.ErrorLine(VerifyText(comparing, profile, summary.RecordsWritten));
    }
  } else if (options.Mode == TDestinationMode::Verify) {
    console.ErrorLine(VerifyText(comparing, profile, summary.RecordsWritten));
    const bool identical = !comparing.FirstDifference() &&
                           comparing.DestinationSize().value_or(comparing.BytesWritten()) == comparing.BytesWritten();
    if (!identical) status = kExitDiffers;
  }
  if (options.Summary) console.ErrorLine(SummaryText(summary));
  console.Finish();
  if (console.OutputFailed()) console.ErrorLine(Prefixed("the log could not be written to standard output"));
  return status;
}

}  // namespace tolmar::cli
