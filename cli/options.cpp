// Reading the command line: every mistake is a usage error, found before any file is touched.
#include "cli/options.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <tuple>
#include <vector>

#include "engine/control_pictures.h"

#ifndef TOLMAR_VERSION
// A build that defines TOLMAR_VERSION itself keeps its value; without one, VersionText answers
// "tolmar-convert 0".
#define TOLMAR_VERSION "0"
#endif

namespace tolmar::cli {

namespace {

// The list for the messages about a missing or an unknown edition. The separator goes in front of
// a name and only when something stands there already, so the list neither starts nor ends with a
// comma.
std::string EditionNames() {
  std::string names;
  for (const TEdition& edition : Editions()) {
    if (!names.empty()) names += ", ";
    names += edition.ProgramName;
  }
  return names;
}

// The editions as --edition's line of the usage lists them: "NAME | NAME |", broken where the
// next name would pass the usage's 95 columns, each line in the column of the options' texts.
std::string EditionChoices() {
  // The limit counts the indent too: with 25 columns of indent, 70 are left for the names of a
  // line.
  constexpr std::size_t kWidth = 95;
  // As wide as the column in which UsageText starts the options' texts; the two must change
  // together, or the continuation lines stand out of line with the first.
  constexpr std::string_view kIndent = "                         ";
  std::string text;
  // Starts behind the indent because UsageText has already written "  --edition NAME" and its
  // padding when this text begins; the first line therefore gets no indent of its own.
  std::size_t column = kIndent.size();
  const auto editions = Editions();
  for (std::size_t i = 0; i < editions.size(); ++i) {
    // The bar belongs to the name before it, so a broken line ends with "|" and the width check
    // counts both. The last name has none.
    const std::string choice = std::string(editions[i].ProgramName) + (i + 1 < editions.size() ? " |" : "");
    // The first name of a line is written without a space before it and without a width check, so
    // a name too long for any line still gets one and leaves no empty line behind.
    const bool lineStart = column == kIndent.size();
    // The 1 is the space that would come before the name. At column 80 a choice of 14 characters
    // ends at 95 and stays; one of 15 would end at 96 and moves to the next line.
    if (!lineStart && column + 1 + choice.size() > kWidth) {
      text += "\n" + std::string(kIndent);
      column = kIndent.size();
    } else if (!lineStart) {
      text += ' ';
      ++column;
    }
    text += choice;
    column += choice.size();
  }
  return text;
}

// "purchase-convert has no rules.": the editions whose runs take no rate identifier rules.
std::string EditionsWithoutRules() {
  std::string names;
  // Counts the names so that the verb fits them: one edition gives "A has no rules.", two give "A
  // and B have no rules."
  std::size_t count = 0;
  for (const TEdition& edition : Editions()) {
    if (edition.HasRules) continue;
    names += (count++ == 0 ? "" : " and ") + std::string(edition.ProgramName);
  }
  return names + (count == 1 ? " has" : " have") + " no rules.";
}

// Words of the command line go into the messages through here, since they may hold characters that
// a terminal would obey instead of show.
std::string Quoted(std::string_view text) { return "\"" + ShownVisibly(text) + "\""; }

// A rule as --rule1 and --rule2 take it.
std::string RuleText(const TDefaultRule& rule) { return std::string(rule.FromText) + ":" + std::string(rule.ToText); }

// Exactly one of the two says something: a rule with an empty Error, or no rule and the message to
// show. ReadRules tests Rule to tell them apart.
struct TRuleReading {
  std::optional<TRemapRule> Rule;
  std::string Error;
};

// Splits at the first colon, checks both sides as texts, and only then turns them into numbers;
// "4:0" gives FROM 4 and TO 0. The option's name is passed in only for the messages, so one
// function serves both rules.
TRuleReading ReadRule(std::string_view option, std::string_view text, const TNumberSeparators& separators) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    return {std::nullopt, std::string(option) + " needs FROM:TO (for example 4:0), not " + Quoted(text)};
  }
  const std::string_view from = text.substr(0, colon);
  // Everything after the first colon is TO, including a second colon: "4:0:1" is checked with
  // "0:1" as its TO. With nothing after the colon TO is an empty text, which the usage lets stand
  // for 0.
  const std::string_view to = text.substr(colon + 1);
  // FROM is checked before TO, so with two bad sides the message names FROM.
  for (std::string_view part : {from, to}) {
    // A text that is no such number would silently read as 0: refused rather than guessed.
    if (!IsRateIdentifierText(part, separators, TRateTextSource::Given)) {
      return {std::nullopt, std::string(option) + ": " + Quoted(part) +
                                " is not a rate identifier (a number with at most two decimals)"};
    }
  }
  // Both texts have passed the check above, which this conversion needs. The user's separators
  // decide how the decimals are read, here as in the check.
  const TRemapRule rule{RuleValueFromText(from, separators), RuleValueFromText(to, separators)};
  // Stored as it stands, an identifier outside one byte would wrap (300 becomes 44) in every item.
  if (!IsStorableRuleTarget(rule.ToValue)) {
    // Only TO is held to this range: it is what gets stored in an item, while FROM is not written
    // anywhere. The message quotes the text as typed, not the number made of it.
    return {std::nullopt, std::string(option) + ": TO " + Quoted(to) + " is not a rate identifier from " +
                              std::to_string(kLowestRuleTarget) + " to " + std::to_string(kHighestRuleTarget) +
                              " (rounded to a whole number, a half to the even one)"};
  }
  return {rule, {}};
}

