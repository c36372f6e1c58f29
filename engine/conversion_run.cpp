// One run: open, stream record by record, close; every failure ends it with whole records only.
#include "engine/conversion_run.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/bytes.h"
#include "engine/control_pictures.h"
#include "engine/file_refusals.h"
#include "engine/packed_date.h"
#include "engine/run_error.h"
#include "engine/windows1250.h"

namespace tolmar {

namespace {

// Counts the notices that steps show, for the run's summary, and tells the host the record each
// is about: the one read last. The entries a step left out are kept until the record is written.
class TCountingNotices final : public INotices {
 public:
  TCountingNotices(IRunHost& target, TRunSummary& summary) : target_(target), summary_(summary) {}
  // A notice quotes a record's number: one line, whatever bytes it holds.
  void ShowNotice(std::string_view text) override {
    ++summary_.NoticesShown;
    target_.ShowRecordNotice(summary_.RecordsRead, WithControlPictures(text));
  }
  void StepLeftOutVatEntries(std::span<const TUncarriedVatEntry> entries) override {
    assert(entries.size() <= uncarried_.size() && "more entries than the examined slots");
    uncarriedCount_ = std::min(entries.size(), uncarried_.size());
    std::copy_n(entries.begin(), uncarriedCount_, uncarried_.begin());
  }
  // The record read last is in the destination: what it lost is now lost, and told.
  void RecordWritten() {
    if (uncarriedCount_ == 0) return;
    ++summary_.RecordsWithUncarriedVatEntries;
    summary_.UncarriedVatEntries += uncarriedCount_;
    target_.VatEntriesNotCarried(summary_.RecordsRead, std::span(uncarried_.data(), uncarriedCount_));
    uncarriedCount_ = 0;
  }
  // The notice of the run's end, about no record.
  void ShowCompletionNotice() {
    ++summary_.NoticesShown;
    target_.ShowNotice(kCompletionNoticeText);
  }

 private:
  IRunHost& target_;
  TRunSummary& summary_;
  // What the record read last lost, until it is written.
  std::array<TUncarriedVatEntry, kMostUncarriedVatEntries> uncarried_{};
  std::size_t uncarriedCount_ = 0;
};

// Closes the file and lets go of it: once Close has been called the handle is gone, whatever Close
// reported, so a failure that follows never touches or closes it a second time.
void Release(std::unique_ptr<IFile>& file) {
  const std::unique_ptr<IFile> closing = std::move(file);
  closing->Close();
}

bool SourceExhausted(IFile& source, std::uint64_t recordsRead, std::size_t recordSize,
                     std::uint64_t& trailingBytes) {
  const std::uint64_t size = source.Size();
  trailingBytes = size % recordSize;
  return recordsRead >= size / recordSize;
}

// Builds the log lines of a run in one buffer that keeps its room from one record to the next.
// A register holds few distinct dates, a few years' days at most: their texts are kept in a table
// of fixed size, so a date's text is made about once per run and the memory stays the same
// whatever the file holds.
class TLogLineBuilder {
 public:
  TLogLineBuilder(const TRecordProfile& profile, const TDatePattern& datePattern, bool shown = true)
      : profile_(profile), datePattern_(datePattern), shown_(shown) {}

  // The line of a record; nothing when no line is shown, once the record's date has been found
  // to be one the line could show.
  std::string_view For(TRecordOutcome outcome, TConstRecordBytes record) {
    if (shown_) return Build(outcome, record);
    ThrowIfNoDateText(TPackedDate::Load(record.data() + profile_.DateOffset));
    return {};
  }

 private:
  std::string_view Build(TRecordOutcome outcome, TConstRecordBytes record) {
    // The number's length byte is believed as it stands: above the capacity the text runs on into
    // the fields that follow, as Tolmar's own programs show it.
    const std::size_t length = record[profile_.NumberOffset];
    assert(profile_.NumberOffset + 1 + length <= record.size() && "number runs past the record");
    const std::string_view prefix = LogLinePrefix(outcome);
    char* next = Room(prefix.size());
    std::memcpy(next, prefix.data(), prefix.size());
    next = WriteDateText(next + prefix.size(), TPackedDate::Load(record.data() + profile_.DateOffset));
    *next++ = ' ';
    if (profile_.IdOffset) {
      const auto id = static_cast<std::int32_t>(LoadLE32(record.data() + *profile_.IdOffset));
      const auto [end, error] = std::to_chars(next, next + kIdRoom, id);
      assert(error == std::errc() && "an int32 has at most 11 characters");
      next = end;
    }
    // One record, one line: a control byte of the number is shown, never obeyed.
    const auto* characters = reinterpret_cast<const char*>(record.data() + profile_.NumberOffset + 1);
    next = WriteWindows1250Shown(next, std::string_view(characters, length));
    return std::string_view(line_.data(), static_cast<std::size_t>(next - line_.data()));
  }

