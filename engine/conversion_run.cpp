// One run: open, stream record by record, close; every failure ends it with whole records only.
#include "conversion_run.h"

#include <cassert>
#include <charconv>
#include <iterator>
#include <memory>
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
    source = files.OpenExisting(sourcePath);
    try {
      destination = opening == TDestinationOpening::CreateNew ? files.CreateNew(destinationPath)
                                                               : files.OpenOrCreate(destinationPath);
    } catch (const TIoError& failure) {
      summary.DestinationAppeared = failure.Kind() == TIoErrorKind::FileExists;
      throw;
    }
    // Opened without emptying it first: if both paths lead to one file, the source survives;
    // and a file that another run is writing is left to it, untouched.
    if (destination->Identity() == source->Identity()) throw TRunError(std::string(kSameFileText));
    if (!destination->LockForWriting()) throw TRunError(std::string(kDestinationLockedText));
    destination->Truncate(0);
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
