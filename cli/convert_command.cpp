// One command: the window's checks answered from the command line, then the engine's own run.
#include "cli/convert_command.h"

#include "cli/texts.h"
#include "engine/control_pictures.h"
#include "engine/file_pair_checks.h"
#include "engine/platform/forwarding_file_services.h"
#include "engine/run_error.h"
#include "inspection/preview.h"
#include "inspection/record_fields.h"

namespace tolmar::cli {

// The command line only words what the inspection layer finds.
using namespace inspection;

namespace {

// A path as the user is shown it: quoted, its control characters as pictures, so that blanks
// and line breaks around a name can be seen.
std::string Shown(std::string_view path) { return "\"" + Named(path) + "\""; }

// Where the run's first failing file call was: the file and what was being done with it. The
// run cleans up after a failure (cuts the destination back, closes both files), so only the
// first failure counts.
struct TFailedCall {
  std::string Path;
  std::string Doing;  // "cannot open", "record 3: cannot read", ...
  // The system's failure, as the file services threw it; OsCode 0 where the call did less than
  // asked without one (a short read or write).
  TIoErrorKind Kind = TIoErrorKind::Other;
  int OsCode = 0;
};

// What a call is doing, kept as it comes and worded only when the call fails: a run makes two
// calls a record, and a call that succeeds costs no text.
struct TDoing {
  std::string_view What;     // "cannot read"; it outlives the call
  std::uint64_t Record = 0;  // the record it is about, counted from 1; 0: none
  std::string Text() const {
    return Record == 0 ? std::string(What) : "record " + std::to_string(Record) + ": " + std::string(What);
  }
};

class TRunTrace {
 public:
  template <typename TCall>
  auto Do(const std::string& path, TDoing doing, TCall call) {
    try {
      return call();
    } catch (const TRunError& failure) {
      if (!failed_) {
        failed_ = TFailedCall{path, doing.Text()};
        if (const auto* io = dynamic_cast<const TIoError*>(&failure)) {
          failed_->Kind = io->Kind();
          failed_->OsCode = io->OsCode();
        }
      }
      throw;
    }
  }
  // A call that did less than asked: the run fails on it ("Read beyond end of file", "Disk full").
  void Short(const std::string& path, TDoing doing) {
    if (!failed_) failed_ = TFailedCall{path, doing.Text()};
  }
  const std::optional<TFailedCall>& Failed() const { return failed_; }
  // A new run after a destination appeared meanwhile: the first one's failure is answered.
  void Reset() {
    failed_.reset();
    Read = Written = 0;
  }
  // Records read and written so far, for the record a read or a write is about.
  std::uint64_t Read = 0;
  std::uint64_t Written = 0;

 private:
  std::optional<TFailedCall> failed_;
};

// A file of the run whose calls are traced; it changes nothing else.
class TTracedFile final : public TForwardingFile {
 public:
  TTracedFile(std::unique_ptr<IFile> file, std::string path, std::string opening, std::size_t recordSize,
              TRunTrace& trace)
      : TForwardingFile(std::move(file)), path_(std::move(path)), opening_(std::move(opening)),
        recordSize_(recordSize), trace_(trace) {}

