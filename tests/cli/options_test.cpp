// Reading the command line: the options, the defaults the window has, and what is refused.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tolmar::cli {
namespace {

using TAction = TCommandLine::TAction;

// The C locale, as the tests run: ISO dates, "." and no grouping.
TUserLocale CLocale() {
  TUserLocale locale;
  locale.Separators = {".", ""};
  return locale;
}

// The strings are the arguments alone, without a program name in front. The default locale is
// built anew at each call, so a test that changes its own copy does not affect another.
TCommandLine Parse(std::vector<std::string> arguments, const TUserLocale& locale = CLocale()) {
  return ParseCommandLine(arguments, locale);
}

TEST(OptionsTest, WithoutOptionsARunHasTheWindowsStartingValues) {
  TUserLocale locale = CLocale();
  // A pattern other than the ISO one of CLocale, so that finding it in the options proves it came
  // from the locale handed in and not from a fixed default. The result of Parse is dereferenced
  // unchecked, so the text must be a valid pattern.
  locale.ShortDate = *TDatePattern::Parse("dd.MM.yyyy");
  const TCommandLine line = Parse({"--edition", "sales-convert", "in.dat", "out.dat"}, locale);
  // Ends the test on a refusal, with the parser's message shown, because Edition is dereferenced
  // below.
  ASSERT_EQ(line.Action, TAction::Convert) << line.Error;
  const TConvertOptions& o = line.Options;
  EXPECT_EQ(o.Edition->ProgramName, "sales-convert");
  // The extra parentheses are needed: the preprocessor does not treat braces as grouping and would
  // split the macro's arguments at the commas of the date.
  EXPECT_EQ(o.Inputs.Cutoff, (TCalendarDate{2011, 1, 1}));
  EXPECT_EQ(o.Inputs.Rule1.FromValue, 4);
  EXPECT_EQ(o.Inputs.Rule1.ToValue, 0);
  EXPECT_EQ(o.Inputs.Rule2.FromValue, 6);
  EXPECT_EQ(o.Inputs.Rule2.ToValue, 0);
  EXPECT_EQ(o.Inputs.DatePattern.Text(), "dd.MM.yyyy") << "the user's short date format";
  EXPECT_EQ(o.Mode, TDestinationMode::Create);
  EXPECT_FALSE(o.Summary);
  EXPECT_EQ(o.Source, "in.dat");
  EXPECT_EQ(o.Destination, "out.dat");
}

// The manual page's text, its hyphens written as plain ones.
std::string ManualPageText() {
  // A page that cannot be opened raises no error here: the text stays empty, and the caller
  // asserts that it is not.
  std::ifstream file(TOLMAR_MANUAL_PAGE);
  std::ostringstream text;
  text << file.rdbuf();
  std::string page = text.str();
  // Erasing one character at the match removes the backslash and leaves the hyphen, and the search
  // goes on from that hyphen. So "\-\-cutoff" becomes "-\-cutoff" and then "--cutoff", the
  // spelling the usage text has.
  for (std::size_t at = page.find("\\-"); at != std::string::npos; at = page.find("\\-", at)) page.erase(at, 1);
  return page;
}

// Ties three places together: the engine's default constants, the options an actual parse yields,
// and the two texts a user reads. Changing a default in one of them alone fails here.
TEST(OptionsTest, TheUsageTextAndTheManualPageNameTheDefaultsARunHas) {
  const std::string page = ManualPageText();
  ASSERT_FALSE(page.empty()) << TOLMAR_MANUAL_PAGE;
  const TConvertOptions defaults = Parse({"--edition", "sales-convert", "in.dat", "out.dat"}).Options;
  // Both the expected text and the comparison with the parsed defaults are worked out while the
  // table is built, so the loop only has to report them. For the rules the text is FROM and TO
  // joined by a colon, the way the option is typed.
  const struct {
    const char* option;
    std::string named;  // what follows "default " in both texts
    bool sameAsTheRun;
  } rows[] = {
      {"--cutoff", PackedDateText(PackDate(kDefaultCutoffDate), TDatePattern::Iso()),
       defaults.Inputs.Cutoff == kDefaultCutoffDate},
      {"--rule1", std::string(kDefaultRule1.FromText) + ":" + std::string(kDefaultRule1.ToText),
       defaults.Inputs.Rule1.FromValue == kDefaultRule1.Rule().FromValue && defaults.Inputs.Rule1.ToValue == kDefaultRule1.Rule().ToValue},
      {"--rule2", std::string(kDefaultRule2.FromText) + ":" + std::string(kDefaultRule2.ToText),
       defaults.Inputs.Rule2.FromValue == kDefaultRule2.Rule().FromValue && defaults.Inputs.Rule2.ToValue == kDefaultRule2.Rule().ToValue},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.option);
    EXPECT_TRUE(row.sameAsTheRun) << "the run's default is the engine's";
    const std::string named = "(default " + row.named + ")";
    const std::string usage = UsageText();
    // Two blanks before the option and one after it pick out its entry in the option list; a
    // mention with a single blank or a bracket in front is passed over.
    const std::size_t option = usage.find("  " + std::string(row.option) + " ");
    // The position is the starting point of the next two searches, so the test cannot go on
    // without it.
    ASSERT_NE(option, std::string::npos);
    // Comparing the two positions binds the value to this option: the first "(default " after the
    // entry must be the one with the expected value. If the entry named another value, that text
    // would be found first and the positions would differ.
    EXPECT_EQ(usage.find(named, option), usage.find("(default ", option)) << usage;
    // The page is searched as a whole, so this proves that the default is named in it, not beside
    // which option.
    EXPECT_NE(page.find(named), std::string::npos) << named;
  }
}