// What the words of a command line say, read but not yet checked.
struct TArguments {
  // nullopt means the option was not given. An option given with an empty value, as in
  // "--cutoff=", holds an empty text and goes through the checks like any other value.
  std::optional<std::string> Edition, Cutoff, Rule1, Rule2, DatePattern;
  std::optional<std::string> Mode;  // the option that chose the destination mode
  bool Summary = false;
  bool Log = false;
  bool Preview = false;
  bool Brief = false;
  bool Scan = false;
  // The words that are no options, in their order; ReadPaths decides by position which is SOURCE,
  // DESTINATION or FOLDER.
  std::vector<std::string> Paths;
};

// The options: a switch, one of the destination modes that exclude one another, or an option
// with a value (attached with "=" or the next argument).
struct TOptionSpec {
  // The kind decides how ReadArguments treats a word: a Switch sets its flag, a Mode stores its
  // own name in TArguments::Mode, and a Value fills its text.
  enum class TKind { Switch, Mode, Value };
  std::string_view Name;
  TKind Kind;
  // Members of TArguments, not addresses, so that the table can be constexpr and serve any
  // TArguments. ReadArguments uses Switch or Value according to Kind without testing for null: a
  // row of either kind must name its member, while a Mode row needs none.
  bool TArguments::*Switch = nullptr;
  std::optional<std::string> TArguments::*Value = nullptr;
};

// A new option needs its row here, its member in TArguments and its name in the binding at the top
// of CheckCombination. --help, -h and --version have no row because ParseCommandLine answers them
// before the words are read.
constexpr TOptionSpec kOptions[] = {
    {"--edition", TOptionSpec::TKind::Value, nullptr, &TArguments::Edition},
    {"--cutoff", TOptionSpec::TKind::Value, nullptr, &TArguments::Cutoff},
    {"--rule1", TOptionSpec::TKind::Value, nullptr, &TArguments::Rule1},
    {"--rule2", TOptionSpec::TKind::Value, nullptr, &TArguments::Rule2},
    {"--date-format", TOptionSpec::TKind::Value, nullptr, &TArguments::DatePattern},
    {"--overwrite", TOptionSpec::TKind::Mode},
    {"--dry-run", TOptionSpec::TKind::Mode},
    {"--verify", TOptionSpec::TKind::Mode},
    {"--summary", TOptionSpec::TKind::Switch, &TArguments::Summary},
    {"--log", TOptionSpec::TKind::Switch, &TArguments::Log},
    {"--preview", TOptionSpec::TKind::Switch, &TArguments::Preview},
    {"--brief", TOptionSpec::TKind::Switch, &TArguments::Brief},
    {"--scan", TOptionSpec::TKind::Switch, &TArguments::Scan},
};

// Names must match in full: "--over" does not stand for "--overwrite". The pointer leads into the
// constant table, so it stays valid for the whole run.
const TOptionSpec* FindOption(std::string_view name) {
  for (const TOptionSpec& option : kOptions) {
    if (option.Name == name) return &option;
  }
  return nullptr;
}

