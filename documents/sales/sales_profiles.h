// The two sales document layouts (4642 and 5962 bytes).
#pragma once

#include "engine/record_profile.h"

namespace tolmar {

// Compile-time descriptions of the two sales layouts, from which a conversion run takes its
// offsets and steps. The steps of a converted record run in the listed order, so the item rate
// identifiers are remapped before the log line is told, and both happen before the record is
// written. Neither layout has a VAT summary: both its offsets and the rebuild function stay empty,
// and the rebuild step must stay out of the list.
inline constexpr TRecordProfile SalesProfile{
    .RecordSize = 4642,
    .DateOffset = 19,
    .NumberOffset = 8,
    .NumberCapacity = 10,
    .IdOffset = 4,
    .VatSummaryOffset = std::nullopt,
    .RateIdTableOffset = std::nullopt,
    .ItemRateIdOffset = 434,
    .ItemStride = 106,
    .ItemCount = 40,
    .ConvertedSteps = {ConversionStep::RemapItemRateIds, ConversionStep::AppendLogLine},
    .ShowCompletionNotice = false,
    .ReslotVatSummary = nullptr,
};

// The export layout: 1320 bytes longer, items 21 bytes further on, same header fields.
inline constexpr TRecordProfile SalesExportProfile{
    .RecordSize = 5962,
    .DateOffset = 19,
    .NumberOffset = 8,
    .NumberCapacity = 10,
    .IdOffset = 4,
    .VatSummaryOffset = std::nullopt,
    .RateIdTableOffset = std::nullopt,
    .ItemRateIdOffset = 455,
    .ItemStride = 106,
    .ItemCount = 40,
    .ConvertedSteps = {ConversionStep::RemapItemRateIds, ConversionStep::AppendLogLine},
    .ShowCompletionNotice = false,
    .ReslotVatSummary = nullptr,
};

static_assert(IsConsistentProfile(SalesProfile), "sales layout: a field lies outside the record");
static_assert(IsConsistentProfile(SalesExportProfile), "sales export layout: a field lies outside the record");
// The first identifier plus 39 strides: 434 + 39 * 106 = 4568.
static_assert(SalesProfile.LastItemRateIdOffset() == 4568,
              "the last item rate identifier of the sales layout is byte 4568");
static_assert(SalesExportProfile.LastItemRateIdOffset() == 4589,
              "the last item rate identifier of the sales export layout is byte 4589");
// Stride and count are equal in both, so the shift holds for each item slot.
static_assert(SalesExportProfile.RecordSize == SalesProfile.RecordSize + 1320 &&
                  *SalesExportProfile.ItemRateIdOffset == *SalesProfile.ItemRateIdOffset + 21,
              "the export layout is 1320 bytes longer with its items 21 bytes further on");

}  // namespace tolmar
