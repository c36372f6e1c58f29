// Which catalogue tolmar-convert speaks: the system's gettext, or the one compiled in, and where
// it looks for the system's.
#include "cli/preview_command.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "inspection/preview.h"

namespace tolmar::cli {
namespace {

using inspection::ReportTexts;
using inspection::TReportLanguage;

// A catalogue that stands for the system's: any one other than the compiled-in ones.
class TSystemTexts final : public ITextCatalogue {
 public:
  std::string Text(std::string_view msgid) const override { return std::string(msgid); }
  std::string Plural(std::string_view one, std::string_view many, std::uint64_t count) const override {
    return std::string(count == 1 ? one : many);
  }
};

// The system's catalogue decides where there is one (gettext); without one (Windows) the user's
// interface language does, and only Polish has a catalogue of its own.
TEST(UserTextsTest, TheSystemsCatalogueOrTheInterfaceLanguage) {
  const TSystemTexts system;
  const ITextCatalogue& polish = ReportTexts(TReportLanguage::Polish);
  const ITextCatalogue& english = ReportTexts(TReportLanguage::English);
  const struct {
    const char* name;
    const ITextCatalogue* system;
    std::string_view language;
    const ITextCatalogue* expected;
  } rows[] = {
      {"gettext, whatever the interface", &system, "pl", &system},
      {"gettext, no interface language", &system, "", &system},
      {"Polish interface", nullptr, "pl", &polish},
      {"English interface", nullptr, "en", &english},
      {"German interface", nullptr, "de", &english},
      {"no interface language", nullptr, "", &english},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(&ChooseUserTexts(row.system, row.language), row.expected);
  }
}

// Where the program looks for its catalogues: the locale folder beside its own folder, as the
// build installs them and as it lays them out in the build tree.
TEST(UserTextsTest, TheCataloguesLieBesideTheProgram) {
  EXPECT_EQ(LocaleFolderOf(""), "");
  const std::filesystem::path program = std::filesystem::path("prefix") / "programs" / "tolmar-convert";
  const std::filesystem::path expected =
      (std::filesystem::path("prefix") / "programs" / TOLMAR_LOCALE_FROM_PROGRAM).lexically_normal();
  EXPECT_EQ(LocaleFolderOf(program.string()), expected.string());
  EXPECT_EQ(std::filesystem::path(LocaleFolderOf(program.string())).filename(), "locale");
}

}  // namespace
}  // namespace tolmar::cli
