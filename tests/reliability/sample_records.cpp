// Sample records of every edition.
#include "tests/reliability/sample_records.h"

#include <algorithm>
#include <bit>

#include "engine/bytes.h"

namespace tolmar::testing {

namespace {

constexpr std::size_t kEntrySize = 24;

void PutAmounts(std::vector<std::uint8_t>& record, std::size_t entry, double net, double vat) {
  StoreLE64(record.data() + entry, std::bit_cast<std::uint64_t>(net));
  StoreLE64(record.data() + entry + 8, std::bit_cast<std::uint64_t>(vat));
}

}  // namespace

std::vector<std::uint8_t> SampleRecord(const TRecordProfile& profile, std::size_t index, TCalendarDate date) {
  std::vector<std::uint8_t> record(profile.RecordSize);
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>(i * 31 + index * 17 + 3);
  PackDate(date).Store(record.data() + profile.DateOffset);
  // "FV/<index>/2011" with a Polish letter, cut to the field's capacity.
  const std::uint8_t number[] = {'F', 'V', 0xB3, '/', static_cast<std::uint8_t>('0' + index % 10), '/', '2', '0', '1', '1'};
  const std::size_t length = std::min(sizeof number, profile.NumberCapacity);
  record[profile.NumberOffset] = static_cast<std::uint8_t>(length);
  std::copy(number, number + length, record.begin() + static_cast<std::ptrdiff_t>(profile.NumberOffset + 1));
  if (profile.IdOffset) StoreLE32(record.data() + *profile.IdOffset, static_cast<std::uint32_t>(1000 + index));
  if (profile.VatSummaryOffset) {
    // 22 %, 23 %, 5 %, 8 %, 7 % (a notice) and an empty entry; slots 6 to 9 keep the pattern.
    const double amounts[6][2] = {{100, 22}, {200, 46}, {50, 2.5}, {10, 0.8}, {100, 7}, {0, 0}};
    for (std::size_t k = 0; k < 6; ++k)
      PutAmounts(record, *profile.VatSummaryOffset + k * kEntrySize, amounts[k][0] * (index + 1), amounts[k][1] * (index + 1));
  }
  if (profile.ItemRateIdOffset) {
    const std::uint8_t ids[] = {4, 6, 0, 13, 255, 4, 2};
    for (std::size_t i = 0; i < *profile.ItemCount; ++i)
      record[profile.ItemRateIdOffsetOf(i)] = ids[(i + index) % sizeof ids];
  }
  return record;
}

std::vector<std::uint8_t> SampleSource(const TRecordProfile& profile) {
  const TCalendarDate dates[kSampleRecordCount] = {{2010, 12, 31}, {2011, 1, 1}, {2011, 5, 17}, {0, 0, 0}};
  std::vector<std::uint8_t> all;
  for (std::size_t i = 0; i < kSampleRecordCount; ++i) {
    const std::vector<std::uint8_t> record = SampleRecord(profile, i, dates[i]);
    all.insert(all.end(), record.begin(), record.end());
  }
  return all;
}

}  // namespace tolmar::testing