// Runs one command line twice, once with values as separate arguments and once attached with "=",
// and expects the same options from both.
TEST(OptionsTest, EveryOptionInBothSpellings) {
  for (bool attached : {false, true}) {
    SCOPED_TRACE(attached ? "--name=value" : "--name value");
    // Gives two strings or one: option("--rule1", "4:6") is {"--rule1", "4:6"} in the first round
    // and {"--rule1=4:6"} in the second. Both come as a vector, so the loop below can append
    // either form alike.
    auto option = [attached](std::string name, std::string value) {
      return attached ? std::vector<std::string>{name + "=" + value} : std::vector<std::string>{name, value};
    };
    // These three take no value and so have one spelling; UsageErrors shows "--verify=yes"
    // refused.
    std::vector<std::string> arguments = {"--summary", "--verify", "--log"};
    // The values are picked at the edges of what is accepted: 2012-02-29 exists because 2012 is a
    // leap year, while UsageErrors has 2011-02-29 refused, and " 6 : 8.5" has blanks on both sides
    // of the colon and a fraction.
    for (auto part : {option("--edition", "transfer-convert"), option("--cutoff", "2012-02-29"),
                      option("--rule1", "4:6"), option("--rule2", " 6 : 8.5"), option("--date-format", "d/M/yy")}) {
      arguments.insert(arguments.end(), part.begin(), part.end());
    }
    // Both paths begin with a hyphen, so without the "--" before them they would be read as
    // options.
    arguments.insert(arguments.end(), {"--", "-in.dat", "--out.dat"});
    const TCommandLine line = Parse(arguments);
    ASSERT_EQ(line.Action, TAction::Convert) << line.Error;
    const TConvertOptions& o = line.Options;
    EXPECT_EQ(o.Edition->ProgramName, "transfer-convert");
    EXPECT_EQ(o.Inputs.Cutoff, (TCalendarDate{2012, 2, 29}));
    EXPECT_EQ(o.Inputs.Rule1.FromValue, 4);
    EXPECT_EQ(o.Inputs.Rule1.ToValue, 6);
    EXPECT_EQ(o.Inputs.Rule2.FromValue, 6);
    EXPECT_EQ(o.Inputs.Rule2.ToValue, 8.5L);
    EXPECT_EQ(o.Inputs.DatePattern.Text(), "d/M/yy");
    EXPECT_EQ(o.Mode, TDestinationMode::Verify);
    EXPECT_TRUE(o.Summary);
    EXPECT_TRUE(o.Log);
    EXPECT_EQ(o.Source, "-in.dat") << "after -- everything is a path";
    EXPECT_EQ(o.Destination, "--out.dat");
  }
}

