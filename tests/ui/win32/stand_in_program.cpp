// Stands in for a converter in the check window's tests: notes in started.txt beside itself the
// program file it was started as and the command line it got, then ends.
#include <windows.h>

#include <string>

int wmain() {
  std::wstring program(32768, L'\0');
  program.resize(GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size())));
  const std::wstring folder = program.substr(0, program.find_last_of(L'\\') + 1);
  const std::wstring note = program + L"\n" + GetCommandLineW() + L"\n";
  // Written under another name first, so that a reader never sees half of it.
  const std::wstring part = folder + L"started.part";
  const HANDLE file =
      CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  const bool complete =
      WriteFile(file, note.data(), static_cast<DWORD>(note.size() * sizeof(wchar_t)), &written, nullptr) &&
      written == note.size() * sizeof(wchar_t);
  CloseHandle(file);
  if (!complete) return 1;
  return MoveFileExW(part.c_str(), (folder + L"started.txt").c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
