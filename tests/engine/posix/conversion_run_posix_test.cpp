// Runs that meet what only POSIX systems have: immutable files and symbolic links.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/conversion_run.h"
#include "engine/run_error.h"
#include "tests/engine/log_only_profile.h"
#include "tests/support/test_support.h"

namespace tolmar {
namespace {

using testing::Bytes;

constexpr const TRecordProfile& kProfile = testing::kLogOnlyProfile;

Bytes Record(int year, const std::string& number) { return testing::LogOnlyRecord(year, number); }

class PosixConversionRunTest : public ::testing::Test {
 protected:
  TRunSummary Run(const std::string& from, const std::string& to) {
    return RunConversion(from, to, kProfile, {}, {}, TDatePattern::Iso(), host, SystemFileServices());
  }

  testing::ScratchFolder folder;
  std::string source = folder.Path("source.dat");
  std::string destination = folder.Path("destination.dat");
  testing::RecordingHost host;
};

TEST_F(PosixConversionRunTest, AnImmutableSourceIsRefusedAtOpening) {
  // Root ignores permission bits; an immutable file refuses writers even to root.
  testing::WriteBytes(source, Record(2011, "A"));
  if (std::system(("chattr +i '" + source + "' 2>/dev/null").c_str()) != 0) {
    if (::geteuid() == 0) GTEST_SKIP() << "chattr is not available here";
    ::chmod(source.c_str(), 0444);
  }
  const TRunSummary summary = Run(source, destination);
  std::system(("chattr -i '" + source + "' 2>/dev/null").c_str());
  EXPECT_EQ(StandardErrorReportText(summary.FailureText), "File access denied.");
  EXPECT_FALSE(std::filesystem::exists(destination));
}

TEST_F(PosixConversionRunTest, ASymbolicLinkToTheSourceIsNeverEmptied) {
  const Bytes original = testing::Concat({Record(2011, "A"), Record(2012, "B")});
  testing::WriteBytes(source, original);
  const std::string symLink = folder.Path("sym.dat");
  std::filesystem::create_symlink(source, symLink);
  const TRunSummary summary = Run(source, symLink);
  EXPECT_FALSE(summary.Completed);
  EXPECT_EQ(summary.FailureText, "Plik źródłowy i docelowy to ten sam plik!");
  EXPECT_EQ(testing::ReadBytes(source), original);
}

}  // namespace
}  // namespace tolmar
