// The failures that end a run, their user-facing texts, and the error report's full-stop rule.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tolmar {

// Texts of the run time's failures, shown as they stand (in English, like Tolmar's own programs).
inline constexpr std::string_view kFileNotFoundText = "File not found";
inline constexpr std::string_view kInvalidFilenameText = "Invalid filename";
inline constexpr std::string_view kTooManyOpenFilesText = "Too many open files";
inline constexpr std::string_view kFileAccessDeniedText = "File access denied";
inline constexpr std::string_view kReadBeyondEndText = "Read beyond end of file";
inline constexpr std::string_view kDiskFullText = "Disk full";
inline constexpr std::string_view kInvalidDateText = "Invalid argument to date encode";
inline constexpr std::string_view kInvalidFloatText = "Invalid floating point operation";
// A file was created under the destination's name after the checks found none.
inline constexpr std::string_view kFileExistsText = "File already exists";
// Another run of these programs is writing the destination (it holds the destination's lock).
inline constexpr std::string_view kDestinationLockedText =
    "Destination file is being written by another conversion; try again when it has ended";
// Another run of these programs is reading the destination as its source (it holds a shared lock).
inline constexpr std::string_view kDestinationReadText =
    "Destination file is being read by another conversion as its source; try again when it has ended";
// The source is locked against readers: by another run of these programs that writes it (it holds
// the lock that writers take), or by another program's lock, which cannot be told from a run's.
inline constexpr std::string_view kSourceLockedText =
    "Source file is locked by another program (or by another conversion writing it); try again when it has been closed";

// Another program changed the source while the run read it (cut it, added to it, wrote into it, or
// gave its name to another file): the records written are not those of one file as it stands.
// One literal, as the guides quote it.
inline constexpr std::string_view kSourceChangedText =
    "Source file was changed by another program during the conversion; close the programs that write it (Tolmar too) and convert it again";
// The destination was deleted, or its name given to another file, while the run wrote it: no file
// under its name holds the records written.
inline constexpr std::string_view kDestinationGoneText =
    "Destination file was deleted or replaced by another program during the conversion";
// Another program cut the destination, grew it or wrote into it while the run wrote it: it does
// not hold the records written, and only they.
inline constexpr std::string_view kDestinationChangedText =
    "Destination file was changed by another program during the conversion; close the programs that write it and convert it again";

// A failure that ends a run. Text() is what the user is shown (before the full-stop rule).
class TRunError : public std::runtime_error {
 public:
  explicit TRunError(std::string text) : std::runtime_error(std::move(text)) {}
  std::string Text() const { return what(); }
};

// What the file services report. OsCode keeps the operating system's own number
// (errno or GetLastError) so that nothing is lost in the mapping; 0 for the two
// failures that are not OS errors (short read, short write).
enum class TIoErrorKind {
  FileNotFound,
  InvalidFilename,
  TooManyOpenFiles,
  AccessDenied,
  ReadBeyondEnd,
  DiskFull,
  FileExists,  // an exclusive creation found a file there
  Other,  // shown as "I/O error %d" with OsCode
};

class TIoError : public TRunError {
 public:
  TIoError(TIoErrorKind kind, int osCode);
  TIoErrorKind Kind() const { return kind_; }
  int OsCode() const { return osCode_; }

 private:
  TIoErrorKind kind_;
  int osCode_;
};

std::string IoErrorText(TIoErrorKind kind, int osCode);

// Whose numbers an OsCode is: errno's, or Windows' GetLastError's.
enum class TOsErrorNumbering { Posix, Windows };

// What a failure's text leaves out and the system's number tells. The windows show the text
// alone; the command line adds a line that names the cause, with the system's own words.
enum class TIoErrorCause {
  None,                  // the text says it all ("File not found", "Too many open files", ...)
  FileSizeLimit,         // "Disk full" where the file may grow no further: EFBIG; Windows 223
  FolderMissing,         // "Invalid filename" where a folder on the path is missing: ENOENT,
                         // ENOTDIR; Windows 3
  InvalidHandle,         // Windows 6: the open file is gone from under its handle
  HeldByAnotherProgram,  // Windows 32: another program holds the file open without sharing it
  InvalidNameSyntax,     // Windows 123: the name holds what no Windows name may hold
  SystemSays,            // "I/O error n": only the system's text says what n is
};
TIoErrorCause IoErrorCause(TIoErrorKind kind, int osCode, TOsErrorNumbering numbering);

// The standard error report's text: a full stop is added when the last character's code
// is greater than that of "." (after a letter or a digit, not after "!" or ".").
// The text is UTF-8; a final multi-byte character counts as greater.
std::string StandardErrorReportText(std::string_view message);

}  // namespace tolmar
