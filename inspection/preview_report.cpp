// The preview's reports: what the layouts' fit and a watched run found, one line per element, in
// the words of one catalogue (English as written here, or inspection/po/pl.po).
#include "inspection/preview.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <locale>
#include <sstream>

#include "inspection/catalogue_table.h"
#include "inspection/report_texts.h"
#include "engine/run_error.h"

namespace tolmar::inspection {

namespace {

// The report's words: each line is one text of the catalogue with its values filled in.
class TWords {
 public:
  // Keeps a reference, not a copy: the catalogue must outlive this object. Within this file that
  // holds, as each TWords is a local of a function that was handed the catalogue.
  explicit TWords(const ITextCatalogue& texts) : texts_(texts) {}

  // The English text is itself the key of the lookup, so a wording changed at a call must change
  // in inspection/po/pl.po too, or the Polish report no longer finds its line. The names in braces
  // must match the placeholders listed beside them.
  std::string operator()(std::string_view msgid, std::initializer_list<TPlaceholder> values = {}) const {
    return FillPlaceholders(texts_.Text(msgid), values);
  }
  // A text worded for a count: {count} is the count itself.
  std::string Counted(std::string_view one, std::string_view many, std::uint64_t count,
                      std::initializer_list<TPlaceholder> values = {}) const {
    // The initializer list cannot grow, so its values are copied to a vector and {count} is added
    // last. Callers therefore leave {count} out of their own values. The same number chooses the
    // wording and fills the placeholder, so the two cannot disagree.
    std::vector<TPlaceholder> all(values);
    all.emplace_back("count", Count(count));
    return FillPlaceholders(texts_.Plural(one, many, count), all);
  }

