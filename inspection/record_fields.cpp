// Field names by byte offset, from the profile's own offsets.
#include "inspection/record_fields.h"

#include "documents/purchase/vat_summary.h"

namespace tolmar::inspection {

namespace {

// Turns a byte offset into a field label by testing one field range after another: the first that
// holds it wins, and an offset in none gives nullopt. Ranges leave out their end, and the start is
// compared first so that the unsigned subtraction cannot wrap.
bool Within(std::size_t offset, std::size_t start, std::size_t width) {
  return offset >= start && offset - start < width;
}

constexpr const char* kVatSumEntryParts[] = {"net amount", "VAT amount", "third value"};
// Keeps the part index below 3: a remainder under 24, divided by 8, is at most 2.
static_assert(std::size(kVatSumEntryParts) * 8 == kVatSumEntrySize, "a summary entry is three 8-byte values");

}  // namespace

std::optional<std::string> FieldNameAt(const TRecordProfile& profile, std::size_t offset) {
  if (Within(offset, profile.DateOffset, 4)) return "document date";
  if (Within(offset, profile.NumberOffset, 1 + profile.NumberCapacity)) return "document number";
  if (profile.IdOffset && Within(offset, *profile.IdOffset, 4)) return "document identifier";
  if (profile.VatSummaryOffset && Within(offset, *profile.VatSummaryOffset, kVatSummarySize)) {
    const std::size_t inSummary = offset - *profile.VatSummaryOffset;
    // Byte 80 of the summary gives 80 / 24 = slot 3, then 80 % 24 / 8 = 1, the VAT amount.
    return "VAT summary slot " + std::to_string(inSummary / kVatSumEntrySize) + " (" +
           kVatSumEntryParts[inSummary % kVatSumEntrySize / 8] + ")";
  }
  if (profile.RateIdTableOffset) {
    if (Within(offset, *profile.RateIdTableOffset, kRateIdTableSize)) {
      return "rate identifier table (slot " + std::to_string(offset - *profile.RateIdTableOffset) + ")";
    }
    if (offset == RateIdTableTailOffset(profile)) return "byte after the rate identifier table";
  }
  // Tests whether an item was found, not its number, so item 0 is named too.
  if (const auto item = profile.ItemWithRateIdAt(offset)) return "rate identifier of item " + std::to_string(*item);
  return std::nullopt;
}

}  // namespace tolmar::inspection
