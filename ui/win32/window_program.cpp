// The start of every edition on Windows.
#include "ui/win32/window_program.h"

#include <windows.h>
#include <commctrl.h>

#include "ui/win32/form1.h"
#include "ui/win32/guide_key.h"

namespace tolmar::win32 {

int RunWindowProgram(const TWindowEdition& edition) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_DATE_CLASSES};
  InitCommonControlsEx(&controls);

  TSystemBoxes boxes(ApplicationTitleOf(ProgramFilePath()));
  TSystemFileChooser chooser;
  const TWindowServices services{&boxes, &chooser, &SystemFileServices(), UserLocale()};
  TForm1 form(edition, services);
  if (!form.Create()) return 1;
  ShowWindow(form.Handle(), SW_SHOWNORMAL);
  UpdateWindow(form.Handle());

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (OpenGuideOnF1(message)) continue;
    // Tab, Shift+Tab and the arrow keys move between the controls of both panels.
    if (IsDialogMessageW(form.Handle(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace tolmar::win32