 private:
  const ITextCatalogue& texts_;
};

// The pattern of the report's own dates: the one given, or the catalogue's; English has none and
// writes them as the log does.
constexpr std::string_view kReportDatePattern = "the report's dates as the log writes them";

// A pattern the user gave wins over the language. Otherwise the catalogue's pattern is taken, and
// the one in the inputs serves both where the catalogue has none and where its text does not
// parse, so a bad entry costs the language's date form but not the report.
TDatePattern ReportDatePattern(const TRunInputs& inputs, const ITextCatalogue& texts) {
  if (inputs.DatePatternGiven) return inputs.DatePattern;
  const std::string pattern = texts.Text(kReportDatePattern);
  // A catalogue without an entry gives the key back unchanged. Getting the key itself therefore
  // means "no pattern here", which is how English falls through to the inputs' pattern.
  if (pattern == kReportDatePattern) return inputs.DatePattern;
  return TDatePattern::Parse(pattern).value_or(inputs.DatePattern);
}

// A rule value as plain as it can be written: 4, 8.5, 1e+20.
std::string RuleValueText(TExtended value) {
  std::ostringstream out;
  // Without the classic locale, a global locale set elsewhere in the program could put in a
  // decimal comma or group the digits, and 8.5 would no longer read as a rule value is written.
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

std::string RuleText(const TRemapRule& rule) {
  return RuleValueText(rule.FromValue) + ":" + RuleValueText(rule.ToValue);
}

// The byte count chooses between "byte" and "bytes", so the file's size goes in as the count and
// not as a value of its own.
std::string SourceLine(const TWords& say, const std::string& source, std::uint64_t fileSize) {
  return say.Counted("source: {source}, {count} byte", "source: {source}, {count} bytes", fileSize,
                     {{"source", Named(source)}});
}

std::string SizeText(const TWords& say, const TLayoutFit& fit) {
  const std::size_t recordSize = fit.Edition->Profile->RecordSize;
  // Here {count} is the size of one record in this layout, not the size of the file, which
  // SourceLine has told already.
  if (fit.Records == 0) {
    return say.Counted("smaller than one record of {count} byte", "smaller than one record of {count} bytes",
                       recordSize);
  }
  // Two numbers in this line need their own singular and plural, but one text can be worded for
  // one count only. The number of records is worded first and put in as a value. A file of 250
  // bytes with records of 100 gives "2 records of 100 bytes, trailing bytes 50".
  return say.Counted("{records} of {count} byte, trailing bytes {trailing}",
                     "{records} of {count} bytes, trailing bytes {trailing}", recordSize,
                     {{"records", say.Counted("{count} record", "{count} records", fit.Records)},
                      {"trailing", Count(fit.TrailingBytes)}});
}

std::string FitLine(const TWords& say, const TLayoutFit& fit) {
  const std::string edition(fit.Edition->ProgramName);
  std::string line =
      "  " + (fit.Fits()
                  ? say("{edition}: fits, {size}", {{"edition", edition}, {"size", SizeText(say, fit)}})
                  : say("{edition}: does not fit, {size}", {{"edition", edition}, {"size", SizeText(say, fit)}}));
  // Nothing was examined when the file is shorter than one record of this layout, or when fewer
  // bytes than that could be read from its start. The counts would all be 0 and say nothing.
  if (fit.Examined == 0) return line;
  // The three date counts add up to the records examined, as FitOf puts each record in exactly one
  // of them. The numbers too long are counted apart, so one record can appear both there and under
  // a date count.
  line +=
      say("; {examined}: dates plausible {plausible}, none {none}, not plausible {implausible}; numbers longer "
          "than their field {long}",
          {{"examined", say.Counted("the one record", "first {count} records", fit.Examined)},
           {"plausible", Count(fit.DatesPlausible)},
           {"none", Count(fit.DatesNone)},
           {"implausible", Count(fit.DatesImplausible)},
           {"long", Count(fit.NumbersTooLong)}});
  // These are counts of identifiers, not of records: a record has one for each of its item places.
  // A layout without items has none, and "0 of 0" would look like a finding.
  if (fit.ItemIds > 0) {
    line += say("; item rate identifiers usual {usual} of {all}",
                {{"usual", Count(fit.ItemIdsUsual)}, {"all", Count(fit.ItemIds)}});
  }
  return line;
}

// Declared ahead because AddVatLines calls AddUncarriedLines, and that calls the list, before
// either is defined. The signatures must stay equal to the definitions below, or the calls refer
// to functions that are never defined.
std::string UncarriedVatEntriesList(std::span<const TUncarriedVatEntry> entries, const ITextCatalogue& texts);
void AddUncarriedLines(std::vector<std::string>& lines, const TWords& say, const TEditionPreview& preview,
                       const TDatePattern& dates, const ITextCatalogue& texts);

std::string RateLine(const TWords& say, std::int64_t rate, const TEditionPreview::TRateEntries& row) {
  const std::string rateText = std::to_string(rate), entries = Count(row.Entries);
  // The switch names each kind and has no default, so that a compiler can warn when a kind is
  // added. Slot is read for Placed alone, where it is also the index into kSlotPlan; for the other
  // kinds it need not mean anything.
  switch (row.Kind) {
    case TVatSumEntryPlacement::TKind::Placed:
      return say("{rate}%: entries {entries}, to slot {slot} (rate identifier {id})",
                 {{"rate", rateText},
                  {"entries", entries},
                  {"slot", Count(row.Slot)},
                  {"id", Count(kSlotPlan[row.Slot].RateId)}});
    case TVatSumEntryPlacement::TKind::Dropped:
      return say("{rate}%: entries {entries}, left out without a notice", {{"rate", rateText}, {"entries", entries}});
    case TVatSumEntryPlacement::TKind::Reported:
      return say("{rate}%: entries {entries}, left out with an \"Error\" notice",
                 {{"rate", rateText}, {"entries", entries}});
    case TVatSumEntryPlacement::TKind::Skipped:
      break;
  }
  return say("{rate}%: entries {entries}, skipped", {{"rate", rateText}, {"entries", entries}});
}

// Ends in one of three ways: one line for an edition without item identifiers, one line for each
// rule the converters refuse, or the table of identifiers with what each becomes. The table comes
// only after both rules have passed.
void AddItemLines(std::vector<std::string>& lines, const TWords& say, const TPreviewedRun& previewed,
                  const TEditionPreview& preview) {
  const TEdition& edition = *previewed.Edition;
  if (!edition.Profile->HasItemRateIds()) {
    lines.push_back(say("item rate identifiers: {edition} has no rules and leaves them as they are",
                        {{"edition", std::string(edition.ProgramName)}}));
    return;
  }
  // The converters refuse a rule that would write a wrapped identifier: what the run would make
  // of the items is then no conversion anyone gets.
  bool refused = false;
  // Both rules are looked at before the return below, so a user with two refused rules reads of
  // both at once. The pairs hold pointers, which spares copying the rules.
  for (const auto& [number, rule] : {std::pair{1, &previewed.Inputs.Rule1}, std::pair{2, &previewed.Inputs.Rule2}}) {
    if (IsStorableRuleTarget(rule->ToValue)) continue;
    refused = true;
    lines.push_back(say("rule {number} ({rule}): TO does not round to a rate identifier from 0 to 255; the converters "
                        "refuse this rule and convert nothing",
                        {{"number", std::to_string(number)}, {"rule", RuleText(*rule)}}));
  }
  if (refused) return;
  lines.push_back(say("item rate identifiers in the records to convert (rule 1 {rule1}, then rule 2 {rule2}):",
                      {{"rule1", RuleText(previewed.Inputs.Rule1)}, {"rule2", RuleText(previewed.Inputs.Rule2)}}));
  bool any = false;
  // The index is the identifier itself, so the lines come in ascending order from 0 to 255, and
  // identifiers no item holds are left out. With 12 items of identifier 3 that the run stores as
  // 5, the line reads "3: items 12, becomes 5".
  for (std::size_t id = 0; id < preview.ItemIdCounts.size(); ++id) {
    const std::uint64_t count = preview.ItemIdCounts[id];
    if (count == 0) continue;
    any = true;
    const std::uint8_t becomes = preview.ItemIdBecomes[id];
    lines.push_back("  " + (becomes == id
                                ? say("{id}: items {items}, stays {id}", {{"id", Count(id)}, {"items", Count(count)}})
                                : say("{id}: items {items}, becomes {becomes}",
                                      {{"id", Count(id)}, {"items", Count(count)}, {"becomes", Count(becomes)}})));
  }
  if (!any) lines.push_back("  " + say("none: no record is converted"));
}

// The slot plan's row that takes a source slot whatever its rate.
std::string CarriedSlotLine(const TWords& say) {
  // Stops at the first row of the plan that has a carried source slot, so one line is written at
  // most. The loop index is the slot written to, the row's value the slot read from. The result is
  // empty when no row has one.
  for (std::size_t slot = 0; slot < kVatSummarySlots; ++slot) {
    if (const auto carried = kSlotPlan[slot].CarriedSourceSlot) {
      return "  " + say("slot {slot} of each summary also goes to slot {to} as it is",
                        {{"slot", Count(*carried)}, {"to", Count(slot)}});
    }
  }
  return {};
}

void AddVatLines(std::vector<std::string>& lines, const TWords& say, const TEditionPreview& preview,
                 const TDatePattern& dates, const ITextCatalogue& texts) {
  lines.push_back(say("VAT summaries of the records to convert, entries of slots 0 to 5 by computed rate:"));
  // Rates is an ordered map, so the lines go from the lowest rate to the highest, negative ones
  // first.
  for (const auto& [rate, row] : preview.Rates) lines.push_back("  " + RateLine(say, rate, row));
  if (preview.EntriesOfOtherRates > 0) {
    lines.push_back("  " + say("other rates: entries {entries}, left out with an \"Error\" notice",
                               {{"entries", Count(preview.EntriesOfOtherRates)}}));
  }
  if (preview.EntriesWithoutRate > 0) {
    lines.push_back("  " + say("no rate (net amount rounds to 0): entries {entries}, skipped",
                               {{"entries", Count(preview.EntriesWithoutRate)}}));
  }
  // The three places together hold whatever entries were counted, so only when all are empty was
  // there no summary to look at. The line on the carried slot would then describe something that
  // did not happen, and is left out.
  if (preview.Rates.empty() && preview.EntriesOfOtherRates == 0 && preview.EntriesWithoutRate == 0) {
    lines.push_back("  " + say("none: no record is converted"));
  } else {
    lines.push_back(CarriedSlotLine(say));
  }
  lines.push_back(say("\"Error\" notices {notices}", {{"notices", Count(preview.ErrorNotices)}}));
  // The window shows them one box at a time; here they are a list to work through, a document once.
  for (const TEditionPreview::TNoticedDocument& document : preview.ErrorNoticeDocuments) {
    // The number of notices is added only above one, so that the usual line stays short. The
    // counts still explain the total above: a document with three notices adds three to it but has
    // one line here.
    lines.push_back("  " + (document.Notices > 1 ? say.Counted("document {number} ({count} notice)",
                                                               "document {number} ({count} notices)", document.Notices,
                                                               {{"number", document.Number}})
                                                 : say("document {number}", {{"number", document.Number}})));
  }
  AddUncarriedLines(lines, say, preview, dates, texts);
}

// The documents whose records are written without entries that held amounts: a list to work
// through by hand, as the "Error" notices are, with the amounts to enter again.
void AddUncarriedLines(std::vector<std::string>& lines, const TWords& say, const TEditionPreview& preview,
                       const TDatePattern& dates, const ITextCatalogue& texts) {
  // Both totals cover every such record the run handled, while the list below holds only the first
  // kListedUncarriedDocuments of them. Take totals from these counters, never from the length of
  // the list.
  lines.push_back(say("entries with amounts not carried over, without a notice: {entries}, documents {documents}",
                      {{"entries", Count(preview.UncarriedEntries)},
                       {"documents", Count(preview.RecordsWithUncarriedEntries)}}));
  for (const TEditionPreview::TUncarriedDocument& document : preview.UncarriedDocuments) {
    lines.push_back("  " + say("record {record}, {date}, document {number}: {entries}",
                               {{"record", Count(document.Record)},
                                {"date", dates.Format(document.Date)},
                                {"number", document.Number},
                                {"entries", UncarriedVatEntriesList(document.Entries, texts)}}));
  }
  // Both are unsigned, so this relies on each listed document having been counted too; a list
  // longer than its count would wrap to a huge number. With 1250 such records and 1000 of them
  // listed, the last line speaks of 250 more.
  const std::uint64_t unlisted = preview.RecordsWithUncarriedEntries - preview.UncarriedDocuments.size();
  if (unlisted > 0) {
    lines.push_back(
        "  " + say.Counted("and {count} more document: tolmar-convert --dry-run names each on standard error",
                           "and {count} more documents: tolmar-convert --dry-run names each on standard error",
                           unlisted));
  }
}

// Most of the first records speak against the layout.
bool MostlyAgainst(const TLayoutFit& fit) {
  // Doubling the count compares with half without the rounding of an integer division. Of 16
  // records, 9 bad dates are most and 8 are not. Dates and numbers are judged apart: 8 of each do
  // not add up to "most".
  return fit.Records == 0 || 2 * fit.DatesImplausible > fit.Examined || 2 * fit.NumbersTooLong > fit.Examined;
}

// A word on the layout when the edition given does not look like the file's. One odd record
// among the first is left to the line that says where the run would stop.
void AddFitHint(std::vector<std::string>& lines, const TWords& say, const TEdition& edition,
                const std::vector<TLayoutFit>& fits) {
  // A file's size is its whole records and its trailing bytes, so both at 0 mean an empty file in
  // every layout, and looking at the first fit is enough. No layout can be judged by it.
  const bool emptyFile = !fits.empty() && fits.front().Records == 0 && fits.front().TrailingBytes == 0;
  if (fits.empty() || emptyFile) return;
  // The edition is found by its address, as FitOf stores pointers into the editions' table. The
  // edition passed in must be that table's own element: a copy with the same content is not found,
  // and no hint is given.
  const auto own =
      std::find_if(fits.begin(), fits.end(), [&edition](const TLayoutFit& f) { return f.Edition == &edition; });
  if (own == fits.end()) return;
  const TLayoutFit& best = fits.front();
  const std::string name(edition.ProgramName);
  const std::string notLike =
      say("the file does not look like {edition} records (--preview without --edition compares every edition)",
          {{"edition", name}});
  // Nothing ranks above the given edition, or the best only ties with it, so there is no better
  // one to name. What remains is to say that the file looks wrong even so, and only when most
  // examined records speak against it.
  if (own == fits.begin() || FitsAlike(best, *own)) {
    if (own->Fits() || !MostlyAgainst(*own)) return;
    lines.push_back(notLike);
    return;
  }
  const std::string other(best.Edition->ProgramName);
  // Both layouts fit here, as a fitting one never ranks below one that does not. The other is
  // ahead on a finer point, such as having no trailing bytes or more usual item identifiers, so
  // the line says "better" and not that the given edition is wrong.
  if (own->Fits()) {
    lines.push_back(
        say("the file fits {other} better than {edition} (--preview without --edition compares every "
            "edition)",
            {{"other", other}, {"edition", name}}));
    return;
  }
  if (best.Fits()) {
    lines.push_back(
        say("the file does not look like {edition} records; it fits {other} best (--preview without "
            "--edition compares every edition)",
            {{"edition", name}, {"other", other}}));
    return;
  }
  // No layout fits, but the best one has few records against it, as a damaged file of that edition
  // would. It is worth naming, in weaker words than for a layout that fits.
  if (!MostlyAgainst(best)) {
    lines.push_back(
        say("the file does not look like {edition} records; it looks most like {other} records "
            "(--preview without --edition compares every edition)",
            {{"edition", name}, {"other", other}}));
    return;
  }
  // Even the best layout has most records against it, so naming it would mislead. Only the
  // mismatch with the given edition is told.
  if (MostlyAgainst(*own)) lines.push_back(notLike);
}

// Why a record stops the run with an invalid floating point operation, for the edition's steps.
std::string FloatStopReason(const TWords& say, const TRecordProfile& profile) {
  // The failure's text does not say which step failed, so the reason is drawn from the steps the
  // edition has. An edition with both rules and summaries gets both possible causes in one text.
  const bool rules = profile.HasItemRateIds(), summary = profile.VatSummaryOffset.has_value();
  if (rules && summary) {
    return say("a rule's TO too large to round, or a VAT summary amount that is no number or too large");
  }
  if (rules) return say("a rule's TO too large to round");
  if (summary) return say("a VAT summary amount that is no number or too large");
  return {};
}

std::string StopLine(const TWords& say, const TEditionPreview::TStop& stop, const TRecordProfile& profile) {
  // Records are counted from 1 and bytes from 0, so the record's first byte lies after the records
  // before it: record 17 of 100 bytes each starts at byte 1600. A record number of 0 would wrap.
  const std::string record = Count(stop.Record), byte = Count((stop.Record - 1) * profile.RecordSize);
  const std::string failure = StandardErrorReportText(stop.Text);
  if (stop.Text == kInvalidDateText) {
    return say("the run stops at record {record} (byte {byte} of the file), date bytes {bytes}: {failure}",
               {{"record", record}, {"byte", byte}, {"bytes", HexBytes(stop.DateBytes)}, {"failure", failure}});
  }
  if (stop.Text == kInvalidFloatText) {
    return say("the run stops at record {record} (byte {byte} of the file): {failure} ({reason})",
               {{"record", record}, {"byte", byte}, {"failure", failure}, {"reason", FloatStopReason(say, profile)}});
  }
  return say("the run stops at record {record} (byte {byte} of the file): {failure}",
             {{"record", record}, {"byte", byte}, {"failure", failure}});
}

// n in at least width digits, zeros in front.
std::string Padded(unsigned n, std::size_t width) {
  std::string digits = std::to_string(n);
  // The width is compared before subtracting because both are unsigned. A longer number is kept
  // whole: 7 in two digits gives 07, and 12011 in four stays 12011.
  return std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
}

// A date's day, month and year as two, two and at least four digits: 31.04.2011.
std::string DayMonthYear(const TPackedDate& date) {
  // Built by hand and not with a TDatePattern, because the date shown is one the calendar does not
  // have, and the patterns here format calendar dates.
  return Padded(date.Day, 2) + "." + Padded(date.Month, 2) + "." + Padded(date.Year, 4);
}

// Why an entry reaches no slot, in the catalogue's words.
std::string UncarriedReasonText(const TWords& say, const TUncarriedVatEntry& entry) {
  // ReplacedBy and Rate are read only for Replaced, the one reason that points to another entry.
  switch (entry.Reason) {
    case TUncarriedReason::RateZero:
      return say("rate 0%, which has no slot");
    case TUncarriedReason::NetUnderHalf:
      return say("net amount rounds to 0, so no rate");
    case TUncarriedReason::Replaced:
      return say("replaced by slot {slot} of the same rate {rate}%",
                 {{"slot", Count(entry.ReplacedBy)}, {"rate", std::to_string(entry.Rate)}});
  }
  return {};
}

// The catalogue's decimal mark for amounts: "." unless it says otherwise.
constexpr std::string_view kAmountDecimalMark = "the decimal mark of the report's amounts";

std::string AmountDecimalMark(const ITextCatalogue& texts) {
  const std::string mark = texts.Text(kAmountDecimalMark);
  // As with the date pattern, the key coming back unchanged means the catalogue has no mark of its
  // own.
  return mark == kAmountDecimalMark ? std::string(".") : mark;
}

// "slot 0 (net 100.00, VAT 0.00: rate 0%, which has no slot); slot 1 (…)": entries apart by a
// semicolon, as an amount may hold a decimal comma.
std::string UncarriedVatEntriesList(std::span<const TUncarriedVatEntry> entries, const ITextCatalogue& texts) {
  const TWords say(texts);
  const std::string mark = AmountDecimalMark(texts);
  std::string list;
  for (const TUncarriedVatEntry& entry : entries) {
    if (!list.empty()) list += "; ";
    list += say("slot {slot} (net {net}, VAT {vat}: {reason})",
                {{"slot", Count(entry.SourceSlot)},
                 {"net", AmountText(entry.NetAmount, mark)},
                 {"vat", AmountText(entry.VatAmount, mark)},
                 {"reason", UncarriedReasonText(say, entry)}});
  }
  return list;
}

}  // namespace

std::string AmountText(double amount, std::string_view decimalMark) {
  // Two decimals where read back they are the amount itself (100.00 for 100, 0.30 for 0.3), as a
  // bookkeeper writes amounts; else the shortest text that reads back as the amount, so that
  // 0.004 is never shown as the 0.00 it would look like.
  std::array<char, 400> buffer{};
  // The buffer of 400 holds the longest fixed form of a double: the largest has 309 digits before
  // the point, and the smallest need well over 300 after it.
  char* const first = buffer.data();
  char* const last = buffer.data() + buffer.size();
  std::to_chars_result written = std::to_chars(first, last, amount, std::chars_format::fixed, 2);
  double back = 0;
  // Reading the text back is the test for lost digits. 0.3 gives 0.30, which reads as the same
  // double; 0.004 gives 0.00, which does not, and goes on to the shortest form. A nan equals
  // nothing, itself included, so it takes the second way too and comes out as "nan".
  const bool exact = written.ec == std::errc() && std::from_chars(first, written.ptr, back).ec == std::errc() &&
                     back == amount;
  if (!exact) {
    // Fixed without a precision writes just the digits needed to read the same double back, so
    // 0.004 stays 0.004. For 1e-300 that takes some 300 characters, beyond the limit of 24, and
    // the general form with an exponent replaces it.
    written = std::to_chars(first, last, amount, std::chars_format::fixed);
    // A tiny or huge amount's fixed form is a row of zeros: the exponent says it shorter.
    if (written.ec != std::errc() || written.ptr - first > 24) written = std::to_chars(first, last, amount);
  }
  std::string text(first, written.ptr);
  // std::to_chars writes a point in every locale, so this is the one place where the mark is set.
  // It may be longer than one character; a text without a point, such as "nan", stays as it is.
  if (const std::size_t point = text.find('.'); point != std::string::npos) text.replace(point, 1, decimalMark);
  return text;
}

std::string UncarriedVatEntriesText(std::span<const TUncarriedVatEntry> entries, const ITextCatalogue& texts) {
  const TWords say(texts);
  // The number of entries only chooses between "entry" and "entries"; the text has no {count}, as
  // the entries themselves follow.
  return say.Counted("VAT summary entry not carried over: {entries}", "VAT summary entries not carried over: {entries}",
                     entries.size(), {{"entries", UncarriedVatEntriesList(entries, texts)}});
}

const ITextCatalogue& ReportTexts(TReportLanguage language) {
  if (language == TReportLanguage::English) return EnglishTexts();
  // Built at the first call for Polish and kept to the program's end, so the reference returned
  // stays valid for every caller. The language makes the initialisation of a local static safe
  // across threads.
  static const TTableCatalogue polish(PolishCatalogueTable());
  return polish;
}

std::vector<std::string> LayoutFitReport(const std::string& source, std::uint64_t fileSize,
                                         const std::vector<TLayoutFit>& fits, TReportLanguage language) {
  return LayoutFitReport(source, fileSize, fits, ReportTexts(language));
}

std::vector<std::string> LayoutFitReport(const std::string& source, std::uint64_t fileSize,
                                         const std::vector<TLayoutFit>& fits, const ITextCatalogue& texts) {
  const TWords say(texts);
  std::vector<std::string> lines = {SourceLine(say, source, fileSize)};
  if (fileSize == 0) {
    lines.push_back(say("the file is empty: it holds no record of any edition"));
    return lines;
  }
  // An empty file has returned above, but any other needs at least one fit in the list, as the
  // first is read without a check. RankLayoutFits gives one for each edition, best first, and this
  // order is relied on below.
  const TLayoutFit& best = fits.front();
  if (!best.Fits()) {
    lines.push_back(say("best fit: none; no edition's record layout fits this file"));
  } else {
    const std::string first(best.Edition->ProgramName);
    std::string names = first;
    // The list is ranked, so layouts as good as the best follow it directly and the loop can end
    // at the first that differs. The joining text is applied again for each one, giving "A or B or
    // C" with the catalogue's own word for "or".
    for (std::size_t i = 1; i < fits.size() && FitsAlike(best, fits[i]); ++i) {
      names =
          say("{editions} or {edition}", {{"editions", names}, {"edition", std::string(fits[i].Edition->ProgramName)}});
    }
    lines.push_back(
        names == first ? say("best fit: {edition}", {{"edition", names}})
                       : say("best fit: {editions} (the first records do not tell them apart)", {{"editions", names}}));
  }
  lines.push_back(say("editions by fit, best first:"));
  for (const TLayoutFit& fit : fits) lines.push_back(FitLine(say, fit));
  if (best.Fits()) {
    lines.push_back(say("what a run would do: tolmar-convert --preview --edition {edition} SOURCE",
                        {{"edition", std::string(best.Edition->ProgramName)}}));
  }
  return lines;
}

std::vector<std::string> BriefReport(std::uint64_t fileSize, const std::vector<TLayoutFit>& fits) {
  // A name is what a script acts on: a file that only fits, without a record that looks written, gets none.
  if (fileSize == 0 || fits.empty() || !fits.front().Fits() || fits.front().RecordsTelling == 0) return {};
  // Comparing with the second alone is enough: in a ranked list, if it is worse than the first, so
  // are all the others.
  if (fits.size() > 1 && FitsAlike(fits[0], fits[1])) return {};
  return {std::string(fits.front().Edition->ProgramName)};
}

std::vector<std::string> EditionPreviewReport(const TPreviewedRun& previewed, const TEditionPreview& preview,
                                              const std::vector<TLayoutFit>& fits, TReportLanguage language) {
  return EditionPreviewReport(previewed, preview, fits, ReportTexts(language));
}

std::vector<std::string> EditionPreviewReport(const TPreviewedRun& previewed, const TEditionPreview& preview,
                                              const std::vector<TLayoutFit>& fits, const ITextCatalogue& texts) {
  const TWords say(texts);
  const TEdition& edition = *previewed.Edition;
  const TRecordProfile& profile = *edition.Profile;
  const TRunSummary& run = preview.Run;
  // Two patterns are in use in this report: this one for dates a reader looks at, and the inputs'
  // own pattern for the text of an undated record.
  const TDatePattern dates = ReportDatePattern(previewed.Inputs, texts);
  std::vector<std::string> lines = {
      SourceLine(say, previewed.Source, preview.FileSize),
      say.Counted("edition: {edition}, records of {count} byte", "edition: {edition}, records of {count} bytes",
                  profile.RecordSize, {{"edition", std::string(edition.ProgramName)}}),
      say("records {records}, trailing bytes ignored {trailing}",
          {{"records", Count(preview.Records)}, {"trailing", Count(preview.TrailingBytes)}}),
  };
  AddFitHint(lines, say, edition, fits);

  // A record without a date is written in the log's own pattern: that is the text to look for there.
  const std::string undated = Count(preview.Undated);
  const std::string zero = PackedDateText(TPackedDate{}, previewed.Inputs.DatePattern);
  // Only Earliest is tested although Latest is read as well, so whoever fills the preview must set
  // the two together.
  lines.push_back(preview.Earliest ? say("dates from {first} to {last}, undated {undated} (logged as {zero})",
                                         {{"first", dates.Format(*preview.Earliest)},
                                          {"last", dates.Format(*preview.Latest)},
                                          {"undated", undated},
                                          {"zero", zero}})
                                   : say("dates: none, undated {undated} (logged as {zero})",
                                         {{"undated", undated}, {"zero", zero}}));
  lines.push_back(say("cut-off {date}: copied unchanged {unchanged}, converted {converted}",
                      {{"date", dates.Format(previewed.Inputs.Cutoff)},
                       {"unchanged", Count(run.RecordsUnchanged)},
                       {"converted", Count(run.RecordsConverted)}}));
  if (preview.Stop) {
    const TEditionPreview::TStop& stop = *preview.Stop;
    lines.push_back(StopLine(say, stop, profile));
    // The stopping record is in neither number. With 20 records and a stop at record 17, 16 are
    // counted above and 3 were not reached.
    lines.push_back(say("counted above: the records before it, {before}; records not reached {unreached}",
                        {{"before", Count(stop.Record - 1)}, {"unreached", Count(preview.Records - stop.Record)}}));
  } else {
    lines.push_back(say("first record whose date stops the run: none"));
  }

  AddItemLines(lines, say, previewed, preview);
  if (profile.VatSummaryOffset) AddVatLines(lines, say, preview, dates, texts);

  if (!preview.Stop) {
    lines.push_back(preview.CompletionNotice ? say("the run ends normally with the notice \"{notice}\"",
                                                   {{"notice", std::string(kCompletionNoticeText)}})
                                             : say("the run ends normally"));
  }
  return lines;
}

std::string StopReasonText(const TEditionPreview::TStop& stop, TReportLanguage language) {
  return StopReasonText(stop, ReportTexts(language));
}

std::string StopReasonText(const TEditionPreview::TStop& stop, const ITextCatalogue& texts) {
  const TWords say(texts);
  const std::string record = Count(stop.Record);
  if (stop.Text == kInvalidDateText) {
    // The stop's date bytes are read only for this failure, the one they explain.
    const TPackedDate date = TPackedDate::Load(stop.DateBytes.data());
    // A day, a month and a year that the calendar does not have (31 April) read as a date; bytes
    // that are no day or month at all are shown as they are.
    const bool readsAsDate = date.Day >= 1 && date.Day <= 31 && date.Month >= 1 && date.Month <= 12 && date.Year >= 1;
    // The ranges are looser than the calendar on purpose of the wording: 31.04.2011 passes and is
    // shown as a date that does not exist, while a day of 45 or a year of 0 fails and the bytes
    // are shown in hexadecimal.
    if (readsAsDate) {
      return say("record {record}: the date {date} does not exist", {{"record", record}, {"date", DayMonthYear(date)}});
    }
    return say("record {record}: the date bytes {bytes} hold no date",
               {{"record", record}, {"bytes", HexBytes(stop.DateBytes)}});
  }
  if (stop.Text == kInvalidFloatText) {
    return say("record {record}: a rate rule or a VAT amount cannot be rounded", {{"record", record}});
  }
  // The text goes in as the window has it, whereas StopLine passes it through
  // StandardErrorReportText first.
  return say("record {record}: {failure}", {{"record", record}, {"failure", stop.Text}});
}

}  // namespace tolmar::inspection
