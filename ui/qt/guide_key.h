// F1 in a window opens the user guide in the system's browser; the window itself shows nothing new.
#pragma once

#include <filesystem>

namespace tolmar {

class TForm1;

// Makes F1 in window open the guide page that FindGuidePage finds for programFile (the window's
// input table routes F1 to OpenGuidePage); without a guide F1 only beeps.
void InstallGuideKey(TForm1& window, const std::filesystem::path& programFile);

}  // namespace tolmar