  // One date and its text; a text longer than the room is made afresh every time.
  struct TKnownDate {
    bool Known = false;
    std::int32_t Value = 0;
    std::uint8_t Size = 0;
    char Text[26] = {};
  };
  // Room for the dates of several years, whatever their order in the file (about 160 KiB).
  static constexpr unsigned kKnownDateBits = 12;
  static constexpr std::size_t kKnownDates = std::size_t{1} << kKnownDateBits;
  // What a line holds besides its prefix and its date: the blank, an int32's digits, and a
  // number of at most 255 bytes, each shown in at most three UTF-8 bytes.
  static constexpr std::size_t kIdRoom = 11;
  static constexpr std::size_t kRestRoom = 1 + kIdRoom + 255 * 3;

  // The line's start, with room after prefixSize for the longest date text met so far and the
  // rest of a line. The buffer only grows, and only when a date's text is longer than any before.
  char* Room(std::size_t prefixSize) {
    const std::size_t needed = prefixSize + dateRoom_ + kRestRoom;
    if (line_.size() < needed) line_.resize(needed);
    return line_.data();
  }

  char* WriteDateText(char* next, TPackedDate date) {
    const std::int32_t value = date.SignedValue();
    // Fibonacci hashing: the product's top bits spread neighbouring dates over the table.
    TKnownDate& known = knownDates_[(static_cast<std::uint32_t>(value) * 2654435761u) >> (32 - kKnownDateBits)];
    if (known.Known && known.Value == value) {
      std::memcpy(next, known.Text, sizeof known.Text);  // the room holds the whole slot
      return next + known.Size;
    }
    // Throws for a date that is no calendar date; nothing is kept then.
    dateText_.clear();
    AppendPackedDateText(dateText_, date, datePattern_);
    if (dateText_.size() > dateRoom_) {
      const std::size_t at = static_cast<std::size_t>(next - line_.data());
      dateRoom_ = dateText_.size();
      line_.resize(at + dateRoom_ + kRestRoom);
      next = line_.data() + at;
    }
    std::memcpy(next, dateText_.data(), dateText_.size());
    if (dateText_.size() <= sizeof known.Text) {
      std::memcpy(known.Text, dateText_.data(), dateText_.size());
      known.Size = static_cast<std::uint8_t>(dateText_.size());
      known.Value = value;
      known.Known = true;
    }
    return next + dateText_.size();
  }

  const TRecordProfile& profile_;
  const TDatePattern& datePattern_;
  bool shown_;
  std::vector<char> line_;      // the line being built, at its start; only ever grows
  std::size_t dateRoom_ = sizeof(TKnownDate::Text);  // room kept for a date's text
  std::string dateText_;        // a date's text made afresh
  std::vector<TKnownDate> knownDates_ = std::vector<TKnownDate>(shown_ ? kKnownDates : 0);  // allocated once a run
};

// Tells the host what became of a record, with the line built from the same facts and the record.
void TellRecordDone(IRunHost& host, TLogLineBuilder& line, TRecordDone done, TConstRecordBytes record) {
  done.LogLine = line.For(done.Outcome, record);
  host.RecordDone(done);
}

// The steps work in the record as read, which is then written.
void ApplyConvertedSteps(TRecordBytes record, const TRecordProfile& profile, std::optional<TItemRateRemap>& remap,
                         IRunHost& host, INotices& notices, TLogLineBuilder& line, const TRecordDone& done) {
  for (ConversionStep step : profile.ConvertedSteps) {
    switch (step) {
      case ConversionStep::ReslotVatSummary:
        assert(profile.ReslotVatSummary && "profile lists a summary rebuild it does not provide");
        profile.ReslotVatSummary(record, record, profile, notices);
        break;
      case ConversionStep::RemapItemRateIds:
        assert(remap && "profile lists a remap but has no item slots");
        remap->Apply(record);
        break;
      case ConversionStep::AppendLogLine:
        TellRecordDone(host, line, done, record);
        break;
    }
  }
}

// The run refuses what it opened: nothing has been written yet.
class TRefusedOpening final : public TRunError {
 public:
  TRefusedOpening(TOpeningRefusal refusal, std::string_view text, std::string detail)
      : TRunError(std::string(text)), refusal_(refusal), detail_(std::move(detail)) {}
  TOpeningRefusal Refusal() const { return refusal_; }
  const std::string& Detail() const { return detail_; }

