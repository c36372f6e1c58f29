// tolmar-window-bench-win32: one edition's Win32 window driven as a user would, for
// bench/run-windows.sh: chk_1 ticked, both files chosen, the convert button pressed, every box answered.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <string>

#include "ui/model/window_editions.h"
#include "ui/win32/form1.h"
#include "ui/win32/text.h"

namespace {

using namespace tolmar;
using namespace tolmar::win32;

// Creates a real TForm1 and clicks its controls with SendMessageW, timing the click that starts
// the run. The form gets its message boxes and file choices from two objects handed to it as
// services, so neither waits for a person. SendMessageW returns only after the click is handled,
// so each step ends before the next begins. The box object counts what it is shown, and that count
// decides the exit status.
constexpr const char* kUsage =
    "Usage: tolmar-window-bench-win32 EDITION SOURCE DESTINATION\n"
    "Opens EDITION's window, ticks chk_1, chooses SOURCE and DESTINATION, presses the convert button\n"
    "and answers every box (the overwrite question with Yes, any other with its default button).\n"
    "Prints the time from the press to the window painted after the run, the log's line count and\n"
    "the program's resident memory (working set) before the press and after the run.\n"
    "Exit status: 0 the run ended with no warning or error box; 1 otherwise; 2 usage.\n";

// The program's working set (resident memory) in KiB: what the log's lines add to it.
long ResidentKiB() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  // -1 marks a failed query; otherwise bytes become whole KiB, so 10,485,760 gives 10240.
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
  return static_cast<long>(counters.WorkingSetSize / 1024);
}

// Answers the boxes without showing them: what is measured is the run through the window.
class TAnsweringBoxes final : public IWin32Boxes {
 public:
  int WarningsAndErrors = 0;
  void SetOwner(HWND) override {}
  TBoxAnswer Show(const TMessageBox& box) override {
    std::printf("box: \"%s\": %s\n", box.Caption.c_str(), box.Text.c_str());
    // A yes/no question does not count against the run; a box with other buttons does, whatever
    // its text.
    if (box.Buttons == TBoxButtons::YesNo) return TBoxAnswer::Yes;
    ++WarningsAndErrors;
    return TBoxAnswer::Ok;
  }
  void ShowNotice(std::string_view text) override { std::printf("notice: %.*s\n", int(text.size()), text.data()); }
  void ShowStandardErrorReport(std::string_view text) override {
    std::printf("error report: %.*s\n", int(text.size()), text.data());
    ++WarningsAndErrors;
  }
};

class TGivenFiles final : public IFileChooser {
 public:
  std::deque<std::wstring> Paths;
  std::optional<std::wstring> Choose(HWND, const std::wstring&) override {
    // Each call takes the front path, so the queue's order must match the order of the clicks; an
    // empty queue answers with no choice.
    if (Paths.empty()) return std::nullopt;
    std::wstring path = Paths.front();
    Paths.pop_front();
    return path;
  }
};

std::wstring FullPath(const char* path) {
  const std::wstring given = Wide(path);
  std::wstring full(32768, L'\0');
  // On success the call returns the length without the closing null, so C:\a.dat cuts the buffer
  // to 8 characters; a failure returns 0 and leaves an empty path.
  full.resize(GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
  return full;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const TWindowEdition* edition = FindWindowEdition(argv[1]);
  if (edition == nullptr) {
    std::fprintf(stderr, "tolmar-window-bench-win32: no edition %s\n%s", argv[1], kUsage);
    return 2;
  }
  const auto programStart = std::chrono::steady_clock::now();
  const auto since = [](std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  };
  // The standard and date control classes have to be registered before Create makes a window that
  // uses them.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_DATE_CLASSES};
  InitCommonControlsEx(&controls);
  TAnsweringBoxes boxes;
  TGivenFiles files;
  files.Paths = {FullPath(argv[2]), FullPath(argv[3])};
  // The form is given the addresses of boxes and files, which are declared first and so outlive
  // it.
  TForm1 form(*edition, TWindowServices{&boxes, &files, &SystemFileServices(), UserLocale()});
  if (!form.Create()) return 1;
  ShowWindow(form.Handle(), SW_SHOWNORMAL);
  UpdateWindow(form.Handle());
  SendMessageW(form.Control("chk_1"), BM_CLICK, 0, 0);
  SendMessageW(form.Control("btn_2"), BM_CLICK, 0, 0);
  SendMessageW(form.Control("btn_3"), BM_CLICK, 0, 0);

  const long before = ResidentKiB();
  const double ready = since(programStart);
  const auto start = std::chrono::steady_clock::now();
  SendMessageW(form.Control("btn_1"), BM_CLICK, 0, 0);
  UpdateWindow(form.Handle());
  // UpdateWindow paints only the form itself; this paints its children too before the clock stops,
  // so the log's drawing is in the time.
  RedrawWindow(form.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const LRESULT lines = SendMessageW(form.Control("mmo_1"), EM_GETLINECOUNT, 0, 0);
  std::printf("run-seconds: %.3f\nlog-lines: %ld\nresident-kib-before: %ld\nresident-kib-after: %ld\n", seconds,
              static_cast<long>(lines), before, ResidentKiB());
  // Comes after the memory reading, taken while the window still exists, and before the last time
  // below, which includes the closing.
  DestroyWindow(form.Handle());
  // Where the rest of the program's time goes: before the press, and closing the window.
  std::printf("seconds-to-press: %.3f\nseconds-to-closed: %.3f\n", ready, since(programStart));
  std::fflush(stdout);
  return boxes.WarningsAndErrors == 0 ? 0 : 1;
}