// A target that rounds into 0 to 255 is taken as it is; a source value outside the range matches
// no identifier and is taken too.
TEST(OptionsTest, RuleTargetsThatRoundIntoOneByteAndAnySourceValue) {
  // The first four rows try targets, the last three try sources. -0.5 is taken as a target and
  // 255.5 in UsageErrors is refused as 256, which fits rounding a half to the even neighbour: -0.5
  // goes to 0, 255.5 to 256. 254.5 lies in the range whichever way its half goes. The last source,
  // 1e19, is above the largest signed 64-bit integer; UsageErrors has the same number refused as a
  // target.
  const struct {
    const char* rule;
    TExtended from, to;
  } rows[] = {{"4:255.4", 4, 255.4L}, {"4:-0.5", 4, -0.5L}, {"4:254.5", 4, 254.5L}, {"4:0", 4, 0},
              {"300:7", 300, 7},      {"-1:0", -1, 0},      {"10000000000000000000:4", 1e19L, 4}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.rule);
    const TCommandLine line = Parse({"--edition", "sales-convert", "--rule2", row.rule, "a", "b"});
    ASSERT_EQ(line.Action, TAction::Convert) << line.Error;
    EXPECT_EQ(line.Options.Inputs.Rule2.FromValue, row.from);
    // The parsed options keep the target as it was typed: "4:255.4" yields 255.4 here, not 255.
    // Rounding decides whether a target is accepted but does not change the stored value.
    EXPECT_EQ(line.Options.Inputs.Rule2.ToValue, row.to);
  }
}

// Checks that each mode option selects its mode, and that Log is set when --log is given and not
// merely because --verify is.
TEST(OptionsTest, ModesAndTheirNames) {
  const struct {
    const char* option;
    TDestinationMode mode;
    std::vector<std::string> more;  // options given with it
    bool log;                       // the comparison writes its log
  } rows[] = {{"--overwrite", TDestinationMode::Overwrite, {}, false},
              {"--dry-run", TDestinationMode::DryRun, {}, false},
              {"--verify", TDestinationMode::Verify, {}, false},
              {"--verify", TDestinationMode::Verify, {"--log"}, true},
              {"--verify", TDestinationMode::Verify, {"--log", "--summary"}, true}};
  for (const auto& row : rows) {
    // Three rows share the name --verify, so the number of further options is what tells them
    // apart in a failure message.
    SCOPED_TRACE(std::string(row.option) + " with " + std::to_string(row.more.size()) + " more");
    // The further options go in front of the mode, so --log is met before the --verify that
    // permits it. The parser therefore has to judge the combination after reading the whole line
    // and not while it reads --log.
    std::vector<std::string> arguments = row.more;
    arguments.insert(arguments.end(), {row.option, "--edition", "purchase-convert", "a", "b"});
    const TCommandLine line = Parse(arguments);
    ASSERT_EQ(line.Action, TAction::Convert) << line.Error;
    EXPECT_EQ(line.Options.Mode, row.mode);
    EXPECT_EQ(line.Options.Log, row.log);
  }
}

TEST(OptionsTest, HelpAndVersionWinOverEverythingElse) {
  // Both this line and the one with the edition "x" would be usage errors on their own; the
  // request for help or the version has to be answered before such mistakes are.
  EXPECT_EQ(Parse({"--bogus", "--help"}).Action, TAction::Help);
  EXPECT_EQ(Parse({"-h"}).Action, TAction::Help);
  EXPECT_EQ(Parse({"--edition", "x", "--version"}).Action, TAction::Version);
  // Here "--help" is the source and "b" the destination, which completes the two paths a run
  // needs. Without the "--" the same words would ask for help.
  EXPECT_EQ(Parse({"--edition", "sales-convert", "--", "--help", "b"}).Action, TAction::Convert)
      << "after -- it is a file name";
}