 private:
  TOpeningRefusal refusal_;
  std::string detail_;
};

// Another program changed one of the run's files while the run had it open.
class TChangedDuringRun final : public TRunError {
 public:
  TChangedDuringRun(TChangedFile file, std::string detail, std::string_view text = {})
      : TRunError(std::string(!text.empty() ? text
                              : file == TChangedFile::Source ? kSourceChangedText
                                                             : kDestinationGoneText)),
        file_(file),
        detail_(std::move(detail)) {}
  TChangedFile File() const { return file_; }
  const std::string& Detail() const { return detail_; }

 private:
  TChangedFile file_;
  std::string detail_;
};

// The source as the run found it once it had opened it: what the end of the run compares with.
struct TSourceAtStart {
  TFileIdentity Identity;
  TFileState State;
};

// Fails the run when another program changed the source since the run opened it: its size or its
// data (the modification time), or the file that its name leads to. The run itself only reads it.
void ThrowIfSourceChanged(IFile& source, const TSourceAtStart& start, const std::string& path, IFileServices& files) {
  const TFileState now = source.State();
  if (now.Size != start.State.Size) {
    throw TChangedDuringRun(TChangedFile::Source, "its size went from " + std::to_string(start.State.Size) + " to " +
                                                      std::to_string(now.Size) + " bytes while it was read");
  }
  if (now.Modified != start.State.Modified) {
    throw TChangedDuringRun(TChangedFile::Source, "it was written into while it was read (its modification time changed)");
  }
  const std::optional<TFileIdentity> named = files.IdentityOf(path);
  if (!named) throw TChangedDuringRun(TChangedFile::Source, "no file is under its name any more");
  if (*named != start.Identity) throw TChangedDuringRun(TChangedFile::Source, "its name leads to another file now");
}

// The folder that a path names its file in ("" for a bare name), cut by the system's own rules.
std::string FolderOf(const std::string& path) {
  const std::filesystem::path parent =
      std::filesystem::path(std::u8string(path.begin(), path.end())).parent_path();
  const std::u8string text = parent.u8string();
  return std::string(text.begin(), text.end());
}

// Fails the run when the destination's records are under no name: the file was deleted (its folder
// removed with it), or its name given to another file. A sink that stands for no file has no name.
void ThrowIfDestinationLost(IFile& destination, const std::string& path, IFileServices& files) {
  const bool linked = destination.State().Links > 0;
  const TFileIdentity identity = destination.Identity();
  const std::optional<TFileIdentity> named =
      identity == kNoFile ? std::optional<TFileIdentity>(kNoFile) : files.IdentityOf(path);
  if (named == identity && linked) return;
  if (named && named != identity) {
    throw TChangedDuringRun(TChangedFile::Destination,
                            "its name leads to another file now: the records written are in a file under no name");
  }
  if (!linked) {
    throw TChangedDuringRun(TChangedFile::Destination, "it was deleted while it was written: no file holds its records");
  }
  // The file still has a name, only not this one: another link of it (ln, then rm of this name),
  // or this name under a folder that was renamed.
  const std::string folder = FolderOf(path);
  if (files.KindOf(folder.empty() ? std::string(".") : folder) == TFileKind::Folder) {
    throw TChangedDuringRun(TChangedFile::Destination,
                            "its name was removed while it was written; the records written are in the same file "
                            "under another name of it (a link another program made)");
  }
  throw TChangedDuringRun(TChangedFile::Destination,
                          "no file is under its name any more: its folder was removed or renamed, and the records "
                          "written are in the file under the folder's new name, if it has one");
}

// Fails the run when the destination is not exactly the records written: another program cut it,
// grew it or wrote past its end while the run wrote it (its handle writes at the file's end, so
// any such change leaves another size). A change that keeps the size is not seen here: only
// reading the file back tells it.
void ThrowIfDestinationResized(IFile& destination, std::uint64_t written) {
  const std::uint64_t size = destination.Size();
  if (size == written) return;
  throw TChangedDuringRun(TChangedFile::Destination,
                          "its size is " + std::to_string(size) + " bytes, not the " + std::to_string(written) +
                              " written: another program cut, grew or wrote into it while it was written",
                          kDestinationChangedText);
}

// Which run of these programs holds a file that the system would not open for writing (Win32: a run
// writing a file shares no writing of it), asked through a handle of its own that only reads and
// takes the runs' lock as the opening would: the refusal then names the run, not a system error.
enum class THeldBy { NoRun, AWritingRun, AReadingRun };
THeldBy RunHolding(IFileServices& files, const std::string& path) {
  THeldBy held = THeldBy::NoRun;
  try {
    const std::unique_ptr<IFile> probe = files.OpenForReading(path);
    if (!probe->LockForWriting()) held = probe->LockForReading() ? THeldBy::AReadingRun : THeldBy::AWritingRun;
    probe->Close();
  } catch (const TRunError&) {
  }
  return held;
}

// Why a destination is refused that is not the file the checks found under its name.
constexpr const char* kNotTheCheckedFileText =
    "its name leads to another file than the one checked before the run (another program put a link or a file "
    "in its place): that file is left as it is, nothing was written";

// Opens the source, then the destination, and checks each handle, never the name: a name can be
// given to another file (a pipe, a device, the source, the log's file) after the checks looked.
// The destination is emptied only once all of that holds and its lock is taken.
void OpenFilePair(const std::string& sourcePath, const std::string& destinationPath, IFileServices& files,
                  TDestinationOpening opening, const std::optional<TFileIdentity>& checkedDestination,
                  std::unique_ptr<IFile>& source, std::unique_ptr<IFile>& destination, TRunSummary& summary) {
  try {
    source = files.OpenExisting(sourcePath);
  } catch (const TIoError& failure) {
    if (failure.Kind() == TIoErrorKind::Other && RunHolding(files, sourcePath) == THeldBy::AWritingRun) {
      throw TRefusedOpening(TOpeningRefusal::SourceLocked, kSourceLockedText, {});
    }
    throw;
  }
  if (const TFileKind kind = source->Kind(); kind != TFileKind::Regular) {
    throw TRefusedOpening(TOpeningRefusal::SourceNotAFile, kSourceMissingText, NotARegularFileText("the source", kind));
  }
  const TFileIdentity sourceId = source->Identity();
  if (const TStreamsWritingTo streams = StandardStreamsWritingTo(files, sourceId)) {
    throw TRefusedOpening(TOpeningRefusal::SourceIsStandardStream, kSourceMissingText,
                          std::string(streams.FirstName()) + " is the source file: its lines would be written into its records");
  }
  if (!source->LockForReading()) {
    throw TRefusedOpening(TOpeningRefusal::SourceLocked, kSourceLockedText, {});
  }
  const bool replacing = opening == TDestinationOpening::Replace;
  try {
    destination = replacing ? files.OpenOrCreate(destinationPath) : files.CreateNew(destinationPath);
  } catch (const TIoError& failure) {
    // A file that the system would not open for writing beside the source (Win32: the source's own
    // handle, which does not share writing) is the source under another name; one that is not the
    // file the checks found (a link to nowhere put there since) is refused as such.
    const std::optional<TFileIdentity> named = files.IdentityOf(destinationPath);
    if (named == sourceId) throw TRefusedOpening(TOpeningRefusal::DestinationIsSource, kSameFileText, {});
    if (replacing && checkedDestination && named != checkedDestination) {
      throw TRefusedOpening(TOpeningRefusal::DestinationNotChecked, kDestinationGoneText, kNotTheCheckedFileText);
    }
    if (failure.Kind() == TIoErrorKind::Other) {
      if (const THeldBy held = RunHolding(files, destinationPath); held != THeldBy::NoRun) {
        throw TRefusedOpening(TOpeningRefusal::DestinationLocked,
                              held == THeldBy::AReadingRun ? kDestinationReadText : kDestinationLockedText, {});
      }
    }
    summary.DestinationAppeared = failure.Kind() == TIoErrorKind::FileExists;
    throw;
  }
  // Opened without emptying it first: if both paths lead to one file, the source survives;
  // and a file that another run is writing or reading is left to it, untouched.
  if (const TFileKind kind = destination->Kind(); kind != TFileKind::Regular) {
    throw TRefusedOpening(TOpeningRefusal::DestinationNotAFile, kNoDestinationText,
                          NotARegularFileText("the destination", kind));
  }
  const TFileIdentity destinationId = destination->Identity();
  if (destinationId == sourceId) throw TRefusedOpening(TOpeningRefusal::DestinationIsSource, kSameFileText, {});
  // The file the question was asked about, and no other: a link put under the name since leads
  // elsewhere, and what it leads to is left as it is.
  if (replacing && checkedDestination && destinationId != *checkedDestination) {
    throw TRefusedOpening(TOpeningRefusal::DestinationNotChecked, kDestinationGoneText, kNotTheCheckedFileText);
  }
  if (const TStreamsWritingTo streams = StandardStreamsWritingTo(files, destinationId)) {
    throw TRefusedOpening(TOpeningRefusal::DestinationIsStandardStream, kNoDestinationText,
                          std::string(streams.FirstName()) +
                              " is the destination file: its lines would be written into its records");
  }
  if (!destination->LockForWriting()) {
    // Readers share their lock: if it can be had, no run writes the file, but one reads it.
    const bool read = destination->LockForReading();
    throw TRefusedOpening(TOpeningRefusal::DestinationLocked, read ? kDestinationReadText : kDestinationLockedText, {});
  }
  destination->Truncate(0);
  // A new file gets no access the source does not give: the records are the source's.
  if (!replacing) {
    if (const std::optional<std::uint32_t> permissions = source->Permissions()) {
      destination->LimitPermissionsTo(*permissions);
    }
  }
}

// The run's two files. Whichever way the run ends before Close, the destination is cut back to the
// whole records written, flushed to the disk (they stay, and a power loss must not take them) and
// both files are released, the destination first, quietly: the failure that ended the run is the
// one to report.
class TRunFiles {
 public:
  TRunFiles(IFileServices& files, const std::string& destinationPath, std::size_t recordSize,
            const std::uint64_t& recordsWritten)
      : files_(files), destinationPath_(destinationPath), recordSize_(recordSize), recordsWritten_(recordsWritten) {}
  TRunFiles(const TRunFiles&) = delete;
  TRunFiles& operator=(const TRunFiles&) = delete;
  ~TRunFiles() { Abandon(); }

