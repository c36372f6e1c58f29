// F1 in a window opens the user guide in the system's browser.
#include "ui/win32/guide_key.h"

#include <shellapi.h>

#include <filesystem>

#include "ui/model/guide_page.h"
#include "ui/win32/system_dialogs.h"

namespace tolmar::win32 {

void OpenGuide(HWND owner) {
  OpenGuidePage(
      std::filesystem::path(ProgramFilePath()),
      [](const std::filesystem::path& path) {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
      },
      [owner](const std::filesystem::path& page) {
        // ShellExecuteW reports success as a value above 32.
        return reinterpret_cast<INT_PTR>(
                   ShellExecuteW(owner, L"open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
      },
      [] { MessageBeep(MB_OK); });
}

}  // namespace tolmar::win32