// Reads the words into arguments; what is wrong with how an option is written, or nullopt.
std::optional<std::string> ReadArguments(std::span<const std::string> words, TArguments& arguments) {
  bool optionsEnded = false;
  // The index is needed because an option may take the word after it, which moves i on within the
  // body.
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // An empty word counts as a path here as well; it is collected like the others and refused by
    // ReadPaths, which can say what it should have named.
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      arguments.Paths.push_back(word);  // "-" alone is a file name like any other
      continue;
    }
    // Only the first "--" that stands as an option ends the options. A later one is caught by the
    // test above and becomes a path, so a file of that name can still be given.
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    // The first "=" parts name and value: "--date-format=d=M=yyyy" gives the pattern "d=M=yyyy".
    // Without one, equals is npos and substr takes the whole word as the name.
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    // Keeps "no value attached" apart from "an empty value attached": "--cutoff" looks to the next
    // word, while "--cutoff=" has its value already, an empty one.
    const std::optional<std::string> attached =
        equals == std::string::npos ? std::nullopt : std::optional<std::string>(word.substr(equals + 1));

    if (name == "--help" || name == "-h" || name == "--version") {
      return name + " takes no value";  // a bare one was answered before
    }
    const TOptionSpec* option = FindOption(name);
    // The name is quoted here because it is whatever the user typed. The messages below can show
    // it as it is, since it has matched a name of the table.
    if (option == nullptr) return "unknown option " + Quoted(name);
    switch (option->Kind) {
      case TOptionSpec::TKind::Switch:
        if (attached) return name + " takes no value";
        // Setting a flag again changes nothing, so a repeated switch is accepted, unlike a
        // repeated value.
        arguments.*option->Switch = true;
        break;
      case TOptionSpec::TKind::Mode:
        if (attached) return name + " takes no value";
        // The same mode twice is harmless and accepted; two different ones are refused with both
        // names, the earlier one first.
        if (arguments.Mode && *arguments.Mode != name) return *arguments.Mode + " and " + name + " exclude one another";
        arguments.Mode = name;
        break;
      case TOptionSpec::TKind::Value: {
        std::optional<std::string>& slot = arguments.*option->Value;
        // Refused even when both values are equal. The test comes before the next word is taken,
        // so the message is about the repetition and not about a missing value.
        if (slot) return name + " is given twice";
        if (attached) {
          slot = *attached;
        } else if (i + 1 < words.size()) {
          // The next word is taken as it is, even if it starts with "-", and the increment keeps
          // the loop from reading it again: "--rule1 4:0 a.dat" leaves only "a.dat" as a path.
          slot = words[++i];
        } else {
          return name + " needs a value";
        }
        break;
      }
    }
  }
  return std::nullopt;
}

// What is wrong with the options, or nullopt when nothing is.
using TUsageError = std::optional<std::string>;

// Options that exclude one another or go only with another, and the one option a run needs.
TUsageError CheckCombination(const TArguments& arguments) {
  // The names are bound by position, in the order in which TArguments declares its members.
  // Several neighbours share a type, so swapping two members there without swapping the names here
  // would still compile and make the checks test the wrong option.
  const auto& [edition, cutoff, rule1, rule2, datePattern, mode, summary, log, preview, brief, scan, paths] = arguments;
  // A scan finds each file's edition itself, writes nothing and lists dates in one form for scripts.
  if (scan && preview) return "--scan and --preview exclude one another";
  // The cut-off and the rules are missing from these refusals on purpose: a scan takes them, to
  // say what a run with them would do.
  if (scan && edition) return "--scan and --edition exclude one another: the scan finds each file's edition";
  if (scan && mode) return "--scan and " + *mode + " exclude one another";
  if (scan && summary) return "--scan and --summary exclude one another";
  if (scan && datePattern) return "--scan and --date-format exclude one another: the list's dates are YYYY-MM-DD";
  // A preview writes nothing, so nothing that concerns a destination goes with it.
  if (preview && mode) return "--preview and " + *mode + " exclude one another";
  // Edition, cut-off, rules and date pattern remain allowed with a preview.
  if (preview && summary) return "--preview and --summary exclude one another";
  // The program's name alone answers which edition the file is, so nothing that chooses one goes with it.
  if (brief && !preview) return "--brief goes with --preview only";
  // Brief implies a preview from here on, because the check above has returned otherwise.
  if (brief && edition) return "--brief and --edition exclude one another: --preview --brief names the edition";
  // The other runs always write their log; a comparison only when asked, as its verdict is one line.
  if (log && mode != "--verify") return "--log goes with --verify only: the other runs always write the log";
  // Only a run must know its edition: a preview without one compares all the layouts, and a scan
  // finds the edition per file. It is the last check, so a wrong combination is reported before
  // the missing edition.
  if (!edition && !preview && !scan) return "--edition is missing (one of: " + EditionNames() + ")";
  return std::nullopt;
}

