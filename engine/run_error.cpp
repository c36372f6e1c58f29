// The user-facing texts of file failures, produced in this one place.
#include "engine/run_error.h"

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
