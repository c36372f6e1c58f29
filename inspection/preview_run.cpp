// A run of one edition whose destination only looks at what it is given: the file layer that
// watches the run, and what it learns.
#include "inspection/preview.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <utility>

#include "inspection/destination_files.h"
#include "engine/control_pictures.h"
#include "engine/platform/forwarding_file_services.h"
#include "engine/run_error.h"

namespace tolmar::inspection {

namespace {

// Where an entry of a summary the run has just rebuilt goes. The rebuild placed every entry
// already, so none fails here.
std::optional<TVatSumEntryPlacement> PlacementOfRebuiltEntry(std::span<const std::uint8_t, kVatSumEntrySize> entry) {
  try {
    return PlaceVatSumEntry(entry);
  } catch (const TRunError&) {
    assert(false && "an entry of a summary the run rebuilt cannot be placed");
    return std::nullopt;
  }
}

// What the run shows, taken note of instead of shown.
class TPreviewHost final : public IRunHost {
 public:
  TPreviewHost(TCalendarDate cutoff, TEditionPreview& preview, const std::function<bool()>& stopRequested)
      : cutoff_(cutoff), preview_(preview), stopRequested_(stopRequested) {}

  TCalendarDate CutoffDate() override { return cutoff_; }
  bool StopRequested() override { return stopRequested_ && stopRequested_(); }
  // The lines are not what a preview reports: only the records' outcomes.
  bool ShowsLogLines() const override { return false; }
  void RecordDone(const TRecordDone& record) override {
    lastConverted_ = record.Outcome == TRecordOutcome::Converted;
    ++recordsDone_;
  }
  // A record's notices all come between the same two records' lines, before or after its own.
  void ShowNotice(std::string_view text) override {
    if (text == kCompletionNoticeText) {
      preview_.CompletionNotice = true;
    } else if (text.starts_with(kErrorNoticePrefix)) {
      ++preview_.ErrorNotices;
      std::string number = WithControlPictures(text.substr(kErrorNoticePrefix.size()));
      auto& documents = preview_.ErrorNoticeDocuments;
      if (documents.empty() || noticedAfter_ != recordsDone_ || documents.back().Number != number) {
        documents.push_back({std::move(number), 0});
      }
      ++documents.back().Notices;
      noticedAfter_ = recordsDone_;
    }
  }
  // The looker lists the record written last, which it has seen.
  void VatEntriesNotCarried(std::uint64_t record, std::span<const TUncarriedVatEntry> entries) override {
    if (uncarried_) uncarried_(record, entries);
  }
  void OnVatEntriesNotCarried(std::function<void(std::uint64_t, std::span<const TUncarriedVatEntry>)> listener) {
    uncarried_ = std::move(listener);
  }
  // Whether the record whose line came last goes through the conversion steps.
  bool LastConverted() const { return lastConverted_; }

 private:
  TCalendarDate cutoff_;
  TEditionPreview& preview_;
  const std::function<bool()>& stopRequested_;
  std::function<void(std::uint64_t, std::span<const TUncarriedVatEntry>)> uncarried_;
  bool lastConverted_ = false;
  std::uint64_t recordsDone_ = 0;
  std::uint64_t noticedAfter_ = 0;  // recordsDone_ when the last "Error" notice came
};

// Takes each record the run would write, beside the source record it came from.
class TRecordLooker {
 public:
  TRecordLooker(const TRecordProfile& profile, const TPreviewHost& host, TEditionPreview& preview,
               const std::function<void()>& recordDone)
      : profile_(profile),
        host_(host),
        preview_(preview),
        recordDone_(recordDone),
        itemPlaces_(profile.ItemRateIdPlaces()),
        sourceIds_(itemPlaces_.size()),
        sourceSummary_(profile.VatSummaryOffset ? kExaminedSourceSlots * kVatSumEntrySize : 0) {}