// Edition stays null when none is given, which CheckCombination has let through only for a preview
// or a scan.
TUsageError ReadEdition(const std::optional<std::string>& edition, TConvertOptions& options) {
  if (!edition) return std::nullopt;
  options.Edition = FindEdition(*edition);
  // A null Edition would otherwise mean "none given", so an unknown name has to end the reading
  // here.
  if (options.Edition == nullptr) return "--edition: " + Quoted(*edition) + " is no edition (one of: " + EditionNames() + ")";
  return std::nullopt;
}

TUsageError ReadCutoff(const std::optional<std::string>& cutoff, TConvertOptions& options) {
  // Without the option Inputs.Cutoff keeps the value it was made with. The same holds for the two
  // rules in ReadRules.
  if (!cutoff) return std::nullopt;
  const auto date = ParseIsoDate(*cutoff);
  if (!date) return "--cutoff: " + Quoted(*cutoff) + " is not a calendar date of the form YYYY-MM-DD";
  options.Inputs.Cutoff = *date;
  return std::nullopt;
}

// The rules, after the edition: an edition without rules takes none.
TUsageError ReadRules(const std::optional<std::string>& rule1, const std::optional<std::string>& rule2,
                      const TNumberSeparators& separators, TConvertOptions& options) {
  // With no edition, as in a scan, there is nothing to hold against the rules, so they are read.
  // When both rules are given, the message names --rule1.
  if ((rule1 || rule2) && options.Edition != nullptr && !options.Edition->HasRules) {
    return std::string(rule1 ? "--rule1" : "--rule2") + ": " + std::string(options.Edition->ProgramName) +
           " has no rate identifier rules";
  }
  // The tuple holds pointers, so the copies made for the loop still lead to the caller's texts and
  // to the rules in options, and the assignment at the end of the body reaches the run's inputs.
  for (auto [option, text, rule] : {std::tuple{"--rule1", &rule1, &options.Inputs.Rule1},
                                    std::tuple{"--rule2", &rule2, &options.Inputs.Rule2}}) {
    // text points to an optional: one star gives the optional, tested here for "given", and two
    // give the text itself.
    if (!*text) continue;
    TRuleReading reading = ReadRule(option, **text, separators);
    if (!reading.Rule) return reading.Error;
    *rule = *reading.Rule;
  }
  return std::nullopt;
}

// Every record is one line of the log: a date that breaks it, drives the terminal or turns the
// line around is refused, and the refusal shows it without obeying it.
TUsageError UnshowableDatePattern(const std::string& datePattern) {
  const auto unshowable = FirstUnshowable(datePattern);
  // nullopt here only says that the text can be shown; whether it is a date pattern is for
  // TDatePattern::Parse to tell.
  if (!unshowable) return std::nullopt;
  const std::string quoted = Quoted(ShownVisibly(datePattern));
  // One message per kind, since the user has to look for something different each time: a byte
  // position for broken UTF-8, where there is no code point to name, and the name of the code
  // point for the others.
  switch (unshowable->Kind) {
    case TUnshowable::TKind::NotUtf8:
      // Offset counts from 0 and the message from 1: a fault in the very first byte is "byte 1".
      return "--date-format: " + quoted + " is not valid UTF-8 (byte " + std::to_string(unshowable->Offset + 1) + ")";
    case TUnshowable::TKind::Control:
      return "--date-format: " + quoted + " holds a control character (" + CodePointName(unshowable->CodePoint) +
             "); the log has one line per record";
    case TUnshowable::TKind::Format:
      return "--date-format: " + quoted + " holds a format character (" + CodePointName(unshowable->CodePoint) +
             "), which changes how a line reads";
    case TUnshowable::TKind::Separator:
      return "--date-format: " + quoted + " holds a line or paragraph separator (" +
             CodePointName(unshowable->CodePoint) + "); the log has one line per record";
  }
  // Each case above returns, so only a Kind outside the four gets here; a new kind needs its own
  // case.
  assert(false && "every kind of unshowable text has its message");
  return std::nullopt;
}

