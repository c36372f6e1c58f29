// tolmar-io-floor: a run's file calls and nothing else, for bench/run.sh. Each record costs the
// run's end test (the source's size), one read and one write, through the engine's own file
// services; no date is read, no step runs, no log is written. What tolmar-convert takes beyond
// this is the work of the conversion itself.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/run_error.h"

int main(int argc, char* argv[]) {
  if (argc != 4 || std::atol(argv[3]) <= 0) {
    std::fputs("Usage: tolmar-io-floor SOURCE DESTINATION RECORD_SIZE\n", stderr);
    return 2;
  }
  const std::string sourcePath = argv[1];
  const std::string destinationPath = argv[2];
  const auto recordSize = static_cast<std::size_t>(std::atol(argv[3]));
  tolmar::IFileServices& files = tolmar::SystemFileServices();
  try {
    // The run's opening: the source, the destination without emptying it, the identity check, the cut.
    const std::unique_ptr<tolmar::IFile> source = files.OpenExisting(sourcePath);
    const std::unique_ptr<tolmar::IFile> destination = files.OpenOrCreate(destinationPath);
    if (destination->Identity() == source->Identity()) {
      std::fputs("tolmar-io-floor: source and destination are one file\n", stderr);
      return 1;
    }
    destination->Truncate(0);
    std::vector<std::uint8_t> record(recordSize);
    for (std::uint64_t read = 0; read < source->Size() / recordSize; ++read) {
      if (source->Read(record.data(), recordSize) != recordSize) throw tolmar::TIoError(tolmar::TIoErrorKind::ReadBeyondEnd, 0);
      if (destination->Write(record.data(), recordSize) != recordSize) throw tolmar::TIoError(tolmar::TIoErrorKind::DiskFull, 0);
    }
    source->Close();
    destination->Close();
  } catch (const tolmar::TRunError& failure) {
    std::fprintf(stderr, "tolmar-io-floor: %s\n", failure.Text().c_str());
    return 1;
  }
  return 0;
}
