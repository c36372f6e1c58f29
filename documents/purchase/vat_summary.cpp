// VAT summary rebuild: entries move as raw bytes, placed by the rate computed from their amounts.
#include "documents/purchase/vat_summary.h"

#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "engine/bytes.h"
#include "engine/run_error.h"
#include "engine/windows1250.h"

namespace tolmar {

namespace {

// Destination slot of an entry by its computed rate, or nullopt when the rate has none.
std::optional<std::size_t> SlotForRate(std::int64_t rate) {
  for (std::size_t slot = 0; slot < kVatSummarySlots; ++slot)
    if (kSlotPlan[slot].PlacedRate == rate) return slot;
  return std::nullopt;
}

double LoadDouble(const std::uint8_t* p) { return std::bit_cast<double>(LoadLE64(p)); }

std::string ErrorNoticeText(TConstRecordBytes source, const TRecordProfile& profile) {
  return std::string(kErrorNoticePrefix) + DocumentNumberText(source, profile);
}

// Whether RoundHalfEvenToInt64(net) is 0, and its failure where it fails, without rounding: most
// entries of a summary are empty. A double beyond 2^63 in size is a whole number, as is every
// double from 2^52 up, so no rounding can bring one back into the range.
bool NetRoundsToZero(double net) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (!std::isfinite(net) || net >= kTwoTo63 || net < -kTwoTo63) throw TRunError(std::string(kInvalidFloatText));
  return net >= -0.5 && net <= 0.5;  // halfway goes to the even neighbour, 0
}

bool IsCarriedSourceSlot(std::size_t sourceSlot) {
  for (const TSlotPlanRow& row : kSlotPlan)
    if (row.CarriedSourceSlot == sourceSlot) return true;
  return false;
}

// Tells the entries that hold an amount and reach no destination slot, where no "Error " notice
// told them already. Only amounts count: an entry of zeros (however its third value reads) holds
// nothing to lose. A carried slot's entry always arrives, wherever its rate sent it too.
void TellUncarriedEntries(std::span<const std::uint8_t, kVatSummarySize> entries,
                          const std::array<TVatSumEntryPlacement, kExaminedSourceSlots>& placements,
                          const std::array<std::optional<std::size_t>, kVatSummarySlots>& holder, INotices& notices) {
  using TKind = TVatSumEntryPlacement::TKind;
  std::array<TUncarriedVatEntry, kExaminedSourceSlots> uncarried;
  std::size_t count = 0;
  for (std::size_t k = 0; k < kExaminedSourceSlots; ++k) {
    const TVatSumEntryPlacement& placement = placements[k];
    if (placement.Kind == TKind::Reported || IsCarriedSourceSlot(k)) continue;
    if (placement.Kind == TKind::Placed && holder[placement.Slot] == k) continue;
    const double net = LoadDouble(entries.data() + k * kVatSumEntrySize);
    const double vat = LoadDouble(entries.data() + k * kVatSumEntrySize + 8);
    TUncarriedVatEntry lost{k, net, vat, TUncarriedReason::RateZero, placement.Rate, 0};
    switch (placement.Kind) {
      case TKind::Skipped:
        // -0.0 is no amount either; a NaN VAT amount is not 0 and is told.
        if (net == 0 && vat == 0) continue;
        lost.Reason = TUncarriedReason::NetUnderHalf;
        break;
      case TKind::Dropped:
        lost.Reason = TUncarriedReason::RateZero;
        break;
      case TKind::Placed:
        lost.Reason = TUncarriedReason::Replaced;
        lost.ReplacedBy = *holder[placement.Slot];
        break;
      case TKind::Reported:
        continue;
    }
    uncarried[count++] = lost;
  }
  if (count > 0) notices.StepLeftOutVatEntries(std::span<const TUncarriedVatEntry>(uncarried.data(), count));
}

}  // namespace