// The log's date pattern: the user's short date format unless one is given.
TUsageError ReadDatePattern(const std::optional<std::string>& datePattern, const TUserLocale& locale,
                            TConvertOptions& options) {
  // Set before the option is looked at, so the default stands with DatePatternGiven left false.
  // Later code can tell by that flag whether the user chose the pattern, even if it equals the
  // default.
  options.Inputs.DatePattern = locale.ShortDate;
  if (!datePattern) return std::nullopt;
  // Comes before the parsing so that a pattern with, say, a control character is refused for that
  // character and not with the general message about numeric patterns.
  if (TUsageError unshowable = UnshowableDatePattern(*datePattern)) return unshowable;
  const auto pattern = TDatePattern::Parse(*datePattern);
  if (!pattern) {
    return "--date-format: " + Quoted(*datePattern) +
           " is not a numeric date pattern with day, month and year (d dd M MM yy yyyy)";
  }
  options.Inputs.DatePattern = *pattern;
  options.Inputs.DatePatternGiven = true;
  return std::nullopt;
}

// Cannot fail: what could be wrong with these was found by CheckCombination. Scan and Preview are
// not copied, because CheckArguments turns them into the Action.
void ReadSwitches(const TArguments& arguments, TConvertOptions& options) {
  // Mode is an optional, and an empty one is equal to none of the three names, so without a mode
  // option the destination keeps TDestinationMode::Create.
  if (arguments.Mode == "--overwrite") options.Mode = TDestinationMode::Overwrite;
  if (arguments.Mode == "--dry-run") options.Mode = TDestinationMode::DryRun;
  if (arguments.Mode == "--verify") options.Mode = TDestinationMode::Verify;
  options.Summary = arguments.Summary;
  options.Log = arguments.Log;
  options.Brief = arguments.Brief;
}

// FOLDER alone for a scan, SOURCE alone for a preview, SOURCE and DESTINATION for a run; none may be empty.
TUsageError ReadPaths(const std::vector<std::string>& paths, bool preview, bool scan, TConvertOptions& options) {
  // Scan and preview cannot both be set here, as CheckCombination refuses the pair; the order of
  // the two branches has no meaning.
  if (scan) {
    if (paths.empty()) return "--scan needs FOLDER";
    // Names the first path that is too many: with "a b c", where one is allowed, it shows "b".
    if (paths.size() > 1) return "--scan reads one FOLDER; " + Quoted(paths[1]) + " is one too many";
    options.Source = paths[0];
    // An empty path gets here through an empty word, which ReadArguments collects like any other
    // path.
    if (options.Source.empty()) return "an empty path names no folder";
    return std::nullopt;
  }
  if (preview) {
    if (paths.empty()) return "--preview needs SOURCE";
    // Says outright that nothing is written, since a second path is most likely meant as a
    // DESTINATION. Destination itself stays empty.
    if (paths.size() > 1) return "--preview reads SOURCE only and writes nothing; " + Quoted(paths[1]) + " is one too many";
    options.Source = paths[0];
    if (options.Source.empty()) return "an empty path names no file";
    return std::nullopt;
  }
  if (paths.size() < 2) return "SOURCE and DESTINATION are both needed";
  // The third path is shown, the first one without a role.
  if (paths.size() > 2) return "one SOURCE and one DESTINATION only; " + Quoted(paths[2]) + " is one too many";
  options.Source = paths[0];
  options.Destination = paths[1];
  if (options.Source.empty() || options.Destination.empty()) return "an empty path names no file";
  return std::nullopt;
}

