// The command line's two output streams and its progress line.
#include "cli/console.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tolmar::cli {

namespace {

// The log is written in large pieces: a run of 200,000 records must not cost a call per line.
constexpr std::size_t kOutputBufferSize = 64 * 1024;

}  // namespace

std::string ProgressText(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return std::to_string(done) + " records";
  const std::uint64_t percent = done >= total ? 100 : done * 100 / total;
  return std::to_string(done) + " of " + std::to_string(total) + " records (" + std::to_string(percent) + "%)";
}

TConsole::TConsole(std::FILE* output, std::FILE* error, bool showProgress, bool outputIsTerminal, TClock clock)
    : output_(output),
      error_(error),
      showProgress_(showProgress),
      outputIsTerminal_(outputIsTerminal),
      clock_(std::move(clock)) {
  buffer_.reserve(kOutputBufferSize);
}

TConsole::~TConsole() { Finish(); }

void TConsole::LogLine(std::string_view line) {
  ++linesGiven_;
  if (outputFailed_) return;
  ++bufferedLines_;
  buffer_ += line;
  buffer_ += '\n';
  if (buffer_.size() >= kOutputBufferSize) FlushOutput();
}

void TConsole::ErrorLine(std::string_view text) {
  FlushOutput();
  EraseProgress();
  std::string lines;
  lines.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i];
  }
  lines += '\n';
  std::fwrite(lines.data(), 1, lines.size(), error_);
  std::fflush(error_);
}

void TConsole::BeginProgress(std::uint64_t total) {
  total_ = total;
  done_ = 0;
  if (!showProgress_) return;
  started_ = clock_();
  lastDrawn_ = started_;
}

void TConsole::RecordDone() {
  ++done_;
  if (!showProgress_) return;
  const auto now = clock_();
  if (now - started_ < kProgressDelay || (shownWidth_ != 0 && now - lastDrawn_ < kProgressInterval)) return;
  lastDrawn_ = now;
  DrawProgress();
}

void TConsole::Finish() {
  FlushOutput();
  EraseProgress();
}

void TConsole::FlushOutput() {
  if (buffer_.empty()) return;
  // On a shared screen the log lines must start at the left edge, not after the progress text.
  if (outputIsTerminal_) EraseProgress();
  errno = 0;
  std::string failure;
  std::size_t count = 0;
  bool written = false;
  if (writeLog_) {
    if (std::fflush(output_) == 0) count = writeLog_(buffer_, failure);
    written = count == buffer_.size();
  } else {
    count = std::fwrite(buffer_.data(), 1, buffer_.size(), output_);
    written = count == buffer_.size() && std::fflush(output_) == 0;
    if (!written) failure = errno != 0 ? std::strerror(errno) : "a write error";
  }
  if (written) {
    linesWritten_ += bufferedLines_;
  } else if (!outputFailed_) {
    // The lines that went out whole before the failure count as written.
    linesWritten_ += static_cast<std::uint64_t>(std::count(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(count), '\n'));
    outputFailed_ = true;
    outputFailure_ = failure.empty() ? "a write error" : failure;
  }
  buffer_.clear();
  bufferedLines_ = 0;
}

void TConsole::DrawProgress() {
  // Lines logged so far go first, so that the progress line stays the last one on the screen.
  if (outputIsTerminal_) FlushOutput();
  std::string line = "\r" + ProgressText(done_, total_);
  const std::size_t width = line.size() - 1;
  if (width < shownWidth_) line.append(shownWidth_ - width, ' ');
  std::fwrite(line.data(), 1, line.size(), error_);
  std::fflush(error_);
  shownWidth_ = width;
}

void TConsole::EraseProgress() {
  if (shownWidth_ == 0) return;
  const std::string blank = "\r" + std::string(shownWidth_, ' ') + "\r";
  std::fwrite(blank.data(), 1, blank.size(), error_);
  std::fflush(error_);
  shownWidth_ = 0;
}

}  // namespace tolmar::cli
