// What the run knows of a record layout: sizes, field offsets and the steps for converted records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

namespace tolmar {

// One record of a document file, as raw bytes. A run holds exactly two of these.
using TRecordBytes = std::span<std::uint8_t>;
using TConstRecordBytes = std::span<const std::uint8_t>;

enum class ConversionStep { ReslotVatSummary, RemapItemRateIds, AppendLogLine };

// Why an amount-bearing entry of a converted VAT summary reaches no slot of the rebuilt summary
// although no notice said so. The rebuilt summary is what the new program version reads, so the
// entry stays left out; the run tells it instead.
enum class TUncarriedReason {
  RateZero,      // NetAmount is a whole unit or more, but the computed rate is 0%: that rate has no slot
  NetUnderHalf,  // NetAmount rounds to 0 (at most half a unit), so no rate is computed, yet an amount is there
  Replaced,      // a later entry of the same rate took its slot (ReplacedBy)
};

// One entry of source slots 0 to 5 with a net or VAT amount other than 0 that the rebuild left out
// without the "Error " notice. An entry of a carried source slot is never one: it always arrives.
struct TUncarriedVatEntry {
  std::size_t SourceSlot = 0;  // counted from 0, as the summary's slots are
  double NetAmount = 0;        // as the record holds them
  double VatAmount = 0;
  TUncarriedReason Reason = TUncarriedReason::RateZero;
  std::int64_t Rate = 0;        // the computed rate: 0 for RateZero; none for NetUnderHalf
  std::size_t ReplacedBy = 0;   // Replaced: the source slot of the entry that the slot of Rate holds
  friend bool operator==(const TUncarriedVatEntry&, const TUncarriedVatEntry&) = default;
};

// The most such entries one record can have: the summary rebuild examines six slots.
inline constexpr std::size_t kMostUncarriedVatEntries = 6;

// What the conversion steps tell the run while they convert one record: modal notices, shown at
// once (the run goes on once the user has closed one), and facts for the run to pass on.
class INotices {
 public:
  virtual ~INotices() = default;
  virtual void ShowNotice(std::string_view utf8Text) = 0;
  // The summary rebuild's entries that reach no slot and got no notice; called once for a record
  // that has any, after its notices. Valid during the call only. A listener that does not want
  // them leaves them.
  virtual void StepLeftOutVatEntries(std::span<const TUncarriedVatEntry> entries) { (void)entries; }
};

struct TRecordProfile;

// The purchase layouts' VAT summary rebuild. It lives with those layouts; the run reaches it
// through the profile so that the engine knows no layout. The run hands it one record as both
// source and destination.
using TReslotVatSummaryFn = void (*)(TConstRecordBytes source, TRecordBytes destination,
                                     const TRecordProfile& profile, INotices& notices);

// The ordered steps applied to a record dated on or after the cut-off date.
class TStepList {
 public:
  constexpr TStepList(std::initializer_list<ConversionStep> steps) {
    for (ConversionStep step : steps) steps_[count_++] = step;
  }
  constexpr const ConversionStep* begin() const { return steps_.data(); }
  constexpr const ConversionStep* end() const { return steps_.data() + count_; }
  constexpr std::size_t size() const { return count_; }
  constexpr std::size_t CountOf(ConversionStep step) const {
    std::size_t n = 0;
    for (ConversionStep s : *this) n += s == step ? 1 : 0;
    return n;
  }

 private:
  std::array<ConversionStep, 3> steps_{};
  std::size_t count_ = 0;
};

// The places of a record's item rate identifiers, first to last: what a loop over the items walks.
// A walk holds the first place and the distance as its own values and adds the distance once per
// item, so that a loop that stores through the record reads nothing of the profile again.
class TItemRateIdPlaces {
 public:
  class TIterator {
   public:
    using value_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    constexpr TIterator() = default;
    constexpr TIterator(std::size_t offset, std::size_t stride) : offset_(offset), stride_(stride) {}
    constexpr std::size_t operator*() const { return offset_; }
    constexpr TIterator& operator++() {
      offset_ += stride_;
      return *this;
    }
    constexpr TIterator operator++(int) {
      const TIterator before = *this;
      offset_ += stride_;
      return before;
    }
    friend constexpr bool operator==(const TIterator& a, const TIterator& b) { return a.offset_ == b.offset_; }

