// The start of tolmar-check on Windows.
#include "ui/win32/check_program.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "ui/model/check_work.h"
#include "ui/win32/check_window.h"
#include "ui/win32/system_dialogs.h"

namespace tolmar::win32 {

namespace {

// The arguments after the program's name, as the system splits its command line.
std::vector<std::wstring> GivenPaths() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return {};
  std::vector<std::wstring> paths(arguments + std::min(count, 1), arguments + count);
  LocalFree(arguments);
  return paths;
}

}  // namespace

int RunCheckProgram() {
  // The folder dialog is a COM object of the shell's, on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_DATE_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);

  const TUserLocale locale = UserLocale();
  const std::unique_ptr<ICheckWork> work = MakeCheckWork(SystemFileServices(), locale.ShortDate);
  TSystemCheckDialogs dialogs;
  int exitCode = 1;
  {
    TCheckWindow window(TCheckServices{work.get(), &dialogs, locale, std::filesystem::path(ProgramFilePath())});
    if (window.Create()) {
      ShowWindow(window.Handle(), SW_SHOWNORMAL);
      UpdateWindow(window.Handle());
      window.Start(GivenPaths());
      MSG message;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchCheckMessage(window.Handle(), message);
      exitCode = static_cast<int>(message.wParam);
    }
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return exitCode;
}

}  // namespace tolmar::win32
