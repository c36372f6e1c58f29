// F1 in a window opens the user guide in the system's browser: the guide of the given program file.
#include "ui/qt/guide_key.h"

#include "ui/qt/form1.h"

namespace tolmar {

void InstallGuideKey(TForm1& window, const std::filesystem::path& programFile) { window.SetProgramFile(programFile); }

}  // namespace tolmar
