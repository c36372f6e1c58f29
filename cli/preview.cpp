// The preview: the editions' layouts laid over a file's first records, and a run of one edition
// whose destination only looks at what it is given.
#include "cli/preview.h"

#include <algorithm>
#include <locale>
#include <sstream>

#include "cli/convert_command.h"
#include "engine/control_pictures.h"
#include "engine/file_pair_checks.h"
#include "engine/run_error.h"

namespace tolmar::cli {

namespace {

// An identity no file has, so the run never takes the sink for its source.
constexpr TFileIdentity kNoFile{~std::uint64_t{0}, ~std::uint64_t{0}};

// Stricter than a calendar date: bytes read at the wrong place may happen to form a valid day in a
// far-off year, which the range of years sorts out. Both end years count as plausible.
bool IsPlausibleDate(TPackedDate date) {
  return date.Year >= kFirstPlausibleYear && date.Year <= kLastPlausibleYear &&
         IsValidCalendarDate(date.Year, date.Month, date.Day);
}

// A hint for ranking, not a rule of the format: 31 and 255 are usual, 32 and 254 are not. An
// unusual identifier lowers a layout's rank only in CompareFits, where dates and number lengths
// are compared first.
bool IsUsualRateId(std::uint8_t id) { return id < 32 || id == 255; }

// The three are used together, so one missing means no items. Callers must ask this before they
// dereference any of them.
bool HasItems(const TRecordProfile& profile) {
  return profile.ItemRateIdOffset && profile.ItemStride && profile.ItemCount;
}

// Reads the head as if the file were made of this edition's records and counts what speaks for and
// against it; nothing is decided here. The sizes come from fileSize, the counts from the bytes in
// head.
TLayoutFit FitOf(const TEdition& edition, std::span<const std::uint8_t> head, std::uint64_t fileSize) {
  const TRecordProfile& profile = *edition.Profile;
  TLayoutFit fit;
  fit.Edition = &edition;
  // With records of 100 bytes, a file of 1050 bytes has 10 records and 50 trailing bytes.
  fit.Records = fileSize / profile.RecordSize;
  fit.TrailingBytes = fileSize % profile.RecordSize;
  // The smallest of three limits: the records of the file, the number to examine, and the whole
  // records that head holds. The last keeps the loop inside head when fewer bytes could be read
  // than the size promised.
  fit.Examined = static_cast<std::size_t>(
      std::min<std::uint64_t>({fit.Records, kExaminedRecords, head.size() / profile.RecordSize}));
  for (std::size_t r = 0; r < fit.Examined; ++r) {
    const std::uint8_t* record = head.data() + r * profile.RecordSize;
    const TPackedDate date = TPackedDate::Load(record + profile.DateOffset);
    // A zero date is counted apart, as a record without a date: it speaks neither for the layout
    // nor against it.
    if (date.SignedValue() == 0) {
      ++fit.DatesNone;
    } else if (IsPlausibleDate(date)) {
      ++fit.DatesPlausible;
    } else {
      ++fit.DatesImplausible;
    }
    // The byte at NumberOffset gives the length of the number's text. A length above the field's
    // capacity cannot come from a proper record, so it counts against the layout.
    if (record[profile.NumberOffset] > profile.NumberCapacity) ++fit.NumbersTooLong;
    if (!HasItems(profile)) continue;
    for (std::size_t i = 0; i < *profile.ItemCount; ++i) {
      ++fit.ItemIds;
      // The identifiers of one record lie ItemStride bytes apart: the third item's is at
      // ItemRateIdOffset + 2 * ItemStride.
      if (IsUsualRateId(record[*profile.ItemRateIdOffset + i * *profile.ItemStride])) ++fit.ItemIdsUsual;
    }
  }
  return fit;
}

// a/b against c/d without rounding: negative, zero or positive. A share of nothing counts as
// whole. The counts are those of a few records, so the products stay small.
int CompareShares(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
  // Makes 0 of 0 into 1 of 1. For the identifiers this means that a layout without items ranks
  // like one whose identifiers are all usual.
  if (b == 0) a = b = 1;
  if (d == 0) c = d = 1;
  // Multiplied crosswise: 3/20 against 1/10 gives 3 * 10 = 30 and 1 * 20 = 20, so the first share
  // is the larger and the result is 1.
  const std::uint64_t left = a * d;
  const std::uint64_t right = c * b;
  return left < right ? -1 : left > right ? 1 : 0;
}

// Negative when a fits better than b, positive when worse, 0 when nothing tells them apart.
int CompareFits(const TLayoutFit& a, const TLayoutFit& b) {
  // The criteria go from strong to weak, and the first that differs decides. Whether a layout fits
  // at all outweighs everything below.
  if (a.Fits() != b.Fits()) return a.Fits() ? -1 : 1;
  if ((a.Records > 0) != (b.Records > 0)) return a.Records > 0 ? -1 : 1;
  // The share of examined records that speak against the layout, smaller first.
  if (const int bad = CompareShares(a.DatesImplausible + a.NumbersTooLong, 2 * a.Examined,
                                    b.DatesImplausible + b.NumbersTooLong, 2 * b.Examined)) {
    // One record can count twice, for its date and for its number, hence twice the examined
    // records as the whole: 10 records with 1 bad date and 2 bad numbers give 3/20.
    return bad;
  }
  // Here only whether bytes are left over counts; how many is the last criterion, after the
  // contents have been compared.
  if ((a.TrailingBytes == 0) != (b.TrailingBytes == 0)) return a.TrailingBytes == 0 ? -1 : 1;
  // A larger share of usual identifiers is better, and better must be negative, so the sign is
  // turned.
  if (const int usual = CompareShares(a.ItemIdsUsual, a.ItemIds, b.ItemIdsUsual, b.ItemIds)) return -usual;
  if (a.DatesPlausible != b.DatesPlausible) return a.DatesPlausible > b.DatesPlausible ? -1 : 1;
  if (a.TrailingBytes != b.TrailingBytes) return a.TrailingBytes < b.TrailingBytes ? -1 : 1;
  return 0;
}

// --- the run that looks -----------------------------------------------------------------

// What the run shows, taken note of instead of shown.
class TPreviewHost final : public IRunHost {
 public:
  TPreviewHost(TCalendarDate cutoff, TEditionPreview& preview) : cutoff_(cutoff), preview_(preview) {}

