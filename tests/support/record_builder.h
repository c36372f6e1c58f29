// Writes a record's fields where its edition's profile puts them, so that a test or a generator
// says what a record holds and never where: the one place that turns fields into record bytes.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "documents/purchase/vat_summary.h"
#include "engine/bytes.h"
#include "engine/packed_date.h"
#include "engine/record_profile.h"

namespace tolmar::testing {

class TRecordBuilder {
 public:
  TRecordBuilder(const TRecordProfile& profile, std::span<std::uint8_t> record) : profile_(profile), record_(record) {
    assert(record.size() == profile.RecordSize && "a record of the profile's size");
  }

  // The date as stored, field by field: {0, 0, 0} is the value 0 (no date); a day or a month of 0
  // makes a value that is no date at all.
  TRecordBuilder& Date(TCalendarDate date) {
    PackDate(date).Store(record_.data() + profile_.DateOffset);
    return *this;
  }
  // The number's text (Windows-1250) after its length byte, cut to the field's capacity.
  TRecordBuilder& Number(std::string_view windows1250) {
    const std::size_t length = std::min(windows1250.size(), profile_.NumberCapacity);
    NumberLength(static_cast<std::uint8_t>(length));
    std::memcpy(record_.data() + profile_.NumberOffset + 1, windows1250.data(), length);
    return *this;
  }
  // The length byte alone, whatever the text bytes and the capacity.
  TRecordBuilder& NumberLength(std::uint8_t length) {
    record_[profile_.NumberOffset] = length;
    return *this;
  }
  TRecordBuilder& Id(std::int32_t id) {
    assert(profile_.IdOffset && "a layout with an identifier");
    StoreLE32(record_.data() + *profile_.IdOffset, static_cast<std::uint32_t>(id));
    return *this;
  }
  // The net and VAT amounts of a VAT summary entry (its third value is left as it is).
  TRecordBuilder& VatEntry(std::size_t slot, double net, double vat) {
    const std::size_t entry = VatEntryOffset(slot);
    StoreLE64(record_.data() + entry, std::bit_cast<std::uint64_t>(net));
    StoreLE64(record_.data() + entry + 8, std::bit_cast<std::uint64_t>(vat));
    return *this;
  }
  // An empty entry: both amounts all zero bytes.
  TRecordBuilder& EmptyVatEntry(std::size_t slot) {
    std::memset(record_.data() + VatEntryOffset(slot), 0, 16);
    return *this;
  }
  TRecordBuilder& ItemRateId(std::size_t item, std::uint8_t id) {
    assert(profile_.HasItemRateIds() && item < *profile_.ItemCount && "an item of the layout");
    record_[profile_.ItemRateIdOffsetOf(item)] = id;
    return *this;
  }
  // Every item's rate identifier; nothing in a layout without items.
  TRecordBuilder& ItemRateIds(std::uint8_t id) {
    if (!profile_.HasItemRateIds()) return *this;
    for (std::size_t i = 0; i < *profile_.ItemCount; ++i) ItemRateId(i, id);
    return *this;
  }

 private:
  std::size_t VatEntryOffset(std::size_t slot) const {
    assert(profile_.VatSummaryOffset && slot < kVatSummarySlots && "a slot of the VAT summary");
    return *profile_.VatSummaryOffset + slot * kVatSumEntrySize;
  }

  const TRecordProfile& profile_;
  std::span<std::uint8_t> record_;
};

// The builder of a file's index-th record of the profile's layout (a file, or the head of one).
inline TRecordBuilder RecordIn(const TRecordProfile& profile, std::span<std::uint8_t> file, std::size_t index) {
  assert((index + 1) * profile.RecordSize <= file.size() && "the record lies in the file");
  return TRecordBuilder(profile, file.subspan(index * profile.RecordSize, profile.RecordSize));
}

}  // namespace tolmar::testing
