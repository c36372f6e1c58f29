// tolmar-start-without-output null|invalid PROGRAM [ARGUMENT...]: starts PROGRAM (found as CreateProcessW
// finds it, beside this program first) with no standard output handle, NULL or INVALID_HANDLE_VALUE, as
// a program started without one gets it; standard input and error are this program's own. Exit
// status: PROGRAM's, or 125 for a usage error and 126 when it could not be started.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  const std::wstring handle = argc >= 3 ? argv[1] : L"";
  if (handle != L"null" && handle != L"invalid") {
    std::fputs("usage: tolmar-start-without-output null|invalid PROGRAM [ARGUMENT...]\n", stderr);
    return 125;
  }
  // The arguments are plain names and options: quoted, without quotes or backslashes of their own.
  std::wstring command;
  for (int i = 2; i < argc; ++i) command += (i > 2 ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = handle == L"null" ? nullptr : INVALID_HANDLE_VALUE;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "tolmar-start-without-output: cannot start the program (error %lu)\n", ::GetLastError());
    return 126;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
