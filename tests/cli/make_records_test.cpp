// tolmar-make-records as scripts run it: the edition list they read, and a clear refusal of
// arguments it cannot use.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "documents/editions.h"
#include "tests/support/program_run_posix.h"
#include "tests/support/test_support.h"

namespace tolmar {
namespace {

using TResult = testing::TProgramResult;

// GoogleTest builds a new fixture object for each test, so a test starts with its own scratch
// folder, and Run hands that folder to RunProgram along with the arguments.
class MakeRecordsTest : public ::testing::Test {
 protected:
  TResult Run(const std::vector<std::string>& arguments) {
    return testing::RunProgram(TOLMAR_MAKE_RECORDS_PROGRAM, arguments, folder);
  }

  testing::ScratchFolder folder;
};

TEST_F(MakeRecordsTest, ListsEveryEditionWithItsRecordSize) {
  const TResult result = Run({"--list"});
  EXPECT_EQ(result.Status, 0);
  // Record sizes as the layouts are documented.
  EXPECT_EQ(result.Out,
            "purchase-convert 3941\n"
            "purchase-convert-export 4330\n"
            "transfer-convert 4332\n"
            "sales-convert 4642\n"
            "sales-convert-export 5962\n");
  EXPECT_EQ(result.Err, "");
}

TEST_F(MakeRecordsTest, RefusesWhatItCannotUseWithAUsageMessage) {
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    const char* problem;
  };
  // The rows share this path and the loop looks for it after each run, so a file left behind by
  // one row would also fail the rows after it.
  const std::string output = folder.Path("x.dat");
  // The three cut-off rows go from a date with parts missing to a complete one: 2011-02-30 has the
  // right form, but February 2011 ends on the 28th.
  const Row rows[] = {
      {"a cut-off year alone", {"sales-convert", "10", output, "--cutoff", "2011"}, "not a date: 2011"},
      {"a cut-off without its day", {"sales-convert", "10", output, "--cutoff", "2011-02"}, "not a date: 2011-02"},
      {"a cut-off that is no day", {"sales-convert", "10", output, "--cutoff", "2011-02-30"}, "not a date: 2011-02-30"},
      {"an edition that does not exist", {"sales", "10", output}, "no edition sales"},
      {"a record count that is no number", {"sales-convert", "ten", output}, "not a record count: ten"},
      {"an option without its value", {"sales-convert", "10", output, "--seed"}, "--seed needs a value"},
      {"too few arguments", {"sales-convert", "10"}, "EDITION, RECORDS and OUTPUT are needed"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TResult result = Run(row.arguments);
    EXPECT_EQ(result.Status, 2);
    // With position 0, rfind can match at the start of the text and nowhere else, so this is a
    // starts-with test: program name, the row's problem, then the usage text on a new line. How
    // the usage text goes on is left open.
    EXPECT_EQ(result.Err.rfind(std::string("tolmar-make-records: ") + row.problem + "\nUsage: ", 0), 0u) << result.Err;
    EXPECT_EQ(result.Out, "");
    EXPECT_FALSE(std::filesystem::exists(output)) << "nothing is written";
  }
}

}  // namespace
}  // namespace tolmar