  std::unique_ptr<IFile> Source;
  std::unique_ptr<IFile> Destination;

  // From now on the destination is the run's own (emptied, locked, not the source): a record cut
  // short in it is the run's to remove. A destination the run created has a new folder entry,
  // which a power loss could take with it unless it is flushed too.
  void StartWriting(bool destinationIsNew) {
    writing_ = true;
    destinationIsNew_ = destinationIsNew;
  }
  // Flushes the destination to the disk, then releases both, the source first; throws the first
  // failure (the other file is then abandoned). Done means on the disk: nothing says that the
  // run ended before the flush has.
  void Close() {
    FlushDestination();
    Release(Source);
    Release(Destination);
  }

  // Tried once: a flush that failed is not repeated on the way out, where it would report nothing.
  void FlushDestination() {
    if (flushTried_) return;
    flushTried_ = true;
    Destination->Flush();
    // A folder this user may not open (a drop box) cannot be flushed itself: the whole file system
    // is, the entry with it, so that the name survives a power loss all the same.
    if (destinationIsNew_ && !files_.FlushFolderOf(destinationPath_)) Destination->FlushFileSystem();
  }

 private:
  void Abandon() noexcept {
    if (Destination && writing_) {
      try {
        // Only a part past the whole records is cut: a file that another program cut shorter is
        // never filled up with zeros that would pass for records.
        const std::uint64_t whole = recordsWritten_ * recordSize_;
        if (Destination->Size() > whole) Destination->Truncate(whole);
      } catch (...) {
      }
      try {
        FlushDestination();
      } catch (...) {
      }
    }
    ReleaseQuietly(Destination);
    ReleaseQuietly(Source);
  }
  static void ReleaseQuietly(std::unique_ptr<IFile>& file) noexcept {
    if (!file) return;
    try {
      Release(file);
    } catch (...) {
    }
  }

