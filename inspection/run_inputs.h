// What every front end hands a run besides its files and its edition: the cut-off date, the two
// rate identifier rules and the pattern of the dates it writes.
#pragma once

#include "documents/editions.h"
#include "engine/defaults.h"
#include "engine/packed_date.h"
#include "engine/record_profile.h"
#include "engine/remap.h"

namespace tolmar::inspection {

// The values start as the converters' windows start.
struct TRunInputs {
  // The command line and the check hand it to the run once; a converter's window is asked for it
  // by the run itself, record after record (IRunHost::CutoffDate), and leaves it here unused.
  TCalendarDate Cutoff = kDefaultCutoffDate;
  TRemapRule Rule1 = kDefaultRule1.Rule();
  TRemapRule Rule2 = kDefaultRule2.Rule();
  // The log's dates; a report in English writes them so too.
  TDatePattern DatePattern = TDatePattern::Iso();
  // DatePattern was chosen (--date-format; the check window's list), not a default: a report in
  // another language keeps it instead of its catalogue's pattern.
  bool DatePatternGiven = false;
};

// The two rules a run of a profile is handed. A profile without the remapping step is handed
// none: it has no step to use them.
struct TRunRules {
  TRemapRule First;
  TRemapRule Second;
};
constexpr TRunRules RunRules(const TRunInputs& inputs, const TRecordProfile& profile) {
  if (!RemapsItemRateIds(profile)) return {};
  return {inputs.Rule1, inputs.Rule2};
}

}  // namespace tolmar::inspection
