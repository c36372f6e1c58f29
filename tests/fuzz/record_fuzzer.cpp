// The fuzz target: arbitrary bytes as the source file of an edition, arbitrary rule texts, cut-off
// dates and a file fault, run on the in-memory file layer; every promise of a run is checked and a
// broken one aborts with its name (libFuzzer and the sanitizers report crashes on their own).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "documents/editions.h"
#include "documents/purchase/vat_summary.h"
#include "engine/conversion_run.h"
#include "engine/packed_date.h"
#include "engine/run_error.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/changeable_bytes.h"
#include "tests/support/memory_files.h"

namespace tolmar::fuzz {

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kSource = "source.dat";
const std::string kDestination = "destination.dat";

// SIZE_MAX stands for no record, for promises about the whole run. Any other number is an index
// from 0, so record 0 here is the one the run itself counts as 1.
[[noreturn]] void Broken(const char* promise, std::size_t record = SIZE_MAX) {
  if (record == SIZE_MAX) {
    std::fprintf(stderr, "promise broken: %s\n", promise);
  } else {
    std::fprintf(stderr, "promise broken: %s (record %zu)\n", promise, record);
  }
  std::abort();
}

void Expect(bool kept, const char* promise, std::size_t record = SIZE_MAX) {
  if (!kept) Broken(promise, record);
}

// Keeps what the run tells its host, in order of arrival; nothing is judged until the run has
// ended.
class Host final : public IRunHost {
 public:
  explicit Host(TCalendarDate cutoff) : cutoff_(cutoff) {}
  TCalendarDate CutoffDate() override { return cutoff_; }
  void RecordDone(const TRecordDone& record) override {
    Lines.emplace_back(record.LogLine);
    Done.push_back(record);
    Done.back().LogLine = {};  // the run's buffer, gone after the call
  }
  void ShowNotice(std::string_view text) override { Notices.emplace_back(text); }
  std::vector<std::string> Lines;
  std::vector<TRecordDone> Done;  // the facts of each line, in the same order
  std::vector<std::string> Notices;

