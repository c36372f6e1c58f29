// The rebuild of a converted purchase document's VAT summary into the fixed slot order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/extended.h"
#include "engine/record_profile.h"

namespace tolmar {

inline constexpr std::size_t kVatSumEntrySize = 24;  // NetAmount, VatAmount, ThirdValue: 8 bytes each
inline constexpr std::size_t kVatSummarySlots = 10;
inline constexpr std::size_t kRateIdTableSize = 10;
inline constexpr std::size_t kExaminedSourceSlots = 6;
inline constexpr std::uint8_t kRateIdTableTail = 5;
// Slot plan: the fixed rate identifier of each destination slot, 255 for the unused ones.
inline constexpr std::uint8_t kSlotRateIds[kRateIdTableSize] = {0, 13, 15, 14, 2, 3, 255, 255, 255, 255};

// The rate of an entry in percent, rounded half to even, as the host program computes it:
// VatAmount / NetAmount and the product with 100 each rounded to 80-bit extended precision.
// Throws "Invalid floating point operation" when the value cannot be rounded to 64 bits.
std::int64_t ComputedRatePercent(double netAmount, double vatAmount);

// What the rebuild does with one of the examined source entries (slots 0 to 5).
struct TVatSumEntryPlacement {
  enum class TKind {
    Skipped,   // NetAmount rounds to 0: no rate is computed, nothing is placed or shown
    Placed,    // the computed rate has a slot of its own: Slot
    Dropped,   // the computed rate is 0: left out silently
    Reported,  // any other rate: left out, with the "Error " notice
  };
  TKind Kind = TKind::Skipped;
  std::int64_t Rate = 0;  // the computed rate in percent; 0 for Skipped
  std::size_t Slot = 0;   // the destination slot, for Placed
};

// Decides the fate of one 24-byte entry without changing anything, so that a preview of a run
// and the run itself cannot disagree. Throws "Invalid floating point operation" as the rebuild does.
TVatSumEntryPlacement PlaceVatSumEntry(std::span<const std::uint8_t, kVatSumEntrySize> entry);

// Rebuilds the destination's VAT summary, rate identifier table and the byte after it from the
// source's slots 0 to 5; an entry of a rate that has no slot gives the notice "Error " + number.
void ReslotVatSummary(TConstRecordBytes source, TRecordBytes destination, const TRecordProfile& profile,
                      INotices& notices);

}  // namespace tolmar
