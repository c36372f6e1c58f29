// The inter-warehouse document layout (4332 bytes).
#pragma once

#include "engine/record_profile.h"

namespace tolmar {

// Compile-time description of the inter-warehouse record, with 40 item slots of 99 bytes and no
// VAT summary, checked against its known offsets when the program is built.
inline constexpr TRecordProfile TransferProfile{
    .RecordSize = 4332,
    .DateOffset = 19,
    .NumberOffset = 8,
    .NumberCapacity = 10,
    .IdOffset = 4,
    .VatSummaryOffset = std::nullopt,
    .RateIdTableOffset = std::nullopt,
    .ItemRateIdOffset = 432,
    .ItemStride = 99,
    .ItemCount = 40,
    .ConvertedSteps = {ConversionStep::RemapItemRateIds, ConversionStep::AppendLogLine},
    .ShowCompletionNotice = false,
    .ReslotVatSummary = nullptr,
};

static_assert(IsConsistentProfile(TransferProfile), "transfer layout: a field lies outside the record");
// 8 + 1 length byte + 10 characters = 19.
static_assert(TransferProfile.DateOffset == TransferProfile.NumberOffset + 1 + TransferProfile.NumberCapacity,
              "the document date follows the 11-byte number directly");
// Slot 40 starts 39 strides after the first: 432 + 39 * 99 = 4293.
static_assert(TransferProfile.LastItemRateIdOffset() == 4293, "the last item rate identifier is byte 4293");

}  // namespace tolmar
