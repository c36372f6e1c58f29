// Where the command line's output goes: the log on standard output, every other text on
// standard error, and on a terminal a progress line that no other text ever runs into.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "engine/platform/platform.h"

namespace tolmar::cli {

class TConsole {
 public:
  using TClock = std::function<std::chrono::steady_clock::time_point()>;

  // showProgress: standard error is a terminal, so a progress line may be drawn on it.
  // outputIsTerminal: standard output is the same screen, so the line is erased before log
  // lines are written to it.
  TConsole(std::FILE* output, std::FILE* error, bool showProgress, bool outputIsTerminal,
           TClock clock = &std::chrono::steady_clock::now);
  ~TConsole();
  TConsole(const TConsole&) = delete;
  TConsole& operator=(const TConsole&) = delete;

  // Writes bytes to a stream: all of them, or says how many and why not (WriteStandardStream: a
  // stop request ends a write that waits). Without one, the streams given above are written.
  using TWriter = std::function<TStandardStreamWrite(std::string_view bytes)>;
  // The log goes out through write, in pieces of whole lines of at most atomicSize bytes
  // (AtomicWriteSize; 0: 64 KiB of lines at a time), which a stop request leaves whole or unwritten:
  // the log never ends in a part of a line. A line longer than atomicSize goes alone, and may be cut.
  void WriteLogThrough(TWriter write, std::size_t atomicSize);
  // Every other text goes out through write, so that a standard error nobody reads holds the run
  // only until a stop request, as the log does. What it does not take is dropped: the messages
  // have no other stream to say so on.
  void WriteMessagesThrough(TWriter write) { writeMessages_ = std::move(write); }

  // One log line (UTF-8, no line break); buffered.
  void LogLine(std::string_view line);
  // A text for standard error: the log written so far goes out first, so the two streams
  // keep their order on a terminal. A box's "\r\n" line breaks become the platform's own.
  void ErrorLine(std::string_view text);

  bool ShowsProgress() const { return showProgress_; }
  // Starts counting records towards total (0: the total is not known).
  void BeginProgress(std::uint64_t total);
  // One more record done; redraws the progress line at most a few times a second, and only
  // once the run has gone on long enough to be worth it.
  void RecordDone();
  // Erases the progress line and writes out the log.
  void Finish();
  // Writing the log failed (a full disk, a closed pipe). From then on log lines are dropped:
  // the run is never held up or ended by a log that cannot be written.
  bool OutputFailed() const { return outputFailed_; }
  // Why it failed, in the system's words ("Broken pipe").
  const std::string& OutputFailure() const { return outputFailure_; }
  // Log lines handed in, and those of them that went out whole before any failure.
  std::uint64_t LinesGiven() const { return linesGiven_; }
  std::uint64_t LinesWritten() const { return linesWritten_; }
  // A part of the line after those went out too: a line longer than the pieces a stop request
  // leaves whole, or a regular file that took part of a write (a full disk).
  bool LineCutShort() const { return lineCutShort_; }
  // Standard output is a pipe whose reader went away: the lines written went into it, but the
  // reader may have taken fewer of them.
  bool ReaderGone() const { return readerGone_; }

  static constexpr std::chrono::milliseconds kProgressDelay{700};
  static constexpr std::chrono::milliseconds kProgressInterval{250};

 private:
  void FlushOutput();
  void DrawProgress();
  void EraseProgress();

  bool showProgress_;
  bool outputIsTerminal_;
  TClock clock_;
  TWriter writeLog_;
  std::size_t atomicSize_ = 0;
  TWriter writeMessages_;
  std::string buffer_;
  std::uint64_t bufferedLines_ = 0;
  std::uint64_t linesGiven_ = 0;
  std::uint64_t linesWritten_ = 0;
  bool outputFailed_ = false;
  std::string outputFailure_;
  bool lineCutShort_ = false;
  bool readerGone_ = false;
  std::uint64_t total_ = 0;
  std::uint64_t done_ = 0;
  std::chrono::steady_clock::time_point started_{};
  std::chrono::steady_clock::time_point lastDrawn_{};
  std::size_t shownWidth_ = 0;  // characters of the progress line on screen, 0 when none
};

// Says why a command refuses a standard stream aimed at a record file, on the stream that is not
// aimed there: standard error, unless only standard output is left; nothing when both are aimed.
void RefuseOnTheOtherStream(TConsole& console, const TStreamsWritingTo& aimed, std::string_view line);

// The progress line's text: "1234 of 5000 records (24%)", or "1234 records" without a total.
std::string ProgressText(std::uint64_t done, std::uint64_t total);

}  // namespace tolmar::cli