  std::uint64_t Size() override {
    return trace_.Do(path_, {"cannot read"}, [&] { return Wrapped().Size(); });
  }
  // A short read or write fails after the call: the record it names is the one it was about.
  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    const TDoing doing{"cannot read", trace_.Read + 1};
    const std::size_t got = trace_.Do(path_, doing, [&] { return Wrapped().Read(buffer, count); });
    if (got < count) trace_.Short(path_, doing);
    if (got == recordSize_) ++trace_.Read;
    return got;
  }
  std::size_t Write(const std::uint8_t* buffer, std::size_t count) override {
    const TDoing doing{"cannot write", trace_.Written + 1};
    const std::size_t stored = trace_.Do(path_, doing, [&] { return Wrapped().Write(buffer, count); });
    if (stored < count) trace_.Short(path_, doing);
    if (stored == recordSize_) ++trace_.Written;
    return stored;
  }
  void Truncate(std::uint64_t size) override {
    trace_.Do(path_, {opening_}, [&] { Wrapped().Truncate(size); });
  }
  TFileKind Kind() override {
    return trace_.Do(path_, {opening_}, [&] { return Wrapped().Kind(); });
  }
  TFileIdentity Identity() override {
    return trace_.Do(path_, {opening_}, [&] { return Wrapped().Identity(); });
  }
  TFileState State() override {
    return trace_.Do(path_, {"cannot read"}, [&] { return Wrapped().State(); });
  }
  void Flush() override {
    trace_.Do(path_, {"cannot flush to the disk"}, [&] { Wrapped().Flush(); });
  }
  void Close() override {
    trace_.Do(path_, {"cannot close"}, [&] { Wrapped().Close(); });
  }

 private:
  std::string path_;
  std::string opening_;
  std::size_t recordSize_;
  TRunTrace& trace_;
};

// The run's file services, every file they open traced.
class TTracedFileServices final : public TForwardingFileServices {
 public:
  TTracedFileServices(IFileServices& files, const TConvertOptions& options, TRunTrace& trace)
      : TForwardingFileServices(files),
        destinationOpening_(options.Mode == TDestinationMode::Verify ? "cannot open" : "cannot create"),
        recordSize_(options.Edition->Profile->RecordSize), trace_(trace) {}

  std::unique_ptr<IFile> OpenExisting(const std::string& path) override {
    return Traced(path, "cannot open", [&] { return Wrapped().OpenExisting(path); });
  }
  std::unique_ptr<IFile> OpenForReading(const std::string& path) override {
    return Traced(path, "cannot open", [&] { return Wrapped().OpenForReading(path); });
  }
  std::unique_ptr<IFile> OpenOrCreate(const std::string& path) override {
    return Traced(path, destinationOpening_, [&] { return Wrapped().OpenOrCreate(path); });
  }
  std::unique_ptr<IFile> CreateNew(const std::string& path) override {
    return Traced(path, destinationOpening_, [&] { return Wrapped().CreateNew(path); });
  }
  bool FlushFolderOf(const std::string& path) override {
    return trace_.Do(path, {"cannot flush its folder to the disk"}, [&] { return Wrapped().FlushFolderOf(path); });
  }

 private:
  template <typename TOpen>
  std::unique_ptr<IFile> Traced(const std::string& path, const std::string& opening, TOpen open) {
    return std::make_unique<TTracedFile>(trace_.Do(path, {opening}, open), path, opening, recordSize_, trace_);
  }

  std::string destinationOpening_;
  std::size_t recordSize_;
  TRunTrace& trace_;
};

// The file a box's text or a refusal's is about.
const std::string& FileOfText(std::string_view text, const TConvertOptions& options) {
  if (text == kSourceMissingText || text == kSourceLockedText) return options.Source;
  return options.Destination;
}

// The checks' boxes as lines on standard error. The one question, whether to replace an
// existing destination, is answered by the mode: nobody is there to answer it.
class TConsoleMessageBoxes final : public IMessageBoxes {
 public:
  TConsoleMessageBoxes(TConsole& console, const TConvertOptions& options, IFileServices& files)
      : console_(console), options_(options), mode_(options.Mode), destination_(options.Destination), files_(files) {}

