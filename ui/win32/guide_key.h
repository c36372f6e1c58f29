// F1 in a window opens the user guide in the system's browser; the window itself shows nothing new.
#pragma once

#include <windows.h>

namespace tolmar::win32 {

// Opens the guide page that FindGuidePage finds beside this program (ShellExecuteW, the browser
// the user chose for web pages), or beeps without one (OpenGuidePage). The window's input table
// calls it for F1 (TKeyRoute::OpenGuide).
void OpenGuide(HWND owner);

}  // namespace tolmar::win32
