// Which standard streams write to a file: the one decision behind every refusal of a file that a
// log, a report or a message would be written into.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/platform.h"
#include "tests/support/memory_files.h"

namespace tolmar {
namespace {

constexpr TFileIdentity kFile{7, 42};
constexpr TFileIdentity kSameInodeOtherDevice{8, 42};
constexpr TFileIdentity kOtherFile{7, 43};

struct TStreamsCase {
  std::string_view Name;
  std::optional<TFileIdentity> Output;
  std::optional<TFileIdentity> Error;
  bool OutputWrites;
  bool ErrorWrites;
  std::string_view FirstName;  // checked only where a stream writes to the file
};

TEST(StandardStreamsWritingTo, ComparesTheWholeIdentityOfEachStream) {
  const std::vector<TStreamsCase> cases = {
      {"neither stream is a file", std::nullopt, std::nullopt, false, false, ""},
      {"both are other files", kOtherFile, kOtherFile, false, false, ""},
      {"same inode on another device", kSameInodeOtherDevice, kSameInodeOtherDevice, false, false, ""},
      {"standard output only", kFile, kOtherFile, true, false, "standard output"},
      {"standard error only", std::nullopt, kFile, false, true, "standard error"},
      {"both: standard output is named", kFile, kFile, true, true, "standard output"},
  };
  for (const TStreamsCase& row : cases) {
    SCOPED_TRACE(row.Name);
    const TStreamsWritingTo streams = StandardStreamsWritingTo(kFile, row.Output, row.Error);
    EXPECT_EQ(streams.Output, row.OutputWrites);
    EXPECT_EQ(streams.Error, row.ErrorWrites);
    EXPECT_EQ(static_cast<bool>(streams), row.OutputWrites || row.ErrorWrites);
    if (!streams) continue;
    EXPECT_EQ(streams.FirstName(), row.FirstName);
  }
}

TEST(StandardStreamsWritingTo, AsksTheFileServicesForBothStreams) {
  testing::MemoryFileServices files;
  files.PutFile("log.txt", {});
  files.PutFile("records.dat", {});
  const TFileIdentity records = *files.IdentityOf("records.dat");
  EXPECT_FALSE(StandardStreamsWritingTo(files, records)) << "no stream is aimed at a file yet";
  files.AimStandardStream(TStandardStreamNumber::Output, "log.txt");
  files.AimStandardStream(TStandardStreamNumber::Error, "records.dat");
  const TStreamsWritingTo streams = StandardStreamsWritingTo(files, records);
  EXPECT_FALSE(streams.Output);
  EXPECT_TRUE(streams.Error);
  EXPECT_EQ(streams.FirstName(), "standard error");
}

}  // namespace
}  // namespace tolmar
