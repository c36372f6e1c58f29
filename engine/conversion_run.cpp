// One run: open, stream record by record, close; every failure ends it with whole records only.
#include "conversion_run.h"

#include <cassert>
#include <charconv>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "bytes.h"
#include "control_pictures.h"
#include "file_pair_checks.h"
#include "run_error.h"
#include "windows1250.h"

namespace tolmar {

namespace {

// Counts the notices that steps show, for the run's summary.
class TCountingNotices final : public INotices {
 public:
  TCountingNotices(INotices& target, std::uint64_t& count) : target_(target), count_(count) {}
  // A notice quotes a record's number: one line, whatever bytes it holds.
  void ShowNotice(std::string_view text) override {
    ++count_;
    target_.ShowNotice(WithControlPictures(text));
  }

 private:
  INotices& target_;
  std::uint64_t& count_;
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

// Builds the log line in line, which keeps its room from one record to the next.
void BuildLogLine(std::string& line, std::string_view prefix, TConstRecordBytes record, const TRecordProfile& profile,
                  const TDatePattern& datePattern) {
  line.assign(prefix);
  AppendPackedDateText(line, TPackedDate::Load(record.data() + profile.DateOffset), datePattern);
  line += ' ';
  if (profile.IdOffset) {
    char digits[16];
    const auto id = static_cast<std::int32_t>(LoadLE32(record.data() + *profile.IdOffset));
    const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), id);
    assert(error == std::errc() && "an int32 has at most 11 characters");
    line.append(digits, end);
  }
  // The length byte is believed as it stands: above the capacity the text runs on into the
  // fields that follow, as Tolmar's own programs show it.
  const std::size_t length = record[profile.NumberOffset];
  assert(profile.NumberOffset + 1 + length <= record.size() && "number runs past the record");
  const auto* characters = reinterpret_cast<const char*>(record.data() + profile.NumberOffset + 1);
  const std::size_t numberStart = line.size();
  AppendWindows1250(line, std::string_view(characters, length));
  // One record, one line: a control byte of the number is shown, never obeyed.
  ReplaceControlsWithPictures(line, numberStart);
}

void ApplyConvertedSteps(TConstRecordBytes source, TRecordBytes destination, const TRecordProfile& profile,
                         const TRemapRule& rule1, const TRemapRule& rule2, const TDatePattern& datePattern,
                         IRunHost& host, INotices& notices, std::string& line) {
  for (ConversionStep step : profile.ConvertedSteps) {
    switch (step) {
      case ConversionStep::ReslotVatSummary:
        assert(profile.ReslotVatSummary && "profile lists a summary rebuild it does not provide");
        profile.ReslotVatSummary(source, destination, profile, notices);
        break;
      case ConversionStep::RemapItemRateIds:
        RemapItemRateIds(destination, profile, rule1, rule2);
        break;
      case ConversionStep::AppendLogLine:
        BuildLogLine(line, kConvertedPrefix, destination, profile, datePattern);
        host.AppendLogLine(line);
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

// Which standard stream writes to the file, if one does.
std::optional<std::string_view> StreamWritingTo(IFileServices& files, const TFileIdentity& file) {
  if (files.StandardStreamFile(TStandardStreamNumber::Output) == file) return "standard output";
  if (files.StandardStreamFile(TStandardStreamNumber::Error) == file) return "standard error";
  return std::nullopt;
}

// Opens the source, then the destination, and checks each handle, never the name: a name can be
// given to another file (a pipe, a device, the source, the log's file) after the checks looked.
// The destination is emptied only once all of that holds and its lock is taken.
void OpenFilePair(const std::string& sourcePath, const std::string& destinationPath, IFileServices& files,
                  TDestinationOpening opening, std::unique_ptr<IFile>& source, std::unique_ptr<IFile>& destination,
                  TRunSummary& summary) {
  source = files.OpenExisting(sourcePath);
  if (const TFileKind kind = source->Kind(); kind != TFileKind::Regular) {
    throw TRefusedOpening(TOpeningRefusal::SourceNotAFile, kSourceMissingText, NotARegularFileText("the source", kind));
  }
  const TFileIdentity sourceId = source->Identity();
  if (const auto stream = StreamWritingTo(files, sourceId)) {
    throw TRefusedOpening(TOpeningRefusal::SourceIsStandardStream, kSourceMissingText,
                          std::string(*stream) + " is the source file: its lines would be written into its records");
  }
  if (!source->LockForReading()) {
    throw TRefusedOpening(TOpeningRefusal::SourceLocked, kSourceLockedText, {});
  }
  try {
    destination = opening == TDestinationOpening::CreateNew ? files.CreateNew(destinationPath)
                                                             : files.OpenOrCreate(destinationPath);
  } catch (const TIoError& failure) {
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
  if (const auto stream = StreamWritingTo(files, destinationId)) {
    throw TRefusedOpening(TOpeningRefusal::DestinationIsStandardStream, kNoDestinationText,
                          std::string(*stream) + " is the destination file: its lines would be written into its records");
  }
  if (!destination->LockForWriting()) {
    // Readers share their lock: if it can be had, no run writes the file, but one reads it.
    const bool read = destination->LockForReading();
    throw TRefusedOpening(TOpeningRefusal::DestinationLocked, read ? kDestinationReadText : kDestinationLockedText, {});
  }
  destination->Truncate(0);
}

}  // namespace

std::string LogLine(std::string_view prefix, TConstRecordBytes record, const TRecordProfile& profile,
                    const TDatePattern& datePattern) {
  std::string line;
  BuildLogLine(line, prefix, record, profile, datePattern);
  return line;
}

TRunSummary RunConversion(const std::string& sourcePath, const std::string& destinationPath,
                          const TRecordProfile& profile, const TRemapRule& rule1, const TRemapRule& rule2,
                          const TDatePattern& datePattern, IRunHost& host, IFileServices& files,
                          TDestinationOpening opening) {
  TRunSummary summary;
  TCountingNotices notices(host, summary.NoticesShown);
  std::unique_ptr<IFile> source;
  std::unique_ptr<IFile> destination;
  bool writing = false;  // the destination is ours to cut back (it is not the source)
  // The two record buffers of the run; nothing else grows with the file.
  std::vector<std::uint8_t> sourceRecord(profile.RecordSize);
  std::vector<std::uint8_t> destinationRecord(profile.RecordSize);
  std::string line;  // the log line being built; its room is reused, and bounded by the longest line
  try {
    OpenFilePair(sourcePath, destinationPath, files, opening, source, destination, summary);
    writing = true;

    while (!SourceExhausted(*source, summary.RecordsRead, profile.RecordSize, summary.TrailingBytes)) {
      // Between two records: the destination holds whole records only, the log their lines.
      if (host.StopRequested()) {
        summary.Interrupted = true;
        break;
      }
      if (source->Read(sourceRecord.data(), profile.RecordSize) != profile.RecordSize) {
        throw TIoError(TIoErrorKind::ReadBeyondEnd, 0);
      }
      ++summary.RecordsRead;
      destinationRecord = sourceRecord;
      const TPackedDate cutoff = PackDate(host.CutoffDate());
      const TPackedDate recordDate = TPackedDate::Load(sourceRecord.data() + profile.DateOffset);
      const bool unchanged = IsBeforeCutoff(recordDate, cutoff);
      if (unchanged) {
        BuildLogLine(line, kUnchangedPrefix, destinationRecord, profile, datePattern);
        host.AppendLogLine(line);
      } else {
        ApplyConvertedSteps(sourceRecord, destinationRecord, profile, rule1, rule2, datePattern, host, notices, line);
      }
      const std::size_t stored = destination->Write(destinationRecord.data(), profile.RecordSize);
      if (stored != profile.RecordSize) throw TIoError(TIoErrorKind::DiskFull, 0);
      ++summary.RecordsWritten;
      ++(unchanged ? summary.RecordsUnchanged : summary.RecordsConverted);
    }

    Release(source);
    Release(destination);
    if (summary.Interrupted) return summary;
  } catch (const TRunError& failure) {
    summary.FailureText = failure.Text();
    if (const auto* refused = dynamic_cast<const TRefusedOpening*>(&failure)) {
      summary.Refusal = refused->Refusal();
      summary.RefusalDetail = refused->Detail();
    }
    // A write that stored part of a record leaves no half record behind.
    if (destination && writing) {
      try {
        if (destination->Size() != summary.RecordsWritten * profile.RecordSize) {
          destination->Truncate(summary.RecordsWritten * profile.RecordSize);
        }
      } catch (const TRunError&) {
        // The original failure is the one to report.
      }
    }
    if (destination) {
      try { Release(destination); } catch (const TRunError&) {}
    }
    if (source) {
      try { Release(source); } catch (const TRunError&) {}
    }
    return summary;
  }
  summary.Completed = true;
  if (profile.ShowCompletionNotice) notices.ShowNotice(kCompletionNoticeText);
  return summary;
}

}  // namespace tolmar
