// Which edition's record layout a file has: each layout laid over the file's first records.
#include "inspection/preview.h"

#include <algorithm>

namespace tolmar::inspection {

namespace {

bool IsPlausibleDate(TPackedDate date) {
  return date.Year >= kFirstPlausibleYear && date.Year <= kLastPlausibleYear &&
         IsValidCalendarDate(date.Year, date.Month, date.Day);
}

bool IsUsualRateId(std::uint8_t id) { return id < 32 || id == 255; }

bool IsOneByteValue(std::span<const std::uint8_t> record) {
  return std::all_of(record.begin(), record.end(), [&](std::uint8_t b) { return b == record.front(); });
}

TLayoutFit FitOf(const TEdition& edition, std::span<const std::uint8_t> head, std::uint64_t fileSize) {
  const TRecordProfile& profile = *edition.Profile;
  TLayoutFit fit;
  fit.Edition = &edition;
  fit.Records = fileSize / profile.RecordSize;
  fit.TrailingBytes = fileSize % profile.RecordSize;
  fit.Examined = static_cast<std::size_t>(
      std::min<std::uint64_t>({fit.Records, kExaminedRecords, head.size() / profile.RecordSize}));
  for (std::size_t r = 0; r < fit.Examined; ++r) {
    const std::uint8_t* record = head.data() + r * profile.RecordSize;
    const TPackedDate date = TPackedDate::Load(record + profile.DateOffset);
    if (date.SignedValue() == 0) {
      ++fit.DatesNone;
    } else if (IsPlausibleDate(date)) {
      ++fit.DatesPlausible;
      if (!IsOneByteValue({record, profile.RecordSize})) ++fit.RecordsTelling;
    } else {
      ++fit.DatesImplausible;
    }
    if (record[profile.NumberOffset] > profile.NumberCapacity) ++fit.NumbersTooLong;
    for (const std::size_t at : profile.ItemRateIdPlaces()) {
      ++fit.ItemIds;
      if (IsUsualRateId(record[at])) ++fit.ItemIdsUsual;
    }
  }
  return fit;
}

// a/b against c/d without rounding: negative, zero or positive. A share of nothing counts as
// whole. The counts are those of a few records, so the products stay small.
int CompareShares(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
  if (b == 0) a = b = 1;
  if (d == 0) c = d = 1;
  const std::uint64_t left = a * d;
  const std::uint64_t right = c * b;
  return left < right ? -1 : left > right ? 1 : 0;
}

// Negative when a fits better than b, positive when worse, 0 when nothing tells them apart.
int CompareFits(const TLayoutFit& a, const TLayoutFit& b) {
  if (a.Fits() != b.Fits()) return a.Fits() ? -1 : 1;
  if ((a.Records > 0) != (b.Records > 0)) return a.Records > 0 ? -1 : 1;
  // The share of examined records that speak against the layout, smaller first.
  if (const int bad = CompareShares(a.DatesImplausible + a.NumbersTooLong, 2 * a.Examined,
                                    b.DatesImplausible + b.NumbersTooLong, 2 * b.Examined)) {
    return bad;
  }
  if ((a.TrailingBytes == 0) != (b.TrailingBytes == 0)) return a.TrailingBytes == 0 ? -1 : 1;
  if (const int usual = CompareShares(a.ItemIdsUsual, a.ItemIds, b.ItemIdsUsual, b.ItemIds)) return -usual;
  if (a.DatesPlausible != b.DatesPlausible) return a.DatesPlausible > b.DatesPlausible ? -1 : 1;
  if (a.TrailingBytes != b.TrailingBytes) return a.TrailingBytes < b.TrailingBytes ? -1 : 1;
  return 0;
}

}  // namespace

std::size_t LayoutHeadSize() {
  std::size_t largest = 0;
  for (const TEdition& edition : Editions()) largest = std::max(largest, edition.Profile->RecordSize);
  return kExaminedRecords * largest;
}

TFileHead ReadLayoutHead(IFile& file) {
  TFileHead head;
  head.Size = file.Size();
  head.Bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(head.Size, LayoutHeadSize())));
  std::size_t got = 0;
  while (got < head.Bytes.size()) {
    const std::size_t n = file.Read(head.Bytes.data() + got, head.Bytes.size() - got);
    if (n == 0) break;  // the file shrank meanwhile: what is there is looked at
    got += n;
  }
  head.Bytes.resize(got);
  return head;
}

std::vector<TLayoutFit> RankLayoutFits(std::span<const std::uint8_t> head, std::uint64_t fileSize) {
  std::vector<TLayoutFit> fits;
  for (const TEdition& edition : Editions()) fits.push_back(FitOf(edition, head, fileSize));
  std::stable_sort(fits.begin(), fits.end(), [](const TLayoutFit& a, const TLayoutFit& b) { return CompareFits(a, b) < 0; });
  return fits;
}

bool FitsAlike(const TLayoutFit& a, const TLayoutFit& b) { return CompareFits(a, b) == 0; }

}  // namespace tolmar::inspection
