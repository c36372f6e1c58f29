// The user-facing texts of file failures, produced in this one place.
#include "engine/run_error.h"

#include <cerrno>

namespace tolmar {

std::string IoErrorText(TIoErrorKind kind, int osCode) {
  switch (kind) {
    case TIoErrorKind::FileNotFound: return std::string(kFileNotFoundText);
    case TIoErrorKind::InvalidFilename: return std::string(kInvalidFilenameText);
    case TIoErrorKind::TooManyOpenFiles: return std::string(kTooManyOpenFilesText);
    case TIoErrorKind::AccessDenied: return std::string(kFileAccessDeniedText);
    case TIoErrorKind::ReadBeyondEnd: return std::string(kReadBeyondEndText);
    case TIoErrorKind::DiskFull: return std::string(kDiskFullText);
    case TIoErrorKind::FileExists: return std::string(kFileExistsText);
    case TIoErrorKind::Other: break;
  }
  return "I/O error " + std::to_string(osCode);
}

namespace {

// Windows' numbers, spelled out so that the mapping is the same wherever it is built and tested.
constexpr int kWinPathNotFound = 3;        // ERROR_PATH_NOT_FOUND
constexpr int kWinInvalidHandle = 6;       // ERROR_INVALID_HANDLE
constexpr int kWinSharingViolation = 32;   // ERROR_SHARING_VIOLATION
constexpr int kWinInvalidName = 123;       // ERROR_INVALID_NAME
constexpr int kWinFileTooLarge = 223;      // ERROR_FILE_TOO_LARGE

TIoErrorCause PosixCause(TIoErrorKind kind, int osCode) {
  // EFBIG is the process's file size limit (ulimit -f) or the file system's largest file.
  if (kind == TIoErrorKind::DiskFull && osCode == EFBIG) return TIoErrorCause::FileSizeLimit;
  if (kind == TIoErrorKind::InvalidFilename && (osCode == ENOENT || osCode == ENOTDIR)) {
    return TIoErrorCause::FolderMissing;
  }
  return TIoErrorCause::None;
}

TIoErrorCause WindowsCause(TIoErrorKind kind, int osCode) {
  if (kind == TIoErrorKind::InvalidFilename && osCode == kWinPathNotFound) return TIoErrorCause::FolderMissing;
  if (kind != TIoErrorKind::Other) return TIoErrorCause::None;
  switch (osCode) {
    case kWinInvalidHandle: return TIoErrorCause::InvalidHandle;
    case kWinSharingViolation: return TIoErrorCause::HeldByAnotherProgram;
    case kWinInvalidName: return TIoErrorCause::InvalidNameSyntax;
    case kWinFileTooLarge: return TIoErrorCause::FileSizeLimit;
    default: return TIoErrorCause::SystemSays;
  }
}

}  // namespace

TIoErrorCause IoErrorCause(TIoErrorKind kind, int osCode, TOsErrorNumbering numbering) {
  // 0 is no system failure at all: a short read or write, which the text names exactly.
  if (osCode == 0) return TIoErrorCause::None;
  const TIoErrorCause cause =
      numbering == TOsErrorNumbering::Windows ? WindowsCause(kind, osCode) : PosixCause(kind, osCode);
  if (cause != TIoErrorCause::None || kind != TIoErrorKind::Other) return cause;
  return TIoErrorCause::SystemSays;
}

TIoError::TIoError(TIoErrorKind kind, int osCode)
    : TRunError(IoErrorText(kind, osCode)), kind_(kind), osCode_(osCode) {}

std::string StandardErrorReportText(std::string_view message) {
  std::string text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) {
    text += '.';
  }
  return text;
}

}  // namespace tolmar
