// Record files of every layout from a seed: the same bytes on every machine, for the tests,
// the benchmarks and as seeds of the fuzzer. Needs only the engine and the record layouts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/packed_date.h"
#include "engine/record_profile.h"

namespace tolmar::testing {

class TRecordBuilder;

struct TRecordFileOptions {
  std::uint64_t Seed = 1;
  std::uint64_t Records = 100;
  // Records dated before this day are copied by a run with the same cut-off; the others,
  // from this day on (some of them on it), are converted.
  TCalendarDate Cutoff{2011, 1, 1};
  unsigned PercentBeforeCutoff = 40;  // of which every tenth is undated (date value 0)
  // Purchase layouts: now and then a VAT summary entry of a rate without a slot (7 or 3 %),
  // which the rebuild reports with an "Error " notice. Without it no record gives a notice.
  bool WithNotices = false;
  std::uint64_t TrailingBytes = 0;  // a part of a record after the last whole one
  // For pictures of the windows: records in date order, every second day from three weeks
  // before the cut-off, none undated, identifiers counting up from 1841 and document numbers
  // as a Polish firm writes them for this kind of document (sequential per year for its own
  // documents, suppliers' own styles in purchase registers). None: the test style above.
  enum class TNumbers { Test, Purchase, Transfer, Sales, SalesExport };
  TNumbers Numbers = TNumbers::Test;
};

// Produces the records of one file one at a time, so that a file of any size streams.
// Every record holds a valid date, a number that fits its field (Windows-1250, some Polish
// letters), an identifier where the layout has one, item rate identifiers among 0, 4, 6 and
// others, and in purchase layouts a VAT summary of 22, 23, 5, 8 and 0 % entries. All other
// bytes are random.
class TRecordGenerator {
 public:
  TRecordGenerator(const TRecordProfile& profile, const TRecordFileOptions& options);
  // Fills record (RecordSize bytes) with the next record of the file.
  void Next(std::span<std::uint8_t> record);
  // The bytes after the last whole record (TrailingBytes of them).
  std::vector<std::uint8_t> Trailing();

 private:
  std::uint64_t Random();
  std::uint64_t Below(std::uint64_t bound);
  void PutVatSummary(TRecordBuilder& fields);
  void PutRealisticHeader(TRecordBuilder& fields);

  const TRecordProfile& profile_;
  TRecordFileOptions options_;
  std::uint64_t state_;
  std::uint64_t index_ = 0;
  int sequence_year_ = 0;
  std::uint64_t sequence_ = 0;
};

// The whole file in memory.
std::vector<std::uint8_t> GenerateRecordFile(const TRecordProfile& profile, const TRecordFileOptions& options);

// The file written record by record, in constant memory. Throws std::runtime_error when it
// cannot be written.
void WriteRecordFile(const std::string& path, const TRecordProfile& profile, const TRecordFileOptions& options);

}  // namespace tolmar::testing