   private:
    std::size_t offset_ = 0;
    std::size_t stride_ = 0;
  };

  // No items: an empty walk.
  constexpr TItemRateIdPlaces() = default;
  // The distance is at least 1 wherever there are items: two items never share a byte
  // (IsConsistentProfile), and the walk ends at first + count * stride.
  constexpr TItemRateIdPlaces(std::size_t first, std::size_t stride, std::size_t count)
      : first_(first), stride_(stride), count_(count) {}

  constexpr TIterator begin() const { return {first_, stride_}; }
  constexpr TIterator end() const { return {first_ + count_ * stride_, stride_}; }
  constexpr std::size_t size() const { return count_; }
  constexpr bool empty() const { return count_ == 0; }
  constexpr std::size_t First() const { return first_; }
  constexpr std::size_t Stride() const { return stride_; }
  constexpr std::size_t operator[](std::size_t item) const { return first_ + item * stride_; }
  constexpr std::size_t Last() const { return (*this)[count_ - 1]; }

 private:
  std::size_t first_ = 0;
  std::size_t stride_ = 0;
  std::size_t count_ = 0;
};

struct TRecordProfile {
  std::size_t RecordSize = 0;
  std::size_t DateOffset = 0;
  std::size_t NumberOffset = 0;
  std::size_t NumberCapacity = 0;
  std::optional<std::size_t> IdOffset;
  std::optional<std::size_t> VatSummaryOffset;
  std::optional<std::size_t> RateIdTableOffset;
  std::optional<std::size_t> ItemRateIdOffset;
  std::optional<std::size_t> ItemStride;
  std::optional<std::size_t> ItemCount;
  TStepList ConvertedSteps{ConversionStep::AppendLogLine};
  bool ShowCompletionNotice = false;
  TReslotVatSummaryFn ReslotVatSummary = nullptr;

  // The item slots' rate identifiers: ItemCount bytes, ItemStride apart from ItemRateIdOffset on.
  constexpr bool HasItemRateIds() const { return ItemRateIdOffset && ItemStride && ItemCount; }
  // Their places, the one way every loop over the items takes; empty in a layout without items.
  constexpr TItemRateIdPlaces ItemRateIdPlaces() const {
    if (!HasItemRateIds()) return {};
    return {*ItemRateIdOffset, *ItemStride, *ItemCount};
  }
  constexpr std::size_t ItemRateIdOffsetOf(std::size_t item) const { return ItemRateIdPlaces()[item]; }
  constexpr std::size_t LastItemRateIdOffset() const { return ItemRateIdPlaces().Last(); }
  // The item whose rate identifier is the byte at offset, if any.
  constexpr std::optional<std::size_t> ItemWithRateIdAt(std::size_t offset) const {
    if (!HasItemRateIds() || offset < *ItemRateIdOffset) return std::nullopt;
    const std::size_t fromFirst = offset - *ItemRateIdOffset;
    if (fromFirst % *ItemStride != 0 || fromFirst / *ItemStride >= *ItemCount) return std::nullopt;
    return fromFirst / *ItemStride;
  }
};

// What every profile must satisfy; documents check their constants with it at compile time.
constexpr bool IsConsistentProfile(const TRecordProfile& p) {
  const auto inside = [&p](std::size_t offset, std::size_t width) { return offset + width <= p.RecordSize; };
  if (p.ConvertedSteps.CountOf(ConversionStep::AppendLogLine) != 1) return false;
  if (!inside(p.DateOffset, 4)) return false;
  // The log line may show up to 255 bytes after the length byte, whatever the capacity.
  if (!inside(p.NumberOffset, 1 + 255) || p.NumberCapacity > 255) return false;
  if (p.IdOffset && !inside(*p.IdOffset, 4)) return false;
  const bool remaps = p.ConvertedSteps.CountOf(ConversionStep::RemapItemRateIds) == 1;
  if (remaps != p.HasItemRateIds()) return false;
  if (remaps && (*p.ItemCount == 0 || *p.ItemStride == 0 || !inside(p.LastItemRateIdOffset(), 1))) return false;
  const bool reslots = p.ConvertedSteps.CountOf(ConversionStep::ReslotVatSummary) == 1;
  if (reslots != (p.VatSummaryOffset && p.RateIdTableOffset && p.ReslotVatSummary != nullptr)) return false;
  return true;
}

}  // namespace tolmar
