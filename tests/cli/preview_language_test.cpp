// tolmar-convert --preview in the user's language: the built program under the language settings
// a user has, its report through gettext beside the compiled-in catalogue's, and what stays English.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "documents/editions.h"
#include "inspection/preview.h"
#include "tests/support/program_run_posix.h"
#include "tests/support/record_generator.h"
#include "tests/support/test_support.h"

namespace tolmar::inspection {
namespace {

using testing::Bytes;
using TResult = testing::TProgramResult;

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class PreviewLanguageTest : public ::testing::Test {
 protected:
  // Runs tolmar-convert with the language settings of environment and no others: none that the
  // tests themselves were started with counts.
  TResult Convert(const std::string& environment, const std::vector<std::string>& arguments) {
    return testing::RunProgram(TOLMAR_CONVERT_PROGRAM, arguments, folder,
                               "env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG " + environment + " ");
  }

  void MakeRecords(std::string_view edition, std::uint64_t records, const std::vector<std::string>& options = {}) {
    std::vector<std::string> arguments = {std::string(edition), std::to_string(records), source};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const TResult made = testing::RunProgram(TOLMAR_MAKE_RECORDS_PROGRAM, arguments, folder, "LC_ALL=C.UTF-8 ");
    ASSERT_EQ(made.Status, 0) << made.Err;
  }

  std::vector<TLayoutFit> Fits() {
    const Bytes file = testing::ReadBytes(source);
    const Bytes head(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min(file.size(), LayoutHeadSize())));
    return RankLayoutFits(head, file.size());
  }
  // The reports that the program writes, made here with a catalogue of this process: the
  // layouts' fit, or with an edition what its run would do. Dates in the log's pattern.
  std::string LayoutReport(TReportLanguage language) {
    return Joined(LayoutFitReport(source, std::filesystem::file_size(source), Fits(), language));
  }
  std::string EditionReport(std::string_view edition, TReportLanguage language,
                            const TDatePattern& logDates = TDatePattern::Iso()) {
    TPreviewedRun options;
    options.Edition = FindEdition(edition);
    options.Source = source;
    options.Inputs.DatePattern = logDates;
    return Joined(EditionPreviewReport(options, PreviewEdition(options, SystemFileServices()), Fits(), language));
  }

  testing::ScratchFolder folder;
  std::string source = folder.Path("source.dat");
};

// gettext's choice, as a user's settings make it: LANGUAGE lists languages in order of
// preference, but counts only under a locale other than C; otherwise LC_ALL, LC_MESSAGES and LANG.
TEST_F(PreviewLanguageTest, SpeaksPolishWhereTheUsersLanguageIsPolish) {
  const struct {
    const char* environment;
    TReportLanguage expected;
  } rows[] = {
      {"LC_ALL=C.UTF-8 LANGUAGE=pl", TReportLanguage::Polish},
      {"LANG=C.UTF-8 LANGUAGE=pl_PL", TReportLanguage::Polish},
      {"LC_ALL=C.UTF-8 LANGUAGE=de:pl", TReportLanguage::Polish},
      {"LC_ALL=C.UTF-8", TReportLanguage::English},
      {"LC_ALL=C.UTF-8 LANGUAGE=", TReportLanguage::English},
      {"LC_ALL=C.UTF-8 LANGUAGE=de", TReportLanguage::English},
      {"LC_ALL=C LANGUAGE=pl", TReportLanguage::English},
      {"", TReportLanguage::English},
  };
  MakeRecords("purchase-convert-export", 30, {"--realistic", "--notices"});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.environment);
    const TResult layouts = Convert(row.environment, {"--preview", source});
    EXPECT_EQ(layouts.Status, 0) << layouts.Err;
    EXPECT_EQ(layouts.Out, LayoutReport(row.expected));
    const TResult edition = Convert(row.environment, {"--preview", "--edition", "purchase-convert-export", source});
    EXPECT_EQ(edition.Status, 0) << edition.Err;
    EXPECT_EQ(edition.Out, EditionReport("purchase-convert-export", row.expected));
    // What --brief writes is for a script: a program's name in any language.
    EXPECT_EQ(Convert(row.environment, {"--preview", "--brief", source}).Out, "purchase-convert-export\n");
  }
}

