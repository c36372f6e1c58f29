// Writes the fuzz target's seed corpus: plausible files of every edition, with and without file
// faults, and records that reach each failure of a step. Run it again after a change of the input
// layout: fuzz_seed_writer tests/fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <span>
#include <string>

#include "documents/editions.h"
#include "engine/bytes.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/reliability/sample_records.h"
#include "tests/support/record_builder.h"

namespace {

using tolmar::fuzz::TFaultKind;
using tolmar::fuzz::TFuzzInput;

// Binary mode keeps the bytes as encoded on Windows too, and an older seed of the same name is
// replaced.
void Write(const std::filesystem::path& folder, const std::string& name, const TFuzzInput& input) {
  const std::vector<std::uint8_t> bytes = tolmar::fuzz::EncodeFuzzInput(input);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The fields of the index-th record of a file.
tolmar::testing::TRecordBuilder Fields(const tolmar::TRecordProfile& profile, std::vector<std::uint8_t>& file,
                                       std::size_t index) {
  return {profile, std::span(file).subspan(index * profile.RecordSize, profile.RecordSize)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::filesystem::create_directories(folder);
  const auto editions = tolmar::Editions();
  for (std::size_t e = 0; e < editions.size(); ++e) {
    const tolmar::TRecordProfile& profile = *editions[e].Profile;
    const std::string name(editions[e].ProgramName);
    TFuzzInput input;
    input.Edition = static_cast<std::uint8_t>(e);

    input.Source = tolmar::testing::SampleSource(profile);
    input.Source.insert(input.Source.end(), 10, 0xEE);  // a trailing part of a record
    Write(folder, name + "-records", input);

    input.Source = tolmar::testing::SampleSource(profile, 2);
    input.Formats = 1 | (1 << 2);  // dd.MM.yyyy, decimal comma
    // Written with the decimal comma that Formats sets, since the target reads the rule texts with
    // those separators.
    input.RuleTexts[0] = "4,00";
    input.Fault = TFaultKind::ShortWrite;
    // The target adds 1, so the second write is struck, after one whole record.
    input.FaultRecord = 1;
    Write(folder, name + "-short-write", input);

    // Keeps the two records and the fault record: the cut falls a third into record 2, inside the
    // file, so the target does script it.
    input.Fault = TFaultKind::SourceCut;
    Write(folder, name + "-source-cut", input);
  }

  using tolmar::testing::SampleRecord;
  const auto& transfer = *tolmar::FindEdition("transfer-convert")->Profile;
  TFuzzInput badDate;
  // Must be transfer-convert's place in the table of editions: the records are laid out by the
  // profile found by name, while the target goes by this number. The same holds for the numbers 0
  // and 3 below.
  badDate.Edition = 2;
  badDate.Source = tolmar::testing::SampleSource(transfer, 3);
  Fields(transfer, badDate.Source, 2).Date({2011, 0, 0});  // 00 00 DB 07
  Write(folder, "transfer-convert-not-a-date", badDate);

  TFuzzInput lateCutoff = badDate;
  // Only the edition is still wanted from badDate; two records without the broken date replace its
  // source.
  lateCutoff.Source = tolmar::testing::SampleSource(transfer, 2);
  // Year, month and day are counted from 0 here, so this is 9999-12-31, and records dated before
  // it are copied unchanged.
  lateCutoff.CutoffYear = 9998;
  lateCutoff.CutoffMonth = 11;
  lateCutoff.CutoffDay = 30;
  lateCutoff.Fault = TFaultKind::CloseFails;
  Write(folder, "transfer-convert-last-cutoff", lateCutoff);

  const auto& purchase = *tolmar::FindEdition("purchase-convert")->Profile;
  TFuzzInput nan;
  nan.Edition = 0;
  nan.Source = tolmar::testing::SampleSource(purchase, 3);
  // A quiet NaN goes into the VAT summary of the third record, so two records come before it.
  tolmar::StoreLE64(nan.Source.data() + 2 * purchase.RecordSize + *purchase.VatSummaryOffset + 24,
                    0x7FF8000000000000ull);
  Write(folder, "purchase-convert-not-a-number", nan);

  const auto& sales = *tolmar::FindEdition("sales-convert")->Profile;
  TFuzzInput longNumber;
  longNumber.Edition = 3;
  longNumber.Source = tolmar::testing::SampleSource(sales, 2);
  Fields(sales, longNumber.Source, 1).NumberLength(255);
  longNumber.RuleTexts[0] = "1 234,5";
  longNumber.RuleTexts[1] = "-0,5";
  longNumber.RuleTexts[2] = "6";
  longNumber.RuleTexts[3] = "1e30";
  // The value is 10: d/M/yy from the low two bits, decimal comma and no-break space from the next
  // two.
  longNumber.Formats = 2 | (2 << 2);
  longNumber.Fault = TFaultKind::WriteFails;
  // Again the second write, here that of the record with the long number.
  longNumber.FaultRecord = 1;
  Write(folder, "sales-convert-long-number", longNumber);
  return 0;
}
