// The rebuild of a converted purchase document's VAT summary into the fixed slot order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/extended.h"
#include "engine/record_profile.h"

namespace tolmar {

inline constexpr std::size_t kVatSumEntrySize = 24;  // NetAmount, VatAmount, ThirdValue: 8 bytes each
inline constexpr std::size_t kVatSummarySlots = 10;
inline constexpr std::size_t kVatSummarySize = kVatSummarySlots * kVatSumEntrySize;
inline constexpr std::size_t kRateIdTableSize = 10;  // one rate identifier per summary slot
inline constexpr std::size_t kExaminedSourceSlots = 6;
static_assert(kExaminedSourceSlots <= kMostUncarriedVatEntries, "the run keeps every examined entry it may be told");

// The slot plan of a converted record, one row per destination slot: the fixed rate identifier the
// table gets, the computed rate whose entry the slot takes, and the source slot it always gets.
struct TSlotPlanRow {
  std::uint8_t RateId;
  std::optional<std::int64_t> PlacedRate;
  std::optional<std::size_t> CarriedSourceSlot;
};

inline constexpr TSlotPlanRow kSlotPlan[kVatSummarySlots] = {
    // RateId, PlacedRate, CarriedSourceSlot
    {0, 22, {}},
    {13, 23, {}},
    {15, 5, {}},
    {14, 8, {}},
    {2, {}, 3},  // the source's slot 3, whatever its rate
    {3, {}, {}},
    {255, {}, {}},
    {255, {}, {}},
    {255, {}, {}},
    {255, {}, {}},
};
static_assert(kRateIdTableSize == kVatSummarySlots, "one rate identifier per summary slot");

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

// A record's document number as the "Error " notice quotes it: as many bytes as its length byte
// says, at most the field's capacity, decoded from Windows-1250 (control characters left as they are).
std::string DocumentNumberText(TConstRecordBytes record, const TRecordProfile& profile);

// The notice of an entry whose rate has no slot: this prefix, then the document's number. A
// preview counts the notices that start with it.
inline constexpr std::string_view kErrorNoticePrefix = "Error ";

// What the rebuild does with one of the examined source entries (slots 0 to 5).
struct TVatSumEntryPlacement {
  enum class TKind {
    Skipped,   // NetAmount rounds to 0: no rate is computed, nothing is placed
    Placed,    // the computed rate has a slot of its own: Slot
    Dropped,   // the computed rate is 0: left out without a notice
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
// The rebuilt bytes are what the new program version reads, so entries it cannot take stay out;
// but one that holds an amount is never lost unsaid: after the notices, the entries of slots 0 to
// 5 with a net or VAT amount other than 0 that reach no destination slot without such a notice go
// to notices.StepLeftOutVatEntries, in slot order: a computed rate of 0, a net amount that rounds to
// 0, an entry whose slot a later entry of the same rate took. The carried slot (3) always arrives.
// Slots 6 to 9 are never examined and never reach the destination; they are not told.
// Source and destination may be one record: the run rebuilds the summary in the record it read.
void ReslotVatSummary(TConstRecordBytes source, TRecordBytes destination, const TRecordProfile& profile,
                      INotices& notices);

}  // namespace tolmar