// The same catalogue twice, compiled by msgfmt for gettext and into the table the windows and
// Windows use: the program's Polish report is the table's, counts worded in every form.
TEST_F(PreviewLanguageTest, GettextSaysWhatTheCompiledInCatalogueSays) {
  for (const std::uint64_t records : {1, 2, 5, 12, 22, 25, 112}) {
    for (const TEdition& edition : Editions()) {
      SCOPED_TRACE(std::string(edition.ProgramName) + ", " + std::to_string(records) + " records");
      MakeRecords(edition.ProgramName, records, {"--notices", "--seed", std::to_string(records)});
      const TResult layouts = Convert("LC_ALL=C.UTF-8 LANGUAGE=pl", {"--preview", source});
      EXPECT_EQ(layouts.Out, LayoutReport(TReportLanguage::Polish));
      const TResult run =
          Convert("LC_ALL=C.UTF-8 LANGUAGE=pl", {"--preview", "--edition", std::string(edition.ProgramName), source});
      EXPECT_EQ(run.Out, EditionReport(edition.ProgramName, TReportLanguage::Polish));
      EXPECT_EQ(run.Err, "");
    }
  }
}

// LANG=pl_PL.UTF-8 counts only where the system has that locale: a fresh Debian has none until the
// locales package makes it. The test makes its own with localedef where the system has none.
TEST_F(PreviewLanguageTest, APolishLocaleInLang) {
  std::string locales;
  if (std::system("locale -a 2>/dev/null | grep -qix 'pl_PL.utf8'") != 0) {
    const std::string made = folder.Path("locales");
    std::filesystem::create_directory(made);
    const std::string command =
        "localedef -i pl_PL -f UTF-8 " + testing::ShellQuoted(made + "/pl_PL.UTF-8") + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
      GTEST_SKIP() << "this system has no pl_PL.UTF-8 locale and localedef cannot make one (Debian: the locales "
                      "package, which scripts/install-deps.sh installs, holds its sources)";
    }
    locales = "LOCPATH=" + testing::ShellQuoted(made) + " ";
  }
  MakeRecords("sales-convert", 7, {"--realistic"});
  // The log's dates follow the locale's short date format too.
  const TDatePattern polishDates = *TDatePattern::Parse("dd.MM.yyyy");
  const TResult polish = Convert(locales + "LANG=pl_PL.UTF-8", {"--preview", "--edition", "sales-convert", source});
  EXPECT_EQ(polish.Status, 0) << polish.Err;
  EXPECT_EQ(polish.Out, EditionReport("sales-convert", TReportLanguage::Polish, polishDates));
  const TResult messagesInEnglish =
      Convert(locales + "LANG=pl_PL.UTF-8 LC_MESSAGES=C.UTF-8", {"--preview", "--edition", "sales-convert", source});
  EXPECT_EQ(messagesInEnglish.Out, EditionReport("sales-convert", TReportLanguage::English, polishDates));
}

// Only the report is translated: the messages on standard error, the usage and --brief are the
// same in every language.
TEST_F(PreviewLanguageTest, MessagesAndUsageStayEnglish) {
  MakeRecords("transfer-convert", 3);
  const std::vector<std::vector<std::string>> commands = {
      {"--preview", folder.Path("missing.dat")},
      {"--preview", "--edition", "transfer-convert", folder.Path("missing.dat")},
      {"--preview", "--edition", "nothing", source},
      {"--help"},
      {"--preview", "--brief", source},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command.back());
    const TResult english = Convert("LC_ALL=C.UTF-8", command);
    const TResult polish = Convert("LC_ALL=C.UTF-8 LANGUAGE=pl", command);
    EXPECT_EQ(polish.Status, english.Status);
    EXPECT_EQ(polish.Out, english.Out);
    EXPECT_EQ(polish.Err, english.Err);
  }
}

}  // namespace
}  // namespace tolmar::inspection
