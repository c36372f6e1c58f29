// A small layout with a date and a number only, for runs that test what the system does with files.
#pragma once

#include <string>

#include "engine/record_profile.h"
#include "tests/support/record_builder.h"
#include "tests/support/test_support.h"

namespace tolmar::testing {

inline constexpr TRecordProfile kLogOnlyProfile{
    .RecordSize = 300,
    .DateOffset = 0,
    .NumberOffset = 4,
    .NumberCapacity = 10,
    .ConvertedSteps = {ConversionStep::AppendLogLine},
};
static_assert(IsConsistentProfile(kLogOnlyProfile));

// A record dated 1 January of year with the given number; the other bytes are filler.
inline Bytes LogOnlyRecord(int year, const std::string& number) {
  Bytes record(kLogOnlyProfile.RecordSize, 0x5A);
  TRecordBuilder(kLogOnlyProfile, record).Date({year, 1, 1}).Number(number);
  return record;
}

}  // namespace tolmar::testing
