// The conversion run: streams a record file into a new file, converting records from the cut-off date on.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/packed_date.h"
#include "engine/platform/platform.h"
#include "engine/record_profile.h"
#include "engine/remap.h"

namespace tolmar {

inline constexpr std::string_view kCompletionNoticeText = "Koniec";

// What the run made of a record, by its date against the cut-off date.
enum class TRecordOutcome {
  Copied,     // dated before the cut-off: written as it was read
  Converted,  // dated on or after it: through the profile's conversion steps
};

// The start of a record's log line, which tells the reader of the log the outcome.
inline constexpr std::string_view kConvertedPrefix = "zapis:";
inline constexpr std::string_view kUnchangedPrefix = "b/z:";
constexpr std::string_view LogLinePrefix(TRecordOutcome outcome) {
  return outcome == TRecordOutcome::Converted ? kConvertedPrefix : kUnchangedPrefix;
}

// One record the run has handled, told to its host before the record is written: a copied record
// at once, a converted one at its profile's log step (after the notices of the steps before it).
// A host takes the facts it needs; nothing has to read them back out of the line.
struct TRecordDone {
  std::uint64_t Record = 0;  // counted from 1
  TRecordOutcome Outcome = TRecordOutcome::Copied;
  TPackedDate Date;  // as the record holds it; a calendar date or 0, as the line could be built
  // The record's log line (UTF-8, no line break) as LogLine builds it from the outcome and the
  // record. It lives in the run's own buffer: valid during the call only. Empty for a host that
  // shows no lines.
  std::string_view LogLine;
};

// What the run needs from its front end while it runs.
class IRunHost : public INotices {
 public:
  // The cut-off date; asked once per record.
  virtual TCalendarDate CutoffDate() = 0;
  // Once per record, in the order of the file; the log gets the record's line.
  virtual void RecordDone(const TRecordDone& record) = 0;
  // Asked once, when the run starts. A host that shows no log (a preview, a check) is told each
  // record without its line, which is then never built; the run still fails at a date that is no
  // calendar date, at the same record and step as it would building the line.
  virtual bool ShowsLogLines() const { return true; }
  // Asked before each record: true ends the run there, with the files closed and the records
  // written so far whole. A window never asks to stop; a command line does on a signal.
  virtual bool StopRequested() { return false; }
  // A notice that a step showed while it converted the record counted from 1 (a VAT summary entry
  // without a place). The run hands a step's notices here, the completion notice to ShowNotice; a
  // host that does not say which record a notice is about shows it as any other.
  virtual void ShowRecordNotice(std::uint64_t record, std::string_view utf8Text) {
    (void)record;
    ShowNotice(utf8Text);
  }
  // The entries of a VAT summary that the rebuild of the record counted from 1 left out without a
  // notice (TUncarriedVatEntry): told once the record is written without them, never for a record
  // the run failed at. The written bytes are as the new program version reads them; this is what
  // the user must hear of instead. Valid during the call only; a host that does not tell them
  // leaves them.
  virtual void VatEntriesNotCarried(std::uint64_t record, std::span<const TUncarriedVatEntry> entries) {
    (void)record;
    (void)entries;
  }
};

// How the run gets its destination: the checks found a file there (replaced), or none (created
// anew, and a file that appeared since is not replaced: the run ends with DestinationAppeared).
enum class TDestinationOpening { Replace, CreateNew };

// Why a run refused the files it had opened before writing or changing anything: what it opened
// is not what the checks found under the names (a name was given to another file in between), or
// another run holds one of the files.
enum class TOpeningRefusal {
  None,
  SourceNotAFile,               // a pipe, a device, a folder, a file of /proc
  SourceIsStandardStream,       // the file standard output or standard error writes to
  SourceLocked,                 // another run is writing it
  DestinationNotAFile,
  DestinationIsSource,          // one file under two names
  DestinationIsStandardStream,
  DestinationLocked,            // another run is writing it or reading it as its source
  DestinationNotChecked,        // not the file the checks found under its name (a link put there since)
};

// Which file another program changed while the run had it open, so that what the run wrote is
// not what it would say it wrote.
enum class TChangedFile {
  None,
  Source,       // cut, grown, written into, or its name given to another file
  Destination,  // deleted, its name given to another file, or cut, grown or written past its end
};

struct TRunSummary {
  bool Completed = false;     // ended normally
  std::string FailureText;    // the failure that ended it, before the full-stop rule
  std::uint64_t RecordsRead = 0;
  std::uint64_t RecordsWritten = 0;
  std::uint64_t RecordsConverted = 0;
  std::uint64_t RecordsUnchanged = 0;
  std::uint64_t NoticesShown = 0;
  // Records written without VAT summary entries that held amounts, and those entries, told to the
  // host as VatEntriesNotCarried.
  std::uint64_t RecordsWithUncarriedVatEntries = 0;
  std::uint64_t UncarriedVatEntries = 0;
  std::uint64_t TrailingBytes = 0;  // the part of a record after the last whole one, never read
  bool Interrupted = false;          // stopped on the host's request, between two records
  bool DestinationAppeared = false;  // CreateNew found a file: nothing was written, nothing replaced
  // Set when the run refused what it opened: nothing was written, FailureText is the refusal's
  // text (the checks' box text, or the lock's) and RefusalDetail says what was found, in English.
  TOpeningRefusal Refusal = TOpeningRefusal::None;
  std::string RefusalDetail;
  // Set when the run failed because another program changed one of its files: FailureText says
  // so (kSourceChangedText, kDestinationGoneText, kDestinationChangedText) and ChangeDetail says
  // what changed, in English. A stopped run (Interrupted) can be so too.
  TChangedFile Changed = TChangedFile::None;
  std::string ChangeDetail;
};

// The log line of a record: the outcome's prefix, date text, one blank, the identifier where the layout
// has one, then the number's bytes (as many as its length byte says) decoded from Windows-1250,
// its control characters shown as their pictures (U+2400 + code) so that the line stays one line.
// Throws TRunError "Invalid argument to date encode" for a date that is not a calendar date.
std::string LogLine(TRecordOutcome outcome, TConstRecordBytes record, const TRecordProfile& profile,
                    const TDatePattern& datePattern);

// Performs a run with the paths exactly as given. Returns when it has ended, normally, by its
// first failure or on the host's request to stop. Then both files are closed and the destination
// holds exactly the whole records written, flushed to the disk (and, when the run created it, its
// folder entry): a completed run says so, and shows its completion notice, only once the flush
// has succeeded, and a failed flush fails the run with the text of a failed write. A run that
// fails after writing records flushes them too; a flush failure then does not replace the first.
// A run that reaches the end of the source asks both handles again before it says so: a source that
// another program changed meanwhile (its size, its modification time, or the file its name leads
// to), or a destination deleted or replaced under its name, fails the run (TChangedFile), with the
// whole records written kept as for any failure; a read cut short by such a change fails so too.
// Every run that wrote, a stopped one too, then asks the destination's handle for its size after
// the flush: other than the records written it fails the run (TChangedFile::Destination), as another
// program cut it, grew it or wrote past its end (a change that keeps the size is only seen by reading
// the file back). A destination that the checks found (checkedDestination, its identity then) is
// replaced only when the file opened is that one (TOpeningRefusal::DestinationNotChecked); a new one
// is created with no permission the source lacks.
// The source is opened for reading and writing but never written. What was opened is checked before anything is written, whatever the names led to
// when the checks looked: the source and the destination must be regular files, two different
// ones, and neither the file a standard stream writes to (TOpeningRefusal). The source is locked
// shared and the destination exclusively against other runs while the run lasts; a file that
// another run holds otherwise is refused before anything in it changes. Notices reach the host with their control
// characters shown as pictures, as the log lines do.
TRunSummary RunConversion(const std::string& sourcePath, const std::string& destinationPath,
                          const TRecordProfile& profile, const TRemapRule& rule1, const TRemapRule& rule2,
                          const TDatePattern& datePattern, IRunHost& host, IFileServices& files,
                          TDestinationOpening opening = TDestinationOpening::Replace,
                          const std::optional<TFileIdentity>& checkedDestination = std::nullopt);

}  // namespace tolmar