  IFileServices& files_;
  const std::string& destinationPath_;
  std::size_t recordSize_;
  const std::uint64_t& recordsWritten_;
  bool writing_ = false;
  bool destinationIsNew_ = false;
  bool flushTried_ = false;
};

}  // namespace

std::string LogLine(TRecordOutcome outcome, TConstRecordBytes record, const TRecordProfile& profile,
                    const TDatePattern& datePattern) {
  TLogLineBuilder line(profile, datePattern);
  return std::string(line.For(outcome, record));
}

TRunSummary RunConversion(const std::string& sourcePath, const std::string& destinationPath,
                          const TRecordProfile& profile, const TRemapRule& rule1, const TRemapRule& rule2,
                          const TDatePattern& datePattern, IRunHost& host, IFileServices& files,
                          TDestinationOpening opening, const std::optional<TFileIdentity>& checkedDestination) {
  TRunSummary summary;
  TCountingNotices notices(host, summary);
  TRunFiles run(files, destinationPath, profile.RecordSize, summary.RecordsWritten);
  // The record buffer of the run; nothing else grows with the file. A record is converted in the
  // buffer it was read into, and written from there.
  std::vector<std::uint8_t> buffer(profile.RecordSize);
  // Its room is reused, and bounded by the longest line.
  TLogLineBuilder line(profile, datePattern, host.ShowsLogLines());
  std::optional<TItemRateRemap> remap;
  if (profile.ConvertedSteps.CountOf(ConversionStep::RemapItemRateIds) > 0) remap.emplace(profile, rule1, rule2);
  try {
    OpenFilePair(sourcePath, destinationPath, files, opening, checkedDestination, run.Source, run.Destination, summary);
    // CreateNew is the opening for a destination that the checks did not find: its entry is new.
    run.StartWriting(opening == TDestinationOpening::CreateNew);
    const std::unique_ptr<IFile>& source = run.Source;
    const std::unique_ptr<IFile>& destination = run.Destination;
    const TSourceAtStart sourceAtStart{source->Identity(), source->State()};

    while (!SourceExhausted(*source, summary.RecordsRead, profile.RecordSize, summary.TrailingBytes)) {
      // Between two records: the destination holds whole records only, the log their lines.
      if (host.StopRequested()) {
        summary.Interrupted = true;
        break;
      }
      // Converted where the source holds it, if it holds it whole; else in the run's own buffer.
      std::uint8_t* at = source->ReadInPlace(profile.RecordSize);
      if (!at) {
        if (source->Read(buffer.data(), profile.RecordSize) != profile.RecordSize) {
          // The end test found the record there: the file was cut since, most likely by another program.
          ThrowIfSourceChanged(*source, sourceAtStart, sourcePath, files);
          throw TIoError(TIoErrorKind::ReadBeyondEnd, 0);
        }
        at = buffer.data();
      }
      const TRecordBytes record(at, profile.RecordSize);
      ++summary.RecordsRead;
      const TPackedDate cutoff = PackDate(host.CutoffDate());
      const TPackedDate recordDate = TPackedDate::Load(record.data() + profile.DateOffset);
      const bool unchanged = IsBeforeCutoff(recordDate, cutoff);
      const TRecordDone done{summary.RecordsRead, unchanged ? TRecordOutcome::Copied : TRecordOutcome::Converted,
                             recordDate, {}};
      if (unchanged) {
        TellRecordDone(host, line, done, record);
      } else {
        ApplyConvertedSteps(record, profile, remap, host, notices, line, done);
      }
      const std::size_t stored = destination->Write(record.data(), profile.RecordSize);
      if (stored != profile.RecordSize) throw TIoError(TIoErrorKind::DiskFull, 0);
      ++summary.RecordsWritten;
      ++(unchanged ? summary.RecordsUnchanged : summary.RecordsConverted);
      notices.RecordWritten();
    }

    // The end: only what one file held, whole, in a file that still has the destination's name,
    // and on the disk, is a completed run. A stopped run says what it wrote and no more.
    if (!summary.Interrupted) ThrowIfSourceChanged(*source, sourceAtStart, sourcePath, files);
    run.FlushDestination();
    if (!summary.Interrupted) ThrowIfDestinationLost(*destination, destinationPath, files);
    // After the flush, so that what is asked is what is on the disk; a stopped run too, as it says
    // how many records the destination holds.
    ThrowIfDestinationResized(*destination, summary.RecordsWritten * profile.RecordSize);
    run.Close();
    if (summary.Interrupted) return summary;
  } catch (const TRunError& failure) {
    summary.FailureText = failure.Text();
    if (const auto* refused = dynamic_cast<const TRefusedOpening*>(&failure)) {
      summary.Refusal = refused->Refusal();
      summary.RefusalDetail = refused->Detail();
    } else if (const auto* changed = dynamic_cast<const TChangedDuringRun*>(&failure)) {
      summary.Changed = changed->File();
      summary.ChangeDetail = changed->Detail();
    }
    // run cuts a record that a write stored only part of, and releases the files, on its way out.
    return summary;
  }
  summary.Completed = true;
  if (profile.ShowCompletionNotice) notices.ShowCompletionNotice();
  return summary;
}

}  // namespace tolmar
