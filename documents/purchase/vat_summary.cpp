// VAT summary rebuild: entries move as raw bytes, placed by the rate computed from their amounts.
#include "documents/purchase/vat_summary.h"

#include <bit>
#include <cassert>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "engine/bytes.h"
#include "engine/windows1250.h"

namespace tolmar {

namespace {

// The slot plan of a converted record, one row per destination slot: the fixed rate identifier the
// table gets, the computed rate whose entry the slot takes, and the source slot it always gets.
struct TSlotPlanRow {
  std::uint8_t RateId;
  std::optional<std::int64_t> PlacedRate;
  std::optional<std::size_t> CarriedSourceSlot;
};

constexpr TSlotPlanRow kSlotPlan[kVatSummarySlots] = {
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

// Destination slot of an entry by its computed rate, or nullopt when the rate has none.
std::optional<std::size_t> SlotForRate(std::int64_t rate) {
  for (std::size_t slot = 0; slot < kVatSummarySlots; ++slot)
    if (kSlotPlan[slot].PlacedRate == rate) return slot;
  return std::nullopt;
}

double LoadDouble(const std::uint8_t* p) { return std::bit_cast<double>(LoadLE64(p)); }

std::string ErrorNoticeText(TConstRecordBytes source, const TRecordProfile& profile) {
  const std::size_t length = std::min<std::size_t>(source[profile.NumberOffset], profile.NumberCapacity);
  const auto* characters = reinterpret_cast<const char*>(source.data() + profile.NumberOffset + 1);
  return "Error " + DecodeWindows1250(std::string_view(characters, length));
}

}  // namespace

std::int64_t ComputedRatePercent(double netAmount, double vatAmount) {
  // Each operation rounds to the 64-bit significand of the extended type, not to double:
  // (2.0, 0.15) must give 7 and (1.0, 0.225) 23, as in Tolmar's own programs.
  const TExtended quotient = static_cast<TExtended>(vatAmount) / static_cast<TExtended>(netAmount);
  const TExtended percent = quotient * 100.0L;
  return RoundHalfEvenToInt64(percent);
}

void ReslotVatSummary(TConstRecordBytes source, TRecordBytes destination, const TRecordProfile& profile,
                      INotices& notices) {
  assert(profile.VatSummaryOffset && profile.RateIdTableOffset && "profile has no VAT summary");
  const std::size_t summary = *profile.VatSummaryOffset;
  const std::size_t table = *profile.RateIdTableOffset;
  assert(table + kRateIdTableSize < destination.size() && "rate identifier table runs past the record");

  std::memset(destination.data() + summary, 0, kVatSummarySize);
  for (std::size_t slot = 0; slot < kVatSummarySlots; ++slot) destination[table + slot] = kSlotPlan[slot].RateId;
  destination[RateIdTableTailOffset(profile)] = kConvertedRateIdTableTail;

  for (std::size_t k = 0; k < kExaminedSourceSlots; ++k) {
    const std::uint8_t* entry = source.data() + summary + k * kVatSumEntrySize;
    const double net = LoadDouble(entry);
    if (RoundHalfEvenToInt64(net) == 0) continue;  // nothing to divide by; skipped silently
    const std::int64_t rate = ComputedRatePercent(net, LoadDouble(entry + 8));
    if (const auto slot = SlotForRate(rate)) {
      // The later entry of a rate wins; amounts are never added up.
      std::memcpy(destination.data() + summary + *slot * kVatSumEntrySize, entry, kVatSumEntrySize);
    } else if (rate != 0) {
      notices.ShowNotice(ErrorNoticeText(source, profile));
    }
  }
  // A carried source slot arrives whatever its rate and wherever else it went.
  for (std::size_t slot = 0; slot < kVatSummarySlots; ++slot) {
    if (const auto from = kSlotPlan[slot].CarriedSourceSlot) {
      std::memcpy(destination.data() + summary + slot * kVatSumEntrySize,
                  source.data() + summary + *from * kVatSumEntrySize, kVatSumEntrySize);
    }
  }
}

}  // namespace tolmar
