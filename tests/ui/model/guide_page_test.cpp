// Which guide page F1 opens: beside the program, under its installation prefix, or in its build folder.
#include "ui/model/guide_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tolmar {
namespace {

// Tries the search for the guide page and the F1 action with callbacks in place of a disk, a
// browser and a bell. A table row gives a program path and the files that exist; FindGuidePage
// asks a predicate about the paths it considers, and the test compares its answer with the row and
// then looks through the paths asked for. OpenGuidePage gets callbacks for existence, opening and
// beeping, and the test counts the openings and the beeps.
struct TGuideCase {
  const char* Name;
  std::string Program;
  std::vector<std::string> Files;  // the files that exist
  std::optional<std::string> Opened;
};

TEST(GuidePage, TheFirstPageThatExistsIsOpened) {
  const std::vector<TGuideCase> cases{
      {"Debian package", "/usr/bin/sales-convert",
       {"/usr/share/doc/tolmar-converters/przewodnik.html"},
       "/usr/share/doc/tolmar-converters/przewodnik.html"},
      {"a prefix with a blank", "/opt/Programy Tolmar/bin/transfer-convert",
       {"/opt/Programy Tolmar/share/doc/tolmar-converters/przewodnik.html"},
       "/opt/Programy Tolmar/share/doc/tolmar-converters/przewodnik.html"},
      {"the one folder of the Windows programs", "/media/pendrive/konwertery/purchase-convert.exe",
       {"/media/pendrive/konwertery/przewodnik.html"}, "/media/pendrive/konwertery/przewodnik.html"},
      {"a page beside the program wins over an installed one", "/usr/local/bin/sales-convert",
       {"/usr/local/bin/przewodnik.html", "/usr/local/share/doc/tolmar-converters/przewodnik.html"},
       "/usr/local/bin/przewodnik.html"},
      {"a build folder", "/home/ksiegowa/tolmar/build/apps/purchase-convert-export",
       {"/home/ksiegowa/tolmar/build/guide/przewodnik.html"},
       "/home/ksiegowa/tolmar/build/guide/przewodnik.html"},
      {"only the English page is no Polish guide", "/usr/bin/sales-convert",
       {"/usr/share/doc/tolmar-converters/guide-en.html"}, std::nullopt},
      {"the guide of another package is not ours", "/usr/bin/sales-convert",
       {"/usr/share/doc/other-package/przewodnik.html"}, std::nullopt},
      {"no guide anywhere", "/usr/bin/sales-convert", {}, std::nullopt},
  };
  for (const TGuideCase& row : cases) {
    SCOPED_TRACE(row.Name);
    const std::set<std::filesystem::path> files(row.Files.begin(), row.Files.end());
    std::vector<std::filesystem::path> asked;
    const auto page = FindGuidePage(row.Program, [&](const std::filesystem::path& path) {
      asked.push_back(path);
      // A path built from the program's folder may contain dot-dot, as /usr/bin/../share/doc does;
      // in its normal form it matches the plain spelling in the row.
      return files.contains(path.lexically_normal());
    });
    // Ends the test on a mismatch, so a page found below implies that row.Opened holds a value to
    // dereference.
    ASSERT_EQ(page.has_value(), row.Opened.has_value());
    if (page) {
      EXPECT_EQ(page->generic_string(), *row.Opened);
    }
    // Only pages named przewodnik.html are ever looked for, and none twice.
    for (const auto& path : asked) {
      EXPECT_EQ(path.filename(), "przewodnik.html") << path;
    }
    // Paths are compared as spelled, so two spellings of one file would count as two.
    EXPECT_EQ(std::set(asked.begin(), asked.end()).size(), asked.size());
  }
}

// F1 opens the page the system's browser takes; without a page, or when the browser does not
// take it, the user hears a beep and nothing else happens.
TEST(GuidePage, F1OpensThePageOrBeeps) {
  struct Case {
    const char* name;
    bool pageExists;
    bool browserTakesIt;
    // Counts attempts, so a page the browser refuses gives 1 here and a beep as well.
    int opened;
    int beeps;
  };
  const Case cases[] = {
      {"a page the browser takes", true, true, 1, 0},
      {"a page the browser refuses", true, false, 1, 1},
      {"no page", false, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int opened = 0;
    int beeps = 0;
    // Existence is answered alike for any path, so opened staying at 1 after a refusal shows that
    // no second candidate is tried.
    OpenGuidePage(
        "/opt/tolmar/bin/sales-convert", [&](const std::filesystem::path&) { return c.pageExists; },
        [&](const std::filesystem::path& page) {
          EXPECT_EQ(page.filename(), "przewodnik.html");
          ++opened;
          return c.browserTakesIt;
        },
        [&] { ++beeps; });
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(beeps, c.beeps);
  }
}

}  // namespace
}  // namespace tolmar
