// What a system's error number adds to a failure's text, the system's messages as one line, and
// the names Windows keeps for its devices: pure rules, so Windows' numbers are tested here too.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/platform/platform_backend.h"
#include "engine/run_error.h"

namespace tolmar {
namespace {

// The cause depends on the kind and the number together. ENOENT gives FolderMissing behind
// InvalidFilename, whose text hides it, but None behind FileNotFound, whose text already says it.
TEST(IoErrorCause, NamesWhatTheFailuresTextHidesAndNothingElse) {
  using K = TIoErrorKind;
  using C = TIoErrorCause;
  // The numbering is an argument, not taken from the building platform, so one number can be
  // checked under both. For kind Other, 32 gives SystemSays as a POSIX number and
  // HeldByAnotherProgram as a Windows one.
  constexpr auto kPosix = TOsErrorNumbering::Posix;
  constexpr auto kWindows = TOsErrorNumbering::Windows;
  struct Case {
    const char* name;
    TIoErrorKind kind;
    // 0 stands for a failure that came without a number from the system, such as a short write,
    // and its cause is None under both numberings.
    int osCode;
    TOsErrorNumbering numbering;
    TIoErrorCause cause;
  };
  // The POSIX rows use the names from cerrno and the Windows rows mostly plain numbers, because
  // those must hold wherever the test is built. A number without a cause of its own falls to
  // SystemSays under kind Other, as Windows 112 does, while a kind whose text is already exact
  // gives None.
  const std::vector<Case> cases = {
      {"POSIX: ulimit -f behind Disk full", K::DiskFull, EFBIG, kPosix, C::FileSizeLimit},
      {"POSIX: a full disk is what Disk full says", K::DiskFull, ENOSPC, kPosix, C::None},
      {"POSIX: a short write has no number", K::DiskFull, 0, kPosix, C::None},
      {"POSIX: a missing folder behind Invalid filename", K::InvalidFilename, ENOENT, kPosix, C::FolderMissing},
      {"POSIX: a file where a folder should be", K::InvalidFilename, ENOTDIR, kPosix, C::FolderMissing},
      {"POSIX: a name too long is what Invalid filename says", K::InvalidFilename, ENAMETOOLONG, kPosix, C::None},
      {"POSIX: a missing file is what File not found says", K::FileNotFound, ENOENT, kPosix, C::None},
      {"POSIX: access denied", K::AccessDenied, EACCES, kPosix, C::None},
      {"POSIX: too many open files", K::TooManyOpenFiles, EMFILE, kPosix, C::None},
      {"POSIX: I/O error 5 needs the system's words", K::Other, EIO, kPosix, C::SystemSays},
      {"POSIX: 32 is a broken pipe, not a sharing violation", K::Other, 32, kPosix, C::SystemSays},
      {"POSIX: a read beyond the end has no number", K::ReadBeyondEnd, 0, kPosix, C::None},
      {"Windows 2: File not found", K::FileNotFound, 2, kWindows, C::None},
      {"Windows 3: a missing folder behind Invalid filename", K::InvalidFilename, 3, kWindows, C::FolderMissing},
      {"Windows 5: File access denied", K::AccessDenied, 5, kWindows, C::None},
      {"Windows 6: an invalid handle", K::Other, 6, kWindows, C::InvalidHandle},
      {"Windows 32: a sharing violation", K::Other, 32, kWindows, C::HeldByAnotherProgram},
      {"Windows 80: a file that appeared", K::FileExists, 80, kWindows, C::None},
      {"Windows 112: a full disk as I/O error 112", K::Other, 112, kWindows, C::SystemSays},
      {"Windows 123: a name's syntax", K::Other, 123, kWindows, C::InvalidNameSyntax},
      {"Windows 223: a file too large", K::Other, 223, kWindows, C::FileSizeLimit},
      {"Windows 27 is no EFBIG", K::Other, EFBIG, kWindows, C::SystemSays},
      {"Windows: a short write has no number", K::DiskFull, 0, kWindows, C::None},
  };
  for (const Case& c : cases) {
    // A failed EXPECT_EQ does not end the loop, so the trace is what tells which row failed.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IoErrorCause(c.kind, c.osCode, c.numbering), c.cause);
  }
}

// Line breaks between sentences turn into a space, and only the full stop at the very end goes.
// "The handle is invalid.\r\nTry again.\r\n" keeps the stop after "invalid" and loses the one
// after "again".
TEST(OneLineOfSystemText, KeepsTheWordsOnOneLineWithoutTheClosingFullStop) {
  struct Case {
    const char* name;
    std::string text;
    std::string line;
  };
  // A run of breaks gives one space, however long: the four characters \r\n\r\n between "First."
  // and "Second." become a single one. Letters outside ASCII pass through unchanged, and an empty
  // text stays empty.
  const std::vector<Case> cases = {
      {"strerror", "File too large", "File too large"},
      {"FormatMessageW's line break and full stop",
       "The process cannot access the file because it is being used by another process.\r\n",
       "The process cannot access the file because it is being used by another process"},
      {"a Polish message", "Proces nie może uzyskać dostępu do pliku.\r\n", "Proces nie może uzyskać dostępu do pliku"},
      {"two sentences", "The handle is invalid.\r\nTry again.\r\n", "The handle is invalid. Try again"},
      {"two paragraphs", "First.\r\n\r\nSecond.\r\n", "First. Second"},
      {"a full stop inside a number stays", "Version 1.0", "Version 1.0"},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::OneLineOfSystemText(c.text), c.line);
  }
}

// What decides is the last part of the path, up to its first full stop. "nul.txt.bak" is therefore
// a device, while "CON\\out.dat" is not, since its last part is out.dat.
TEST(IsWindowsDeviceName, KnowsTheDevicesInAnyCaseFolderAndExtension) {
  struct Case {
    const char* path;
    bool device;
  };
  const std::vector<Case> cases = {
      {"CON", true},
      {"con", true},
      {"Prn", true},
      {"AUX", true},
      {"nul", true},
      {"COM1", true},
      {"com9", true},
      {"LPT1", true},
      {"lpt9", true},
      {"CON.dat", true},
      {"nul.txt.bak", true},
      {"C:\\Tolmar\\Konwersja\\CON.DAT", true},
      {"C:\\Tolmar\\aux", true},
      {"folder/LPT3.out", true},
      {"COM1:", true},
      {"CON ", true},
      {"C:NUL", true},
      {"COM0", false},
      {"LPT10", false},
      {"COM", false},
      {"CONSOLE.DAT", false},
      {"ACON", false},
      {"CON\\out.dat", false},
      {"C:\\Tolmar\\ZAKUPY.DAT", false},
      {"\\\\?\\C:\\Tolmar\\CON", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(platform::IsWindowsDeviceName(c.path), c.device);
  }
}

}  // namespace
}  // namespace tolmar