  // The run asks its host for the cut-off; here the answer is fixed from the start and no one is
  // prompted.
  TCalendarDate CutoffDate() override { return cutoff_; }
  // The text of the line is not kept, only whether it reports a conversion. The next Look relies
  // on it, so a record's line has to come before the record is written.
  void AppendLogLine(std::string_view line) override { lastConverted_ = line.starts_with(kConvertedPrefix); }
  void ShowNotice(std::string_view text) override {
    // The completion text is compared in full and first; of the others only those that begin with
    // "Error " are counted. Any other notice leaves no trace in the preview.
    if (text == kCompletionNoticeText) {
      preview_.CompletionNotice = true;
    } else if (text.starts_with("Error ")) {
      ++preview_.ErrorNotices;
    }
  }
  // Whether the record whose line came last goes through the conversion steps.
  bool LastConverted() const { return lastConverted_; }

 private:
  // preview_ belongs to PreviewEdition and is written by the looker as well: the host fills in the
  // notices, the looker the rest of the counts.
  TCalendarDate cutoff_;
  TEditionPreview& preview_;
  bool lastConverted_ = false;
};

// Takes each record the run would write, beside the source record it came from.
class TRecordLooker {
 public:
  // Holds references to all but the record buffer, so the profile, the host, the preview and the
  // callback must outlive the looker. The buffer has its full size from the start, because
  // TWatchedSource recognizes a record read by that size.
  TRecordLooker(const TRecordProfile& profile, const TPreviewHost& host, TEditionPreview& preview,
               const std::function<void()>& recordDone)
      : profile_(profile), host_(host), preview_(preview), recordDone_(recordDone), source_(profile.RecordSize) {}

  // Filled by TWatchedSource before the run converts the record, so it keeps the bytes as they
  // were in the file.
  std::vector<std::uint8_t>& Source() { return source_; }
  // Leads straight into the preview, where TWatchedSource leaves the size.
  std::uint64_t& FileSize() { return preview_.FileSize; }

  void Look(TConstRecordBytes destination) {
    // The callback may be empty, which calling would turn into an exception.
    if (recordDone_) recordDone_();
    LookAtDate(TPackedDate::Load(source_.data() + profile_.DateOffset));
    // The date counts for every record, but identifiers and VAT entries only for converted ones: a
    // record copied unchanged says nothing about what the rules do.
    if (!host_.LastConverted()) return;
    if (HasItems(profile_)) LookAtItems(destination);
    if (profile_.VatSummaryOffset) LookAtVatSummary();
  }

 private:
  void LookAtDate(TPackedDate date) {
    // Undated records stay out of the range; a zero taken as a date would become the earliest one.
    if (date.SignedValue() == 0) {
      ++preview_.Undated;
      return;
    }
    // The run built this record's line, so the date is a calendar date.
    const TCalendarDate day{date.Year, date.Month, date.Day};
    // The packed values are compared and the calendar form is kept for the report. The first dated
    // record passes both tests and sets both ends, so Earliest and Latest are either both set or
    // both empty.
    if (!earliest_ || date.SignedValue() < earliest_->SignedValue()) {
      earliest_ = date;
      preview_.Earliest = day;
    }
    if (!latest_ || date.SignedValue() > latest_->SignedValue()) {
      latest_ = date;
      preview_.Latest = day;
    }
  }

  void LookAtItems(TConstRecordBytes destination) {
    for (std::size_t i = 0; i < *profile_.ItemCount; ++i) {
      const std::size_t at = *profile_.ItemRateIdOffset + i * *profile_.ItemStride;
      // Both tables are indexed by the identifier in the source, one entry for each value of a
      // byte.
      ++preview_.ItemIdCounts[source_[at]];
      // The rules stay the same during a run, so equal identifiers end up equal and writing the
      // entry again changes nothing.
      preview_.ItemIdBecomes[source_[at]] = destination[at];
    }
  }

