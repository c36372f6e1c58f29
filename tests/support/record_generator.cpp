// The record generator: splitmix64 (fixed output on every platform, unlike std's distributions).
#include "tests/support/record_generator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "documents/purchase/vat_summary.h"
#include "engine/bytes.h"
#include "engine/packed_date.h"
#include "tests/support/record_builder.h"

namespace tolmar::testing {

namespace {

// The day `days` after (or before, when negative) date, kept within the years 1 to 9999.
TCalendarDate AddDays(TCalendarDate date, int days) {
  for (; days > 0; --days) {
    if (date.Year == 9999 && date.Month == 12 && date.Day == 31) break;
    if (++date.Day > DaysInMonth(date.Year, date.Month)) {
      date.Day = 1;
      if (++date.Month > 12) {
        date.Month = 1;
        ++date.Year;
      }
    }
  }
  for (; days < 0; ++days) {
    if (date.Year == 1 && date.Month == 1 && date.Day == 1) break;
    if (--date.Day < 1) {
      if (--date.Month < 1) {
        date.Month = 12;
        --date.Year;
      }
      date.Day = DaysInMonth(date.Year, date.Month);
    }
  }
  return date;
}

// Number texts as Tolmar writes them; 0xB9 0xBF 0x8C are ą ż Ś in Windows-1250.
constexpr const char* kNumberPrefixes[] = {"FV/", "FZ/", "MM-", "PZ ", "\xB9\xBF/", ("\x8C" "K/")};

std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace

TRecordGenerator::TRecordGenerator(const TRecordProfile& profile, const TRecordFileOptions& options)
    : profile_(profile), options_(options), state_(options.Seed) {}

std::uint64_t TRecordGenerator::Random() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t TRecordGenerator::Below(std::uint64_t bound) { return Random() % bound; }

void TRecordGenerator::Next(std::span<std::uint8_t> record) {
  if (record.size() != profile_.RecordSize) throw std::invalid_argument("record of the wrong size");
  ++index_;
  for (std::size_t i = 0; i < record.size(); i += 8) {
    const std::uint64_t bits = Random();
    for (std::size_t j = 0; j < 8 && i + j < record.size(); ++j) record[i + j] = static_cast<std::uint8_t>(bits >> (8 * j));
  }

  TRecordBuilder fields(profile_, record);
  if (options_.Numbers != TRecordFileOptions::TNumbers::Test) {
    PutRealisticHeader(fields);
  } else {
    const bool before = Below(100) < options_.PercentBeforeCutoff;
    if (before && Below(10) == 0) {
      fields.Date({0, 0, 0});
    } else {
      // Before: up to about five years earlier. From the cut-off on: the day itself now and then.
      const int days = before ? -1 - static_cast<int>(Below(1826)) : Below(8) == 0 ? 0 : static_cast<int>(Below(730));
      fields.Date(AddDays(options_.Cutoff, days));
    }

    if (profile_.IdOffset) {
      fields.Id(Below(20) == 0 ? -static_cast<std::int32_t>(index_) : static_cast<std::int32_t>(index_));
    }

    fields.Number(std::string(kNumberPrefixes[Below(std::size(kNumberPrefixes))]) + std::to_string(index_) + "/" +
                  std::to_string(options_.Cutoff.Year));
  }

  if (profile_.VatSummaryOffset) PutVatSummary(fields);

  if (profile_.HasItemRateIds()) {
    static constexpr std::uint8_t kIds[] = {0, 0, 4, 4, 6, 6, 1, 2, 3, 13, 14, 15, 255};
    for (std::size_t i = 0; i < *profile_.ItemCount; ++i) fields.ItemRateId(i, kIds[Below(std::size(kIds))]);
  }
}

void TRecordGenerator::PutRealisticHeader(TRecordBuilder& fields) {
  using TNumbers = TRecordFileOptions::TNumbers;
  const TCalendarDate date = AddDays(options_.Cutoff, 2 * static_cast<int>(index_) - 22);
  fields.Date(date);
  if (profile_.IdOffset) fields.Id(static_cast<std::int32_t>(1840 + index_));

  // The firm's own numbering starts again each year (below 100 in the pictures: the sales and
  // transfer layouts keep ten characters of a number).
  if (date.Year != sequence_year_) {
    sequence_year_ = date.Year;
    sequence_ = date.Year < options_.Cutoff.Year ? 86 : 0;
  }
  ++sequence_;
  const std::string year = std::to_string(date.Year);
  const std::string own = std::to_string(sequence_);
  std::string number;
  switch (options_.Numbers) {
    case TNumbers::Purchase: {
      // Each supplier numbers its invoices its own way; goods receipts are the firm's own.
      const std::string theirs = std::to_string(1 + Below(980));
      const std::string styles[] = {"FV/" + theirs + "/" + year, "PZ " + own + "/" + year,
                                    "F " + theirs + "/" + TwoDigits(date.Month) + "/" + year,
                                    "FVS/" + theirs + "/" + year};
      number = styles[Below(std::size(styles))];
      break;
    }
    case TNumbers::Transfer: number = "MM " + own + "/" + year; break;
    case TNumbers::Sales: number = "FV/" + own + "/" + year; break;
    case TNumbers::SalesExport: number = "FE/" + own + "/" + year; break;
    case TNumbers::Test: break;
  }
  fields.Number(number);
}

void TRecordGenerator::PutVatSummary(TRecordBuilder& fields) {
  // Every branch of the rebuild: each slotted rate, rate 0, empty entries and, on request,
  // rates without a slot. Net amounts of at least 100 keep the computed rate within 0.01 of
  // the intended one, so no notice comes by accident.
  static constexpr int kRates[] = {22, 23, 5, 8, 0, 22, 23, -1};  // -1: an empty entry
  for (std::size_t k = 0; k < kExaminedSourceSlots; ++k) {
    int rate = kRates[Below(std::size(kRates))];
    if (options_.WithNotices && Below(12) == 0) rate = Below(2) == 0 ? 7 : 3;
    if (rate < 0) {
      fields.EmptyVatEntry(k);
      continue;
    }
    const double netCents = static_cast<double>(10000 + Below(10000000));
    const double vatCents = std::nearbyint(netCents * rate / 100.0);
    fields.VatEntry(k, netCents / 100.0, vatCents / 100.0);
  }
}

std::vector<std::uint8_t> TRecordGenerator::Trailing() {
  std::vector<std::uint8_t> bytes(options_.TrailingBytes);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(Random());
  return bytes;
}

std::vector<std::uint8_t> GenerateRecordFile(const TRecordProfile& profile, const TRecordFileOptions& options) {
  TRecordGenerator generator(profile, options);
  std::vector<std::uint8_t> file(options.Records * profile.RecordSize);
  for (std::uint64_t i = 0; i < options.Records; ++i) {
    generator.Next(std::span(file).subspan(i * profile.RecordSize, profile.RecordSize));
  }
  const std::vector<std::uint8_t> trailing = generator.Trailing();
  file.insert(file.end(), trailing.begin(), trailing.end());
  return file;
}

void WriteRecordFile(const std::string& path, const TRecordProfile& profile, const TRecordFileOptions& options) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot create " + path);
  TRecordGenerator generator(profile, options);
  std::vector<std::uint8_t> record(profile.RecordSize);
  for (std::uint64_t i = 0; i < options.Records; ++i) {
    generator.Next(record);
    out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
  }
  const std::vector<std::uint8_t> trailing = generator.Trailing();
  out.write(reinterpret_cast<const char*>(trailing.data()), static_cast<std::streamsize>(trailing.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace tolmar::testing