  TBoxAnswer Show(const TMessageBox& box) override {
    if (box.Buttons == TBoxButtons::Ok) {
      const std::string& path = FileOfText(box.Text, options_);
      console_.ErrorLine(AboutFile(path, OneLine(box.Text)));
      if (!box.Detail.empty()) console_.ErrorLine(AboutFile(path, box.Detail));
      return TBoxAnswer::Ok;
    }
    switch (mode_) {
      case TDestinationMode::Verify:
        // Nothing will be replaced: the comparison needs the file to exist.
        return TBoxAnswer::Yes;
      case TDestinationMode::Overwrite:
        console_.ErrorLine(AboutFile(destination_, OneLine(box.Text)));
        // The run opens the name as it was given, blanks and control characters included.
        if (files_.FileExists(destination_) || TrimControlsAndBlanks(destination_) == destination_) {
          console_.ErrorLine(AboutFile(destination_, "yes (--overwrite): the destination is replaced"));
        } else {
          console_.ErrorLine(AboutFile(destination_, "yes (--overwrite): " + Shown(destination_) +
                                                         " is created; the file named without the blanks and "
                                                         "control characters around it is left as it is"));
        }
        return TBoxAnswer::Yes;
      case TDestinationMode::DryRun:
        console_.ErrorLine(AboutFile(destination_, OneLine(box.Text)));
        console_.ErrorLine(AboutFile(destination_, "yes for the dry run (--dry-run): the destination is left as it is"));
        return TBoxAnswer::Yes;
      case TDestinationMode::Create:
        break;
    }
    console_.ErrorLine(AboutFile(destination_, OneLine(box.Text)));
    console_.ErrorLine(AboutFile(destination_, "not replaced: the destination is left as it is; --overwrite replaces it"));
    return TBoxAnswer::No;
  }

 private:
  TConsole& console_;
  const TConvertOptions& options_;
  TDestinationMode mode_;
  std::string destination_;
  IFileServices& files_;
};

// The run's front end: the log to standard output, the notices to standard error as they come,
// each on a line that names the source and, for a step's notice, the record it is about.
class TConsoleRunHost final : public IRunHost {
 public:
  TConsoleRunHost(TConsole& console, const std::string& source, TCalendarDate cutoff, bool writesLog,
                  const std::function<int()>& stopRequest)
      : console_(console), source_(source), cutoff_(cutoff), writesLog_(writesLog), stopRequest_(stopRequest) {}

  TCalendarDate CutoffDate() override { return cutoff_; }
  void RecordDone(const TRecordDone& record) override {
    if (writesLog_) console_.LogLine(record.LogLine);  // every record gives exactly one line
    console_.RecordDone();
  }
  void ShowNotice(std::string_view utf8Text) override { console_.ErrorLine(AboutFile(source_, utf8Text)); }
  void ShowRecordNotice(std::uint64_t record, std::string_view utf8Text) override {
    console_.ErrorLine(AboutFile(source_, "record " + std::to_string(record) + ": " + std::string(utf8Text)));
  }
  // The window says nothing of these; the command line gives each record that lost any a line,
  // with the amounts, so that they can be entered again in the new version.
  void VatEntriesNotCarried(std::uint64_t record, std::span<const TUncarriedVatEntry> entries) override {
    console_.ErrorLine(AboutFile(source_, "record " + std::to_string(record) + ": " +
                                              UncarriedVatEntriesText(entries, EnglishTexts())));
  }
  bool StopRequested() override { return stopRequest_() != 0; }