  void LookAtVatSummary() {
    // Reads the entries of the source record, not of the destination, where the summary has
    // already been rebuilt.
    for (std::size_t k = 0; k < kExaminedSourceSlots; ++k) {
      const auto entry =
          std::span<const std::uint8_t>(source_).subspan(*profile_.VatSummaryOffset + k * kVatSumEntrySize);
      TVatSumEntryPlacement placement;
      try {
        placement = PlaceVatSumEntry(entry.first<kVatSumEntrySize>());
      } catch (const TRunError&) {
        continue;  // cannot happen: the run rebuilt this very summary before writing the record
      }
      // An entry without a rate has no row to go to; it is counted apart and stays out of the
      // limit on rows below.
      if (placement.Kind == TVatSumEntryPlacement::TKind::Skipped) {
        ++preview_.EntriesWithoutRate;
        continue;
      }
      // One row per rate. Kind and Slot come from the first entry with that rate, and later ones
      // only raise the count.
      auto row = preview_.Rates.find(placement.Rate);
      if (row == preview_.Rates.end()) {
        // Limits the rows that a file can cause. Once they are used up, a known rate still finds
        // its row and is counted there; only a new one goes into the common count.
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
  std::vector<std::uint8_t> source_;  // the record the run read last
  // Kept in packed form beside the calendar dates of the preview, since the comparison needs the
  // packed value.
  std::optional<TPackedDate> earliest_, latest_;
};

// The source, opened for reading only; every record the run reads is kept for the looker.
class TWatchedSource final : public IFile {
 public:
  TWatchedSource(std::unique_ptr<IFile> file, TRecordLooker& looker) : file_(std::move(file)), looker_(looker) {}

  // Notes the size in passing. PreviewEdition works out records and trailing bytes from it after
  // the run, so it depends on the run having asked for the size.
  std::uint64_t Size() override { return looker_.FileSize() = file_->Size(); }
  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    const std::size_t got = file_->Read(buffer, count);
    std::vector<std::uint8_t>& record = looker_.Source();
    // Only a read of exactly one record is kept; reads of another size leave the last record in
    // place. PreviewEdition relies on this when it takes the date bytes of the record that stopped
    // the run.
    if (count == record.size()) std::copy(buffer, buffer + got, record.begin());
    return got;
  }
  // A run never writes its source; a preview could not even if it did.
  std::size_t Write(const std::uint8_t*, std::size_t) override { throw TIoError(TIoErrorKind::AccessDenied, 0); }
  void Truncate(std::uint64_t) override { throw TIoError(TIoErrorKind::AccessDenied, 0); }
  TFileIdentity Identity() override { return file_->Identity(); }
  TFileKind Kind() override { return file_->Kind(); }
  bool LockForReading() override { return file_->LockForReading(); }
  void Close() override { file_->Close(); }

 private:
  std::unique_ptr<IFile> file_;
  TRecordLooker& looker_;
};

// Stands in for the destination: hands every whole record to the looker and keeps nothing.
class TLookingSink final : public IFile {
 public:
  TLookingSink(std::size_t recordSize, TRecordLooker& looker) : looker_(looker) { record_.reserve(recordSize); }

  // Grows with what the run writes, so the run finds the size it expects of a real destination.
  std::uint64_t Size() override { return size_; }
  // Nothing is kept, so there is nothing to read back; 0 reads as the end of the file.
  std::size_t Read(std::uint8_t*, std::size_t) override { return 0; }
  std::size_t Write(const std::uint8_t* buffer, std::size_t count) override {
    // The run writes a record at once; pieces would be gathered all the same.
    for (std::size_t done = 0; done < count;) {
      const std::size_t take = std::min(count - done, record_.capacity() - record_.size());
      // What comes in is appended to what an earlier call left over; the looker gets the buffer
      // when it is full, and clearing it keeps its memory for the next record.
      record_.insert(record_.end(), buffer + done, buffer + done + take);
      done += take;
      if (record_.size() == record_.capacity()) {
        looker_.Look(record_);
        record_.clear();
      }
    }
    // The full count is reported back, so the run does not take the sink for a disk that is
    // running full.
    size_ += count;
    return count;
  }
  // Can only shorten the size; the records already looked at stay counted.
  void Truncate(std::uint64_t size) override { size_ = std::min(size_, size); }
  TFileIdentity Identity() override { return kNoFile; }
  void Close() override {}

 private:
  TRecordLooker& looker_;
  std::vector<std::uint8_t> record_;
  std::uint64_t size_ = 0;
};

// The run's view of the file system: questions about names go to the real one, while opening gives
// a watched source or a sink. No call of the real services that opens for writing is made here, so
// the run cannot reach a file to change it.
class TPreviewFileServices final : public IFileServices {
 public:
  TPreviewFileServices(IFileServices& system, std::size_t recordSize, TRecordLooker& looker)
      : system_(system), recordSize_(recordSize), looker_(looker) {}

  bool FileExists(const std::string& path) override { return system_.FileExists(path); }
  std::optional<TFileIdentity> IdentityOf(const std::string& path) override { return system_.IdentityOf(path); }
  // A file the run wants to open for more than reading is opened for reading only all the same,
  // and TWatchedSource refuses the writes.
  std::unique_ptr<IFile> OpenExisting(const std::string& path) override { return OpenForReading(path); }
  std::unique_ptr<IFile> OpenForReading(const std::string& path) override {
    return std::make_unique<TWatchedSource>(system_.OpenForReading(path), looker_);
  }
  // The path is ignored: the sink has no name, and nothing is created on the disk.
  std::unique_ptr<IFile> OpenOrCreate(const std::string&) override {
    return std::make_unique<TLookingSink>(recordSize_, looker_);
  }
  std::unique_ptr<IFile> CreateNew(const std::string& path) override { return OpenOrCreate(path); }
  std::optional<TFileIdentity> StandardStreamFile(TStandardStreamNumber stream) override {
    return system_.StandardStreamFile(stream);
  }

 private:
  IFileServices& system_;
  std::size_t recordSize_;
  TRecordLooker& looker_;
};

// --- texts ----------------------------------------------------------------------------------

std::string Count(std::uint64_t n) { return std::to_string(n); }

// The other form is used for 0 as well: "0 bytes", "1 byte", "2 bytes".
std::string Plural(std::uint64_t count, std::string_view one, std::string_view many) {
  return Count(count) + " " + std::string(count == 1 ? one : many);
}

// Two digits per byte, high half first: the bytes 31 and 160 become "1F A0".
std::string HexBytes(std::span<const std::uint8_t> bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::uint8_t b : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}

// A rule value as plain as it can be written: 4, 8.5, 1e+20.
std::string RuleValueText(TExtended value) {
  std::ostringstream out;
  // A new stream takes the global locale, which might write 8,5 or group the digits; the report
  // should look the same everywhere.
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

// For 1050 bytes and records of 100: "10 records of 100 bytes, trailing bytes 50". A file shorter
// than one record gets its own wording, as "0 records" would hide the reason.
std::string SizeText(const TLayoutFit& fit) {
  const std::size_t recordSize = fit.Edition->Profile->RecordSize;
  if (fit.Records == 0) return "smaller than one record of " + Count(recordSize) + " bytes";
  return Plural(fit.Records, "record", "records") + " of " + Count(recordSize) + " bytes, trailing bytes " +
         Count(fit.TrailingBytes);
}

std::string FitLine(const TLayoutFit& fit) {
  std::string line = "  " + std::string(fit.Edition->ProgramName) + ": " + (fit.Fits() ? "fits" : "does not fit") +
                     ", " + SizeText(fit);
  // With no record examined there are no counts, and a row of zeros would look like a result.
  if (fit.Examined == 0) return line;
  line += std::string("; ") + (fit.Examined == 1 ? "the one record" : "first " + Count(fit.Examined) + " records") +
          ": dates plausible " + Count(fit.DatesPlausible) +
          ", none " + Count(fit.DatesNone) + ", not plausible " + Count(fit.DatesImplausible) +
          "; numbers longer than their field " + Count(fit.NumbersTooLong);
  // Left out for layouts without items, where "0 of 0" would say nothing.
  if (fit.ItemIds > 0) {
    line += "; item rate identifiers usual " + Count(fit.ItemIdsUsual) + " of " + Count(fit.ItemIds);
  }
  return line;
}

std::string PlacementText(const TEditionPreview::TRateEntries& row) {
  switch (row.Kind) {
    case TVatSumEntryPlacement::TKind::Placed:
      // The slot is an index into kSlotPlan only for a placed entry, so the table is not touched
      // in the other cases.
      return "to slot " + Count(row.Slot) + " (rate identifier " + Count(kSlotPlan[row.Slot].RateId) + ")";
    case TVatSumEntryPlacement::TKind::Dropped:
      return "left out silently";
    case TVatSumEntryPlacement::TKind::Reported:
      return "left out with an \"Error\" notice";
    // LookAtVatSummary counts skipped entries apart and makes no row for them; the case is here so
    // that the switch names every kind it deals with.
    case TVatSumEntryPlacement::TKind::Skipped:
      break;
  }
  return "skipped";
}

void AddItemLines(std::vector<std::string>& lines, const TConvertOptions& options, const TEditionPreview& preview) {
  const TEdition& edition = *options.Edition;
  // Goes by the profile, since a layout without item fields leaves both tables at zero; the lines
  // would then claim that no record is converted.
  if (!HasItems(*edition.Profile)) {
    lines.push_back("item rate identifiers: " + std::string(edition.ProgramName) +
                    " has no rules and leaves them as they are");
    return;
  }
  lines.push_back("item rate identifiers in the records to convert (rule 1 " + RuleValueText(options.Rule1.FromValue) +
                  ":" + RuleValueText(options.Rule1.ToValue) + ", then rule 2 " + RuleValueText(options.Rule2.FromValue) +
                  ":" + RuleValueText(options.Rule2.ToValue) + "):");
  bool any = false;
  for (std::size_t id = 0; id < preview.ItemIdCounts.size(); ++id) {
    const std::uint64_t count = preview.ItemIdCounts[id];
    // Only identifiers that occur get a line. With 7 items of identifier 4 that turn into 0, the
    // line is "  4: items 7, becomes 0".
    if (count == 0) continue;
    any = true;
    const std::uint8_t becomes = preview.ItemIdBecomes[id];
    lines.push_back("  " + Count(id) + ": items " + Count(count) + ", " +
                    (becomes == id ? "stays " + Count(id) : "becomes " + Count(becomes)));
  }
  // An identifier is noted for each item of a converted record, so no identifier means that no
  // such record was reached.
  if (!any) lines.push_back("  none: no record is converted");
}

void AddVatLines(std::vector<std::string>& lines, const TEditionPreview& preview) {
  lines.push_back("VAT summaries of the records to convert, entries of slots 0 to 5 by computed rate:");
  // In the order of the container, which is keyed by the rate.
  for (const auto& [rate, row] : preview.Rates) {
    lines.push_back("  " + std::to_string(rate) + "%: entries " + Count(row.Entries) + ", " + PlacementText(row));
  }
  // These rates found no row left in LookAtVatSummary, so only their number is known and not their
  // values.
  if (preview.EntriesOfOtherRates > 0) {
    lines.push_back("  other rates: entries " + Count(preview.EntriesOfOtherRates) +
                    ", left out with an \"Error\" notice");
  }
  if (preview.EntriesWithoutRate > 0) {
    lines.push_back("  no rate (net amount rounds to 0): entries " + Count(preview.EntriesWithoutRate) + ", skipped");
  }
  // All three counts have to be looked at: a converted record may have nothing but entries without
  // a rate, and then Rates is empty although something was converted.
  if (preview.Rates.empty() && preview.EntriesOfOtherRates == 0 && preview.EntriesWithoutRate == 0) {
    lines.push_back("  none: no record is converted");
  } else {
    lines.push_back("  slot 3 of each summary also goes to slot 4 as it is");
  }
  // Counts the notices that the run really showed, as TPreviewHost received them, and is not
  // worked out from the rows above.
  lines.push_back("\"Error\" notices " + Count(preview.ErrorNotices));
}

// Most of the first records speak against the layout.
bool MostlyAgainst(const TLayoutFit& fit) {
  // More than half, with dates and numbers judged separately: of 10 records, 5 bad dates give 10 >
  // 10 and do not count as most, 6 give 12 > 10 and do. A layout without a whole record counts as
  // contradicted.
  return fit.Records == 0 || 2 * fit.DatesImplausible > fit.Examined || 2 * fit.NumbersTooLong > fit.Examined;
}

// A word on the layout when the edition given does not look like the file's. One odd record
// among the first is left to the line that says where the run would stop.
void AddFitHint(std::vector<std::string>& lines, const TEdition& edition, const std::vector<TLayoutFit>& fits) {
  // No layout can be judged by an empty file, so no hint is given for one. The first entry is
  // enough to tell, since zero records and zero trailing bytes hold for all layouts or none.
  const bool emptyFile = !fits.empty() && fits.front().Records == 0 && fits.front().TrailingBytes == 0;
  if (fits.empty() || emptyFile) return;
  // Found by address: the edition given and those in fits must be the same objects, not copies.
  const auto own = std::find_if(fits.begin(), fits.end(), [&edition](const TLayoutFit& f) { return f.Edition == &edition; });
  if (own == fits.end()) return;
  const TLayoutFit& best = fits.front();
  const std::string name(edition.ProgramName);
  const std::string compare = " (--preview without --edition compares every edition)";
  // From here the edition given is as good as the best. There is no better one to name, so the
  // only thing left to say is that none looks right.
  if (own == fits.begin() || FitsAlike(best, *own)) {
    if (own->Fits() || !MostlyAgainst(*own)) return;
    lines.push_back("the file does not look like " + name + " records" + compare);
    return;
  }
  const std::string other(best.Edition->ProgramName);
  // The edition given fits, but another one ranks higher; the wording stays mild because a run
  // would still read the file sensibly.
  if (own->Fits()) {
    lines.push_back("the file fits " + other + " better than " + name + compare);
    return;
  }
  // The hints below grow weaker with the evidence: another layout fits, then one that at least
  // looks most like the file, and last none worth naming.
  if (best.Fits()) {
    lines.push_back("the file does not look like " + name + " records; it fits " + other + " best" + compare);
    return;
  }
  if (!MostlyAgainst(best)) {
    lines.push_back("the file does not look like " + name + " records; it looks most like " + other + " records" +
                    compare);
    return;
  }
  if (MostlyAgainst(*own)) lines.push_back("the file does not look like " + name + " records" + compare);
}

std::string ReadFailureText(const TRunError& failure) { return StandardErrorReportText(failure.Text()); }

// The source is no record file, or the report would be written into it: refused as the run
// refuses it, with the check's text and a line saying what was found.
class TPreviewRefused final : public TRunError {
 public:
  TPreviewRefused(std::string_view text, std::string detail)
      : TRunError(std::string(text)), detail_(std::move(detail)) {}
  const std::string& Detail() const { return detail_; }

 private:
  std::string detail_;
};

// Which standard stream writes to the file, if one does.
std::optional<std::string> StreamWritingTo(IFileServices& files, const std::optional<TFileIdentity>& file) {
  // A file without an identity cannot be compared; it counts as not written to by a stream.
  if (!file) return std::nullopt;
  // A stream that writes to no file gives an empty optional, which is unequal to any identity.
  // Standard output is tested first and named if both streams lead to the file.
  if (files.StandardStreamFile(TStandardStreamNumber::Output) == *file) return "standard output";
  if (files.StandardStreamFile(TStandardStreamNumber::Error) == *file) return "standard error";
  return std::nullopt;
}

// What was opened, not what the name led to when it was looked at, must be a regular file that
// no standard stream writes to.
void RefuseUnlessRecordFile(IFile& file, IFileServices& files) {
  // The kind comes before the identity, so a pipe or a device is refused for what it is.
  if (const TFileKind kind = file.Kind(); kind != TFileKind::Regular) {
    throw TPreviewRefused(kSourceMissingText, NotARegularFileText("the source", kind));
  }
  if (const auto stream = StreamWritingTo(files, file.Identity())) {
    throw TPreviewRefused(kSourceMissingText, *stream + " is the source file: the report would be written into its records");
  }
}

// The file's size and its first bytes, enough for RankLayoutFits.
struct TFileHead {
  // The size of the whole file, which may be far larger than Bytes; FitOf needs it for the number
  // of records and the trailing bytes.
  std::uint64_t Size = 0;
  std::vector<std::uint8_t> Bytes;
};

TFileHead ReadHead(const std::string& path, IFileServices& files) {
  const std::unique_ptr<IFile> file = files.OpenForReading(path);
  // Checked on the open file and before the first read, so nothing is taken from a pipe or a
  // device.
  RefuseUnlessRecordFile(*file, files);
  TFileHead head;
  head.Size = file->Size();
  // Never more than the layouts need, however large the file; a smaller file is read whole.
  head.Bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(head.Size, LayoutHeadSize())));
  std::size_t got = 0;
  // A read may bring fewer bytes than asked for, so it goes on until the head is full or the file
  // ends.
  while (got < head.Bytes.size()) {
    const std::size_t n = file->Read(head.Bytes.data() + got, head.Bytes.size() - got);
    if (n == 0) break;  // the file shrank meanwhile: what is there is looked at
    got += n;
  }
  // Cuts off what was not read. Left in, those zero bytes would be examined as records without a
  // date.
  head.Bytes.resize(got);
  file->Close();
  return head;
}

}  // namespace

std::size_t LayoutHeadSize() {
  std::size_t largest = 0;
  for (const TEdition& edition : Editions()) largest = std::max(largest, edition.Profile->RecordSize);
  // Sized by the longest record, so the layout with that record gets its full number of examined
  // records too; shorter ones find more than they need.
  return kExaminedRecords * largest;
}

std::vector<TLayoutFit> RankLayoutFits(std::span<const std::uint8_t> head, std::uint64_t fileSize) {
  std::vector<TLayoutFit> fits;
  for (const TEdition& edition : Editions()) fits.push_back(FitOf(edition, head, fileSize));
  // Stable, so layouts that nothing tells apart keep the order of Editions() and the report comes
  // out the same each time.
  std::stable_sort(fits.begin(), fits.end(), [](const TLayoutFit& a, const TLayoutFit& b) { return CompareFits(a, b) < 0; });
  return fits;
}

// Uses the comparison of the ranking itself, so layouts that are alike stand next to each other in
// the ranked list.
bool FitsAlike(const TLayoutFit& a, const TLayoutFit& b) { return CompareFits(a, b) == 0; }

// Lets the real conversion run with a watched source and a sink instead of imitating it, so its
// checks, order and failures are those of a run. A refusal or a failure of the file itself is
// thrown; a record that stops the run comes back as Stop.
TEditionPreview PreviewEdition(const TConvertOptions& options, IFileServices& files,
                               const std::function<void()>& recordDone) {
  const TRecordProfile& profile = *options.Edition->Profile;
  // Declared in this order because each of the following objects refers to earlier ones: host and
  // looker write into preview, and previewFiles hands the looker to every file it opens.
  TEditionPreview preview;
  TPreviewHost host(options.Cutoff, preview);
  TRecordLooker looker(profile, host, preview, recordDone);
  TPreviewFileServices previewFiles(files, profile.RecordSize, looker);
  const TRemapRule noRule{};
  // An edition without rules runs with two value-initialized ones, so the default rules in the
  // options do not reach it.
  const bool rules = options.Edition->HasRules;
  // The destination's name is never used: the sink stands for it.
  preview.Run = RunConversion(options.Source, options.Source + ".preview", profile, rules ? options.Rule1 : noRule,
                              rules ? options.Rule2 : noRule, options.DatePattern, host, previewFiles);
  // Only now, since FileSize is filled in when the run asks the source for its size.
  preview.Records = preview.FileSize / profile.RecordSize;
  preview.TrailingBytes = preview.FileSize % profile.RecordSize;
  if (preview.Run.Completed) return preview;
  const std::string& failure = preview.Run.FailureText;
  // A refusal is told apart before the texts are compared: RunPreviewCommand answers it with the
  // status for refused, any other TRunError with the one for failed.
  if (preview.Run.Refusal != TOpeningRefusal::None) throw TPreviewRefused(failure, preview.Run.RefusalDetail);
  // A record's own bytes stop the run: that is worth reporting. Anything else is the file's.
  if (failure != kInvalidDateText && failure != kInvalidFloatText) throw TRunError(failure);
  TEditionPreview::TStop stop;
  // Records are counted from 1, and the one after the last written is the one that failed: after
  // 41 written records it is record 42.
  stop.Record = preview.Run.RecordsWritten + 1;
  stop.Text = failure;
  // The looker still holds the record read last, the one that stopped the run. The four bytes of
  // its date are copied because the looker ends with this function.
  std::copy_n(looker.Source().begin() + static_cast<std::ptrdiff_t>(profile.DateOffset), 4, stop.DateBytes.begin());
  preview.Stop = stop;
  return preview;
}

std::vector<std::string> LayoutFitReport(const std::string& source, std::uint64_t fileSize,
                                         const std::vector<TLayoutFit>& fits) {
  std::vector<std::string> lines = {"source: " + source + ", " + Plural(fileSize, "byte", "bytes")};
  // Said before the layouts are listed, as an empty file would give the same useless line for each
  // of them.
  if (fileSize == 0) {
    lines.push_back("the file is empty: it holds no record of any edition");
    return lines;
  }
  // Needs the list as RankLayoutFits returns it, with at least one entry and the best in front;
  // the loop below relies on the same order.
  const TLayoutFit& best = fits.front();
  if (!best.Fits()) {
    lines.push_back("best fit: none; no edition's record layout fits this file");
  } else {
    std::string names(best.Edition->ProgramName);
    // Layouts alike stand together at the front, so the first that differs ends the list of names.
    for (std::size_t i = 1; i < fits.size() && FitsAlike(best, fits[i]); ++i) {
      names += " or " + std::string(fits[i].Edition->ProgramName);
    }
    // Longer than the first name alone means that the loop has added at least one more.
    lines.push_back("best fit: " + names +
                    (names.size() > best.Edition->ProgramName.size() ? " (the first records do not tell them apart)" : ""));
  }
  lines.push_back("editions by fit, best first:");
  for (const TLayoutFit& fit : fits) lines.push_back(FitLine(fit));
  // A command is suggested only if a layout fits, and only for the first name, even when several
  // fit alike.
  if (best.Fits()) {
    lines.push_back("what a run would do: tolmar-convert --preview --edition " + std::string(best.Edition->ProgramName) +
                    " SOURCE");
  }
  return lines;
}

// Only puts into words what PreviewEdition has gathered. Both the edition in the options and the
// preview must belong to the same run, as the record size is taken from the one and the counts
// from the other.
std::vector<std::string> EditionPreviewReport(const TConvertOptions& options, const TEditionPreview& preview,
                                              const std::vector<TLayoutFit>& fits) {
  const TEdition& edition = *options.Edition;
  const TRecordProfile& profile = *edition.Profile;
  const TRunSummary& run = preview.Run;
  std::vector<std::string> lines = {
      "source: " + options.Source + ", " + Plural(preview.FileSize, "byte", "bytes"),
      "edition: " + std::string(edition.ProgramName) + ", records of " + Count(profile.RecordSize) + " bytes",
      "records " + Count(preview.Records) + ", trailing bytes ignored " + Count(preview.TrailingBytes),
  };
  AddFitHint(lines, edition, fits);

  // Testing Earliest is enough, because the looker sets Latest with the first dated record too.
  std::string dates = preview.Earliest ? "dates from " + options.DatePattern.Format(*preview.Earliest) + " to " +
                                             options.DatePattern.Format(*preview.Latest)
                                       : std::string("dates: none");
  // Shows what the log writes for a zero date, so that the user can find these records there.
  dates += ", undated " + Count(preview.Undated) + " (logged as " + PackedDateText(TPackedDate{}, options.DatePattern) + ")";
  lines.push_back(dates);
  lines.push_back("cut-off " + options.DatePattern.Format(options.Cutoff) + ": copied unchanged " +
                  Count(run.RecordsUnchanged) + ", converted " + Count(run.RecordsConverted));
  if (preview.Stop) {
    const TEditionPreview::TStop& stop = *preview.Stop;
    // Records count from 1 and bytes from 0: with records of 100 bytes, record 3 starts at byte
    // 200.
    const std::uint64_t byte = (stop.Record - 1) * profile.RecordSize;
    std::string line = "the run stops at record " + Count(stop.Record) + " (byte " + Count(byte) + " of the file)";
    // The bytes are shown only when the date is at fault; for the other failure they would point
    // to the wrong field.
    if (stop.Text == kInvalidDateText) line += ", date bytes " + HexBytes(stop.DateBytes);
    line += ": " + StandardErrorReportText(stop.Text);
    if (stop.Text == kInvalidFloatText) {
      // The failure text does not tell which number was at fault, so the line names the causes
      // that this layout allows: rules only with item fields, amounts only with a VAT summary.
      const bool rules = HasItems(profile), summary = profile.VatSummaryOffset.has_value();
      line += std::string(" (") + (rules ? "a rule's TO too large to round" : "") + (rules && summary ? ", or " : "") +
              (summary ? "a VAT summary amount that is no number or too large" : "") + ")";
    }
    lines.push_back(line);
    // With 10 records and a stop at record 4, 3 are counted and 6 not reached; the one that
    // stopped the run is in neither number.
    lines.push_back("counted above: the records before it, " + Count(stop.Record - 1) + "; records not reached " +
                    Count(preview.Records - stop.Record));
  } else {
    lines.push_back("first record whose date stops the run: none");
  }

  AddItemLines(lines, options, preview);
  if (profile.VatSummaryOffset) AddVatLines(lines, preview);

  // After a stop there is no normal end, and the line about the stop has already told how the run
  // finishes.
  if (!preview.Stop) {
    lines.push_back(std::string("the run ends normally") +
                    (preview.CompletionNotice ? " with the notice \"" + std::string(kCompletionNoticeText) + "\"" : ""));
  }
  return lines;
}

// The checks by name come first, then the file is opened and checked again. The report is gathered
// in full before its first line is written, so a failure while reading leaves no half report on
// standard output.
int RunPreviewCommand(const TConvertOptions& options, TConsole& console, IFileServices& files) {
  const std::string name = std::string(kProgramName) + ": ";
  // The report aimed at the source would be written into its records; so would the messages.
  if (const auto sourceId = files.IdentityOf(options.Source)) {
    // This has to come before any message: if standard error leads to the source, a message would
    // itself be written into the records.
    const bool outputAimed = files.StandardStreamFile(TStandardStreamNumber::Output) == *sourceId;
    const bool errorAimed = files.StandardStreamFile(TStandardStreamNumber::Error) == *sourceId;
    if (outputAimed || errorAimed) {
      // The path is shown with its control characters made visible, as it comes straight from the
      // command line.
      const std::string shown = "\"" + WithControlPictures(options.Source) + "\"";
      const std::string text = name + (outputAimed ? "standard output is the source file " + shown +
                                                         ": the report would be written into its records"
                                                   : "standard error is the source file " + shown +
                                                         ": the messages would be written into its records") +
                               "; send it elsewhere";
      // Standard error aimed at the file takes no message either: standard output does, unless
      // it is aimed at the file too.
      if (!errorAimed) {
        console.ErrorLine(text);
      } else if (!outputAimed) {
        console.LogLine(text);
        console.Finish();
      }
      // The status is the same whether a message could be shown or not; if both streams lead to
      // the source, it is the only answer.
      return kExitRefused;
    }
  }
  // A pipe, a device, a folder or a file of /proc: no record file, refused as the run refuses it.
  if (const TFileKind kind = files.KindOf(options.Source); kind != TFileKind::Regular && kind != TFileKind::Missing) {
    console.ErrorLine(kSourceMissingText);
    console.ErrorLine(name + NotARegularFileText("the source", kind));
    return kExitRefused;
  }
  std::vector<std::string> lines;
  try {
    // Read for a preview of one edition too, because AddFitHint compares that edition with the
    // others.
    const TFileHead head = ReadHead(options.Source, files);
    const std::vector<TLayoutFit> fits = RankLayoutFits(head.Bytes, head.Size);
    if (options.Edition == nullptr) {
      lines = LayoutFitReport(options.Source, head.Size, fits);
    } else {
      // The total is the number of whole records, which is what the callback counts; 0 is passed
      // when the console shows no progress.
      console.BeginProgress(console.ShowsProgress() ? head.Size / options.Edition->Profile->RecordSize : 0);
      const TEditionPreview preview = PreviewEdition(options, files, [&console] { console.RecordDone(); });
      console.Finish();
      lines = EditionPreviewReport(options, preview, fits);
    }
  } catch (const TPreviewRefused& refusal) {
    // TPreviewRefused is itself a TRunError, so this handler must stand before the general one,
    // which would drop the detail and return the status for failed instead of refused.
    console.Finish();
    console.ErrorLine(refusal.Text());
    if (!refusal.Detail().empty()) console.ErrorLine(name + refusal.Detail());
    return kExitRefused;
  } catch (const TRunError& failure) {
    console.Finish();
    console.ErrorLine(ReadFailureText(failure));
    return kExitFailed;
  }
  for (const std::string& line : lines) console.LogLine(line);
  console.Finish();
  // The report is all that a preview produces, so if it cannot be written the command has failed,
  // even though the source was read without trouble.
  if (console.OutputFailed()) {
    console.ErrorLine(std::string(kProgramName) + ": the report could not be written to standard output");
    return kExitFailed;
  }
  return kExitCompleted;
}

}  // namespace tolmar::cli
