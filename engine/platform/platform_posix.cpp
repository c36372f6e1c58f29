// POSIX implementation of the platform layer: only open/read/write/fstat, SIGXFSZ and the C library locale.
#include "platform.h"

#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <mutex>

#include "../run_error.h"

namespace tolmar {

namespace {

// Retries a system call interrupted by a signal.
template <typename Call>
auto RetryOnEintr(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

bool IsFolder(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ENOENT says both "no such file" and "no such folder on the path"; the user is told which.
bool ParentFolderExists(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;  // relative to the current folder
  return IsFolder(slash == 0 ? std::string("/") : path.substr(0, slash));
}

// The one mapping of errno onto the failures the user is shown.
TIoError ErrorFromErrno(int err, const std::string& path) {
  switch (err) {
    case ENOENT:
      if (path.empty() || !ParentFolderExists(path)) return TIoError(TIoErrorKind::InvalidFilename, err);
      return TIoError(TIoErrorKind::FileNotFound, err);
    case ENOTDIR:
      return TIoError(TIoErrorKind::InvalidFilename, err);
    case EMFILE:
    case ENFILE:
      return TIoError(TIoErrorKind::TooManyOpenFiles, err);
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return TIoError(TIoErrorKind::AccessDenied, err);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return TIoError(TIoErrorKind::DiskFull, err);
    default:
      return TIoError(TIoErrorKind::Other, err);
  }
}

class PosixFile final : public IFile {
 public:
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  std::uint64_t Size() override {
    struct stat st{};
    if (::fstat(fd_, &st) != 0) throw ErrorFromErrno(errno, path_);
    return static_cast<std::uint64_t>(st.st_size);
  }

  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    const ssize_t n = RetryOnEintr([&] { return ::read(fd_, buffer, count); });
    if (n < 0) throw ErrorFromErrno(errno, path_);
    return static_cast<std::size_t>(n);
  }

  std::size_t Write(const std::uint8_t* buffer, std::size_t count) override {
    const ssize_t n = RetryOnEintr([&] { return ::write(fd_, buffer, count); });
    if (n < 0) throw ErrorFromErrno(errno, path_);
    return static_cast<std::size_t>(n);
  }

  void Truncate(std::uint64_t size) override {
    struct stat st{};
    if (::fstat(fd_, &st) != 0) throw ErrorFromErrno(errno, path_);
    // A device (/dev/full, /dev/null) or a pipe has no length to cut: as with O_TRUNC, nothing
    // is done, and the writes then say what the device makes of them.
    if (!S_ISREG(st.st_mode)) return;
    if (RetryOnEintr([&] { return ::ftruncate(fd_, static_cast<off_t>(size)); }) != 0)
      throw ErrorFromErrno(errno, path_);
    if (::lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0) throw ErrorFromErrno(errno, path_);
  }

  TFileIdentity Identity() override {
    struct stat st{};
    if (::fstat(fd_, &st) != 0) throw ErrorFromErrno(errno, path_);
    return TFileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  }

  void Close() override {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    // close() is not retried on EINTR: the descriptor is released whatever it reports.
    if (::close(fd) != 0 && errno != EINTR) throw ErrorFromErrno(errno, path_);
  }

 private:
  int fd_;
  std::string path_;
};

// Past a file size limit (ulimit -f, RLIMIT_FSIZE) a write would kill the process with SIGXFSZ,
// taking the run's report and the last log lines with it. Ignored, the write stores less or fails
// with EFBIG, which the run reports as "Disk full" with whole records only. A handler that the
// program installed itself is left alone.
void IgnoreFileSizeSignal() {
  struct sigaction current{};
  if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGXFSZ, SIG_IGN);
}

class PosixFileServices final : public IFileServices {
 public:
  PosixFileServices() { IgnoreFileSizeSignal(); }

  bool FileExists(const std::string& path) override {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }

  std::optional<TFileIdentity> IdentityOf(const std::string& path) override {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return TFileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  }

  std::unique_ptr<IFile> OpenExisting(const std::string& path) override { return Open(path, O_RDWR); }

  std::unique_ptr<IFile> OpenOrCreate(const std::string& path) override { return Open(path, O_RDWR | O_CREAT); }

  std::unique_ptr<IFile> OpenForReading(const std::string& path) override { return Open(path, O_RDONLY); }

 private:
  static std::unique_ptr<IFile> Open(const std::string& path, int flags) {
    const int fd = RetryOnEintr([&] { return ::open(path.c_str(), flags | O_CLOEXEC, 0666); });
    if (fd < 0) throw ErrorFromErrno(errno, path);
    return std::make_unique<PosixFile>(fd, path);
  }
};

bool IsCLocale(const char* name) {
  return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
         std::strncmp(name, "C.", 2) == 0;
}

bool IsAscii(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

TUserLocale ReadUserLocale() {
  std::setlocale(LC_ALL, "");
  TUserLocale locale;
  // The C locale is no regional setting of the user's: its %m/%d/%y is an American default.
  if (!IsCLocale(std::setlocale(LC_TIME, nullptr))) {
    if (auto pattern = TDatePattern::FromStrftime(::nl_langinfo(D_FMT))) locale.ShortDate = *pattern;
  }
  const bool utf8 = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
  const std::lconv* conv = std::localeconv();
  const std::string decimal = conv->decimal_point ? conv->decimal_point : ".";
  const std::string thousands = conv->thousands_sep ? conv->thousands_sep : "";
  if (!decimal.empty() && (utf8 || IsAscii(decimal))) locale.Separators.Decimal = decimal;
  locale.Separators.Thousands = utf8 || IsAscii(thousands) ? thousands : "";
  return locale;
}

}  // namespace

IFileServices& SystemFileServices() {
  static PosixFileServices services;
  return services;
}

TUserLocale UserLocale() {
  static std::once_flag once;
  static TUserLocale locale;
  std::call_once(once, [] { locale = ReadUserLocale(); });
  return locale;
}

}  // namespace tolmar
