// Where the user guide that F1 opens lies.
#include "ui/model/guide_page.h"

#include <array>

namespace tolmar {

std::optional<std::filesystem::path> FindGuidePage(const std::filesystem::path& programFile,
                                                   const TFileExists& exists) {
  // A bare file name gives an empty folder, which makes the candidates relative to the current
  // directory.
  const std::filesystem::path folder = programFile.parent_path();
  const std::filesystem::path page = "przewodnik.html";
  // For /usr/bin/app the parent of folder is /usr, so the second entry lies under /usr/share/doc.
  const std::array candidates{
      folder / page,
      folder.parent_path() / "share" / "doc" / "tolmar-converters" / page,
      folder.parent_path() / "guide" / page,
  };
  for (const std::filesystem::path& candidate : candidates) {
    // Normalising works on the text alone: "." and ".." parts inherited from programFile go,
    // symbolic links stay unresolved.
    if (exists(candidate)) return candidate.lexically_normal();
  }
  return std::nullopt;
}

void OpenGuidePage(const std::filesystem::path& programFile, const TFileExists& exists,
                   const std::function<bool(const std::filesystem::path&)>& open, const std::function<void()>& beep) {
  const std::optional<std::filesystem::path> page = FindGuidePage(programFile, exists);
  // Without a page, open is not called; its false answer falls through to the beep.
  if (page && open(*page)) return;
  beep();
}

}  // namespace tolmar
