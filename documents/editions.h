// The five editions by program name, each with the record profile it hands the run.
#pragma once

#include <span>
#include <string_view>

#include "engine/record_profile.h"

namespace tolmar {

struct TEdition {
  std::string_view ProgramName;  // also the name of the window program
  const TRecordProfile* Profile;
  bool HasRules;  // the edition has the two rate identifier rules
};

std::span<const TEdition> Editions();
const TEdition* FindEdition(std::string_view programName);

}  // namespace tolmar
