// Which standard streams write to a file: the one decision behind every refusal of a file that a
// log, a report or a message would be written into.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/platform.h"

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

// File services whose standard streams write to the files a test says.
class StreamsOnlyFileServices final : public IFileServices {
 public:
  std::optional<TFileIdentity> Output, Error;
  bool FileExists(const std::string&) override { return false; }
  std::optional<TFileIdentity> IdentityOf(const std::string&) override { return std::nullopt; }
  std::unique_ptr<IFile> OpenExisting(const std::string&) override { return nullptr; }
  std::unique_ptr<IFile> OpenOrCreate(const std::string&) override { return nullptr; }
  std::unique_ptr<IFile> CreateNew(const std::string&) override { return nullptr; }
  std::optional<TFileIdentity> StandardStreamFile(TStandardStreamNumber stream) override {
    if (stream == TStandardStreamNumber::Output) return Output;
    if (stream == TStandardStreamNumber::Error) return Error;
    return std::nullopt;
  }
};

TEST(StandardStreamsWritingTo, AsksTheFileServicesForBothStreams) {
  StreamsOnlyFileServices files;
  files.Output = kOtherFile;
  files.Error = kFile;
  const TStreamsWritingTo streams = StandardStreamsWritingTo(files, kFile);
  EXPECT_FALSE(streams.Output);
  EXPECT_TRUE(streams.Error);
  EXPECT_EQ(streams.FirstName(), "standard error");
}

}  // namespace
}  // namespace tolmar
