// Plausible records of every edition for whole runs: dated around the cut-off, with amounts that
// place (and one that gives a notice), item identifiers that the default rules replace, and
// every other byte a pattern of its own so that a byte moved or changed by mistake shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/packed_date.h"
#include "engine/record_profile.h"
#include "engine/remap.h"

namespace tolmar::testing {

// One record; a date of {0, 0, 0} stores the value 0 (no date).
std::vector<std::uint8_t> SampleRecord(const TRecordProfile& profile, std::size_t index, TCalendarDate date);

// The cut-off the samples are dated around, and the rules of the editions that have rules.
inline constexpr TCalendarDate kSampleCutoff{2011, 1, 1};
inline const TRemapRule kSampleRule1{4, 0};
inline const TRemapRule kSampleRule2{6, 0};

// Four records: 31.12.2010 (copied), 1.1.2011 (converted), 17.5.2011 (converted), no date (copied);
// or the first count of them.
inline constexpr std::size_t kSampleRecordCount = 4;
std::vector<std::uint8_t> SampleSource(const TRecordProfile& profile, std::size_t count = kSampleRecordCount);

}  // namespace tolmar::testing
