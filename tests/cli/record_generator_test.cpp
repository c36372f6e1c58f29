// The shared record generator: the same bytes from the same seed, and records that exercise
// what they promise when the engine runs over them.
#include "tests/support/record_generator.h"

#include <gtest/gtest.h>

#include "documents/editions.h"
#include "engine/conversion_run.h"
#include "tests/support/test_support.h"

namespace tolmar::testing {
namespace {

TEST(RecordGeneratorTest, TheSameSeedGivesTheSameFileInMemoryAndOnDisk) {
  ScratchFolder folder;
  for (const TEdition& edition : Editions()) {
    SCOPED_TRACE(std::string(edition.ProgramName));
    const TRecordFileOptions options{.Seed = 7, .Records = 5, .TrailingBytes = 13};
    const Bytes file = GenerateRecordFile(*edition.Profile, options);
    EXPECT_EQ(file.size(), 5 * edition.Profile->RecordSize + 13);
    EXPECT_EQ(GenerateRecordFile(*edition.Profile, options), file);
    WriteRecordFile(folder.Path("records.dat"), *edition.Profile, options);
    EXPECT_EQ(ReadBytes(folder.Path("records.dat")), file);
    TRecordFileOptions otherSeed = options;
    otherSeed.Seed = 8;
    EXPECT_NE(GenerateRecordFile(*edition.Profile, otherSeed), file);
  }
}

// The first records of seed 1 are pinned, so a change to the generator that would silently
// change every benchmark and fuzz seed shows here.
TEST(RecordGeneratorTest, TheFirstBytesOfSeedOneAreFixed) {
  const Bytes file = GenerateRecordFile(*FindEdition("transfer-convert")->Profile, {.Seed = 1, .Records = 1});
  const Bytes head(file.begin(), file.begin() + 23);
  // Bytes 0-3: the first splitmix64 output of seed 1, 0x910A2DEC89025CC1, low bytes first
  // (checked against the reference algorithm in Python). Then identifier 1, the number
  // "ąż/1/2011" in Windows-1250, a filler byte and the date 7 May 2012.
  const Bytes expected = {0xC1, 0x5C, 0x02, 0x89, 0x01, 0x00, 0x00, 0x00, 0x09, 0xB9, 0xBF, 0x2F,
                          0x31, 0x2F, 0x32, 0x30, 0x31, 0x31, 0x32, 0x07, 0x05, 0xDC, 0x07};
  EXPECT_EQ(head, expected);
}

// Every record is a valid one: a run over it ends normally, with records on both sides of
// the cut-off, and with notices only where they were asked for.
TEST(RecordGeneratorTest, RecordsConvertCleanlyOnBothSidesOfTheCutoff) {
  ScratchFolder folder;
  for (const TEdition& edition : Editions()) {
    for (bool notices : {false, true}) {
      SCOPED_TRACE(std::string(edition.ProgramName) + (notices ? " with notices" : ""));
      const TRecordFileOptions options{.Seed = 3, .Records = 300, .WithNotices = notices};
      WriteRecordFile(folder.Path("in.dat"), *edition.Profile, options);
      RecordingHost host;
      const TRunSummary summary = RunConversion(folder.Path("in.dat"), folder.Path("out.dat"), *edition.Profile,
                                                {4, 0}, {6, 0}, TDatePattern::Iso(), host, SystemFileServices());
      ASSERT_TRUE(summary.Completed) << summary.FailureText;
      EXPECT_GT(summary.RecordsConverted, 100u);
      EXPECT_GT(summary.RecordsUnchanged, 60u);
      const bool expectNotices = notices && edition.Profile->VatSummaryOffset.has_value();
      const std::size_t errorNotices = host.Notices.size() - (edition.Profile->ShowCompletionNotice ? 1 : 0);
      EXPECT_EQ(errorNotices > 0, expectNotices) << errorNotices << " notices";
    }
  }
}

}  // namespace
}  // namespace tolmar::testing