std::string DocumentNumberText(TConstRecordBytes record, const TRecordProfile& profile) {
  const std::size_t length = std::min<std::size_t>(record[profile.NumberOffset], profile.NumberCapacity);
  const auto* characters = reinterpret_cast<const char*>(record.data() + profile.NumberOffset + 1);
  return DecodeWindows1250(std::string_view(characters, length));
}

std::int64_t ComputedRatePercent(double netAmount, double vatAmount) {
  // Each operation rounds to the 64-bit significand of the extended type, not to double:
  // (2.0, 0.15) must give 7 and (1.0, 0.225) 23, as in Tolmar's own programs.
  const TExtended quotient = static_cast<TExtended>(vatAmount) / static_cast<TExtended>(netAmount);
  const TExtended percent = quotient * 100.0L;
  return RoundHalfEvenToInt64(percent);
}

TVatSumEntryPlacement PlaceVatSumEntry(std::span<const std::uint8_t, kVatSumEntrySize> entry) {
  using TKind = TVatSumEntryPlacement::TKind;
  const double net = LoadDouble(entry.data());
  if (NetRoundsToZero(net)) return {TKind::Skipped};  // nothing to divide by
  const std::int64_t rate = ComputedRatePercent(net, LoadDouble(entry.data() + 8));
  if (const auto slot = SlotForRate(rate)) return {TKind::Placed, rate, *slot};
  return {rate == 0 ? TKind::Dropped : TKind::Reported, rate};
}

void ReslotVatSummary(TConstRecordBytes source, TRecordBytes destination, const TRecordProfile& profile,
                      INotices& notices) {
  assert(profile.VatSummaryOffset && profile.RateIdTableOffset && "profile has no VAT summary");
  const std::size_t summary = *profile.VatSummaryOffset;
  const std::size_t table = *profile.RateIdTableOffset;
  assert(table + kRateIdTableSize < destination.size() && "rate identifier table runs past the record");

  // The entries as read: the rebuild may work in the record it reads, destination and source one.
  std::array<std::uint8_t, kVatSummarySize> read;
  std::memcpy(read.data(), source.data() + summary, kVatSummarySize);
  const std::span<const std::uint8_t, kVatSummarySize> entries(read);

  std::memset(destination.data() + summary, 0, kVatSummarySize);
  for (std::size_t slot = 0; slot < kVatSummarySlots; ++slot) destination[table + slot] = kSlotPlan[slot].RateId;
  destination[RateIdTableTailOffset(profile)] = kConvertedRateIdTableTail;

  // The source slot whose entry each destination slot holds, and each examined entry's fate.
  std::array<std::optional<std::size_t>, kVatSummarySlots> holder{};
  std::array<TVatSumEntryPlacement, kExaminedSourceSlots> placements{};
  for (std::size_t k = 0; k < kExaminedSourceSlots; ++k) {
    const auto entry = entries.subspan(k * kVatSumEntrySize).first<kVatSumEntrySize>();
    const TVatSumEntryPlacement placement = placements[k] = PlaceVatSumEntry(entry);
    if (placement.Kind == TVatSumEntryPlacement::TKind::Placed) {
      // The later entry of a rate wins; amounts are never added up.
      std::memcpy(destination.data() + summary + placement.Slot * kVatSumEntrySize, entry.data(), kVatSumEntrySize);
      holder[placement.Slot] = k;
    } else if (placement.Kind == TVatSumEntryPlacement::TKind::Reported) {
      notices.ShowNotice(ErrorNoticeText(source, profile));
    }
  }
  // A carried source slot arrives whatever its rate and wherever else it went.
  for (std::size_t slot = 0; slot < kVatSummarySlots; ++slot) {
    if (const auto from = kSlotPlan[slot].CarriedSourceSlot) {
      std::memcpy(destination.data() + summary + slot * kVatSumEntrySize,
                  entries.data() + *from * kVatSumEntrySize, kVatSumEntrySize);
    }
  }
  TellUncarriedEntries(entries, placements, holder, notices);
}

}  // namespace tolmar
