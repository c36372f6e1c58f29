// Tests run once per edition: GoogleTest names each run and prints each value by program name.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "documents/editions.h"

namespace tolmar {

// A failure message names the edition, not the bytes of its table row.
inline void PrintTo(const TEdition& edition, std::ostream* out) { *out << edition.ProgramName; }

namespace testing {

// The row name of a parameterised test: the program name, "-" turned into "_" as GoogleTest wants.
inline std::string EditionTestName(const ::testing::TestParamInfo<TEdition>& info) {
  std::string name(info.param.ProgramName);
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

}  // namespace testing
}  // namespace tolmar