TEST(OptionsTest, UsageErrors) {
  // The rows compare a part of the message, enough to show which check refused the line. A few
  // facts are easy to miss: an empty line is answered by the missing edition, not the missing
  // paths; a rule is split at its first colon, so "4:0:1" complains of "0:1"; and the byte range
  // of a target is checked for a preview and a scan as well, even when no edition is named.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* errorPart;
  } rows[] = {
      {"nothing", {}, "--edition is missing"},
      {"no edition", {"a", "b"}, "--edition is missing"},
      {"unknown edition", {"--edition", "sales", "a", "b"}, "\"sales\" is no edition"},
      {"impossible day", {"--edition", "sales-convert", "--cutoff", "2011-02-29", "a", "b"}, "--cutoff"},
      {"year 0", {"--edition", "sales-convert", "--cutoff", "0000-01-01", "a", "b"}, "--cutoff"},
      {"short form", {"--edition", "sales-convert", "--cutoff", "2011-1-1", "a", "b"}, "--cutoff"},
      {"other order", {"--edition", "sales-convert", "--cutoff", "01.01.2011", "a", "b"}, "--cutoff"},
      {"rules without rule fields", {"--edition", "purchase-convert", "--rule1", "4:0", "a", "b"},
       "purchase-convert has no rate identifier rules"},
      {"rule 2 without rule fields", {"--edition", "purchase-convert", "--rule2", "6:0", "a", "b"}, "--rule2"},
      {"rule without colon", {"--edition", "sales-convert", "--rule1", "4", "a", "b"}, "needs FROM:TO"},
      {"rule not a number", {"--edition", "sales-convert", "--rule1", "4:x", "a", "b"}, "\"x\" is not a rate identifier"},
      {"letter O for zero", {"--edition", "sales-convert", "--rule2", "O:8", "a", "b"}, "\"O\" is not"},
      {"rule with a second colon", {"--edition", "sales-convert", "--rule1", "4:0:1", "a", "b"}, "\"0:1\""},
      // A target outside one byte would be stored wrapped: 300 as 44, 256 as 0, -1 as 255.
      {"target 300", {"--edition", "sales-convert", "--rule1", "4:300", "a", "b"},
       "--rule1: TO \"300\" is not a rate identifier from 0 to 255"},
      {"target 256", {"--edition", "transfer-convert", "--rule2", "6:256", "a", "b"}, "--rule2: TO \"256\" is not"},
      {"target -1", {"--edition", "sales-convert-export", "--rule1", "4:-1", "a", "b"}, "TO \"-1\" is not"},
      {"target 255.5 rounds to 256", {"--edition", "sales-convert", "--rule1", "4:255.5", "a", "b"}, "from 0 to 255"},
      {"target -0.51 rounds to -1", {"--edition", "sales-convert", "--rule1", "4:-0.51", "a", "b"}, "from 0 to 255"},
      {"target too large to round", {"--edition", "sales-convert", "--rule2", "6:10000000000000000000", "a", "b"},
       "from 0 to 255"},
      {"a preview's rule", {"--preview", "--edition", "sales-convert", "--rule1", "4:300", "a"}, "from 0 to 255"},
      {"a scan's rule", {"--scan", "--rule2", "6:-1", "a"}, "from 0 to 255"},
      {"date pattern with a month name", {"--edition", "sales-convert", "--date-format", "d MMM yyyy", "a", "b"},
       "--date-format"},
      {"date pattern without a year", {"--edition", "sales-convert", "--date-format", "dd.MM", "a", "b"},
       "--date-format"},
      {"two modes", {"--edition", "sales-convert", "--dry-run", "--overwrite", "a", "b"}, "exclude one another"},
      {"option twice", {"--edition", "sales-convert", "--cutoff", "2011-01-01", "--cutoff=2012-01-01", "a", "b"},
       "given twice"},
      {"flag with a value", {"--edition", "sales-convert", "--verify=yes", "a", "b"}, "takes no value"},
      {"--log with a value", {"--edition", "sales-convert", "--verify", "--log=yes", "a", "b"}, "takes no value"},
      // Every other run writes its log anyway: --log there would be a mistake, not a request.
      {"--log without a mode", {"--edition", "sales-convert", "--log", "a", "b"}, "--log goes with --verify only"},
      {"--log with --dry-run", {"--edition", "sales-convert", "--dry-run", "--log", "a", "b"},
       "--log goes with --verify only"},
      {"--log with --overwrite", {"--log", "--edition", "sales-convert", "--overwrite", "a", "b"},
       "--log goes with --verify only"},
      {"unknown option", {"--edition", "sales-convert", "--force", "a", "b"}, "unknown option \"--force\""},
      {"value missing", {"a", "b", "--edition"}, "--edition needs a value"},
      {"no destination", {"--edition", "sales-convert", "a"}, "SOURCE and DESTINATION"},
      {"a third path", {"--edition", "sales-convert", "a", "b", "c"}, "\"c\" is one too many"},
      {"empty destination", {"--edition", "sales-convert", "a", ""}, "empty path"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TCommandLine line = Parse(row.arguments);
    EXPECT_EQ(line.Action, TAction::UsageError);
    // A substring search, so the rest of the wording can change without touching this table. The
    // next test pins some messages down to the last character.
    EXPECT_NE(line.Error.find(row.errorPart), std::string::npos) << line.Error;
  }
}

