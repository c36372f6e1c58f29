// Writes the preview fuzz target's seed corpus: record files of every edition, with and without
// the edition's preview, cut inside a record, holding a date no calendar has, one longer than the
// head the layout ranking reads, and files of a few bytes. Run it again after a change of the input layout: fuzz_preview_seed_writer tests/fuzz/preview_corpus
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "documents/editions.h"
#include "tests/fuzz/preview_input.h"
#include "tests/reliability/sample_records.h"
#include "tests/support/record_builder.h"

namespace {

using tolmar::fuzz::TPreviewInput;

void Write(const std::filesystem::path& folder, const std::string& name, const TPreviewInput& input) {
  const std::vector<std::uint8_t> bytes = tolmar::fuzz::EncodePreviewInput(input);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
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
    TPreviewInput input;
    input.Edition = static_cast<std::uint8_t>(e + 1);
    input.File = tolmar::testing::SampleSource(profile, 2);
    Write(folder, name + "-preview", input);

    input.Edition = 0;  // the layout ranking alone
    input.File.insert(input.File.end(), 7, 0xEE);
    Write(folder, name + "-ranked-trailing", input);

    input.Edition = static_cast<std::uint8_t>(e + 1);
    input.File = tolmar::testing::SampleSource(profile, 2);
    tolmar::testing::TRecordBuilder(profile, std::span(input.File).subspan(profile.RecordSize, profile.RecordSize))
        .Date({2011, 2, 31});
    input.CutoffYear = 0;
    Write(folder, name + "-no-such-date", input);
  }
  // More records than the ranking examines: the head is a part of the file.
  const tolmar::TRecordProfile& transfer = *tolmar::FindEdition("transfer-convert")->Profile;
  TPreviewInput many{.Edition = 0};
  while (many.File.size() < (tolmar::testing::kSampleRecordCount * 4 + 1) * transfer.RecordSize) {
    const std::vector<std::uint8_t> sample = tolmar::testing::SampleSource(transfer);
    many.File.insert(many.File.end(), sample.begin(), sample.end());
  }
  Write(folder, "transfer-convert-beyond-the-head", many);
  Write(folder, "empty", {});
  Write(folder, "few-bytes", {.Edition = 3, .File = {'M', 'Z', 0x90, 0x00, 0x1B, '[', '2', 'J'}});
  return 0;
}
