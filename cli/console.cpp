// The command line's two output streams and its progress line.
#include "cli/console.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tolmar::cli {

namespace {

// The log is written in large pieces: a run of 200,000 records must not cost a call per line.
constexpr std::size_t kOutputBufferSize = 64 * 1024;

// How many bytes of lines, from their start, go out in the next write of at most atomicSize bytes
// (0: any size): the whole lines that fit, or a longer first line alone. lines ends with a line break.
std::size_t NextPieceSize(std::string_view lines, std::size_t atomicSize) {
  if (atomicSize == 0 || lines.size() <= atomicSize) return lines.size();
  const std::size_t lastBreak = lines.rfind('\n', atomicSize - 1);
  if (lastBreak != std::string_view::npos) return lastBreak + 1;
  return lines.find('\n') + 1;
}

// A C library stream as a writer: what fwrite took, unless the flush after it failed.
TStandardStreamWrite WriteToStream(std::FILE* stream, std::string_view bytes) {
  TStandardStreamWrite result;
  errno = 0;
  const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), stream);
  if (written == bytes.size() && std::fflush(stream) == 0) {
    result.Written = written;
    return result;
  }
  const int err = errno;
  result.Failure = err != 0 ? std::strerror(err) : "a write error";
  result.ReaderGone = err == EPIPE;
  // What the stream's buffer still held when the flush failed is not known to have gone out.
  result.Written = bytes.empty() ? 0 : std::min(written, bytes.size() - 1);
  return result;
}

}  // namespace

std::string ProgressText(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return std::to_string(done) + " records";
  const std::uint64_t percent = done >= total ? 100 : done * 100 / total;
  return std::to_string(done) + " of " + std::to_string(total) + " records (" + std::to_string(percent) + "%)";
}

TConsole::TConsole(std::FILE* output, std::FILE* error, bool showProgress, bool outputIsTerminal, TClock clock)
    : showProgress_(showProgress),
      outputIsTerminal_(outputIsTerminal),
      clock_(std::move(clock)),
      writeLog_([output](std::string_view bytes) { return WriteToStream(output, bytes); }),
      writeMessages_([error](std::string_view bytes) { return WriteToStream(error, bytes); }) {
  buffer_.reserve(kOutputBufferSize);
}

void TConsole::WriteLogThrough(TWriter write, std::size_t atomicSize) {
  writeLog_ = std::move(write);
  atomicSize_ = atomicSize;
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
  writeMessages_(lines);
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
  const std::string_view lines = buffer_;
  std::size_t sent = 0;
  TStandardStreamWrite failed;
  while (sent < lines.size()) {
    const std::size_t piece = NextPieceSize(lines.substr(sent), atomicSize_);
    const TStandardStreamWrite written = writeLog_(lines.substr(sent, piece));
    sent += std::min(written.Written, piece);
    if (written.Written < piece) {
      failed = written;
      break;
    }
  }
  if (sent == lines.size()) {
    linesWritten_ += bufferedLines_;
  } else {
    // The lines that went out whole before the failure count as written.
    linesWritten_ += static_cast<std::uint64_t>(std::count(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(sent),
                                                           '\n'));
    lineCutShort_ = sent > 0 && lines[sent - 1] != '\n';
    readerGone_ = failed.ReaderGone;
    outputFailed_ = true;
    outputFailure_ = failed.Failure.empty() ? "a write error" : failed.Failure;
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
  writeMessages_(line);
  shownWidth_ = width;
}

void TConsole::EraseProgress() {
  if (shownWidth_ == 0) return;
  writeMessages_("\r" + std::string(shownWidth_, ' ') + "\r");
  shownWidth_ = 0;
}

void RefuseOnTheOtherStream(TConsole& console, const TStreamsWritingTo& aimed, std::string_view line) {
  if (!aimed.Error) {
    console.ErrorLine(line);
  } else if (!aimed.Output) {
    console.LogLine(line);
    console.Finish();
  }
}

}  // namespace tolmar::cli