  std::size_t RecordSize() const { return profile_.RecordSize; }
  // The record the run has just read, as read. The run converts it where it lies, so what the
  // looker needs of it as read is kept now: its date, its items' rate identifiers, the entries of
  // its VAT summary.
  void SourceRead(const std::uint8_t* record) {
    std::copy_n(record + profile_.DateOffset, kPackedDateSize, dateBytes_.begin());
    std::uint8_t* kept = sourceIds_.data();
    for (const std::size_t at : itemPlaces_) *kept++ = record[at];
    if (!sourceSummary_.empty()) {
      std::copy_n(record + *profile_.VatSummaryOffset, sourceSummary_.size(), sourceSummary_.begin());
    }
  }
  // The record the run wrote last lost these entries of its VAT summary: it is still where
  // Look saw it, as the run tells this before it reads on.
  void Uncarried(std::uint64_t record, std::span<const TUncarriedVatEntry> entries) {
    ++preview_.RecordsWithUncarriedEntries;
    preview_.UncarriedEntries += entries.size();
    if (preview_.UncarriedDocuments.size() >= TEditionPreview::kListedUncarriedDocuments) return;
    assert(lastWritten_.size() == profile_.RecordSize && "told of a record never written");
    const TPackedDate date = TPackedDate::Load(lastWritten_.data() + profile_.DateOffset);
    preview_.UncarriedDocuments.push_back({record, TCalendarDate{date.Year, date.Month, date.Day},
                                           WithControlPictures(DocumentNumberText(lastWritten_, profile_)),
                                           std::vector<TUncarriedVatEntry>(entries.begin(), entries.end())});
  }
  // The date bytes of the record read last, also once the run and its files are gone.
  const std::array<std::uint8_t, kPackedDateSize>& LastDateBytes() const { return dateBytes_; }
  std::uint64_t& FileSize() { return preview_.FileSize; }

  void Look(TConstRecordBytes destination) {
    lastWritten_ = destination;
    if (recordDone_) recordDone_();
    LookAtDate(TPackedDate::Load(dateBytes_.data()));
    if (!host_.LastConverted()) return;
    if (profile_.HasItemRateIds()) LookAtItems(destination);
    if (profile_.VatSummaryOffset) LookAtVatSummary();
  }

 private:
  void LookAtDate(TPackedDate date) {
    if (date.SignedValue() == 0) {
      ++preview_.Undated;
      return;
    }
    // The run checked this record's date as its line would, so it is a calendar date.
    const TCalendarDate day{date.Year, date.Month, date.Day};
    if (!earliest_ || date.SignedValue() < earliest_->SignedValue()) {
      earliest_ = date;
      preview_.Earliest = day;
    }
    if (!latest_ || date.SignedValue() > latest_->SignedValue()) {
      latest_ = date;
      preview_.Latest = day;
    }
  }

  // Every place is taken into locals first: a store through a byte may change anything, so the
  // compiler would read the profile again for each item.
  void LookAtItems(TConstRecordBytes destination) {
    const TItemRateIdPlaces places = itemPlaces_;
    const std::uint8_t* to = destination.data();
    const std::uint8_t* from = sourceIds_.data();
    std::array<std::uint64_t, 256>& counts = preview_.ItemIdCounts;
    std::array<std::uint8_t, 256>& becomes = preview_.ItemIdBecomes;
    for (const std::size_t at : places) {
      const std::uint8_t id = *from++;
      ++counts[id];
      becomes[id] = to[at];
    }
  }

  void LookAtVatSummary() {
    for (std::size_t k = 0; k < kExaminedSourceSlots; ++k) {
      const auto entry = std::span<const std::uint8_t>(sourceSummary_).subspan(k * kVatSumEntrySize);
      const std::optional<TVatSumEntryPlacement> found = PlacementOfRebuiltEntry(entry.first<kVatSumEntrySize>());
      if (!found) continue;
      const TVatSumEntryPlacement& placement = *found;
      if (placement.Kind == TVatSumEntryPlacement::TKind::Skipped) {
        ++preview_.EntriesWithoutRate;
        continue;
      }
      auto row = preview_.Rates.find(placement.Rate);
      if (row == preview_.Rates.end()) {
        if (preview_.Rates.size() >= TEditionPreview::kRateRows) {
          ++preview_.EntriesOfOtherRates;  // every rate with a row of its own has one by now
          continue;
        }
        row = preview_.Rates.emplace(placement.Rate, TEditionPreview::TRateEntries{placement.Kind, placement.Slot, 0})
                  .first;
      }
      ++row->second.Entries;
    }
  }

  const TRecordProfile& profile_;
  const TPreviewHost& host_;
  TEditionPreview& preview_;
  const std::function<void()>& recordDone_;
  const TItemRateIdPlaces itemPlaces_;       // none in a layout without items
  std::vector<std::uint8_t> sourceIds_;      // of the record read last, as read
  std::vector<std::uint8_t> sourceSummary_;  // the entries of its VAT summary, as read
  std::array<std::uint8_t, kPackedDateSize> dateBytes_{};
  std::optional<TPackedDate> earliest_, latest_;
  TConstRecordBytes lastWritten_;  // valid until the run reads on
};

// How much of the source one read takes at most: a run reads a record at a time, and a call to
// the system per record (and another for the end test) would make a preview several times slower
// than reading the file. A piece this size stays in the processor's cache between the system's
// copying it and the run's reading it; larger ones, or pieces read ahead on a thread of their own,
// made the check slower, not faster.
constexpr std::size_t kSourcePiece = 512 * 1024;

// The source, opened for reading only and read a piece of whole records at a time. Every record
// the run reads is shown to the looker before the run changes it.
class TWatchedSource final : public TForwardingFile {
 public:
  TWatchedSource(std::unique_ptr<IFile> file, TRecordLooker& looker, bool lock)
      : TForwardingFile(std::move(file)), looker_(looker), lock_(lock) {}

