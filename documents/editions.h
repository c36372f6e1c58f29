// The five editions by program name, each with the record profile it hands the run, as
// documents/editions.def lists them: what the command line, the windows, the tests, the benchmarks
// and the scripts' helper programs read.
#pragma once

#include <span>
#include <string_view>

#include "documents/purchase/purchase_profiles.h"
#include "documents/sales/sales_profiles.h"
#include "documents/transfer/transfer_profile.h"
#include "engine/record_profile.h"

namespace tolmar {

// An edition has the two rate identifier rules exactly when its converted records are remapped.
constexpr bool RemapsItemRateIds(const TRecordProfile& profile) {
  return profile.ConvertedSteps.CountOf(ConversionStep::RemapItemRateIds) == 1;
}

struct TEdition {
  constexpr TEdition(std::string_view programName, const TRecordProfile& profile)
      : ProgramName(programName), Profile(&profile), HasRules(RemapsItemRateIds(profile)) {}

  std::string_view ProgramName;  // also the name of the window program
  const TRecordProfile* Profile;
  bool HasRules;  // the edition has the two rate identifier rules; follows from the profile
};

inline constexpr TEdition kEditions[] = {
#define TOLMAR_EDITION(program, profile, ...) {program, profile},
#include "documents/editions.def"
};

// The manual page names the window's step for the two rules exactly where the profile has them.
#define TOLMAR_EDITION(program, profile, layout, storedCaption, captionSuffix, heading, menuName, menuComment, \
                       manualWhat, manualChange, manualRulesStep)                                             \
  static_assert(std::string_view(manualRulesStep).empty() != RemapsItemRateIds(profile),                     \
                "the manual page of " program " names the rules step exactly when the edition has the rules");
#include "documents/editions.def"

constexpr std::span<const TEdition> Editions() { return kEditions; }

constexpr const TEdition* FindEdition(std::string_view programName) {
  for (const TEdition& edition : kEditions)
    if (edition.ProgramName == programName) return &edition;
  return nullptr;
}

}  // namespace tolmar