// The options' values, read in this order; the first thing wrong ends the reading.
TUsageError ReadOptions(const TArguments& arguments, const TUserLocale& locale, TConvertOptions& options) {
  // The combination comes first, so the later steps can rely on it, for example on a null edition
  // meaning a preview or a scan.
  if (TUsageError error = CheckCombination(arguments)) return error;
  if (TUsageError error = ReadEdition(arguments.Edition, options)) return error;
  if (TUsageError error = ReadCutoff(arguments.Cutoff, options)) return error;
  // Must follow ReadEdition: it looks at options.Edition to see whether the edition takes rules.
  // Read earlier, the pointer would still be null and rules for an edition without them would
  // pass.
  if (TUsageError error = ReadRules(arguments.Rule1, arguments.Rule2, locale.Separators, options)) return error;
  if (TUsageError error = ReadDatePattern(arguments.DatePattern, locale, options)) return error;
  ReadSwitches(arguments, options);
  // The paths come last, so a wrong option is reported before a missing path.
  return ReadPaths(arguments.Paths, arguments.Preview, arguments.Scan, options);
}

// What the options mean, checked: the options of the command, or what is wrong with them.
TCommandLine CheckArguments(const TArguments& arguments, const TUserLocale& locale) {
  TCommandLine result;
  // The options are filled in place, so after an error they hold what was read up to it; with
  // UsageError only Error counts.
  if (TUsageError error = ReadOptions(arguments, locale, result.Options)) {
    result.Action = TCommandLine::TAction::UsageError;
    result.Error = std::move(*error);
    return result;
  }
  // Convert covers all the destination modes, --dry-run and --verify included; which of them
  // applies is in Options.Mode.
  result.Action = arguments.Scan      ? TCommandLine::TAction::Scan
                  : arguments.Preview ? TCommandLine::TAction::Preview
                                      : TCommandLine::TAction::Convert;
  return result;
}

}  // namespace

TCommandLine ParseCommandLine(std::span<const std::string> arguments, const TUserLocale& locale) {
  // --help and --version answer whatever else the line holds.
  for (const std::string& argument : arguments) {
    // After "--" the words are paths, so "-- --help" names a file called "--help" and asks for no
    // help.
    if (argument == "--") break;
    // Looks at every word before "--" without regard to its role, so "--edition --help" shows the
    // help as well and does not look for an edition of that name.
    if (argument == "--help" || argument == "-h") return {TCommandLine::TAction::Help, {}, {}};
    if (argument == "--version") return {TCommandLine::TAction::Version, {}, {}};
  }
  TArguments read;
  // Only the reading of the words ends here with an error of its own; CheckArguments builds the
  // result for everything later.
  if (auto error = ReadArguments(arguments, read)) return {TCommandLine::TAction::UsageError, {}, std::move(*error)};
  return CheckArguments(read, locale);
}

