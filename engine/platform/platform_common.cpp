// The parts of the platform layer that are the same on every system, over what each backend gives.
#include <algorithm>
#include <mutex>
#include <optional>
#include <string>

#include "engine/platform/platform.h"
#include "engine/platform/platform_backend.h"

namespace tolmar {

std::string StopRequestName(int number) {
  for (const platform::TNamedStopRequest& request : platform::NamedStopRequests())
    if (request.Number == number) return std::string(request.Name);
  if (const auto offset = platform::RealTimeSignalOffset(number)) return "SIGRTMIN+" + std::to_string(*offset);
  return "signal " + std::to_string(number);
}

TStreamsWritingTo StandardStreamsWritingTo(const TFileIdentity& file, const std::optional<TFileIdentity>& output,
                                           const std::optional<TFileIdentity>& error) {
  return TStreamsWritingTo{output == file, error == file};
}

TStreamsWritingTo StandardStreamsWritingTo(IFileServices& files, const TFileIdentity& file) {
  return StandardStreamsWritingTo(file, files.StandardStreamFile(TStandardStreamNumber::Output),
                                  files.StandardStreamFile(TStandardStreamNumber::Error));
}

std::string platform::OneLineOfSystemText(std::string_view text) {
  std::string line(text);
  std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  const auto trimBlanks = [&line] {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  };
  trimBlanks();
  if (!line.empty() && line.back() == '.') line.pop_back();
  trimBlanks();
  // Two breaks in a row (a message of two paragraphs) leave two blanks: one is enough.
  for (std::size_t at = line.find("  "); at != std::string::npos; at = line.find("  ", at)) line.erase(at, 1);
  return line;
}

// Read once: the settings do not change under a running program, and POSIX reads them through the
// process locale, which only the first call sets.
TLocaleSettings UserLocaleSettings() {
  static std::once_flag once;
  static TLocaleSettings settings;
  std::call_once(once, [] { settings = platform::ReadUserLocale(); });
  return settings;
}

}  // namespace tolmar
