// The preview's reports: what the layouts' fit and a watched run found, one line per element.
#include "cli/preview.h"

#include <algorithm>
#include <locale>
#include <sstream>

#include "cli/texts.h"
#include "engine/run_error.h"

namespace tolmar::cli {

namespace {

// A rule value as plain as it can be written: 4, 8.5, 1e+20.
std::string RuleValueText(TExtended value) {
  // The classic locale keeps the decimal point and leaves out digit grouping whatever locale the
  // program runs in, so 8.5 never turns into 8,5 in a rule that is itself written with a colon.
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

// The size part of a fit line. Without a whole record there is nothing to count, so the text names
// the record size the file falls short of; otherwise a file of 5000 bytes against records of 3941
// reads as one record with 1059 trailing bytes.
std::string SizeText(const TLayoutFit& fit) {
  const std::size_t recordSize = fit.Edition->Profile->RecordSize;
  if (fit.Records == 0) return "smaller than one record of " + Count(recordSize) + " bytes";
  return Plural(fit.Records, "record", "records") + " of " + Count(recordSize) + " bytes, trailing bytes " +
         Count(fit.TrailingBytes);
}

std::string FitLine(const TLayoutFit& fit) {
  std::string line = "  " + std::string(fit.Edition->ProgramName) + ": " + (fit.Fits() ? "fits" : "does not fit") +
                     ", " + SizeText(fit);
  // With no record examined, the date and number counts would all be zeros that say nothing, so
  // the line ends after the size.
  if (fit.Examined == 0) return line;
  line += std::string("; ") + (fit.Examined == 1 ? "the one record" : "first " + Count(fit.Examined) + " records") +
          ": dates plausible " + Count(fit.DatesPlausible) +
          ", none " + Count(fit.DatesNone) + ", not plausible " + Count(fit.DatesImplausible) +
          "; numbers longer than their field " + Count(fit.NumbersTooLong);
  // The share is left out when no item identifier was seen, as in a layout without them, so that
  // "0 of 0" is not taken for a bad sign.
  if (fit.ItemIds > 0) {
    line += "; item rate identifiers usual " + Count(fit.ItemIdsUsual) + " of " + Count(fit.ItemIds);
  }
  return line;
}

// Slot is used as an index into kSlotPlan only for a placed entry; for the other kinds it is not
// read. Skipped leaves the switch and shares the final return.
std::string PlacementText(const TEditionPreview::TRateEntries& row) {
  switch (row.Kind) {
    case TVatSumEntryPlacement::TKind::Placed:
      return "to slot " + Count(row.Slot) + " (rate identifier " + Count(kSlotPlan[row.Slot].RateId) + ")";
    case TVatSumEntryPlacement::TKind::Dropped:
      return "left out silently";
    case TVatSumEntryPlacement::TKind::Reported:
      return "left out with an \"Error\" notice";
    case TVatSumEntryPlacement::TKind::Skipped:
      break;
  }
  return "skipped";
}

void AddItemLines(std::vector<std::string>& lines, const TConvertOptions& options, const TEditionPreview& preview) {
  const TEdition& edition = *options.Edition;
  // An edition without item identifiers still gets one line, so a reader sees that they are left
  // alone rather than finding the section missing.
  if (!edition.Profile->HasItemRateIds()) {
    lines.push_back("item rate identifiers: " + std::string(edition.ProgramName) +
                    " has no rules and leaves them as they are");
    return;
  }
  lines.push_back("item rate identifiers in the records to convert (rule 1 " + RuleValueText(options.Rule1.FromValue) +
                  ":" + RuleValueText(options.Rule1.ToValue) + ", then rule 2 " + RuleValueText(options.Rule2.FromValue) +
                  ":" + RuleValueText(options.Rule2.ToValue) + "):");
  bool any = false;
  // The index is the identifier itself, and ItemIdBecomes is read at the same index, so both
  // tables must cover the same identifiers. Identifiers that do not occur are passed over.
  for (std::size_t id = 0; id < preview.ItemIdCounts.size(); ++id) {
    const std::uint64_t count = preview.ItemIdCounts[id];
    if (count == 0) continue;
    any = true;
    const std::uint8_t becomes = preview.ItemIdBecomes[id];
    lines.push_back("  " + Count(id) + ": items " + Count(count) + ", " +
                    (becomes == id ? "stays " + Count(id) : "becomes " + Count(becomes)));
  }
  if (!any) lines.push_back("  none: no record is converted");
}

// The slot plan's row that takes a source slot whatever its rate.
std::string CarriedSlotLine() {
  // The line is built from the slot plan the conversion table holds, not from fixed numbers, so it
  // follows a change of the plan. The first row with a carried source slot ends the search; a
  // second such row would not be told.
  for (std::size_t slot = 0; slot < kVatSummarySlots; ++slot) {
    if (const auto carried = kSlotPlan[slot].CarriedSourceSlot) {
      return "  slot " + Count(*carried) + " of each summary also goes to slot " + Count(slot) + " as it is";
    }
  }
  return {};
}

void AddVatLines(std::vector<std::string>& lines, const TEditionPreview& preview) {
  lines.push_back("VAT summaries of the records to convert, entries of slots 0 to 5 by computed rate:");
  for (const auto& [rate, row] : preview.Rates) {
    lines.push_back("  " + std::to_string(rate) + "%: entries " + Count(row.Entries) + ", " + PlacementText(row));
  }
  if (preview.EntriesOfOtherRates > 0) {
    lines.push_back("  other rates: entries " + Count(preview.EntriesOfOtherRates) +
                    ", left out with an \"Error\" notice");
  }
  if (preview.EntriesWithoutRate > 0) {
    lines.push_back("  no rate (net amount rounds to 0): entries " + Count(preview.EntriesWithoutRate) + ", skipped");
  }
  // All three counts must be empty before the report says that nothing is converted: a file whose
  // entries all lack a rate has no row in Rates, yet its records are converted.
  if (preview.Rates.empty() && preview.EntriesOfOtherRates == 0 && preview.EntriesWithoutRate == 0) {
    lines.push_back("  none: no record is converted");
  } else {
    lines.push_back(CarriedSlotLine());
  }
  lines.push_back("\"Error\" notices " + Count(preview.ErrorNotices));
  // The window shows them one box at a time; here they are a list to work through, a document once.
  for (const TEditionPreview::TNoticedDocument& document : preview.ErrorNoticeDocuments) {
    // The count is added only from two notices on, so a document listed without one had a single
    // notice.
    lines.push_back("  document " + document.Number +
                    (document.Notices > 1 ? " (" + Count(document.Notices) + " notices)" : std::string()));
  }
}

// Most of the first records speak against the layout.
bool MostlyAgainst(const TLayoutFit& fit) {
  // More than half is needed, and doubling avoids a division that rounds: of 10 records examined,
  // 5 implausible dates are not enough and 6 are. A file without a whole record counts as against,
  // since its examined counts could not show it.
  return fit.Records == 0 || 2 * fit.DatesImplausible > fit.Examined || 2 * fit.NumbersTooLong > fit.Examined;
}

// A word on the layout when the edition given does not look like the file's. One odd record
// among the first is left to the line that says where the run would stop.
void AddFitHint(std::vector<std::string>& lines, const TEdition& edition, const std::vector<TLayoutFit>& fits) {
  // An empty file has neither records nor trailing bytes and gets no hint. A file with some bytes
  // but less than one record goes on and can get one.
  const bool emptyFile = !fits.empty() && fits.front().Records == 0 && fits.front().TrailingBytes == 0;
  if (fits.empty() || emptyFile) return;
  // Editions are matched by address, so the edition given must be the same table entry that the
  // fits point to. A copy with the same name would not be found and the hint would be dropped.
  const auto own = std::find_if(fits.begin(), fits.end(), [&edition](const TLayoutFit& f) { return f.Edition == &edition; });
  if (own == fits.end()) return;
  const TLayoutFit& best = fits.front();
  const std::string name(edition.ProgramName);
  const std::string compare = " (--preview without --edition compares every edition)";
  // The edition given ranks first or ties with the first, so no other name can be offered. The
  // hint then only appears when the layout does not fit and most of its examined records speak
  // against it.
  if (own == fits.begin() || FitsAlike(best, *own)) {
    if (own->Fits() || !MostlyAgainst(*own)) return;
    lines.push_back("the file does not look like " + name + " records" + compare);
    return;
  }
  const std::string other(best.Edition->ProgramName);
  // From here on another edition ranks strictly ahead. The cases go from the strongest statement
  // to the weakest: both fit, only the other fits, neither fits but the other looks plausible,
  // neither looks plausible.
  if (own->Fits()) {
    lines.push_back("the file fits " + other + " better than " + name + compare);
    return;
  }
  if (best.Fits()) {
    lines.push_back("the file does not look like " + name + " records; it fits " + other + " best" + compare);
    return;
  }
  if (!MostlyAgainst(best)) {
    lines.push_back("the file does not look like " + name + " records; it looks most like " + other + " records" +
                    compare);
    return;
  }
  // No edition is worth naming here, so only the doubt about the edition given is told, and only
  // when its own records bear it out.
  if (MostlyAgainst(*own)) lines.push_back("the file does not look like " + name + " records" + compare);
}

}  // namespace

std::vector<std::string> LayoutFitReport(const std::string& source, std::uint64_t fileSize,
                                         const std::vector<TLayoutFit>& fits) {
  std::vector<std::string> lines = {"source: " + source + ", " + Plural(fileSize, "byte", "bytes")};
  if (fileSize == 0) {
    lines.push_back("the file is empty: it holds no record of any edition");
    return lines;
  }
  // For a file that is not empty, fits must hold at least one entry, sorted best first: the front
  // is read without a check, and the later steps rely on the order.
  const TLayoutFit& best = fits.front();
  if (!best.Fits()) {
    lines.push_back("best fit: none; no edition's record layout fits this file");
  } else {
    std::string names(best.Edition->ProgramName);
    // Editions as good as the best stand directly behind it in the sorted list, so the loop can
    // end at the first one that differs.
    for (std::size_t i = 1; i < fits.size() && FitsAlike(best, fits[i]); ++i) {
      names += " or " + std::string(fits[i].Edition->ProgramName);
    }
    // The joined text is longer than the best edition's name only when a second name was added,
    // which is what marks a tie.
    lines.push_back("best fit: " + names +
                    (names.size() > best.Edition->ProgramName.size() ? " (the first records do not tell them apart)" : ""));
  }
  lines.push_back("editions by fit, best first:");
  for (const TLayoutFit& fit : fits) lines.push_back(FitLine(fit));
  // On a tie the suggested command still names just the first edition, since --edition takes one.
  if (best.Fits()) {
    lines.push_back("what a run would do: tolmar-convert --preview --edition " + std::string(best.Edition->ProgramName) +
                    " SOURCE");
  }
  return lines;
}

std::vector<std::string> BriefReport(std::uint64_t fileSize, const std::vector<TLayoutFit>& fits) {
  // A name is what a script acts on: a file that only fits, without a record that looks written, gets none.
  if (fileSize == 0 || fits.empty() || !fits.front().Fits() || fits.front().RecordsTelling == 0) return {};
  // Comparing the first two is enough, because the list is sorted: if the second differs from the
  // best, no later one ties with it. A tie gives no name, so a script does not act on a guess.
  if (fits.size() > 1 && FitsAlike(fits[0], fits[1])) return {};
  return {std::string(fits.front().Edition->ProgramName)};
}

std::vector<std::string> EditionPreviewReport(const TConvertOptions& options, const TEditionPreview& preview,
                                              const std::vector<TLayoutFit>& fits) {
  const TEdition& edition = *options.Edition;
  const TRecordProfile& profile = *edition.Profile;
  const TRunSummary& run = preview.Run;
  std::vector<std::string> lines = {
      "source: " + options.Source + ", " + Plural(preview.FileSize, "byte", "bytes"),
      "edition: " + std::string(edition.ProgramName) + ", records of " + Count(profile.RecordSize) + " bytes",
      "records " + Count(preview.Records) + ", trailing bytes ignored " + Count(preview.TrailingBytes),
  };
  AddFitHint(lines, edition, fits);

  // Earliest alone decides whether there are dates, and Latest is read on the strength of it, so
  // the preview must set both or neither.
  std::string dates = preview.Earliest ? "dates from " + options.DatePattern.Format(*preview.Earliest) + " to " +
                                             options.DatePattern.Format(*preview.Latest)
                                       : std::string("dates: none");
  dates += ", undated " + Count(preview.Undated) + " (logged as " + PackedDateText(TPackedDate{}, options.DatePattern) + ")";
  lines.push_back(dates);
  lines.push_back("cut-off " + options.DatePattern.Format(options.Cutoff) + ": copied unchanged " +
                  Count(run.RecordsUnchanged) + ", converted " + Count(run.RecordsConverted));
  if (preview.Stop) {
    const TEditionPreview::TStop& stop = *preview.Stop;
    // Stop.Record counts from 1, so the offset takes the records before it: record 3 of 3941 bytes
    // starts at byte 7882.
    const std::uint64_t byte = (stop.Record - 1) * profile.RecordSize;
    std::string line = "the run stops at record " + Count(stop.Record) + " (byte " + Count(byte) + " of the file)";
    if (stop.Text == kInvalidDateText) line += ", date bytes " + HexBytes(stop.DateBytes);
    line += ": " + StandardErrorReportText(stop.Text);
    if (stop.Text == kInvalidFloatText) {
      // The causes offered depend on what the layout has: rules can only be to blame where items
      // are remapped, amounts only where there is a VAT summary. With both, they are joined by
      // "or", as the text alone does not tell which it was.
      const bool rules = profile.HasItemRateIds(), summary = profile.VatSummaryOffset.has_value();
      line += std::string(" (") + (rules ? "a rule's TO too large to round" : "") + (rules && summary ? ", or " : "") +
              (summary ? "a VAT summary amount that is no number or too large" : "") + ")";
    }
    lines.push_back(line);
    // The stopping record belongs to neither number: of 10 records with a stop at record 3, 2 come
    // before it and 7 are not reached.
    lines.push_back("counted above: the records before it, " + Count(stop.Record - 1) + "; records not reached " +
                    Count(preview.Records - stop.Record));
  } else {
    lines.push_back("first record whose date stops the run: none");
  }

  AddItemLines(lines, options, preview);
  if (profile.VatSummaryOffset) AddVatLines(lines, preview);

  if (!preview.Stop) {
    lines.push_back(std::string("the run ends normally") +
                    (preview.CompletionNotice ? " with the notice \"" + std::string(kCompletionNoticeText) + "\"" : ""));
  }
  return lines;
}

}  // namespace tolmar::cli