 private:
  TCalendarDate cutoff_;
};

// Tries 31, 30 and 29 and falls back to 28: February 2011 gives 28, February 2012 gives 29.
int DaysIn(int year, int month) {
  for (int day = 31; day > 28; --day)
    if (IsValidCalendarDate(year, month, day)) return day;
  return 28;
}

// Bits 0 and 1 choose the pattern and SeparatorsFor takes bits 2 and 3, so each date form can meet
// each number form: 5 is dd.MM.yyyy with a decimal comma. The patterns are static, so the returned
// reference outlives the run.
const TDatePattern& PatternFor(std::uint8_t formats) {
  static const TDatePattern patterns[4] = {TDatePattern::Iso(), *TDatePattern::Parse("dd.MM.yyyy"),
                                           *TDatePattern::Parse("d/M/yy"), *TDatePattern::Parse("M/d/yyyy")};
  return patterns[formats & 3];
}

TNumberSeparators SeparatorsFor(std::uint8_t formats) {
  switch ((formats >> 2) & 3) {
    case 0: return {".", ","};
    case 1: return {",", " "};
    case 2: return {",", "\xC2\xA0"};  // a no-break space, as Polish regional settings have it
    default: return {".", ""};
  }
}

// A converted purchase record: the identifier table and the slot plan, whatever the amounts were.
void ExpectSlotPlan(const std::uint8_t* source, const std::uint8_t* converted, const TRecordProfile& profile,
                    std::size_t record) {
  static constexpr std::uint8_t kTable[kRateIdTableSize] = {0, 13, 15, 14, 2, 3, 255, 255, 255, 255};
  // Both offsets are read without a test. The caller asks only for VatSummaryOffset, so a profile
  // that has it must have RateIdTableOffset too.
  const std::uint8_t* table = converted + *profile.RateIdTableOffset;
  Expect(std::memcmp(table, kTable, kRateIdTableSize) == 0 && table[kRateIdTableSize] == kConvertedRateIdTableTail,
         "a converted purchase record has the fixed identifier table", record);
  const std::uint8_t* from = source + *profile.VatSummaryOffset;
  const std::uint8_t* to = converted + *profile.VatSummaryOffset;
  static constexpr std::uint8_t kZero[kVatSumEntrySize] = {};
  for (std::size_t slot = 0; slot < 4; ++slot) {
    bool known = std::memcmp(to + slot * kVatSumEntrySize, kZero, kVatSumEntrySize) == 0;
    // Entries are compared as bytes, since an amount may be a NaN, which equals nothing, not even
    // itself. Any of the examined source slots will do, and two slots may hold the same entry.
    for (std::size_t k = 0; k < kExaminedSourceSlots && !known; ++k)
      known = std::memcmp(to + slot * kVatSumEntrySize, from + k * kVatSumEntrySize, kVatSumEntrySize) == 0;
    Expect(known, "slots 0 to 3 hold nothing or an entry of source slots 0 to 5", record);
  }
  Expect(std::memcmp(to + 4 * kVatSumEntrySize, from + 3 * kVatSumEntrySize, kVatSumEntrySize) == 0,
         "slot 4 holds the source's slot 3", record);
  for (std::size_t slot = 5; slot < kVatSummarySlots; ++slot)
    Expect(std::memcmp(to + slot * kVatSumEntrySize, kZero, kVatSumEntrySize) == 0, "slots 5 to 9 are empty", record);
}

bool IsRunFailureText(const std::string& text) {
  // The last text carries the code 1117 that RunOnce scripts for WriteFails and CloseFails; the
  // two places must change together.
  static const std::string_view kTexts[] = {kInvalidDateText, kInvalidFloatText,  kDiskFullText,
                                            kReadBeyondEndText, kSourceChangedText, "I/O error 1117"};
  for (const std::string_view known : kTexts)
    if (text == known) return true;
  return false;
}

// Turns the input into one run and then checks what it left behind. The order of the checks
// matters: those of the counts keep the later loops inside their buffers.
void RunOnce(const TFuzzInput& input) {
  const std::span<const TEdition> editions = Editions();
  const TRecordProfile& profile = *editions[input.Edition % editions.size()].Profile;
  const std::size_t r = profile.RecordSize;
  const int year = 1 + input.CutoffYear % 9999;
  const int month = 1 + input.CutoffMonth % 12;
  // The day comes last, as its range hangs on the year and month: 9998, 11 and 30 give 9999-12-31,
  // while 30 in a February of 28 days gives 1 + 30 % 28 = 3.
  const TCalendarDate cutoff{year, month, 1 + input.CutoffDay % DaysIn(year, month)};
  const TDatePattern& pattern = PatternFor(input.Formats);
  const TNumberSeparators separators = SeparatorsFor(input.Formats);
  const TRemapRule rule1{RuleValueFromText(input.RuleTexts[0], separators), RuleValueFromText(input.RuleTexts[1], separators)};
  const TRemapRule rule2{RuleValueFromText(input.RuleTexts[2], separators), RuleValueFromText(input.RuleTexts[3], separators)};

  testing::MemoryFileServices files;
  files.PutFile(kSource, input.Source);
  Bytes sourceAfter = input.Source;  // what the source must hold when the run has ended
  const std::uint64_t faultRecord = 1 + input.FaultRecord % 4;
  bool faulted = false;  // a fault was scripted that the run will meet if it gets that far
  switch (input.Fault) {
    case TFaultKind::ShortWrite:
      files.AddFault({.Op = testing::TFileOp::Write, .Path = kDestination, .Call = faultRecord, .Transfer = r / 2});
      faulted = true;
      break;
    case TFaultKind::SourceCut: {
      // Takes read n to fetch record n: with records of 4642 bytes and n = 2 the file is cut to
      // 4642 + 1547 = 6189 bytes, inside the second record.
      const std::uint64_t cut = (faultRecord - 1) * r + r / 3;
      // A cut at or past the end would take nothing away. No fault is scripted then and faulted
      // stays false, so the stricter check of the failure text applies.
      if (cut < sourceAfter.size()) {
        files.AddFault({.Op = testing::TFileOp::Read, .Path = kSource, .Call = faultRecord, .Resize = cut});
        faulted = true;
      }
      break;
    }
    case TFaultKind::WriteFails:
      files.AddFault({.Op = testing::TFileOp::Write, .Path = kDestination, .Call = faultRecord, .Transfer = 7,
                      .Fail = TIoErrorKind::Other, .OsCode = 1117});
      faulted = true;
      break;
    case TFaultKind::CloseFails:
      files.AddFault({.Op = testing::TFileOp::Close, .Path = kDestination, .Call = 1, .Fail = TIoErrorKind::Other,
                      .OsCode = 1117});
      faulted = true;
      break;
    default:
      break;
  }

  Host host(cutoff);
  const TRunSummary summary = RunConversion(kSource, kDestination, profile, rule1, rule2, pattern, host, files);

  // The source: never written, as it was (or as the other program cut it).
  Expect(files.Changes(kSource) == 0, "the source is never written");
  const std::optional<Bytes> sourceNow = files.Contents(kSource);
  const std::size_t records = input.Source.size() / r;
  if (input.Fault == TFaultKind::SourceCut && faulted) {
    // The other program cut the source only if the run came as far as that read.
    std::uint64_t reads = 0;
    // The journal tells whether the scripted read was reached. A run that stops at record 1 with
    // the cut set for read 3 leaves the source whole.
    for (const std::string& operation : files.Journal()) reads += operation == "Read " + kSource ? 1 : 0;
    // Must repeat the length scripted above. It can only shrink the copy, as faulted was set only
    // for a cut below its size.
    if (reads >= faultRecord) sourceAfter.resize((faultRecord - 1) * r + r / 3);
  }
  Expect(sourceNow == sourceAfter, "the source is unchanged");

  // Both files closed, each once, and never used after.
  Expect(files.OpenHandles() == 0, "no file is left open");
  Expect(files.CallsAfterClose() == 0, "no file is used after its close");
  Expect(files.CloseCalls() == files.HandlesOpened(), "every opened file is closed");

  // Whole records only, exactly those the run says it wrote.
  const std::optional<Bytes> out = files.Contents(kDestination);
  // Asked even for an empty source or a run that fails on its first record. Expect does not return
  // on a broken promise, so the lines below may look into the contents.
  Expect(out.has_value(), "the destination is created");
  Expect(out->size() % r == 0, "the destination holds whole records only");
  Expect(out->size() == summary.RecordsWritten * r, "the destination holds the records written");
  // With the check before it, this keeps the record loop inside both buffers. It is no equality,
  // as a run may stop early.
  Expect(summary.RecordsWritten <= records, "no record is written that the source did not have");
  if (summary.Completed) {
    Expect(summary.FailureText.empty(), "a completed run reports no failure");
    Expect(summary.RecordsWritten == records, "a completed run writes every whole record");
    Expect(summary.TrailingBytes == input.Source.size() % r, "the trailing part is counted, never read");
  } else {
    Expect(IsRunFailureText(summary.FailureText), "a failure has one of the run's texts");
    // A prefix test: the texts for a bad date and a bad number begin with Invalid, and they are
    // the only failures accepted when no fault was scripted.
    Expect(faulted || summary.FailureText.rfind("Invalid", 0) == 0, "without a file fault only a step fails");
  }

  // Record by record: older records unchanged, converted ones only where a step may change them.
  static const std::vector<bool> changeable[] = {
      testing::ChangeableBytes(*editions[0].Profile), testing::ChangeableBytes(*editions[1].Profile),
      testing::ChangeableBytes(*editions[2].Profile), testing::ChangeableBytes(*editions[3].Profile),
      testing::ChangeableBytes(*editions[4].Profile)};
  // The masks stand in the order of Editions() and are picked by the same modulo as the profile,
  // so a new edition needs its mask at the same place. The assertion counts this array alone.
  static_assert(std::size(changeable) == 5, "one mask per edition");
  const std::vector<bool>& mask = changeable[input.Edition % editions.size()];
  const TPackedDate packedCutoff = PackDate(cutoff);
  for (std::size_t i = 0; i < summary.RecordsWritten; ++i) {
    // Taken from the input, as the file layer's copy of the source may have been cut short.
    const std::uint8_t* from = input.Source.data() + i * r;
    const std::uint8_t* to = out->data() + i * r;
    if (IsBeforeCutoff(TPackedDate::Load(from + profile.DateOffset), packedCutoff)) {
      Expect(std::memcmp(from, to, r) == 0, "a record before the cut-off is written unchanged", i);
      continue;
    }
    for (std::size_t b = 0; b < r; ++b)
      if (!mask[b] && from[b] != to[b]) Broken("a byte that no step may change was changed", i);
    if (profile.VatSummaryOffset) ExpectSlotPlan(from, to, profile, i);
  }

  // One log line per written record, plus the failing record's when its line came before the failure.
  const std::size_t lines = host.Lines.size();
  // When the write of record 3 fails after its line was told, two records are written and three
  // lines stand.
  Expect(lines == summary.RecordsWritten || (!summary.Completed && lines == summary.RecordsWritten + 1),
         "one log line per written record");
  // Also bounds the loop below, since there may be one line more than records written.
  Expect(lines <= records, "no log line for a record the source did not have");
  for (std::size_t i = 0; i < lines; ++i) {
    const TConstRecordBytes record(input.Source.data() + i * r, r);
    const TPackedDate date = TPackedDate::Load(record.data() + profile.DateOffset);
    const TRecordOutcome outcome = IsBeforeCutoff(date, packedCutoff) ? TRecordOutcome::Copied : TRecordOutcome::Converted;
    std::string expected;
    // LogLine throws for a date that has no text. The run has to stop at such a record before
    // telling its line, so a line for it is reported by name instead of ending in an uncaught
    // exception.
    try {
      expected = LogLine(outcome, record, profile, pattern);
    } catch (const TRunError&) {
      Broken("a logged record has a date text", i);
    }
    Expect(host.Lines[i] == expected, "the log line is the record's prefix, date, identifier and number", i);
    const TRecordDone& done = host.Done[i];
    Expect(done.Record == i + 1 && done.Outcome == outcome && done.Date == date,
           "the run tells the record's number, outcome and date with its line", i);
  }

  // Notices: "Error " only from the VAT summary rebuild; "Koniec" only after a completed run.
  for (std::size_t i = 0; i < host.Notices.size(); ++i) {
    const std::string& notice = host.Notices[i];
    if (notice == kCompletionNoticeText) {
      // Being last also means being the only one, as two cannot both be last.
      Expect(i + 1 == host.Notices.size() && summary.Completed && profile.ShowCompletionNotice,
             "the completion notice comes last and only after a completed run");
      continue;
    }
    Expect(profile.VatSummaryOffset && notice.rfind("Error ", 0) == 0, "a step's notice names the document");
  }
  // The loop above judges only notices that came; this catches one that is missing. The empty test
  // must come before back().
  Expect(!summary.Completed || !profile.ShowCompletionNotice ||
             (!host.Notices.empty() && host.Notices.back() == kCompletionNoticeText),
         "a completed run shows the completion notice where the edition asks for it");
}

}  // namespace

}  // namespace tolmar::fuzz

// libFuzzer calls this for each input, and replay_main.cpp calls it by the same name, hence the C
// linkage. A broken promise aborts before the return.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tolmar::fuzz::RunOnce(tolmar::fuzz::DecodeFuzzInput(data, size));
  return 0;
}
