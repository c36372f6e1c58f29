// The rules a run is handed: the inputs' two where the layout remaps item rate identifiers, none elsewhere.
#include "inspection/run_inputs.h"

#include <gtest/gtest.h>

namespace tolmar::inspection {
namespace {

TEST(RunRulesTest, OnlyALayoutWithItemsIsHandedTheRules) {
  TRunInputs inputs;
  inputs.Rule1 = {4, 23};
  inputs.Rule2 = {23, 5};
  for (const TEdition& edition : Editions()) {
    SCOPED_TRACE(edition.ProgramName);
    const TRunRules rules = RunRules(inputs, *edition.Profile);
    const TRemapRule expected1 = edition.HasRules ? inputs.Rule1 : TRemapRule{};
    const TRemapRule expected2 = edition.HasRules ? inputs.Rule2 : TRemapRule{};
    EXPECT_EQ(rules.First.FromValue, expected1.FromValue);
    EXPECT_EQ(rules.First.ToValue, expected1.ToValue);
    EXPECT_EQ(rules.Second.FromValue, expected2.FromValue);
    EXPECT_EQ(rules.Second.ToValue, expected2.ToValue);
  }
}

}  // namespace
}  // namespace tolmar::inspection
