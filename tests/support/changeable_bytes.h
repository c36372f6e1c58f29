// Which bytes of a converted record a conversion may change, by the layout's own offsets.
#pragma once

#include <vector>

#include "documents/purchase/vat_summary.h"
#include "engine/record_profile.h"

namespace tolmar::testing {

// One flag per byte of the record: the VAT summary, its rate identifier table and the byte after
// it, and the item rate identifiers. Every other byte must reach the destination unchanged.
inline std::vector<bool> ChangeableBytes(const TRecordProfile& profile) {
  std::vector<bool> changeable(profile.RecordSize, false);
  if (profile.VatSummaryOffset) {
    for (std::size_t i = 0; i < kVatSummarySize; ++i) changeable[*profile.VatSummaryOffset + i] = true;
    for (std::size_t i = 0; i < kRateIdTableSize; ++i) changeable[*profile.RateIdTableOffset + i] = true;
    changeable[RateIdTableTailOffset(profile)] = true;
  }
  for (const std::size_t at : profile.ItemRateIdPlaces()) changeable[at] = true;
  return changeable;
}

}  // namespace tolmar::testing
