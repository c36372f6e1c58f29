// The preview: which layout a file has and what a run would make of it, told before anything is
// written (tolmar-convert --preview, the check window's detail).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "documents/editions.h"
#include "documents/purchase/vat_summary.h"
#include "engine/conversion_run.h"
#include "engine/platform/platform.h"
#include "engine/run_error.h"
#include "engine/text_catalogue.h"
#include "inspection/run_inputs.h"

namespace tolmar::inspection {

// How many of a file's first records are looked at to tell which layout it has.
inline constexpr std::size_t kExaminedRecords = 16;

// Document years that real files hold; a date outside them is a calendar date the run would
// show, but in the first records it speaks against the layout.
inline constexpr int kFirstPlausibleYear = 1980;
inline constexpr int kLastPlausibleYear = 2100;

// How one edition's record layout fits a file: its size and what its first records hold
// when they are read at that layout's places.
struct TLayoutFit {
  const TEdition* Edition = nullptr;
  std::uint64_t Records = 0;        // whole records in the file
  std::uint64_t TrailingBytes = 0;  // after the last whole record
  std::size_t Examined = 0;         // first records looked at: at most kExaminedRecords
  std::size_t DatesPlausible = 0;   // calendar dates in the years above
  std::size_t DatesNone = 0;        // the value 0 (no date): says nothing either way
  std::size_t DatesImplausible = 0; // no calendar date, or a year outside the years above
  std::size_t NumbersTooLong = 0;   // a length byte above the number field's capacity
  std::size_t ItemIds = 0;          // item rate identifiers looked at (none in layouts without items)
  std::size_t ItemIdsUsual = 0;     // of them, identifiers below 32 or 255, as rate identifiers are
  // Examined records that look written by Tolmar: a plausible date, and more than one byte value
  // in the record. Zeros, or one value repeated, fit several layouts alike and tell none of them.
  std::size_t RecordsTelling = 0;

  // At least one record, every date examined plausible or absent, every number within its field.
  bool Fits() const { return Records > 0 && DatesImplausible == 0 && NumbersTooLong == 0; }
};

// Every edition's fit to a file of fileSize bytes whose first bytes are head (at least
// kExaminedRecords records of the largest layout, or the whole file), best fit first. A layout
// that fits comes before one that does not, one with records before one without; then the
// smaller share of examined records that speak against it; then a whole number of records
// before a trailing part (Tolmar's files hold whole records); then the larger share
// of usual item rate identifiers, more plausible dates, and the smaller trailing part. Editions
// that nothing tells apart keep the order of the editions' table.
std::vector<TLayoutFit> RankLayoutFits(std::span<const std::uint8_t> head, std::uint64_t fileSize);

// Whether a and b, ranked by RankLayoutFits, cannot be told apart.
bool FitsAlike(const TLayoutFit& a, const TLayoutFit& b);

// The bytes RankLayoutFits needs from the start of a file.
std::size_t LayoutHeadSize();

// A file's size and its first LayoutHeadSize() bytes (fewer where the file is shorter, or shrank
// while it was read: what is there is looked at).
struct TFileHead {
  std::uint64_t Size = 0;
  std::vector<std::uint8_t> Bytes;
};
TFileHead ReadLayoutHead(IFile& file);

// What one run of an edition would do with a file, found by that very run, its destination a
// sink that only looks at each record and keeps none.
struct TEditionPreview {
  std::uint64_t FileSize = 0;
  std::uint64_t Records = 0;
  std::uint64_t TrailingBytes = 0;
  TRunSummary Run;  // the run's own counts, up to where it would stop

  // Dates of the records the run handles.
  std::optional<TCalendarDate> Earliest, Latest;
  std::uint64_t Undated = 0;

  // Where a record would stop the run ("Invalid argument to date encode", "Invalid floating
  // point operation"); nullopt when it would read the file to its end.
  struct TStop {
    std::uint64_t Record = 0;  // counted from 1
    std::string Text;          // the failure's text
    std::array<std::uint8_t, kPackedDateSize> DateBytes{};
  };
  std::optional<TStop> Stop;

  // Item rate identifiers of the records to convert: how many items hold each, and the byte
  // the run stores in their place.
  std::array<std::uint64_t, 256> ItemIdCounts{};
  std::array<std::uint8_t, 256> ItemIdBecomes{};

  // VAT summaries of the records to convert: the entries of slots 0 to 5 by computed rate.
  struct TRateEntries {
    TVatSumEntryPlacement::TKind Kind = TVatSumEntryPlacement::TKind::Skipped;
    std::size_t Slot = 0;
    std::uint64_t Entries = 0;
  };
  std::map<std::int64_t, TRateEntries> Rates;  // at most kRateRows rates
  std::uint64_t EntriesWithoutRate = 0;        // NetAmount rounds to 0
  std::uint64_t EntriesOfOtherRates = 0;       // reported, of rates beyond the table's rows
  std::uint64_t ErrorNotices = 0;
  // A document the run shows "Error" notices for: its number, and how many notices it gets.
  struct TNoticedDocument {
    std::string Number;
    std::uint64_t Notices = 0;
    friend bool operator==(const TNoticedDocument&, const TNoticedDocument&) = default;
  };
  std::vector<TNoticedDocument> ErrorNoticeDocuments;  // each once, in the run's order
  // A record written without VAT summary entries that held amounts (IRunHost::VatEntriesNotCarried).
  struct TUncarriedDocument {
    std::uint64_t Record = 0;  // counted from 1
    TCalendarDate Date;        // a converted record that was written has a calendar date
    std::string Number;        // decoded, its control characters as pictures
    std::vector<TUncarriedVatEntry> Entries;
  };
  // The first kListedUncarriedDocuments such records, in the run's order, and how many there are.
  std::vector<TUncarriedDocument> UncarriedDocuments;
  std::uint64_t RecordsWithUncarriedEntries = 0;
  std::uint64_t UncarriedEntries = 0;
  bool CompletionNotice = false;

