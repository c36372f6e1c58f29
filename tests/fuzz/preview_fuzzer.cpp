// The fuzz target of what reads a user's folder: arbitrary bytes of any length as a file that the
// layout ranking, the preview of a run (with and without an edition, its reports in English and
// in Polish) and the scan's check of one file read, on the in-memory file layer. A broken promise
// aborts with its name; libFuzzer and the sanitizers report crashes on their own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/scan_command.h"
#include "documents/editions.h"
#include "engine/run_error.h"
#include "inspection/folder_scan.h"
#include "inspection/preview.h"
#include "inspection/report_texts.h"
#include "tests/fuzz/preview_input.h"
#include "tests/support/memory_files.h"

namespace tolmar::fuzz {

namespace {

// A name with what a terminal would obey: every line that shows it must show it escaped.
const std::string kSource = "folder/r\x1B]0;\x07\u202E\x9B\n.dat";
const std::string kName = "r\x1B]0;\x07\u202E\x9B\n.dat";

[[noreturn]] void Broken(const char* promise, const std::string& line = {}) {
  std::fprintf(stderr, "promise broken: %s\n%s\n", promise, line.c_str());
  std::abort();
}

void Expect(bool kept, const char* promise, const std::string& line = {}) {
  if (!kept) Broken(promise, line);
}

// A line of a report is one line that drives nothing: no control byte but a tab between the
// scan list's columns, and no raw byte of the name's.
void ExpectOneLine(const std::string& line, bool tabs) {
  for (const char c : line) {
    const auto code = static_cast<unsigned char>(c);
    if (code == '\t' && tabs) continue;
    Expect(code >= 0x20 && code != 0x7F, "a report line holds a control byte", line);
  }
  Expect(line.find("\u202E") == std::string::npos, "a report line holds U+202E", line);
}

void ExpectLines(const std::vector<std::string>& lines, bool tabs = false) {
  for (const std::string& line : lines) ExpectOneLine(line, tabs);
}

inspection::TPreviewedRun Options(const TEdition& edition, const TPreviewInput& input) {
  inspection::TPreviewedRun options;
  options.Edition = &edition;
  options.Source = kSource;
  options.Inputs.Cutoff = {2005 + input.CutoffYear % 10, 1, 1};
  options.Inputs.Rule1 = {static_cast<long double>(input.RuleFrom) / 4, static_cast<long double>(input.RuleTo % 40)};
  return options;
}

// The layout ranking of the file and its reports, as --preview without an edition makes them.
std::vector<inspection::TLayoutFit> RankAndReport(testing::MemoryFileServices& files) {
  const std::unique_ptr<IFile> file = files.OpenForReading(kSource);
  const inspection::TFileHead head = inspection::ReadLayoutHead(*file);
  file->Close();
  Expect(head.Bytes.size() <= head.Size, "the head holds more bytes than the file");
  const std::vector<inspection::TLayoutFit> fits = inspection::RankLayoutFits(head.Bytes, head.Size);
  Expect(fits.size() == Editions().size(), "every edition is ranked");
  for (const inspection::TLayoutFit& fit : fits) {
    const std::uint64_t recordSize = fit.Edition->Profile->RecordSize;
    Expect(fit.Records * recordSize + fit.TrailingBytes == head.Size, "records and trailing bytes make the file");
    Expect(fit.Examined <= inspection::kExaminedRecords && fit.Examined <= fit.Records, "examined within the file");
    Expect(fit.RecordsTelling <= fit.Examined, "telling records are examined ones");
  }
  for (const auto language : {inspection::TReportLanguage::English, inspection::TReportLanguage::Polish}) {
    const std::vector<std::string> report = inspection::LayoutFitReport(kSource, head.Size, fits, language);
    ExpectLines(report);
    Expect(!report.empty() && report.front().find(inspection::Named(kSource)) != std::string::npos,
           "the report names the file escaped");
  }
  const std::vector<std::string> brief = inspection::BriefReport(head.Size, fits);
  Expect(brief.size() <= 1, "--brief names one program at most");
  return fits;
}

// The preview of a run of edition and its reports in both languages.
void PreviewAndReport(const TEdition& edition, const TPreviewInput& input, testing::MemoryFileServices& files,
                      const std::vector<inspection::TLayoutFit>& fits) {
  const inspection::TPreviewedRun options = Options(edition, input);
  inspection::TEditionPreview preview;
  try {
    preview = inspection::PreviewEdition(options, files);
  } catch (const TRunError&) {
    return;  // refused or unreadable: said as a failure, nothing to report
  }
  const std::uint64_t recordSize = edition.Profile->RecordSize;
  Expect(preview.FileSize == input.File.size(), "the preview's size is the file's");
  Expect(preview.Records * recordSize + preview.TrailingBytes == preview.FileSize, "records and trailing bytes");
  Expect(preview.Run.RecordsUnchanged + preview.Run.RecordsConverted <= preview.Records, "counts within the file");
  if (preview.Stop) {
    Expect(preview.Stop->Record >= 1 && preview.Stop->Record <= preview.Records, "the stop is a record of the file");
  }
  for (const auto language : {inspection::TReportLanguage::English, inspection::TReportLanguage::Polish}) {
    ExpectLines(inspection::EditionPreviewReport(options, preview, fits, language));
    if (preview.Stop) ExpectOneLine(inspection::StopReasonText(*preview.Stop, language), false);
  }
}

// The scan's check of the file and its line in the list.
void CheckAndList(const TPreviewInput& input, testing::MemoryFileServices& files) {
  const inspection::TCheckSettings settings{{2005 + input.CutoffYear % 10, 1, 1},
                                            {static_cast<long double>(input.RuleFrom) / 4,
                                             static_cast<long double>(input.RuleTo % 40)},
                                            {6, 0}};
  const inspection::TCheckedFile checked = inspection::CheckFile(kSource, kName, settings, files);
  Expect(checked.ReadFailure.empty(), "a file in memory can be read", checked.ReadFailure);
  Expect(checked.Size == input.File.size(), "the checked size is the file's");
  Expect((checked.Edition == nullptr) == (checked.Certainty == inspection::TFitCertainty::None),
         "a program exactly where a layout fits");
  if (checked.Edition != nullptr) {
    Expect(checked.Copied + checked.Converted <= checked.Records, "counts within the file");
  }
  const std::string line = cli::ScanLine(checked);
  ExpectOneLine(line, true);
  Expect(line.starts_with(inspection::Named(kName) + "\t"), "the list starts with the escaped name", line);
}

}  // namespace

}  // namespace tolmar::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolmar;
  using namespace tolmar::fuzz;
  const TPreviewInput input = DecodePreviewInput(data, size);
  testing::MemoryFileServices files;
  files.AddFolder("folder");
  files.PutFile(kSource, input.File);
  const std::vector<inspection::TLayoutFit> fits = RankAndReport(files);
  const auto editions = Editions();
  const std::size_t chosen = input.Edition % 8;
  if (chosen >= 1 && chosen <= editions.size()) PreviewAndReport(editions[chosen - 1], input, files, fits);
  CheckAndList(input, files);
  Expect(files.OpenHandles() == 0, "every file opened is closed");
  Expect(files.Contents(kSource) == input.File, "the file is only read");
  return 0;
}