 private:
  TConsole& console_;
  const std::string& source_;
  TCalendarDate cutoff_;
  bool writesLog_;
  const std::function<int()>& stopRequest_;
};

// Standard output or standard error aimed at the source or the destination would write the log
// or the messages into a record file.
struct TStreamRefusal {
  std::string Text;
  bool OutputAimed = false;
  bool ErrorAimed = false;
};

std::optional<TStreamRefusal> StreamAimedAtAFile(const TConvertOptions& options,
                                                 const TCommandEnvironment& environment, IFileServices& files) {
  if (!environment.Output && !environment.Error) return std::nullopt;
  // Each stream names the first path that leads to its file, the source before the destination.
  const std::string* output = nullptr;
  const std::string* error = nullptr;
  for (const std::string* path : {&options.Source, &options.Destination}) {
    for (const std::string& name : {*path, std::string(TrimControlsAndBlanks(*path))}) {
      const std::optional<TFileIdentity> file = files.IdentityOf(name);
      if (!file) continue;
      const TStreamsWritingTo streams = StandardStreamsWritingTo(*file, environment.Output, environment.Error);
      if (streams.Output && output == nullptr) output = path;
      if (streams.Error && error == nullptr) error = path;
    }
  }
  if (output == nullptr && error == nullptr) return std::nullopt;
  const bool outputFirst = output != nullptr;
  const std::string* path = outputFirst ? output : error;
  const std::string file = path == &options.Source ? "the source" : "the destination";
  const std::string text = outputFirst ? "standard output is " + file + " file: the log would be written into its records"
                                       : "standard error is " + file + " file: the messages would be written into its records";
  return TStreamRefusal{AboutFile(*path, text + "; send it elsewhere"), output != nullptr, error != nullptr};
}

// How many of the lines ("of their lines", "of the 200 lines") a log that failed holds: exactly the
// whole lines written, unless a reader that went away may have read fewer of them; and a line
// cut short after them, if one was.
std::string LinesHeldText(const TConsole& console, const std::string& ofLines) {
  return (console.ReaderGone() ? "at most " : "") + std::to_string(console.LinesWritten()) + " " + ofLines +
         (console.LineCutShort() ? " and a part of the next" : "");
}

std::string InterruptedText(const TRunSummary& summary, const TConvertOptions& options, const std::string& requestName,
                            const TConsole& console) {
  // A dry run is about its source; a run or a comparison about what it wrote or compared.
  const std::string& file = options.Mode == TDestinationMode::DryRun ? options.Source : options.Destination;
  const std::string records = std::to_string(summary.RecordsWritten) +
                              (summary.RecordsWritten == 1 ? " whole record" : " whole records");
  // A log that could not be written (a reader that stalled or left) is said in the same line.
  const std::string log = console.OutputFailed() ? "; the log holds " + LinesHeldText(console, "of their lines") +
                                                       ", as standard output could not be written (" +
                                                       console.OutputFailure() + ")"
                                                 : std::string();
  switch (options.Mode) {
    case TDestinationMode::DryRun:
      return AboutFile(file, "interrupted by " + requestName + " after " + records + "; nothing was written (--dry-run)" + log);
    case TDestinationMode::Verify:
      return AboutFile(file, "interrupted by " + requestName + " after " + records +
                      " compared; the destination was not changed" + log);
    case TDestinationMode::Create:
    case TDestinationMode::Overwrite:
      break;
  }
  // Another program changed the destination meanwhile: the line before says how.
  if (summary.Changed != TChangedFile::None) {
    return AboutFile(file, "interrupted by " + requestName + " after " + records +
                               " written; another program changed the destination, which does not hold them as written" +
                               log);
  }
  if (!log.empty()) {
    return AboutFile(file, "interrupted by " + requestName + ": the destination holds the " + records + " written before it" +
                    log);
  }
  return AboutFile(file, "interrupted by " + requestName + ": the destination holds the " + records +
                  " written before it, and the log their lines");
}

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

// "record 3, byte 700 (byte 9582 of the file), rate identifier table (slot 0)"
std::string PlaceText(const TRecordProfile& profile, std::uint64_t fileOffset) {
  const std::uint64_t record = fileOffset / profile.RecordSize;
  const std::size_t inRecord = static_cast<std::size_t>(fileOffset % profile.RecordSize);
  std::string text = "record " + std::to_string(record + 1) + ", byte " + std::to_string(inRecord) + " (byte " +
                     std::to_string(fileOffset) + " of the file)";
  if (const auto field = FieldNameAt(profile, inRecord)) text += ", " + *field;
  return text;
}

std::string DifferenceText(const TDifference& difference, const TRecordProfile& profile, std::uint64_t recordsWritten,
                           const std::string& destination) {
  if (difference.Kind == TDifference::TKind::Byte) {
    return AboutFile(destination, "differs at " + PlaceText(profile, difference.Offset) + ": the destination holds " +
                    Hex(difference.Found) + ", this run writes " + Hex(difference.Expected));
  }
  if (difference.Offset % profile.RecordSize == 0) {
    return AboutFile(destination, "differs: the destination ends after " +
                    Plural(difference.Offset / profile.RecordSize, "record", "records") + "; this run writes " +
                    Plural(recordsWritten, "record", "records"));
  }
  return AboutFile(destination, "differs: the destination ends inside " + PlaceText(profile, difference.Offset) +
                  "; this run writes " + Plural(recordsWritten, "record", "records"));
}

// The file that another program changed during the run.
const std::string& ChangedFile(const TRunSummary& summary, const TConvertOptions& options) {
  return summary.Changed == TChangedFile::Source ? options.Source : options.Destination;
}

// The line that reports the failure that ended a run: the file, what was being done, and the
// window's failure text.
std::string FailureText(const TRunSummary& summary, const TConvertOptions& options, const TRunTrace& trace) {
  const std::string text = StandardErrorReportText(summary.FailureText);
  if (summary.Refusal != TOpeningRefusal::None) return AboutFile(FileOfText(summary.FailureText, options), text);
  if (summary.Changed != TChangedFile::None) return AboutFile(ChangedFile(summary, options), text);
  if (const auto& failed = trace.Failed()) return AboutFile(failed->Path, failed->Doing + ": " + text);
  // No file call failed: the record just read stopped the run (its date, a step).
  return AboutFile(options.Source, "record " + std::to_string(summary.RecordsRead) + ": " + text);
}

// What the system said of the file call that failed the run, where the failure's text hides it.
std::optional<std::string> SystemCause(const TRunSummary& summary, const TRunTrace& trace,
                                       const TCommandEnvironment& environment) {
  const auto& failed = trace.Failed();
  if (summary.Refusal != TOpeningRefusal::None || !failed || failed->OsCode == 0) return std::nullopt;
  return SystemCauseLine(failed->Path, failed->Kind, failed->OsCode, environment.ErrorNumbering,
                         environment.ErrorText(failed->OsCode));
}

// A first record whose date is no date at all: the file most likely holds another edition's
// records, and the preview tells which.
std::optional<std::string> LayoutHint(const TRunSummary& summary, const TConvertOptions& options) {
  if (summary.FailureText != kInvalidDateText || summary.RecordsRead != 1 || summary.RecordsWritten != 0) {
    return std::nullopt;
  }
  return AboutFile(options.Source, "the file does not look like " + std::string(options.Edition->ProgramName) +
                                       " records; 'tolmar-convert --preview " + Named(options.Source) +
                                       "' names the program it belongs to");
}

// The run's end on standard error, as far as it comes before the log is written out, and the
// exit status it gives.
int ReportEnd(const TRunSummary& summary, const TConvertOptions& options, const TComparingFileServices& comparing,
              const TRunTrace& trace, TConsole& console, const TCommandEnvironment& environment) {
  const TRecordProfile& profile = *options.Edition->Profile;
  // A stopped run whose destination another program changed says so before the line of the stop.
  if (summary.Interrupted && summary.Changed == TChangedFile::None) return kExitSignalBase + environment.StopRequest();
  if (!summary.Completed) {
    console.ErrorLine(FailureText(summary, options, trace));
    if (const auto cause = SystemCause(summary, trace, environment)) console.ErrorLine(*cause);
    if (!summary.RefusalDetail.empty()) {
      console.ErrorLine(AboutFile(FileOfText(summary.FailureText, options), summary.RefusalDetail));
    }
    if (!summary.ChangeDetail.empty()) console.ErrorLine(AboutFile(ChangedFile(summary, options), summary.ChangeDetail));
    if (const auto hint = LayoutHint(summary, options)) console.ErrorLine(*hint);
    // A difference found before the failure is still a fact worth knowing.
    if (options.Mode == TDestinationMode::Verify && comparing.FirstDifference()) {
      console.ErrorLine(VerifyText(comparing, profile, summary.RecordsWritten, options.Destination));
    }
    if (summary.Interrupted) return kExitSignalBase + environment.StopRequest();
    // Refused before a byte was written (another run holds a file): as a failed check.
    return summary.Refusal != TOpeningRefusal::None ? kExitRefused : kExitFailed;
  }
  if (options.Mode == TDestinationMode::Verify) {
    console.ErrorLine(VerifyText(comparing, profile, summary.RecordsWritten, options.Destination));
    if (!comparing.Identical()) return kExitDiffers;
  }
  return kExitCompleted;
}

}  // namespace

