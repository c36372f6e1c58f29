// The checks before a run: their order, boxes and answers, and that they never touch a file.
#include "engine/file_pair_checks.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.h"

namespace tolmar {
namespace {

using testing::Bytes;

// Stands in a path field where nothing has been chosen yet. The check receives it as an argument
// and compares the paths with it, so the tests pass the same text in both roles.
constexpr std::string_view kPlaceholder = "... WSKAŻ ...";

// The scripted boxes take the place of real windows: they keep each box shown and supply the
// answers a test has queued.
class FilePairChecksTest : public ::testing::Test {
 protected:
  bool Validate(const std::string& from, const std::string& to) {
    return ValidateFilePair(from, to, boxes, SystemFileServices(), kPlaceholder);
  }
  testing::ScratchFolder folder;
  std::string source = folder.Path("a.dat");
  std::string destination = folder.Path("b.dat");
  testing::ScriptedBoxes boxes;
};

TEST_F(FilePairChecksTest, RefusalsShowOneWarningBox) {
  testing::WriteBytes(source, Bytes(10, 1));
  std::filesystem::create_directory(folder.Path("dir"));
  std::filesystem::create_hard_link(source, folder.Path("hard.dat"));
  struct Case {
    const char* name;
    std::string from, to;
    std::string_view text;
  };
  // The rows also fix the order of the checks. Two unchosen paths are reported as equal, not as a
  // missing source, so the texts are compared first. A hard link to the source exists as a
  // destination, yet the refusal comes without the question about replacing it.
  const Case cases[] = {
      {"both unchosen", std::string(kPlaceholder), std::string(kPlaceholder), kSamePathText},
      {"equal after trimming", " \t" + source, source + "\r\n ", kSamePathText},
      {"missing source", folder.Path("none.dat"), destination, kSourceMissingText},
      {"source is a folder", folder.Path("dir"), destination, kSourceMissingText},
      {"destination unchosen", source, std::string(kPlaceholder), kNoDestinationText},
      {"same file through a hard link", source, folder.Path("hard.dat"), kSameFileText},
      {"same file through ..", source, folder.Path("dir/../a.dat"), kSameFileText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.Shown.clear();
    EXPECT_FALSE(Validate(c.from, c.to));
    // Exactly one box means that the first refusal ends the checks; it also has to hold before
    // Shown[0] is read.
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, c.text);
    EXPECT_EQ(boxes.Shown[0].Caption, "Błąd");
    EXPECT_EQ(boxes.Shown[0].Icon, TBoxIcon::Warning);
    EXPECT_EQ(boxes.Shown[0].Buttons, TBoxButtons::Ok);
  }
  EXPECT_FALSE(std::filesystem::exists(destination));
}

TEST_F(FilePairChecksTest, LetterCaseCountsInTheTextComparison) {
  testing::WriteBytes(source, Bytes(10, 1));
  const std::string otherCase = folder.Path("A.dat");
  // Asks the file system itself whether it tells the two names apart. Where it does, A.dat is
  // simply a destination that does not exist yet, and the pair passes without a box.
  if (!SystemFileServices().FileExists(otherCase)) {
    EXPECT_TRUE(Validate(source, otherCase));
    EXPECT_TRUE(boxes.Shown.empty());
    return;
  }
  // Where letter case does not tell files apart (Windows), the texts still pass as different
  // and the same file is caught by its identity instead.
  EXPECT_FALSE(Validate(source, otherCase));
  ASSERT_EQ(boxes.Shown.size(), 1u);
  EXPECT_EQ(boxes.Shown[0].Text, kSameFileText);
}

TEST_F(FilePairChecksTest, AnExistingDestinationIsReplacedOnlyOnYes) {
  testing::WriteBytes(source, Bytes(10, 1));
  testing::WriteBytes(destination, Bytes(7, 2));
  struct Case {
    const char* name;
    std::optional<TBoxAnswer> answer;  // none: Enter on the default button
    bool proceeds;
  };
  const Case cases[] = {{"Yes", TBoxAnswer::Yes, true}, {"No", TBoxAnswer::No, false}, {"Enter", std::nullopt, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.Shown.clear();
    // For the Enter row nothing is queued, so the box falls back to its default button, No, and
    // the run does not go ahead.
    if (c.answer) boxes.Answers.push_back(*c.answer);
    EXPECT_EQ(Validate(source, destination), c.proceeds);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    const TMessageBox& box = boxes.Shown[0];
    EXPECT_EQ(box.Text,
              "Plik docelowy już istnieje. \r\nKontynuowanie spowoduje jego zastąpienie.\r\n\r\n"
              "Czy na pewno chcesz rozpocząc konwersję?");
    EXPECT_EQ(box.Caption, "Pytanie");
    EXPECT_EQ(box.Icon, TBoxIcon::Question);
    EXPECT_EQ(box.Buttons, TBoxButtons::YesNo);
    EXPECT_EQ(box.DefaultButton, TBoxAnswer::No);
    // Holds for the Yes row too: agreeing only lets the run start, and the old seven bytes are
    // still there after the check.
    EXPECT_EQ(testing::ReadBytes(destination), Bytes(7, 2));
  }
}

}  // namespace
}  // namespace tolmar
