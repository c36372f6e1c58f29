// Win32 console: _isatty, the wide command line turned into UTF-8, and a UTF-8 console code page.
#include "cli/terminal.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

namespace tolmar::cli {

namespace {

std::string NarrowToUtf8(const wchar_t* text) {
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string narrow(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
  narrow.pop_back();  // the terminating zero
  return narrow;
}

}  // namespace

bool IsTerminal(TStandardStream stream) {
  return ::_isatty(::_fileno(stream == TStandardStream::Output ? stdout : stderr)) != 0;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  // argv is in the ANSI code page, which cannot name every file; the wide command line can.
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(NarrowToUtf8(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

void PrepareConsoleForUtf8() { ::SetConsoleOutputCP(CP_UTF8); }

}  // namespace tolmar::cli