TStreamsWritingTo StreamsWritingToNamedFiles(std::span<const std::string> arguments, IFileServices& files) {
  const std::optional<TFileIdentity> output = files.StandardStreamFile(TStandardStreamNumber::Output);
  const std::optional<TFileIdentity> error = files.StandardStreamFile(TStandardStreamNumber::Error);
  TStreamsWritingTo aimed;
  if (!output && !error) return aimed;
  for (const std::string& argument : arguments) {
    const std::size_t equals = argument.starts_with("--") ? argument.find('=') : std::string::npos;
    const std::string value = equals == std::string::npos ? std::string() : argument.substr(equals + 1);
    for (const std::string& name : {argument, std::string(TrimControlsAndBlanks(argument)), value}) {
      if (name.empty()) continue;
      const std::optional<TFileIdentity> file = files.IdentityOf(name);
      if (!file) continue;
      const TStreamsWritingTo streams = StandardStreamsWritingTo(*file, output, error);
      aimed.Output = aimed.Output || streams.Output;
      aimed.Error = aimed.Error || streams.Error;
    }
  }
  return aimed;
}

std::optional<std::string> SystemCauseLine(std::string_view path, TIoErrorKind kind, int osCode,
                                           TOsErrorNumbering numbering, std::string_view systemText) {
  const std::string said = systemText.empty() ? std::string() : " (" + std::string(systemText) + ")";
  switch (IoErrorCause(kind, osCode, numbering)) {
    case TIoErrorCause::None: return std::nullopt;
    case TIoErrorCause::FileSizeLimit:
      return AboutFile(path, "the file size limit was reached" + said + "; the disk itself may have room left");
    case TIoErrorCause::FolderMissing: return AboutFile(path, "a folder on its path does not exist" + said);
    case TIoErrorCause::InvalidHandle:
      return AboutFile(path, "the system lost hold of the open file" + said +
                                 "; a network folder or a removable disk that went away does this");
    case TIoErrorCause::HeldByAnotherProgram:
      return AboutFile(path, "another program holds the file open" + said +
                                 "; close the file there, in Tolmar too, and try again");
    case TIoErrorCause::InvalidNameSyntax:
      return AboutFile(path, "the system does not accept the name" + said +
                                 "; characters such as < > \" | ? * may not be in it");
    case TIoErrorCause::SystemSays:
      if (systemText.empty()) return std::nullopt;
      return AboutFile(path, "the system says: " + std::string(systemText));
  }
  return std::nullopt;
}