  static constexpr std::size_t kRateRows = 24;
  // A list to work through by hand; a file where most documents lose entries needs the run's own
  // lines (--dry-run), and a preview's memory does not grow with the file.
  static constexpr std::size_t kListedUncarriedDocuments = 1000;
};

// The source is no record file, or the report would be written into it: refused as the run
// refuses it, with the check's text and a line saying what was found.
class TPreviewRefused final : public TRunError {
 public:
  TPreviewRefused(std::string_view text, std::string detail);
  const std::string& Detail() const { return detail_; }

 private:
  std::string detail_;
};

// What the caller of a preview follows and decides while it runs.
struct TPreviewWatch {
  std::function<void()> RecordDone;  // once per record, before the next is read
  // Asked before each record: true ends the preview there, between two records, with the counts
  // of the records before it and Run.Interrupted set.
  std::function<bool()> StopRequested;
  // Whether the source is locked for reading as a run locks it, so that a run writing the file
  // refuses the preview and the preview holds off a run that would write it. A check of many
  // files takes no lock: it must never stand in a converter's way, and a file being written
  // fails it as a changed file.
  bool LockSource = true;
};

// The run a preview looks at: the edition's run of the file Source with the inputs.
struct TPreviewedRun {
  const TEdition* Edition = nullptr;
  std::string Source;
  TRunInputs Inputs;
};

// Runs the edition's conversion of run.Source without a destination: the source is opened
// for reading only and nothing is written anywhere. The source is read in large pieces, so that
// a preview goes at about the speed of reading the file; memory does not grow with it.
// Throws TPreviewRefused when the run refuses the source, TRunError when the file cannot be
// read (opened, sized or read to its end).
TEditionPreview PreviewEdition(const TPreviewedRun& run, IFileServices& files, const TPreviewWatch& watch);
// recordDone is called once per record.
TEditionPreview PreviewEdition(const TPreviewedRun& run, IFileServices& files,
                               const std::function<void()>& recordDone = {});

// The languages the reports are written in. English is the text of the code; Polish comes from
// the catalogue inspection/po/pl.po, compiled in.
enum class TReportLanguage { English, Polish };

// The catalogue of a language: English, or the compiled-in Polish table.
const ITextCatalogue& ReportTexts(TReportLanguage language);

// The reports, one line per element, in the language asked for or in a catalogue's (the
// command line's gettext). Counts, file names, program names, dates and the window's own texts
// ("Invalid argument to date encode", "Error", "Koniec") are the same in every language. English
// dates follow run.Inputs.DatePattern; another language's follow its catalogue's date pattern
// unless run.Inputs.DatePatternGiven. The date of a record without one is quoted as the log writes it.
std::vector<std::string> LayoutFitReport(const std::string& source, std::uint64_t fileSize,
                                         const std::vector<TLayoutFit>& fits,
                                         TReportLanguage language = TReportLanguage::English);
std::vector<std::string> LayoutFitReport(const std::string& source, std::uint64_t fileSize,
                                         const std::vector<TLayoutFit>& fits, const ITextCatalogue& texts);
// --brief: the name of the program the file belongs to, the one line; none when no edition fits
// the file, two fit it alike, or no examined record tells anything (RecordsTelling).
std::vector<std::string> BriefReport(std::uint64_t fileSize, const std::vector<TLayoutFit>& fits);
std::vector<std::string> EditionPreviewReport(const TPreviewedRun& run, const TEditionPreview& preview,
                                              const std::vector<TLayoutFit>& fits,
                                              TReportLanguage language = TReportLanguage::English);
std::vector<std::string> EditionPreviewReport(const TPreviewedRun& run, const TEditionPreview& preview,
                                              const std::vector<TLayoutFit>& fits, const ITextCatalogue& texts);

// Where a run stops, as one short line for a list: "record 17: the date 31.04.2011 does not
// exist" (day.month.year from the stop's date bytes; the bytes in hexadecimal where they hold no
// day 1 to 31, month 1 to 12 and year), "record 17: a rate rule or a VAT amount cannot be
// rounded"; any other failure with the window's own text as it is.
std::string StopReasonText(const TEditionPreview::TStop& stop, TReportLanguage language);
std::string StopReasonText(const TEditionPreview::TStop& stop, const ITextCatalogue& texts);

// The entries one record loses, as one text for a line: "VAT summary entries not carried over:
// slot 0 (net 100.00, VAT 0.00: rate 0%, which has no slot); slot 1 (…)". Amounts are written
// with two decimals where these say them exactly, else with every digit they need
// (AmountText), the decimal mark the catalogue's.
std::string UncarriedVatEntriesText(std::span<const TUncarriedVatEntry> entries, const ITextCatalogue& texts);

// An amount as a bookkeeper reads it, and never rounded into another: 1000.00, 0.07, 0.004,
// -12.50; the amount's shortest exact form where two decimals would change it (1e-300, nan).
std::string AmountText(double amount, std::string_view decimalMark = ".");

}  // namespace tolmar::inspection
