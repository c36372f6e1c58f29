// F1 in a window opens the user guide in the system's browser.
#include "ui/win32/guide_key.h"

#include <shellapi.h>

#include <filesystem>
#include <string>

#include "ui/model/guide_page.h"
#include "ui/win32/system_dialogs.h"

namespace tolmar::win32 {

bool OpenGuideOnF1(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_F1) return false;
  const bool held = (message.lParam & (LPARAM{1} << 30)) != 0;  // the key repeating: one page is enough
  if (held) return true;
  const auto page = FindGuidePage(std::filesystem::path(ProgramFilePath()), [](const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  });
  // ShellExecuteW reports success as a value above 32.
  const auto opened = page ? reinterpret_cast<INT_PTR>(ShellExecuteW(GetAncestor(message.hwnd, GA_ROOT), L"open",
                                                                    page->c_str(), nullptr, nullptr, SW_SHOWNORMAL))
                           : 0;
  if (opened <= 32) MessageBeep(MB_OK);
  return true;
}

}  // namespace tolmar::win32