// Only a run that left out entries says so: the line of every other run stays as it was.
static std::string UncarriedCountText(const TRunSummary& summary) {
  if (summary.UncarriedVatEntries == 0) return {};
  return ", VAT summary entries not carried over " + std::to_string(summary.UncarriedVatEntries) + " in " +
         Plural(summary.RecordsWithUncarriedVatEntries, "record", "records");
}

std::string SummaryText(const std::string& source, const TRunSummary& summary) {
  return AboutFile(source, "records read " + std::to_string(summary.RecordsRead) + ", converted " +
                  std::to_string(summary.RecordsConverted) + ", copied unchanged " +
                  std::to_string(summary.RecordsUnchanged) + ", notices shown " +
                  std::to_string(summary.NoticesShown) + ", trailing bytes ignored " +
                  std::to_string(summary.TrailingBytes) + UncarriedCountText(summary));
}

std::string VerifyText(const TComparingFileServices& comparison, const TRecordProfile& profile,
                       std::uint64_t recordsWritten, const std::string& destination) {
  if (const auto& difference = comparison.FirstDifference()) return DifferenceText(*difference, profile, recordsWritten, destination);
  const std::uint64_t written = comparison.BytesWritten();
  if (!comparison.Identical()) {
    const std::uint64_t size = comparison.DestinationSize().value_or(written);
    return AboutFile(destination, "differs: the destination has " + Plural(size - written, "byte", "bytes") + " more after the " +
                    Plural(recordsWritten, "record", "records") + " this run writes");
  }
  if (recordsWritten == 0) return AboutFile(destination, "identical: the destination is empty, and this run writes no records");
  return AboutFile(destination, "identical: " + (recordsWritten == 1 ? std::string("the one record matches")
                                                        : "all " + std::to_string(recordsWritten) + " records match") +
                  " byte for byte");
}

