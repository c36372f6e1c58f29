// Sample records of every edition.
#include "tests/reliability/sample_records.h"

#include <cassert>
#include <string>

#include "tests/support/record_builder.h"

namespace tolmar::testing {

// Builds records in memory by filling the whole record with a byte pattern and then writing the
// fields over it through a builder. The identifier, VAT summary and item rates are written only
// where the profile has them; elsewhere the pattern stays. The sample source joins such records
// back to back, one per date, with nothing before, between or after them.
std::vector<std::uint8_t> SampleRecord(const TRecordProfile& profile, std::size_t index, TCalendarDate date) {
  std::vector<std::uint8_t> record(profile.RecordSize);
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>(i * 31 + index * 17 + 3);
  TRecordBuilder fields(profile, record);
  // "FV\xB3/<index>/2011": with a Polish letter, cut to the field's capacity.
  const std::string number = std::string("FV\xB3/") + static_cast<char>('0' + index % 10) + "/2011";
  fields.Date(date).Number(number);
  if (profile.IdOffset) fields.Id(static_cast<std::int32_t>(1000 + index));
  if (profile.VatSummaryOffset) {
    // 22 %, 23 %, 5 %, 8 %, 7 % (a notice) and an empty entry; slots 6 to 9 keep the pattern.
    const double amounts[6][2] = {{100, 22}, {200, 46}, {50, 2.5}, {10, 0.8}, {100, 7}, {0, 0}};
    // Both amounts of a pair grow by the same factor, so the rate holds: index 2 stores 300 and
    // 66, still 22 %.
    const auto times = static_cast<double>(index + 1);
    for (std::size_t k = 0; k < 6; ++k) fields.VatEntry(k, amounts[k][0] * times, amounts[k][1] * times);
  }
  if (profile.HasItemRateIds()) {
    const std::uint8_t ids[] = {4, 6, 0, 13, 255, 4, 2};
    // The start shifts with the index: record 0 begins 4, 6, 0 and record 1 begins 6, 0, 13,
    // wrapping after seven.
    for (std::size_t i = 0; i < *profile.ItemCount; ++i) fields.ItemRateId(i, ids[(i + index) % sizeof ids]);
  }
  return record;
}

std::vector<std::uint8_t> SampleSource(const TRecordProfile& profile, std::size_t count) {
  assert(count <= kSampleRecordCount && "there are four sample records");
  const TCalendarDate dates[kSampleRecordCount] = {{2010, 12, 31}, {2011, 1, 1}, {2011, 5, 17}, {0, 0, 0}};
  std::vector<std::uint8_t> all;
  for (std::size_t i = 0; i < count; ++i) {
    const std::vector<std::uint8_t> record = SampleRecord(profile, i, dates[i]);
    all.insert(all.end(), record.begin(), record.end());
  }
  return all;
}

}  // namespace tolmar::testing
