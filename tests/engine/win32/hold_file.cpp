// tolmar-hold-file PATH: holds PATH open without sharing, as another program may, until its input ends.
// Prints "held" once the file is open; exit status 0 when it was held, 1 when it could not be opened.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("usage: tolmar-hold-file PATH\n", stderr);
    return 2;
  }
  // Share mode 0: every other opening of the file fails with ERROR_SHARING_VIOLATION (32).
  const HANDLE file = ::CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "tolmar-hold-file: cannot open the file (error %lu)\n", ::GetLastError());
    return 1;
  }
  std::puts("held");
  std::fflush(stdout);
  // The caller releases the file by closing our input; if the caller dies, so does the pipe.
  char buffer[64];
  DWORD read = 0;
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  while (::ReadFile(input, buffer, sizeof buffer, &read, nullptr) && read > 0) {
  }
  ::CloseHandle(file);
  return 0;
}
