// F1 in a window opens the user guide in the system's browser; the window itself shows nothing new.
#pragma once

#include <windows.h>

namespace tolmar::win32 {

// For the message loop, before IsDialogMessage: a press of F1 in any control of the program's
// window opens the guide page that FindGuidePage finds beside this program (ShellExecuteW, the
// browser the user chose for web pages), or beeps without one. True when the message was F1 and
// is done with.
bool OpenGuideOnF1(const MSG& message);

}  // namespace tolmar::win32
