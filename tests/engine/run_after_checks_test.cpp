// The exclusive-creation protocol between the checks and the run: which opening each run asks
// for, when the question comes back, and which boxes a refused opening shows.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_pair_checks.h"
#include "tests/support/test_support.h"

namespace tolmar {
namespace {

TRunSummary Appeared() {
  TRunSummary summary;
  summary.DestinationAppeared = true;
  summary.FailureText = "the file exists";
  return summary;
}

TRunSummary Completed() {
  TRunSummary summary;
  summary.Completed = true;
  summary.RecordsWritten = 3;
  return summary;
}

TRunSummary Refused(TOpeningRefusal refusal) {
  TRunSummary summary;
  summary.Refusal = refusal;
  summary.RefusalDetail = "what the name led to";
  summary.FailureText = "refused";
  return summary;
}

TEST(RunAfterChecks, CreatesExclusivelyAndAsksAgainOnlyWhenAFileAppeared) {
  constexpr auto kCreate = TDestinationOpening::CreateNew;
  constexpr auto kReplace = TDestinationOpening::Replace;
  struct Case {
    const char* name;
    bool destinationExists;                   // what the checks found
    std::vector<TRunSummary> runs;            // what each run the protocol starts gives back
    std::deque<TBoxAnswer> answers;           // the user's, in order (none: Enter, the default)
    std::vector<TDestinationOpening> opened;  // the openings the runs were started with
    std::vector<std::string_view> boxes;      // the texts of the boxes shown
    bool ranToTheEnd;                         // a summary comes back (else nothing was written)
  };
  const Case cases[] = {
      {"the checks found it: replaced unasked", true, {Completed()}, {}, {kReplace}, {}, true},
      {"nothing appeared: created anew", false, {Completed()}, {}, {kCreate}, {}, true},
      {"appeared meanwhile, Yes", false, {Appeared(), Completed()}, {TBoxAnswer::Yes}, {kCreate, kReplace},
       {kOverwriteText}, true},
      {"appeared meanwhile, No", false, {Appeared()}, {TBoxAnswer::No}, {kCreate}, {kOverwriteText}, false},
      {"appeared meanwhile, Enter", false, {Appeared()}, {}, {kCreate}, {kOverwriteText}, false},
      {"the opened destination is the source", false, {Refused(TOpeningRefusal::DestinationIsSource)}, {},
       {kCreate}, {kSameFileText}, false},
      {"the opened source is no file", true, {Refused(TOpeningRefusal::SourceNotAFile)}, {}, {kReplace},
       {kSourceMissingText}, false},
      {"appeared, Yes, then it is no file", false,
       {Appeared(), Refused(TOpeningRefusal::DestinationNotAFile)}, {TBoxAnswer::Yes}, {kCreate, kReplace},
       {kOverwriteText, kNoDestinationText}, false},
      {"locked by another run: the run's failure, no box", true, {Refused(TOpeningRefusal::DestinationLocked)},
       {}, {kReplace}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScriptedBoxes boxes;
    boxes.Answers = c.answers;
    std::vector<TDestinationOpening> opened;
    const auto run = [&](TDestinationOpening opening) {
      opened.push_back(opening);
      // A run the case does not expect completes, so that the openings show the fault.
      return opened.size() <= c.runs.size() ? c.runs[opened.size() - 1] : Completed();
    };
    const std::optional<TRunSummary> ran = RunAfterChecks(TFilePairCheck{true, c.destinationExists}, boxes, run);

    EXPECT_EQ(opened, c.opened);
    std::vector<std::string_view> shown;
    for (const TMessageBox& box : boxes.Shown) shown.push_back(box.Text);
    EXPECT_EQ(shown, c.boxes);
    ASSERT_EQ(ran.has_value(), c.ranToTheEnd);
    if (ran) {
      EXPECT_EQ(ran->Completed, c.runs.back().Completed) << "the last run's summary comes back";
      EXPECT_EQ(ran->Refusal, c.runs.back().Refusal);
    }
    for (const TMessageBox& box : boxes.Shown) {
      if (box.Text == kOverwriteText) {
        EXPECT_EQ(box.DefaultButton, TBoxAnswer::No) << "Enter keeps the file that appeared";
      } else {
        EXPECT_EQ(box.Detail, "what the name led to") << "the refusal's box carries the run's detail";
      }
    }
  }
}

}  // namespace
}  // namespace tolmar