  // The size as the file has it when the piece read last is used up, so that the end test asks
  // the system once a piece. A file cut or grown meanwhile is still found: the run asks State()
  // at its end, and a piece that comes up short ends the records there.
  std::uint64_t Size() override {
    if (next_ == filled_) size_ = Wrapped().Size();
    return looker_.FileSize() = size_;
  }
  // A record that no piece holds whole (the run reads the rest of a file cut or grown meanwhile),
  // or any other count of bytes.
  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    const std::size_t got = ReadPieces(buffer, count);
    if (count == looker_.RecordSize()) looker_.SourceRead(buffer);
    return got;
  }
  // The record where the piece holds it: the run converts it there, with no copy.
  std::uint8_t* ReadInPlace(std::size_t count) override {
    if (count != looker_.RecordSize()) return nullptr;
    if (next_ == filled_ && !NextPiece()) return nullptr;
    if (filled_ - next_ < count) return nullptr;
    std::uint8_t* record = piece_.get() + next_;
    looker_.SourceRead(record);
    next_ += count;
    return record;
  }
  bool LockForReading() override { return !lock_ || Wrapped().LockForReading(); }
  // A run never writes its source; a preview could not even if it did.
  std::size_t Write(const std::uint8_t*, std::size_t) override { throw TIoError(TIoErrorKind::AccessDenied, 0); }
  void Truncate(std::uint64_t) override { throw TIoError(TIoErrorKind::AccessDenied, 0); }

 private:
  // count bytes from the pieces, fewer only at the end of the file, as IFile::Read promises.
  std::size_t ReadPieces(std::uint8_t* buffer, std::size_t count) {
    std::size_t done = TakeFromPiece(buffer, count);
    while (done < count && NextPiece()) done += TakeFromPiece(buffer + done, count - done);
    return done;
  }
  std::size_t TakeFromPiece(std::uint8_t* buffer, std::size_t count) {
    const std::size_t take = std::min(count, filled_ - next_);
    std::copy_n(piece_.get() + next_, take, buffer);
    next_ += take;
    return take;
  }

  // Reads the next piece; false when it is empty (the end of the file).
  bool NextPiece() {
    Prepare();
    next_ = 0;
    filled_ = 0;  // nothing left to hand out if the read fails
    filled_ = Wrapped().Read(piece_.get(), room_);
    return filled_ > 0;
  }

  // Room for whole records: a piece's worth, or a little more than the file held when it was
  // sized, so that a small file takes no more memory than it needs.
  void Prepare() {
    const std::size_t record = looker_.RecordSize();
    const std::uint64_t fileRecords = size_ / record + 1;
    const std::uint64_t records = std::clamp<std::uint64_t>(fileRecords, 1, kSourcePiece / record + 1);
    const std::size_t room = record * static_cast<std::size_t>(records);
    if (room_ != room) {
      piece_ = std::make_unique_for_overwrite<std::uint8_t[]>(room);
      room_ = room;
    }
  }

  TRecordLooker& looker_;
  bool lock_;
  std::unique_ptr<std::uint8_t[]> piece_;  // read from the file, from next_ on not yet handed out
  std::size_t room_ = 0;
  std::size_t filled_ = 0;
  std::size_t next_ = 0;
  std::uint64_t size_ = 0;
};

// Stands in for the destination: hands every whole record to the looker and keeps nothing.
class TLookingSink final : public IFile {
 public:
  TLookingSink(std::size_t recordSize, TRecordLooker& looker) : looker_(looker) { record_.reserve(recordSize); }

