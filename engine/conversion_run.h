// The conversion run: streams a record file into a new file, converting records from the cut-off date on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "packed_date.h"
#include "platform/platform.h"
#include "record_profile.h"
#include "remap.h"

namespace tolmar {

inline constexpr std::string_view kConvertedPrefix = "zapis:";
inline constexpr std::string_view kUnchangedPrefix = "b/z:";
inline constexpr std::string_view kCompletionNoticeText = "Koniec";

// What the run needs from its front end while it runs.
class IRunHost : public INotices {
 public:
  // The cut-off date; asked once per record.
  virtual TCalendarDate CutoffDate() = 0;
  // Appends one line (UTF-8, no line break) to the log.
  virtual void AppendLogLine(std::string_view utf8Line) = 0;
};

struct TRunSummary {
  bool Completed = false;     // ended normally
  std::string FailureText;    // the failure that ended it, before the full-stop rule
  std::uint64_t RecordsRead = 0;
  std::uint64_t RecordsWritten = 0;
  std::uint64_t RecordsConverted = 0;
  std::uint64_t RecordsUnchanged = 0;
  std::uint64_t NoticesShown = 0;
  std::uint64_t TrailingBytes = 0;  // the part of a record after the last whole one, never read
};

// The log line of a record: prefix, date text, one blank, the identifier where the layout
// has one, then the number's bytes (as many as its length byte says) decoded from Windows-1250.
// Throws TRunError "Invalid argument to date encode" for a date that is not a calendar date.
std::string LogLine(std::string_view prefix, TConstRecordBytes record, const TRecordProfile& profile,
                    const TDatePattern& datePattern);

// Performs a run with the paths exactly as given. Returns when it has ended, normally or by
// its first failure. On a failure both files are closed and the destination holds exactly the
// whole records written before it. The source is opened for reading and writing but never written.
TRunSummary RunConversion(const std::string& sourcePath, const std::string& destinationPath,
                          const TRecordProfile& profile, const TRemapRule& rule1, const TRemapRule& rule2,
                          const TDatePattern& datePattern, IRunHost& host, IFileServices& files);

}  // namespace tolmar