// The defaults it names are the engine's, the values a run starts from.
std::string UsageText() {
  // The text is raw pieces joined with computed ones. A piece that opens with R"() begins with a
  // real ")", which closes the "(default " of the piece before it. The blanks count:
  // EditionChoices continues the line of --edition and relies on the column it starts in, and the
  // line before EditionsWithoutRules ends in the same column.
  return std::string(R"(Usage: tolmar-convert --edition NAME [--cutoff YYYY-MM-DD] [--rule1 FROM:TO] [--rule2 FROM:TO]
                      [--date-format PATTERN] [--overwrite | --dry-run | --verify [--log]]
                      [--summary] SOURCE DESTINATION
       tolmar-convert --preview [--edition NAME] [--cutoff YYYY-MM-DD] [--rule1 FROM:TO]
                      [--rule2 FROM:TO] [--date-format PATTERN] SOURCE
       tolmar-convert --preview --brief SOURCE
       tolmar-convert --scan [--cutoff YYYY-MM-DD] [--rule1 FROM:TO] [--rule2 FROM:TO] FOLDER

Converts one Tolmar document file into a new file exactly as the window program NAME does:
records dated before the cut-off date are copied unchanged, later ones are converted.
SOURCE is never changed.

  --edition NAME         )" +
         EditionChoices() + R"(
  --cutoff YYYY-MM-DD    the first day whose records are converted (default )") +
         PackedDateText(PackDate(kDefaultCutoffDate), TDatePattern::Iso()) + R"()
  --rule1 FROM:TO        item rate identifier FROM becomes TO (default )" +
         RuleText(kDefaultRule1) + R"()
  --rule2 FROM:TO        applied after rule 1, to what it left (default )" +
         RuleText(kDefaultRule2) + R"()
                         Both in your number notation, at most two decimals; an empty side
                         reads as 0. TO must round to an identifier from 0 to 255.
                         )" +
         EditionsWithoutRules() + R"(
  --date-format PATTERN  the date in the log: d dd M MM yy yyyy and other characters as they
                         stand (default: your short date format)
  --overwrite            replace DESTINATION if it exists (without it the run is refused)
  --dry-run              every check and step, the same log and notices, but no DESTINATION
                         is created or changed; it fails where creating DESTINATION would
                         (a missing folder, a folder that may not be written)
  --verify               compare the existing DESTINATION with what this run would write and
                         name the first record (counted from 1) and byte (counted from 0 in the
                         record) that differ; DESTINATION is never changed. The verdict is
                         one line on standard error; no log is written unless --log is given
  --log                  with --verify: write the run's log to standard output as well
  --summary              at the end, the counts of the run on standard error
  --preview              read SOURCE only, write nothing, and report on standard output:
                         without --edition, which editions' record layouts the file fits,
                         best first; with it, the records, the range of dates, how many the
                         cut-off copies and converts, the first record whose date would stop
                         the run, the item rate identifiers and what the rules make of them,
                         and in purchase registers the VAT rates of the summaries and the
                         "Error" notices a run would show, with their document numbers
  --brief                with --preview and without --edition: only the name of the program
                         the file belongs to, for scripts; nothing and status 3 when no
                         edition fits it with confidence
  --scan                 read every regular file of FOLDER and of its subfolders two levels
                         deep, write nothing, and list on standard output which program each
                         belongs to and what a run of it would do: after a header line that
                         starts with "#", one line per file, its columns separated by tabs:
                         name (within FOLDER), program (or -), certainty (sure, alike: two
                         layouts fit alike, untold: no record tells, none), size, records,
                         trailing bytes, first and last date (YYYY-MM-DD), records the
                         cut-off copies and converts, the record that would stop the run
                         and why, or why the file could not be read (- where there is
                         nothing). Pipes, devices, sockets and links that lead outside FOLDER
                         or nowhere are passed over unopened; FOLDER may be one regular file
  --help, --version

Standard output carries the log, one line per record (with --preview, the report; with
--verify, nothing unless --log asks for the log). Standard
error carries the notices, the checks' messages and a failure, one line each; a line about a
file names it first, as in "tolmar-convert: ZAKUPY.DAT: record 1: Invalid argument to date
encode." On a terminal, standard error also shows a progress line, such as 1234 of 5000
records (24%), once a run or a preview has gone on for a moment; it is erased before any other
text, and never written when standard error is a file or a pipe.

SOURCE must be a regular file, and DESTINATION one or nothing yet: pipes, devices and folders
are refused. --dry-run, --verify and --preview open SOURCE for reading only. Without
--overwrite, a DESTINATION that another program creates meanwhile is left alone. A run locks
SOURCE for reading and DESTINATION for writing against the other runs of these tools (not
against other programs): a run that would write a file another run reads or writes, or read
one another run writes, is refused. Standard output and standard error may not be SOURCE or
DESTINATION. What is opened is checked, not the name: a name given meanwhile to a pipe, a
device or another file is refused as the check refuses it, with nothing written. SIGKILL and
a power loss cannot be caught: DESTINATION then ends anywhere, possibly inside a record.

Exit status: 0 the run ended normally (--verify: the files are identical); 1 a failure ended
the run; 2 refused, nothing written (a usage error, a failed check, a file another run
holds); 3 --verify found a difference; 4 the run ended normally, but its log could not be
written to standard output (the run goes on without it: a closed pipe, a full disk); 128+N
interrupted by signal N (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, SIGXCPU, the real-time signals): stopped between
two records, DESTINATION holds the whole records written so far; one line on standard error
says so, and how much of the log got out. --preview: 0 the report was made, 1 SOURCE could not
be read, 2 refused (a usage error, a SOURCE that is no regular file or is the file
standard output or standard error writes to), 3 --brief: no edition fits with confidence.
--scan: 0 the list was made (a file that could not be read is listed with the reason), 1
FOLDER could not be listed or the list not written, 2 a usage error, 128+N interrupted by
signal N: the list holds the files checked until then.
)";
}

// The name is a string_view, which cannot be joined with "+", hence the copy into a string.
std::string VersionText() { return std::string(kProgramName) + " " + TOLMAR_VERSION; }

}  // namespace tolmar::cli
