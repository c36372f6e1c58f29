// The work behind the check window, done on its worker thread: scanning, a file's report, the
// comparison with a converted file. An interface, so that the window's tests give a fake.
#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "inspection/folder_scan.h"
#include "ui/model/check_texts.h"

namespace tolmar {

// Every call runs on a worker thread, reads files only, and returns soon after stop is requested
// (between two records) with what it has.
class ICheckWork {
 public:
  virtual ~ICheckWork() = default;
  // inspection::ScanFolder over one path (a folder, or one file); progress from the calling thread.
  virtual inspection::TFolderScan Scan(const std::string& path, const inspection::TCheckSettings& settings,
                                       std::stop_token stop,
                                       const std::function<void(const inspection::TScanProgress&)>& progress) = 0;
  // The lines the detail shows for a file: what a run of its program would do, or for a foreign
  // file how each layout fits it.
  virtual std::vector<std::string> Report(const inspection::TCheckedFile& file,
                                          const inspection::TCheckSettings& settings, std::stop_token stop) = 0;
  // The file's run with the settings compared with the converted file, which is only read.
  virtual TResultComparison Compare(const inspection::TCheckedFile& file, const std::string& convertedFile,
                                    const inspection::TCheckSettings& settings, std::stop_token stop) = 0;
};

// The work done with the system's files and the command line's checks; the reports' dates in datePattern.
std::unique_ptr<ICheckWork> MakeCheckWork(IFileServices& files, const TDatePattern& datePattern);

}  // namespace tolmar
