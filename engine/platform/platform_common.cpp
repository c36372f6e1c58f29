// The parts of the platform layer that are the same on every system, over what each backend gives.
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

// Read once: the settings do not change under a running program, and POSIX reads them through the
// process locale, which only the first call sets.
TLocaleSettings UserLocaleSettings() {
  static std::once_flag once;
  static TLocaleSettings settings;
  std::call_once(once, [] { settings = platform::ReadUserLocale(); });
  return settings;
}

}  // namespace tolmar