  std::uint64_t Size() override { return size_; }
  std::size_t Read(std::uint8_t*, std::size_t) override { return 0; }
  std::size_t Write(const std::uint8_t* buffer, std::size_t count) override {
    // The run writes a record at once, looked at where it is; pieces would be gathered all the same.
    const std::size_t recordSize = record_.capacity();
    std::size_t done = 0;
    for (; record_.empty() && count - done >= recordSize; done += recordSize) {
      looker_.Look(TConstRecordBytes(buffer + done, recordSize));
    }
    while (done < count) {
      const std::size_t take = std::min(count - done, record_.capacity() - record_.size());
      record_.insert(record_.end(), buffer + done, buffer + done + take);
      done += take;
      if (record_.size() == record_.capacity()) {
        looker_.Look(record_);
        record_.clear();
      }
    }
    size_ += count;
    return count;
  }
  // No file stands behind it: nothing to lock, and a regular file's behaviour for the run.
  bool LockForWriting() override { return true; }
  bool LockForReading() override { return true; }
  TFileKind Kind() override { return TFileKind::Regular; }
  void Truncate(std::uint64_t size) override { size_ = std::min(size_, size); }
  TFileIdentity Identity() override { return kNoFile; }
  TFileState State() override { return TFileState{size_, 0, 1}; }
  // No file stands behind it: nothing to flush.
  void Flush() override {}
  void Close() override {}

 private:
  TRecordLooker& looker_;
  std::vector<std::uint8_t> record_;
  std::uint64_t size_ = 0;
};

// The system's file services, but the source is watched and the destination is the sink.
class TPreviewFileServices final : public TForwardingFileServices {
 public:
  TPreviewFileServices(IFileServices& system, std::size_t recordSize, TRecordLooker& looker, bool lockSource)
      : TForwardingFileServices(system), recordSize_(recordSize), looker_(looker), lockSource_(lockSource) {}

  std::unique_ptr<IFile> OpenExisting(const std::string& path) override { return OpenForReading(path); }
  std::unique_ptr<IFile> OpenForReading(const std::string& path) override {
    return std::make_unique<TWatchedSource>(Wrapped().OpenForReading(path), looker_, lockSource_);
  }
  std::unique_ptr<IFile> OpenOrCreate(const std::string&) override {
    return std::make_unique<TLookingSink>(recordSize_, looker_);
  }
  std::unique_ptr<IFile> CreateNew(const std::string& path) override { return OpenOrCreate(path); }
  bool FlushFolderOf(const std::string&) override { return true; }

 private:
  std::size_t recordSize_;
  TRecordLooker& looker_;
  bool lockSource_;
};

}  // namespace

TPreviewRefused::TPreviewRefused(std::string_view text, std::string detail)
    : TRunError(std::string(text)), detail_(std::move(detail)) {}

TEditionPreview PreviewEdition(const TPreviewedRun& run, IFileServices& files,
                               const std::function<void()>& recordDone) {
  TPreviewWatch watch;
  watch.RecordDone = recordDone;
  return PreviewEdition(run, files, watch);
}

TEditionPreview PreviewEdition(const TPreviewedRun& run, IFileServices& files, const TPreviewWatch& watch) {
  const TRecordProfile& profile = *run.Edition->Profile;
  TEditionPreview preview;
  TPreviewHost host(run.Inputs.Cutoff, preview, watch.StopRequested);
  TRecordLooker looker(profile, host, preview, watch.RecordDone);
  host.OnVatEntriesNotCarried([&looker](std::uint64_t record, std::span<const TUncarriedVatEntry> entries) {
    looker.Uncarried(record, entries);
  });
  TPreviewFileServices previewFiles(files, profile.RecordSize, looker, watch.LockSource);
  const TRunRules rules = RunRules(run.Inputs, profile);
  // The destination's name is never used: the sink stands for it.
  preview.Run = RunConversion(run.Source, run.Source + ".preview", profile, rules.First, rules.Second,
                              run.Inputs.DatePattern, host, previewFiles);
  preview.Records = preview.FileSize / profile.RecordSize;
  preview.TrailingBytes = preview.FileSize % profile.RecordSize;
  // A stopped preview tells what it found up to there.
  if (preview.Run.Completed || preview.Run.Interrupted) return preview;
  const std::string& failure = preview.Run.FailureText;
  if (preview.Run.Refusal != TOpeningRefusal::None) throw TPreviewRefused(failure, preview.Run.RefusalDetail);
  // A record's own bytes stop the run: that is worth reporting. Anything else is the file's.
  if (failure != kInvalidDateText && failure != kInvalidFloatText) throw TRunError(failure);
  TEditionPreview::TStop stop;
  stop.Record = preview.Run.RecordsWritten + 1;
  stop.Text = failure;
  stop.DateBytes = looker.LastDateBytes();
  preview.Stop = stop;
  return preview;
}

}  // namespace tolmar::inspection