// A line with several mistakes is answered by the first check: combinations, edition, cut-off,
// rules, date pattern, paths.
TEST(OptionsTest, OfSeveralMistakesTheFirstCheckNamesItsOwn) {
  // In the rows before the last, the line also holds a mistake that a later check would report, so
  // the expected text proves the order. For example, "--rule2 4" with "--date-format MM" and one
  // path has three mistakes, and the rule is named. The last row has the missing path alone.
  // Moving a check in the parser changes which message a user sees and fails here.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* error;
  } rows[] = {
      {"a combination before an unknown edition", {"--preview", "--summary", "--edition", "x", "a"},
       "--preview and --summary exclude one another"},
      {"the edition before the cut-off", {"--edition", "x", "--cutoff", "2011-02-30", "a", "b"},
       "--edition: \"x\" is no edition (one of: purchase-convert, purchase-convert-export, transfer-convert, "
       "sales-convert, sales-convert-export)"},
      {"the cut-off before the rules", {"--edition", "sales-convert", "--cutoff", "2011-02-30", "--rule1", "4", "a"},
       "--cutoff: \"2011-02-30\" is not a calendar date of the form YYYY-MM-DD"},
      {"an edition without rules before the rule's text", {"--edition", "purchase-convert", "--rule2", "x", "a", "b"},
       "--rule2: purchase-convert has no rate identifier rules"},
      {"the rules before the date pattern", {"--edition", "sales-convert", "--rule2", "4", "--date-format", "MM", "a"},
       "--rule2 needs FROM:TO (for example 4:0), not \"4\""},
      {"the date pattern before the paths", {"--edition", "sales-convert", "--date-format", "MM", "a"},
       "--date-format: \"MM\" is not a numeric date pattern with day, month and year (d dd M MM yy yyyy)"},
      {"the paths last", {"--edition", "sales-convert", "--dry-run", "a"}, "SOURCE and DESTINATION are both needed"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TCommandLine line = Parse(row.arguments);
    EXPECT_EQ(line.Action, TAction::UsageError);
    // The whole message is compared, including the list of editions, so a new edition or a changed
    // hint means editing these texts.
    EXPECT_EQ(line.Error, row.error);
  }
}

