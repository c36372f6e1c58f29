// F1 in a window opens the user guide in the system's browser; the window itself shows nothing new.
#pragma once

#include <filesystem>

class QWidget;

namespace tolmar {

// Makes F1 anywhere in window open the guide page that FindGuidePage finds for programFile,
// through QDesktopServices::openUrl; without a guide F1 only beeps.
void InstallGuideKey(QWidget& window, const std::filesystem::path& programFile);

}  // namespace tolmar
