// The two purchase register layouts (3941 and 4330 bytes) and their VAT summary rebuild.
#pragma once

#include "engine/record_profile.h"
#include "documents/purchase/vat_summary.h"

namespace tolmar {

inline constexpr TRecordProfile PurchaseProfile{
    .RecordSize = 3941,
    .DateOffset = 27,
    .NumberOffset = 6,
    .NumberCapacity = 20,
    .IdOffset = std::nullopt,
    .VatSummaryOffset = 377,
    .RateIdTableOffset = 678,
    .ItemRateIdOffset = std::nullopt,
    .ItemStride = std::nullopt,
    .ItemCount = std::nullopt,
    .ConvertedSteps = {ConversionStep::ReslotVatSummary, ConversionStep::AppendLogLine},
    .ShowCompletionNotice = false,
    .ReslotVatSummary = &ReslotVatSummary,
};

// The export edition: its items are remapped after the record's log line.
inline constexpr TRecordProfile PurchaseExportProfile{
    .RecordSize = 4330,
    .DateOffset = 28,
    .NumberOffset = 7,
    .NumberCapacity = 20,
    .IdOffset = std::nullopt,
    .VatSummaryOffset = 399,
    .RateIdTableOffset = 700,
    .ItemRateIdOffset = 771,
    .ItemStride = 90,
    .ItemCount = 40,
    .ConvertedSteps = {ConversionStep::ReslotVatSummary, ConversionStep::AppendLogLine,
                       ConversionStep::RemapItemRateIds},
    .ShowCompletionNotice = true,
    .ReslotVatSummary = &ReslotVatSummary,
};

namespace purchase_layout_checks {

// The document number field: its length byte and 20 character bytes.
inline constexpr std::size_t kNumberFieldSize = 21;
// From the start of the VAT summary to the rate identifier table, and the bytes between the
// summary's end and the table that neither the summary nor the table owns.
inline constexpr std::size_t kSummaryToRateIdTable = 301;
inline constexpr std::size_t kGapBeforeRateIdTable = 61;

constexpr bool DateFollowsNumber(const TRecordProfile& p) {
  return p.NumberCapacity + 1 == kNumberFieldSize && p.DateOffset == p.NumberOffset + kNumberFieldSize;
}
constexpr bool TableFollowsSummary(const TRecordProfile& p) {
  return *p.RateIdTableOffset == *p.VatSummaryOffset + kSummaryToRateIdTable &&
         *p.VatSummaryOffset + kVatSummarySize + kGapBeforeRateIdTable == *p.RateIdTableOffset;
}

static_assert(IsConsistentProfile(PurchaseProfile), "purchase layout: a field lies outside the record");
static_assert(IsConsistentProfile(PurchaseExportProfile), "purchase export layout: a field lies outside the record");
static_assert(DateFollowsNumber(PurchaseProfile) && DateFollowsNumber(PurchaseExportProfile),
              "the document date follows the 21-byte number directly");
static_assert(TableFollowsSummary(PurchaseProfile) && TableFollowsSummary(PurchaseExportProfile),
              "the rate identifier table sits 301 bytes after the VAT summary, 61 after its end");
static_assert(PurchaseExportProfile.LastItemRateIdOffset() == 4281,
              "the last item rate identifier of the export layout is byte 4281");
static_assert(RateIdTableTailOffset(PurchaseProfile) < PurchaseProfile.RecordSize &&
                  RateIdTableTailOffset(PurchaseExportProfile) < PurchaseExportProfile.RecordSize,
              "the byte after the rate identifier table lies inside the record");

}  // namespace purchase_layout_checks

}  // namespace tolmar
