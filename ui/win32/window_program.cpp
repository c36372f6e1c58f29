// The start of every edition on Windows.
#include "ui/win32/window_program.h"

#include <commctrl.h>

#include "ui/win32/application_window.h"
#include "ui/win32/form1.h"

namespace tolmar::win32 {

// Starts the program's windows and runs their message loop until WM_QUIT. Each message is offered
// to the form's PreTranslate, then to the dialog keyboard handling, and is dispatched normally
// only if neither took it.
void DispatchProgramMessage(HWND form, MSG& message) {
  if (TForm1* window = TForm1::FromHandle(form); window && window->PreTranslate(message)) return;
  if (IsDialogMessageW(form, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

int RunWindowProgram(const TWindowEdition& edition) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_DATE_CLASSES};
  InitCommonControlsEx(&controls);

  const std::wstring title = ApplicationTitleOf(ProgramFilePath());
  TApplicationWindow application;
  if (!application.Create(title)) return 1;
  TSystemBoxes boxes(title);
  TSystemFileChooser chooser;
  // Holds pointers to boxes and chooser, which are declared before the form and so outlive it.
  const TWindowServices services{&boxes, &chooser, &SystemFileServices(), UserLocale()};
  TForm1 form(edition, services);
  if (!form.Create(application.Handle())) return 1;
  ShowWindow(form.Handle(), SW_SHOWNORMAL);
  UpdateWindow(form.Handle());

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchProgramMessage(form.Handle(), message);
  // WM_QUIT ends the loop and carries the exit code in wParam.
  return static_cast<int>(message.wParam);
}

}  // namespace tolmar::win32