int RunConvertCommand(const TConvertOptions& options, TConsole& console, IFileServices& files,
                      const TCommandEnvironment& environment) {
  const TRecordProfile& profile = *options.Edition->Profile;
  if (const auto refusal = StreamAimedAtAFile(options, environment, files)) {
    RefuseOnTheOtherStream(console, TStreamsWritingTo{refusal->OutputAimed, refusal->ErrorAimed}, refusal->Text);
    return kExitRefused;
  }
  TConsoleMessageBoxes boxes(console, options, files);
  const TFilePairCheck check = ValidateFilePair(options.Source, options.Destination, boxes, files);
  if (!check) return kExitRefused;
  if (options.Mode == TDestinationMode::Verify && !files.FileExists(options.Destination)) {
    console.ErrorLine(AboutFile(options.Destination, "--verify: there is no destination to compare with"));
    return kExitRefused;
  }

  TDiscardingFileServices discarding(files);
  TComparingFileServices comparing(files);
  IFileServices& runFiles = options.Mode == TDestinationMode::DryRun ? static_cast<IFileServices&>(discarding)
                            : options.Mode == TDestinationMode::Verify ? static_cast<IFileServices&>(comparing)
                                                                       : files;
  console.BeginProgress(console.ShowsProgress() ? RecordsInSource(files, options.Source, profile.RecordSize) : 0);
  // A comparison is read for its verdict: its log, the same as the run's, only when asked for.
  const bool writesLog = options.Mode != TDestinationMode::Verify || options.Log;
  TConsoleRunHost host(console, options.Source, options.Inputs.Cutoff, writesLog, environment.StopRequest);
  TRunTrace trace;
  TTracedFileServices tracedFiles(runFiles, options, trace);
  const TRunRules rules = RunRules(options.Inputs, profile);
  const auto run = [&](TDestinationOpening opening) {
    trace.Reset();
    return RunConversion(options.Source, options.Destination, profile, rules.First, rules.Second,
                         options.Inputs.DatePattern, host, tracedFiles, opening, check.DestinationIdentity);
  };
  const std::optional<TRunSummary> ran = RunAfterChecks(check, boxes, run);
  if (!ran) return kExitRefused;
  const TRunSummary& summary = *ran;

  int status = ReportEnd(summary, options, comparing, trace, console, environment);
  console.Finish();
  // One closing line says how the run ended, the log's fate included.
  if (summary.Interrupted) {
    console.ErrorLine(InterruptedText(summary, options, environment.StopRequestName(environment.StopRequest()),
                                      console));
  } else if (console.OutputFailed()) {
    // The run was not stopped for its log: it went on to its end without it.
    console.ErrorLine(AboutFile(
        options.Source, "the log was lost: standard output could not be written (" + console.OutputFailure() +
                            "); it holds " +
                            LinesHeldText(console, "of the " + std::to_string(console.LinesGiven()) + " lines") +
                            ", and the run went on to its end without the rest"));
    if (status == kExitCompleted) status = kExitLogLost;
  }
  if (options.Summary) console.ErrorLine(SummaryText(options.Source, summary));
  return status;
}

}  // namespace tolmar::cli