// The values come from RuleValueFromText, the window's own reading; the texts refused are
// those that would silently read as 0 or otherwise as something the field cannot hold.
TEST(OptionsTest, RateIdentifierTextsUnderTheUsersSeparators) {
  // Each pair is the decimal separator, then the grouping one; an empty second text means no
  // grouping.
  const TNumberSeparators kC{".", ""};
  const TNumberSeparators kEnglish{".", ","};
  // The no-break space takes two bytes in UTF-8, so code that handles separators must not count on
  // one byte for each.
  const TNumberSeparators kPolish{",", "\u00A0"};
  const TNumberSeparators kGerman{",", "."};
  // The same text changes its meaning with the separators. "4,5" is 4.5 where nothing groups, but
  // with a grouping comma it would be 45, so it is refused; "1,000" has three digits after the
  // comma and reads as 1000. German turns this round: "4.5" is refused and "1.000" is 1000. At
  // most two decimals are taken, so "4.51" passes and "4.125" does not.
  const struct {
    const char* name;
    TNumberSeparators separators;
    const char* text;
    bool accepted;
    long double value;  // when accepted
  } rows[] = {
      {"plain", kC, "4", true, 4},
      {"blanks around", kC, "  4 ", true, 4},
      {"empty reads 0", kC, "", true, 0},
      {"lone minus reads 0", kC, "-", true, 0},
      {"negative", kC, "-1", true, -1},
      {"above 255", kC, "300", true, 300},
      {"two decimals", kC, "4.51", true, 4.51L},
      {"comma as decimal point", kC, "4,5", true, 4.5L},
      {"trailing decimal point", kC, "4.", true, 4},
      {"three decimals", kC, "4.125", false, 0},
      {"letters", kC, "abc", false, 0},
      {"exponent", kC, "1e2", false, 0},
      {"plus sign", kC, "+4", false, 0},
      {"tab is no blank", kC, "\t4", false, 0},
      {"grouped thousands", kEnglish, "1,000", true, 1000},
      {"comma groups, so 4,5 is refused rather than read as 45", kEnglish, "4,5", false, 0},
      {"full stop is the decimal point", kEnglish, "4.5", true, 4.5L},
      {"Polish decimal comma", kPolish, "4,5", true, 4.5L},
      {"Polish: a full stop means the comma", kPolish, "4.5", true, 4.5L},
      {"Polish grouping", kPolish, "1\u00A0000,5", true, 1000.5L},
      {"German: the full stop groups", kGerman, "4.5", false, 0},
      {"German grouping", kGerman, "1.000", true, 1000},
      {"German decimal", kGerman, "4,25", true, 4.25L},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The check is tried twice, here on its own and below through the command line, and the two
    // must agree on whether the text is accepted.
    EXPECT_EQ(IsRateIdentifierText(row.text, row.separators, TRateTextSource::Given), row.accepted);
    TUserLocale locale;
    locale.Separators = row.separators;
    // The tested text stands as FROM and the target is a fixed 7, which is valid, so a refusal can
    // only come from FROM. That is also why "300" and "-1" pass in this table: the limit of one
    // byte holds for TO alone.
    const TCommandLine line =
        Parse({"--edition", "transfer-convert", "--rule1", std::string(row.text) + ":7", "a", "b"}, locale);
    // ASSERT rather than EXPECT: when the outcome is the wrong one, the options below hold nothing
    // worth comparing.
    ASSERT_EQ(line.Action, row.accepted ? TAction::Convert : TAction::UsageError) << line.Error;
    if (row.accepted) {
      EXPECT_EQ(line.Options.Inputs.Rule1.FromValue, RuleValueFromText(row.text, row.separators));
      // An exact comparison, which works because reader and literal must both end at the same long
      // double. 4.51 has no exact binary form, so its literal in the table needs the L suffix;
      // without it the value would be rounded to double first.
      EXPECT_EQ(line.Options.Inputs.Rule1.FromValue, row.value);
      EXPECT_EQ(line.Options.Inputs.Rule1.ToValue, 7);
    }
  }
}

// A preview reads SOURCE and writes nothing: the edition may be left out, a destination and
// everything about one is refused.
TEST(OptionsTest, APreviewTakesTheRunsSettingsAndOnlyASource) {
  // A null edition means the preview has to work without one. The third row shows that rules are
  // accepted then, although they are refused once an edition without rule fields is named.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* edition;  // nullptr: none given
  } accepted[] = {
      {"edition left out", {"--preview", "a"}, nullptr},
      {"with an edition", {"--edition", "sales-convert", "--preview", "a"}, "sales-convert"},
      {"rules without an edition", {"--preview", "--rule1", "4:13", "a"}, nullptr},
      {"every setting of a run", {"--preview", "--edition=transfer-convert", "--cutoff=2011-07-01", "--rule1=4:13",
                                  "--rule2=6:14", "--date-format=dd.MM.yyyy", "a"}, "transfer-convert"},
  };
  for (const auto& row : accepted) {
    SCOPED_TRACE(row.name);
    const TCommandLine line = Parse(row.arguments);
    ASSERT_EQ(line.Action, TAction::Preview) << line.Error;
    EXPECT_EQ(line.Options.Source, "a");
    // No destination is an empty text here, which cannot be mistaken for a given one, as an empty
    // path on the command line is refused.
    EXPECT_EQ(line.Options.Destination, "");
    // A null pointer is the expected result in the first branch; in the second it must be ruled
    // out before ProgramName is read.
    if (row.edition == nullptr) {
      EXPECT_EQ(line.Options.Edition, nullptr);
    } else {
      ASSERT_NE(line.Options.Edition, nullptr);
      EXPECT_EQ(line.Options.Edition->ProgramName, row.edition);
    }
  }
  // Index 3 is the row "every setting of a run". A row put in before it shifts the index, and the
  // four checks below would then look at the wrong line.
  const TConvertOptions all = Parse(accepted[3].arguments).Options;
  EXPECT_EQ(all.Inputs.Cutoff, (TCalendarDate{2011, 7, 1}));
  EXPECT_EQ(all.Inputs.Rule1.ToValue, 13);
  EXPECT_EQ(all.Inputs.Rule2.ToValue, 14);
  EXPECT_EQ(all.Inputs.DatePattern.Text(), "dd.MM.yyyy");

  // The messages do not follow the order on the command line: "--dry-run --preview" is still
  // answered with "--preview and --dry-run". --log has no message of its own for a preview and
  // gets the general one about --verify.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* errorPart;
  } refused[] = {
      {"a destination", {"--preview", "a", "b"}, "\"b\" is one too many"},
      {"no source", {"--preview", "--edition", "sales-convert"}, "--preview needs SOURCE"},
      {"empty source", {"--preview", ""}, "empty path"},
      {"--overwrite", {"--preview", "--overwrite", "a"}, "--preview and --overwrite exclude one another"},
      {"--dry-run", {"--dry-run", "--preview", "a"}, "--preview and --dry-run"},
      {"--verify", {"--preview", "--verify", "a"}, "--preview and --verify"},
      {"--summary", {"--preview", "--summary", "a"}, "--preview and --summary"},
      {"--log", {"--preview", "--log", "a"}, "--log goes with --verify only"},
      {"a value", {"--preview=yes", "a"}, "takes no value"},
      {"rules for purchase-convert", {"--preview", "--edition", "purchase-convert", "--rule1", "4:0", "a"},
       "purchase-convert has no rate identifier rules"},
      {"an unknown edition", {"--preview", "--edition", "sales", "a"}, "\"sales\" is no edition"},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.name);
    const TCommandLine line = Parse(row.arguments);
    EXPECT_EQ(line.Action, TAction::UsageError);
    EXPECT_NE(line.Error.find(row.errorPart), std::string::npos) << line.Error;
  }
}

