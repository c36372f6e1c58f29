// One run: open, stream record by record, close; every failure ends it with whole records only.
#include "conversion_run.h"

#include <array>
#include <cassert>
#include <charconv>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "bytes.h"
#include "control_pictures.h"
#include "packed_date.h"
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

// Builds the log lines of a run in one buffer that keeps its room from one record to the next.
// A register holds few distinct dates: their texts are kept in a small table of fixed size, so a
// date's text is made once per run and the memory stays the same whatever the file holds.
class TLogLineBuilder {
 public:
  TLogLineBuilder(const TRecordProfile& profile, const TDatePattern& datePattern)
      : profile_(profile), datePattern_(datePattern) {}

  std::string_view Build(std::string_view prefix, TConstRecordBytes record) {
    line_.assign(prefix);
    AppendDateText(TPackedDate::Load(record.data() + profile_.DateOffset));
    line_ += ' ';
    if (profile_.IdOffset) {
      char digits[16];
      const auto id = static_cast<std::int32_t>(LoadLE32(record.data() + *profile_.IdOffset));
      const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), id);
      assert(error == std::errc() && "an int32 has at most 11 characters");
      line_.append(digits, end);
    }
    // The length byte is believed as it stands: above the capacity the text runs on into the
    // fields that follow, as Tolmar's own programs show it.
    const std::size_t length = record[profile_.NumberOffset];
    assert(profile_.NumberOffset + 1 + length <= record.size() && "number runs past the record");
    const auto* characters = reinterpret_cast<const char*>(record.data() + profile_.NumberOffset + 1);
    // One record, one line: a control byte of the number is shown, never obeyed.
    AppendWindows1250Shown(line_, std::string_view(characters, length));
    return line_;
  }

 private:
  // One date and its text; a text longer than the room is made afresh every time.
  struct TKnownDate {
    bool Known = false;
    std::int32_t Value = 0;
    std::uint8_t Size = 0;
    char Text[26] = {};
  };
  static constexpr std::size_t kKnownDates = 256;

  void AppendDateText(TPackedDate date) {
    const std::int32_t value = date.SignedValue();
    TKnownDate& known = knownDates_[(static_cast<std::uint32_t>(value) * 2654435761u) >> 24];
    static_assert(kKnownDates == 256, "the index above takes the hash's top eight bits");
    if (known.Known && known.Value == value) {
      line_.append(known.Text, known.Size);
      return;
    }
    // Throws for a date that is no calendar date; nothing is kept then.
    const std::size_t start = line_.size();
    AppendPackedDateText(line_, date, datePattern_);
    const std::size_t size = line_.size() - start;
    if (size > sizeof known.Text) return;
    std::memcpy(known.Text, line_.data() + start, size);
    known.Size = static_cast<std::uint8_t>(size);
    known.Value = value;
    known.Known = true;
  }

  const TRecordProfile& profile_;
  const TDatePattern& datePattern_;
  std::string line_;
  std::array<TKnownDate, kKnownDates> knownDates_{};
};

void ApplyConvertedSteps(TConstRecordBytes source, TRecordBytes destination, const TRecordProfile& profile,
                         std::optional<TItemRateRemap>& remap,
                         IRunHost& host, INotices& notices, TLogLineBuilder& line) {
  for (ConversionStep step : profile.ConvertedSteps) {
    switch (step) {
      case ConversionStep::ReslotVatSummary:
        assert(profile.ReslotVatSummary && "profile lists a summary rebuild it does not provide");
        profile.ReslotVatSummary(source, destination, profile, notices);
        break;
      case ConversionStep::RemapItemRateIds:
        assert(remap && "profile lists a remap but has no item slots");
        remap->Apply(destination);
        break;
      case ConversionStep::AppendLogLine:
        host.AppendLogLine(line.Build(kConvertedPrefix, destination));
        break;
    }
  }
}

}  // namespace

std::string LogLine(std::string_view prefix, TConstRecordBytes record, const TRecordProfile& profile,
                    const TDatePattern& datePattern) {
  TLogLineBuilder line(profile, datePattern);
  return std::string(line.Build(prefix, record));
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
  // The two record buffers of the run; nothing else grows with the file. A record is converted in
  // the buffer it was read into, and written from there, unless a step reads the record as read
  // while it changes the copy (the VAT summary rebuild): only then is the destination a copy.
  std::vector<std::uint8_t> sourceRecord(profile.RecordSize);
  std::vector<std::uint8_t> destinationRecord(profile.RecordSize);
  const bool stepsReadTheSource = profile.ConvertedSteps.CountOf(ConversionStep::ReslotVatSummary) > 0;
  TLogLineBuilder line(profile, datePattern);  // its room is reused, and bounded by the longest line
  std::optional<TItemRateRemap> remap;
  if (profile.ConvertedSteps.CountOf(ConversionStep::RemapItemRateIds) > 0) remap.emplace(profile, rule1, rule2);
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
      const TPackedDate cutoff = PackDate(host.CutoffDate());
      const TPackedDate recordDate = TPackedDate::Load(sourceRecord.data() + profile.DateOffset);
      const bool unchanged = IsBeforeCutoff(recordDate, cutoff);
      // What is written: the record as read, unless a step needs it kept while the copy changes.
      std::uint8_t* written = sourceRecord.data();
      if (unchanged) {
        host.AppendLogLine(line.Build(kUnchangedPrefix, sourceRecord));
      } else if (stepsReadTheSource) {
        std::memcpy(destinationRecord.data(), sourceRecord.data(), profile.RecordSize);
        ApplyConvertedSteps(sourceRecord, destinationRecord, profile, remap, host, notices, line);
        written = destinationRecord.data();
      } else {
        ApplyConvertedSteps(sourceRecord, sourceRecord, profile, remap, host, notices, line);
      }
      const std::size_t stored = destination->Write(written, profile.RecordSize);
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
