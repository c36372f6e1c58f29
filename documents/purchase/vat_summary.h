// The rebuild of a converted purchase document's VAT summary into the fixed slot order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/extended.h"
#include "engine/record_profile.h"

namespace tolmar {

inline constexpr std::size_t kVatSumEntrySize = 24;  // NetAmount, VatAmount, ThirdValue: 8 bytes each
inline constexpr std::size_t kVatSummarySlots = 10;
inline constexpr std::size_t kVatSummarySize = kVatSummarySlots * kVatSumEntrySize;
inline constexpr std::size_t kRateIdTableSize = 10;  // one rate identifier per summary slot
inline constexpr std::size_t kExaminedSourceSlots = 6;

// RateIdTableTail, the byte right after the rate identifier table, and the value every converted
// record has there.
constexpr std::size_t RateIdTableTailOffset(const TRecordProfile& profile) {
  return *profile.RateIdTableOffset + kRateIdTableSize;
}
inline constexpr std::uint8_t kConvertedRateIdTableTail = 5;

// The rate of an entry in percent, rounded half to even, as Tolmar's own programs compute it:
// VatAmount / NetAmount and the product with 100 each rounded to 80-bit extended precision.
// Throws "Invalid floating point operation" when the value cannot be rounded to 64 bits.
std::int64_t ComputedRatePercent(double netAmount, double vatAmount);

// Rebuilds the destination's VAT summary, rate identifier table and the byte after it from the
// source's slots 0 to 5; an entry of a rate that has no slot gives the notice "Error " + number.
void ReslotVatSummary(TConstRecordBytes source, TRecordBytes destination, const TRecordProfile& profile,
                      INotices& notices);

}  // namespace tolmar