// A scan takes the settings of a run that apply to every edition, and one folder.
TEST(OptionsTest, AScanTakesTheCutoffTheRulesAndOneFolder) {
  // Mixes attached and separate values, and the folder arrives in Source, the field a preview uses
  // for its file.
  const TCommandLine line = Parse({"--scan", "--cutoff=2011-07-01", "--rule1", "4:13", "--rule2=6:14", "dane"});
  ASSERT_EQ(line.Action, TAction::Scan) << line.Error;
  EXPECT_EQ(line.Options.Source, "dane");
  // Stays null because the scan finds the edition file by file; naming one is refused below.
  EXPECT_EQ(line.Options.Edition, nullptr);
  EXPECT_EQ(line.Options.Inputs.Cutoff, (TCalendarDate{2011, 7, 1}));
  EXPECT_EQ(line.Options.Inputs.Rule1.ToValue, 13);
  EXPECT_EQ(line.Options.Inputs.Rule2.ToValue, 14);
  // The folder may also stand before the option, so a path cannot be judged until the action is
  // known.
  EXPECT_EQ(Parse({"dane", "--scan"}).Action, TAction::Scan);

  // Options that make sense for a run or a preview are refused here by name instead of being
  // ignored. The date pattern is among them since the list has one fixed date form, and the last
  // row shows that rules get the same check as in a run.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* errorPart;
  } refused[] = {
      {"no folder", {"--scan"}, "--scan needs FOLDER"},
      {"two folders", {"--scan", "a", "b"}, "\"b\" is one too many"},
      {"an empty folder name", {"--scan", ""}, "empty path"},
      {"an edition", {"--scan", "--edition", "sales-convert", "a"}, "--scan and --edition exclude one another"},
      {"a preview", {"--scan", "--preview", "a"}, "--scan and --preview exclude one another"},
      {"--brief", {"--scan", "--brief", "a"}, "--brief goes with --preview only"},
      {"a destination mode", {"--scan", "--dry-run", "a"}, "--scan and --dry-run exclude one another"},
      {"--summary", {"--summary", "--scan", "a"}, "--scan and --summary exclude one another"},
      {"a date pattern", {"--scan", "--date-format", "dd.MM.yyyy", "a"}, "the list's dates are YYYY-MM-DD"},
      {"a value", {"--scan=yes", "a"}, "takes no value"},
      {"a rule that is no rule", {"--scan", "--rule1", "4", "a"}, "--rule1 needs FROM:TO"},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.name);
    const TCommandLine parsed = Parse(row.arguments);
    EXPECT_EQ(parsed.Action, TAction::UsageError);
    EXPECT_NE(parsed.Error.find(row.errorPart), std::string::npos) << parsed.Error;
  }
}

}  // namespace
}  // namespace tolmar::cli
