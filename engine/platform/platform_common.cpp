// The parts of the platform layer that are the same on every system, over what each backend gives.
#include <algorithm>
#include <cctype>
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

bool platform::IsWindowsDeviceName(std::string_view path) {
  if (path.starts_with("\\\\?\\")) return false;
  if (path.ends_with(':')) path.remove_suffix(1);  // "COM1:" as the old programs wrote it
  const std::size_t separator = path.find_last_of("\\/:");
  std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
  // "CON.txt" and "CON " are CON too: Windows cuts the extension and trailing blanks and dots.
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
         upper[3] <= '9';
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
