// Starting a built program through the POSIX shell, its standard output and error captured:
// what the end-to-end tests of the command-line programs share.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace tolmar::testing {

struct TProgramResult {
  int Status = -1;  // the exit status; -1 when the program did not exit (a signal ended it)
  std::string Out;
  std::string Err;
};

// text as one word of the shell, whatever it holds.
inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs program with arguments, standard input from the null device and no terminal attached;
// prefix goes before the program (the environment, another user). The captured output passes
// through two files of folder, removed again.
inline TProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                                 const ScratchFolder& folder, const std::string& prefix = "") {
  const std::string output = folder.Path("program.stdout"), errors = folder.Path("program.stderr");
  std::string command = prefix + ShellQuoted(program);
  for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
  command += " <" + ShellQuoted("/dev/null") + " >" + ShellQuoted(output) + " 2>" + ShellQuoted(errors);
  const int raw = std::system(command.c_str());
  TProgramResult result;
  result.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  const Bytes out = ReadBytes(output), err = ReadBytes(errors);
  result.Out.assign(out.begin(), out.end());
  result.Err.assign(err.begin(), err.end());
  std::filesystem::remove(output);
  std::filesystem::remove(errors);
  return result;
}

}  // namespace tolmar::testing
