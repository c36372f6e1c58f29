// What the check window's tests on both toolkits scan: a folder holding one generated file of each
// edition and two foreign files, and the real work behind the window with a scan that can be held.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "documents/editions.h"
#include "tests/support/record_generator.h"
#include "tests/support/test_support.h"
#include "ui/model/check_work.h"

namespace tolmar::testing {

// The records each edition's file holds: different counts, so that sorting by them tells.
inline std::uint64_t RecordsOf(std::size_t editionIndex) { return 5 + 2 * editionIndex; }

// EDITION.dat for each edition, in the editions' order, and notatki.txt and zestawienie.csv.
inline void WriteCheckFolder(const std::filesystem::path& folder) {
  std::size_t index = 0;
  for (const TEdition& edition : kEditions) {
    TRecordFileOptions options;
    options.Seed = 7 + index;
    options.Records = RecordsOf(index++);
    const std::u8string path = (folder / (std::string(edition.ProgramName) + ".dat")).u8string();
    WriteRecordFile(std::string(path.begin(), path.end()), *edition.Profile, options);
  }
  for (const char* name : {"notatki.txt", "zestawienie.csv"}) {
    std::ofstream file(folder / name, std::ios::binary);
    for (int i = 0; i < 200; ++i) file << "Zestawienie sprzedaży za styczeń, luty i marzec\r\n";
  }
}

// The real work, counting the scans; a scan of a path ending in "hold" waits until it is stopped.
class TCountingWork final : public ICheckWork {
 public:
  explicit TCountingWork(ICheckWork& real) : real_(real) {}
  std::atomic<int> Scans = 0;
  std::atomic<int> Running = 0;  // scans begun and not yet returned
  Signal Holding;

  inspection::TFolderScan Scan(const std::string& path, const inspection::TCheckSettings& settings, std::stop_token stop,
                        const std::function<void(const inspection::TScanProgress&)>& progress) override {
    ++Scans;
    ++Running;
    struct TEnd {
      std::atomic<int>& Running;
      ~TEnd() { --Running; }
    } end{Running};
    if (!path.ends_with("hold")) return real_.Scan(path, settings, stop, progress);
    Holding.Raise();
    Signal::UntilStopped(stop);
    return inspection::TFolderScan{.Cancelled = true};
  }
  std::vector<std::string> Report(const inspection::TCheckedFile& file, const inspection::TCheckSettings& settings,
                                  std::stop_token stop) override {
    return real_.Report(file, settings, stop);
  }
  TResultComparison Compare(const inspection::TCheckedFile& file, const std::string& converted,
                            const inspection::TCheckSettings& settings, std::stop_token stop) override {
    return real_.Compare(file, converted, settings, stop);
  }

 private:
  ICheckWork& real_;
};

}  // namespace tolmar::testing
