// POSIX implementation of the platform layer: only open/read/write/stat/flock/fsync/syncfs/fchmod, the standard
// descriptors and isatty, signal dispositions, the C library locale and its gettext, /proc/self/exe,
// the working folder and realpath.
#include "engine/platform/platform.h"

#include <fcntl.h>
#include <langinfo.h>
#include <libintl.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/vfs.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/platform/platform_backend.h"
#include "engine/run_error.h"
#include "engine/utf8.h"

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

// The files of /proc and /sys claim to be regular files of size 0 (or 4096) and are made up as
// they are read: a run would stream none or the wrong ones of their bytes.
bool IsMadeUpByTheSystem(const std::string& path) {
#if defined(__linux__)
  constexpr long kProcMagic = 0x9fa0;
  constexpr long kSysfsMagic = 0x62656572;
  struct statfs fs{};
  if (::statfs(path.c_str(), &fs) != 0) return false;
  return static_cast<long>(fs.f_type) == kProcMagic || static_cast<long>(fs.f_type) == kSysfsMagic;
#else
  (void)path;
  return false;
#endif
}

// The same, asked of an open descriptor.
bool IsMadeUpByTheSystem(int fd) {
#if defined(__linux__)
  constexpr long kProcMagic = 0x9fa0;
  constexpr long kSysfsMagic = 0x62656572;
  struct statfs fs{};
  if (::fstatfs(fd, &fs) != 0) return false;
  return static_cast<long>(fs.f_type) == kProcMagic || static_cast<long>(fs.f_type) == kSysfsMagic;
#else
  (void)fd;
  return false;
#endif
}

TFileKind KindOfStat(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return TFileKind::Regular;
  if (S_ISDIR(st.st_mode)) return TFileKind::Folder;
  if (S_ISFIFO(st.st_mode)) return TFileKind::Pipe;
  if (S_ISSOCK(st.st_mode)) return TFileKind::Socket;
  if (S_ISCHR(st.st_mode)) return TFileKind::CharacterDevice;
  if (S_ISBLK(st.st_mode)) return TFileKind::BlockDevice;
  return TFileKind::Other;
}

// The process's umask, read without changing it (umask(2) can only be read by setting it, which
// would race with the other threads of a window program): Linux states it in /proc/self/status
// since 4.7. nullopt where it cannot be read.
std::optional<mode_t> ProcessUmask() {
  const int fd = RetryOnEintr([] { return ::open("/proc/self/status", O_RDONLY | O_CLOEXEC); });
  if (fd < 0) return std::nullopt;
  std::string status;
  char piece[1024];
  for (;;) {
    const ssize_t n = RetryOnEintr([&] { return ::read(fd, piece, sizeof piece); });
    if (n <= 0) break;
    status.append(piece, static_cast<std::size_t>(n));
  }
  ::close(fd);
  constexpr std::string_view kField = "\nUmask:";
  const std::size_t at = status.find(kField);
  if (at == std::string::npos) return std::nullopt;
  char* end = nullptr;
  const char* digits = status.c_str() + at + kField.size();
  const unsigned long mask = std::strtoul(digits, &end, 8);
  if (end == digits || mask > 0777) return std::nullopt;
  return static_cast<mode_t>(mask);
}

bool IsFolder(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder a path names its file in: "." for a bare name.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// ENOENT says both "no such file" and "no such folder on the path"; the user is told which.
bool ParentFolderExists(const std::string& path) { return IsFolder(FolderOf(path)); }

// Where a symbolic link under path leads, relative targets taken from the link's own folder;
// nullopt when path is no link.
std::optional<std::string> LinkTarget(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::nullopt;
  char target[PATH_MAX];
  const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return std::nullopt;
  std::string text(target, static_cast<std::size_t>(length));
  if (text.front() == '/') return text;
  return FolderOf(path) + "/" + text;
}

// A name that is not there: a missing folder on the way is an invalid name, as is a link whose
// target's folder is missing; otherwise the file itself is missing.
TIoError NotThere(int err, const std::string& path, int linksFollowed = 0) {
  if (path.empty() || !ParentFolderExists(path)) return TIoError(TIoErrorKind::InvalidFilename, err);
  if (linksFollowed < 40) {
    if (const auto target = LinkTarget(path)) return NotThere(err, *target, linksFollowed + 1);
  }
  return TIoError(TIoErrorKind::FileNotFound, err);
}

// The one mapping of errno onto the failures the user is shown.
TIoError ErrorFromErrno(int err, const std::string& path) {
  switch (err) {
    case ENOENT:
      return NotThere(err, path);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return TIoError(TIoErrorKind::InvalidFilename, err);
    case EEXIST:
      return TIoError(TIoErrorKind::FileExists, err);
    case EMFILE:
    case ENFILE:
      return TIoError(TIoErrorKind::TooManyOpenFiles, err);
    case EISDIR:
      // "name/" names a folder: open(O_CREAT) says EISDIR of it whether or not one is there.
      if (!path.empty() && path.back() == '/') return TIoError(TIoErrorKind::InvalidFilename, err);
      return TIoError(TIoErrorKind::AccessDenied, err);
    case EACCES:
    case EPERM:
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

class TPosixFile final : public IFile {
 public:
  TPosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~TPosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  std::uint64_t Size() override {
    struct stat st{};
    if (::fstat(fd_, &st) != 0) throw ErrorFromErrno(errno, path_);
    return static_cast<std::uint64_t>(st.st_size);
  }

  // read() may return fewer bytes than asked for without being at the end (a signal, a network
  // file system); only 0 says that the end was reached.
  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    std::size_t total = 0;
    while (total < count) {
      const ssize_t n = RetryOnEintr([&] { return ::read(fd_, buffer + total, count - total); });
      if (n < 0) throw ErrorFromErrno(errno, path_);
      if (n == 0) break;  // the end of the file
      total += static_cast<std::size_t>(n);
    }
    return total;
  }

  // A write cut short by a signal goes on with the rest. Past a file size limit or on a full disk
  // the system first stores what fits and then fails the rest: that failure is thrown, as it says
  // why (EFBIG, ENOSPC), and the caller cuts the part that was stored, as after any failure.
  std::size_t Write(const std::uint8_t* buffer, std::size_t count) override {
    std::size_t total = 0;
    while (total < count) {
      const ssize_t n = RetryOnEintr([&] { return ::write(fd_, buffer + total, count - total); });
      if (n < 0) throw ErrorFromErrno(errno, path_);
      if (n == 0) break;
      total += static_cast<std::size_t>(n);
    }
    return total;
  }

  bool LockForWriting() override {
    if (RetryOnEintr([&] { return ::flock(fd_, LOCK_EX | LOCK_NB); }) == 0) return true;
    return errno != EWOULDBLOCK;  // ENOLCK, EOPNOTSUPP, ...: a file system without locks
  }

  bool LockForReading() override {
    if (RetryOnEintr([&] { return ::flock(fd_, LOCK_SH | LOCK_NB); }) == 0) return true;
    return errno != EWOULDBLOCK;
  }

  TFileKind Kind() override {
    struct stat st{};
    if (::fstat(fd_, &st) != 0) throw ErrorFromErrno(errno, path_);
    const TFileKind kind = KindOfStat(st);
    return kind == TFileKind::Regular && IsMadeUpByTheSystem(fd_) ? TFileKind::Other : kind;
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

  TFileState State() override {
    struct stat st{};
    if (::fstat(fd_, &st) != 0) throw ErrorFromErrno(errno, path_);
    constexpr std::int64_t kNanoseconds = 1'000'000'000;
    return TFileState{static_cast<std::uint64_t>(st.st_size),
                      static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNanoseconds + st.st_mtim.tv_nsec,
                      static_cast<std::uint32_t>(st.st_nlink)};
  }

  void Flush() override {
    if (RetryOnEintr([&] { return ::fsync(fd_); }) != 0) throw ErrorFromErrno(errno, path_);
  }

  std::optional<std::uint32_t> Permissions() override {
    struct stat st{};
    if (::fstat(fd_, &st) != 0) throw ErrorFromErrno(errno, path_);
    return static_cast<std::uint32_t>(st.st_mode & 07777);
  }

  // syncfs reports the write-back failures of the file system since this descriptor was opened
  // (Linux 5.8 on); elsewhere sync() flushes everything and reports nothing.
  void FlushFileSystem() override {
#if defined(__linux__)
    if (RetryOnEintr([&] { return ::syncfs(fd_); }) != 0) throw ErrorFromErrno(errno, path_);
#else
    Flush();
    ::sync();
#endif
  }

  // A file the run creates is made readable by its owner only (CreateNew), so that nobody can open
  // it in the moment before this call and keep reading what the run writes. Here it gets what the
  // source gives, as far as the umask allows, and never an execute bit: a file of records is no
  // program. Where the umask cannot be read, the file stays as it was created.
  void LimitPermissionsTo(std::uint32_t permissions) override {
    const std::optional<mode_t> mask = ProcessUmask();
    if (!mask) return;
    struct stat st{};
    if (::fstat(fd_, &st) != 0) throw ErrorFromErrno(errno, path_);
    const mode_t limited = static_cast<mode_t>(permissions) & 0666 & ~*mask;
    if ((st.st_mode & 07777) == limited) return;
    // A file system that keeps no permissions of its own (FAT, a share) refuses; its files have
    // what the mount gives them, and the run goes on.
    if (RetryOnEintr([&] { return ::fchmod(fd_, limited); }) == 0) return;
    if (errno == EPERM || errno == EOPNOTSUPP || errno == EROFS) return;
    throw ErrorFromErrno(errno, path_);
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

class TPosixFileServices final : public IFileServices {
 public:
  TPosixFileServices() { IgnoreFileSizeSignal(); }

  bool FileExists(const std::string& path) override {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }

  TFileKind KindOf(const std::string& path) override {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
      if (errno == ENAMETOOLONG) return TFileKind::NameTooLong;
      // The name is there, but as a link that leads to no file.
      struct stat link{};
      if ((errno == ENOENT || errno == ELOOP) && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        return TFileKind::BrokenLink;
      }
      return TFileKind::Missing;
    }
    const TFileKind kind = KindOfStat(st);
    return kind == TFileKind::Regular && IsMadeUpByTheSystem(path) ? TFileKind::Other : kind;
  }

  std::optional<TFileIdentity> IdentityOf(const std::string& path) override {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return TFileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  }

  std::unique_ptr<IFile> OpenExisting(const std::string& path) override { return Open(path, O_RDWR); }

  // A name that is a symbolic link now is not followed blindly: what it leads to is opened as it
  // is, never created, and the caller compares it with the file its checks found there. O_APPEND:
  // a destination that another program cut or grew takes the run's next record at its new end, so
  // that its size at the end of the run tells the change.
  std::unique_ptr<IFile> OpenOrCreate(const std::string& path) override {
    try {
      return Open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_APPEND);
    } catch (const TIoError& failure) {
      if (failure.OsCode() != ELOOP) throw;
    }
    const std::optional<std::string> target = FinalPath(path);
    if (!target) throw ErrorFromErrno(ENOENT, path);
    return Open(*target, O_RDWR | O_NOFOLLOW | O_APPEND);
  }

  // O_EXCL follows no link: a link under the name is a file that is there. Created readable and
  // writable by its owner only; LimitPermissionsTo gives it what it may have.
  std::unique_ptr<IFile> CreateNew(const std::string& path) override {
    return Open(path, O_RDWR | O_CREAT | O_EXCL | O_APPEND, 0600);
  }

  std::unique_ptr<IFile> OpenForReading(const std::string& path) override { return Open(path, O_RDONLY); }

  std::unique_ptr<IFile> OpenForReadingNoLink(const std::string& path) override {
    return Open(path, O_RDONLY | O_NOFOLLOW);
  }

  void CheckCreatable(const std::string& path) override { CheckCreatable(path, 0); }

  void CheckWritable(const std::string& path) override {
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) throw ErrorFromErrno(EISDIR, path);
    CheckOpensForWriting(path);
  }

  std::optional<TFileIdentity> StandardStreamFile(TStandardStreamNumber stream) override {
    return StandardStreamIdentity(stream);
  }

  // A new file's name is an entry of its folder, written to the disk on the folder's own
  // schedule: without this, a power loss can leave the flushed data under no name at all. As
  // SQLite does, a file system without folder sync (EINVAL) is passed over; a sync that fails (EIO,
  // ENOSPC) is reported. A folder that cannot be opened (no read permission, as a drop box 1733
  // gives; no descriptor left) is told to the caller, which flushes the whole file system instead.
  bool FlushFolderOf(const std::string& path) override {
    const std::string folder = FolderOf(path);
    const int fd = RetryOnEintr([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return false;
    const int synced = RetryOnEintr([&] { return ::fsync(fd); });
    const int err = errno;
    ::close(fd);
    if (synced != 0 && err != EINVAL) throw ErrorFromErrno(err, path);
    return true;
  }

 private:
  // O_NONBLOCK keeps a pipe or a device that took a file's place after the checks from holding
  // the run up at the opening (a FIFO until a writer comes, a tape or a modem line until it is
  // ready), and O_NOCTTY a terminal from becoming the program's own. Only a regular file gets
  // its blocking reads and writes back: anything else stays as it is, to be refused by the
  // caller, which asks the handle's Kind() before it reads or writes a byte.
  static std::unique_ptr<IFile> Open(const std::string& path, int flags, mode_t creationMode = 0666) {
    const int fd = RetryOnEintr(
        [&] { return ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, creationMode); });
    if (fd < 0) throw ErrorFromErrno(errno, path);
    auto file = std::make_unique<TPosixFile>(fd, path);
    struct stat st{};
    if (::fstat(fd, &st) != 0) throw ErrorFromErrno(errno, path);
    if (!S_ISREG(st.st_mode)) return file;
    const int status = ::fcntl(fd, F_GETFL);
    if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) throw ErrorFromErrno(errno, path);
    return file;
  }

  // An existing file opened O_RDWR, without O_TRUNC, O_CREAT or O_APPEND, and closed again: that
  // changes nothing (not even the access time), and meets what the run's opening and emptying of it
  // would meet: the permission bits for this user, a read-only mount (EROFS), an immutable file,
  // and an append-only one (EPERM, for root too), which access() does not see and which refuses
  // the run's emptying as it refuses this opening. O_NONBLOCK: a FIFO or a device answers at once.
  static void CheckOpensForWriting(const std::string& path) {
    // A device is asked nothing that could move it (a tape rewinds when closed).
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      if (::access(path.c_str(), R_OK | W_OK) != 0) throw ErrorFromErrno(errno, path);
      return;
    }
    const int fd = RetryOnEintr([&] { return ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); });
    if (fd < 0) throw ErrorFromErrno(errno, path);
    ::close(fd);
  }

  // What open(O_RDWR | O_CREAT) would meet: an existing file is opened as above, a missing one is
  // asked of its folder without creating anything.
  static void CheckCreatable(const std::string& path, int linksFollowed) {
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) throw ErrorFromErrno(EISDIR, path);
      CheckOpensForWriting(path);
      return;
    }
    if (errno != ENOENT) throw ErrorFromErrno(errno, path);
    // A link to nothing: the file would be created where it points.
    if (const auto target = LinkTarget(path); target && linksFollowed < 40) {
      CheckCreatable(*target, linksFollowed + 1);
      return;
    }
    const std::string folder = FolderOf(path);
    struct stat folderStat{};
    if (::stat(folder.c_str(), &folderStat) != 0) throw ErrorFromErrno(errno == ENOENT ? ENOENT : errno, path);
    if (!S_ISDIR(folderStat.st_mode)) throw ErrorFromErrno(ENOTDIR, path);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) throw ErrorFromErrno(errno, path);
  }
};

volatile std::sig_atomic_t stopRequest = 0;

// The self-pipe of the stop requests: the handler writes a byte into it, and a write to a standard
// stream waits in poll for the stream and for this pipe together. A request that comes after the
// write looked at stopRequest, even just before poll is entered, leaves the pipe readable, so the
// wait ends at once instead of lasting as long as the reader stalls. Nothing ever reads the pipe:
// once a request came, every later wait ends at once too. -1 until WatchStopRequests.
int stopPipe[2] = {-1, -1};

extern "C" void NoteStopRequest(int signal) {
  const int savedErrno = errno;
  if (stopRequest == 0) stopRequest = signal;
  // Non-blocking: a pipe that is full already says what one more byte would.
  if (stopPipe[1] >= 0) {
    const ssize_t written = ::write(stopPipe[1], "!", 1);
    (void)written;
  }
  errno = savedErrno;
}

// Without SA_RESTART: a call that waits (a read of a slow device) returns with EINTR, and the
// program sees the request instead of waiting on. A write to a standard stream waits in poll on the
// self-pipe too, so no request is lost between a check and the wait.
void NoteInsteadOfEnding(int signal) {
  struct sigaction current{};
  if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
  struct sigaction noting{};
  noting.sa_handler = NoteStopRequest;
  sigemptyset(&noting.sa_mask);
  noting.sa_flags = 0;
  ::sigaction(signal, &noting, nullptr);
}

// Every signal that can be caught and whose default action ends the process, apart from the
// faults, which a handler could not return from, SIGPIPE and SIGXFSZ, which are ignored, and the
// real-time ones, which have no names of their own.
constexpr platform::TNamedStopRequest kEndingSignals[] = {
    {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},       {SIGQUIT, "SIGQUIT"}, {SIGTERM, "SIGTERM"},
    {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"},     {SIGALRM, "SIGALRM"}, {SIGVTALRM, "SIGVTALRM"},
    {SIGPROF, "SIGPROF"}, {SIGXCPU, "SIGXCPU"},
#if defined(SIGIO)
    {SIGIO, "SIGIO"},
#endif
#if defined(SIGPWR)
    {SIGPWR, "SIGPWR"},
#endif
#if defined(SIGSTKFLT)
    {SIGSTKFLT, "SIGSTKFLT"},
#endif
};

// The same with the real-time signals.
std::vector<int> EndingSignals() {
  std::vector<int> signals;
  for (const platform::TNamedStopRequest& named : kEndingSignals) signals.push_back(named.Number);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
#endif
  return signals;
}

bool IsCLocale(const char* name) {
  return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
         std::strncmp(name, "C.", 2) == 0;
}

bool IsAscii(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

namespace platform {

std::span<const TNamedStopRequest> NamedStopRequests() { return kEndingSignals; }

std::optional<int> RealTimeSignalOffset([[maybe_unused]] int number) {
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  if (number >= SIGRTMIN && number <= SIGRTMAX) return number - SIGRTMIN;
#endif
  return std::nullopt;
}

TLocaleSettings ReadUserLocale() {
  std::setlocale(LC_ALL, "");
  TLocaleSettings settings;
  settings.ShortDateNotation = TLocaleSettings::TNotation::Strftime;
  // The C locale is no regional setting of the user's: its %m/%d/%y is an American default.
  if (!IsCLocale(std::setlocale(LC_TIME, nullptr))) settings.ShortDate = ::nl_langinfo(D_FMT);
  const bool utf8 = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
  const std::lconv* conv = std::localeconv();
  const std::string decimal = conv->decimal_point ? conv->decimal_point : ".";
  const std::string thousands = conv->thousands_sep ? conv->thousands_sep : "";
  if (!decimal.empty() && (utf8 || IsAscii(decimal))) settings.Decimal = decimal;
  settings.Thousands = utf8 || IsAscii(thousands) ? thousands : "";
  return settings;
}

}  // namespace platform

IFileServices& SystemFileServices() {
  static TPosixFileServices services;
  return services;
}

void EnsureStandardStreamsOpen() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one, as the ones below it are open by now. Read-only even for
    // standard output and error: a log written to a closed stream fails as it would have, instead
    // of vanishing into the null device as if it had been written.
    const int opened = ::open("/dev/null", O_RDONLY);
    if (opened < 0 || opened == fd) continue;
    ::dup2(opened, fd);
    ::close(opened);
  }
}

std::optional<TFileIdentity> StandardStreamIdentity(TStandardStreamNumber stream) {
  struct stat st{};
  if (::fstat(static_cast<int>(stream), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return TFileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool IsTerminal(TStandardStreamNumber stream) { return ::isatty(static_cast<int>(stream)) == 1; }

void PrepareConsoleForUtf8() {}

// A locale whose messages are not UTF-8 gives them in its own encoding: the C locale's are used then.
std::string SystemErrorText(int osCode) {
  std::string text = std::strerror(osCode);
  if (!IsUtf8(text)) {
    if (const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t{})) {
      text = ::strerror_l(osCode, c);
      ::freelocale(c);
    }
  }
  return platform::OneLineOfSystemText(text);
}

TOsErrorNumbering SystemErrorNumbering() { return TOsErrorNumbering::Posix; }

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  std::filesystem::path full(path);
  if (full.is_relative()) {
    std::error_code failure;
    const std::filesystem::path folder = std::filesystem::current_path(failure);
    if (failure) return path;
    full = folder / full;
  }
  return full.lexically_normal().string();
}

std::optional<std::string> FinalPath(const std::string& path) {
  char* const resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string final(resolved);
  std::free(resolved);
  return final;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void WatchStopRequests() {
  if (stopPipe[0] < 0 && ::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) stopPipe[0] = stopPipe[1] = -1;
  for (int signal : EndingSignals()) NoteInsteadOfEnding(signal);
  ::signal(SIGPIPE, SIG_IGN);
}

// Why a write to a stream that nobody reads gave up.
constexpr const char* kStoppedUnread = "nobody read it when the run was stopped";

// What a stream that may wait for a reader can take now, waited for until it takes a piece or a
// stop request comes.
enum class TStreamReady { Takes, Stopped, Broken };

// Waits until fd takes a write of up to PIPE_BUF bytes without waiting, or a stop request came.
// Once a request came (the self-pipe is readable then) nothing waits: the stream is asked only
// whether it takes the bytes at once. POLLERR or POLLHUP (a pipe whose reader went away) is left to
// the write, which says why.
TStreamReady WaitUntilTaken(int fd) {
  for (;;) {
    pollfd waits[2] = {{fd, POLLOUT, 0}, {stopPipe[0], POLLIN, 0}};
    const int ready = ::poll(waits, stopPipe[0] >= 0 ? 2 : 1, stopRequest != 0 ? 0 : -1);
    if (ready < 0 && errno != EINTR) return TStreamReady::Broken;
    if (ready > 0 && (waits[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) return TStreamReady::Takes;
    if (ready > 0 && (waits[0].revents & POLLNVAL) != 0) {
      errno = EBADF;
      return TStreamReady::Broken;
    }
    if (stopRequest != 0) return TStreamReady::Stopped;
  }
}

TStandardStreamWrite WriteStandardStream(TStandardStreamNumber stream, std::string_view bytes) {
  const int fd = static_cast<int>(stream);
  TStandardStreamWrite result;
  // A regular file takes every write at once and no signal cuts one short: written as it comes.
  struct stat st{};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const bool waitsInPoll = !regular && stopPipe[0] >= 0;
  while (result.Written < bytes.size()) {
    std::size_t piece = bytes.size() - result.Written;
    if (waitsInPoll) {
      // The stream is waited for in poll, which a stop request ends; the write after it then takes
      // at most PIPE_BUF bytes, which a pipe that polled writable holds without waiting.
      const TStreamReady ready = WaitUntilTaken(fd);
      if (ready == TStreamReady::Stopped) {
        result.Failure = kStoppedUnread;
        break;
      }
      if (ready == TStreamReady::Broken) {
        result.Failure = std::strerror(errno);
        break;
      }
      piece = std::min<std::size_t>(piece, PIPE_BUF);
    }
    const ssize_t n = ::write(fd, bytes.data() + result.Written, piece);
    if (n > 0) {
      result.Written += static_cast<std::size_t>(n);
      continue;
    }
    const int err = n < 0 ? errno : 0;
    // A write cut short by a signal: the next wait in poll sees whether it was a stop request.
    if (err == EINTR && (waitsInPoll || stopRequest == 0)) continue;
    result.Failure = err == EINTR ? kStoppedUnread : err != 0 ? std::strerror(err) : "nothing was written";
    result.ReaderGone = err == EPIPE;
    break;
  }
  return result;
}

std::size_t AtomicWriteSize(TStandardStreamNumber stream) {
  struct stat st{};
  if (::fstat(static_cast<int>(stream), &st) == 0 && S_ISREG(st.st_mode)) return 0;
  return PIPE_BUF;
}

int StopRequestNumber() { return stopRequest; }

std::string ProgramFile() {
  std::error_code error;
  const std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : file.string();
}

std::string UserInterfaceLanguage() {
  UserLocaleSettings();  // setlocale(LC_ALL, ""), once
  const char* messages = std::setlocale(LC_MESSAGES, nullptr);
  if (IsCLocale(messages)) return {};
  // language[_territory][.codeset][@modifier]
  const std::string name(messages);
  return name.substr(0, name.find_first_of("_.@"));
}

namespace {

class TGettextCatalogue final : public ITextCatalogue {
 public:
  std::string Text(std::string_view msgid) const override { return ::gettext(std::string(msgid).c_str()); }
  std::string Plural(std::string_view one, std::string_view many, std::uint64_t count) const override {
    // gettext counts in unsigned long; a larger count takes the form of the largest it has.
    const unsigned long n = static_cast<unsigned long>(std::min<std::uint64_t>(count, ULONG_MAX));
    return ::ngettext(std::string(one).c_str(), std::string(many).c_str(), n);
  }
};

}  // namespace

std::unique_ptr<ITextCatalogue> SystemTextCatalogue(const std::string& domain, const std::string& folder) {
  UserLocaleSettings();  // gettext reads the messages locale that setlocale(LC_ALL, "") sets
  if (!folder.empty()) ::bindtextdomain(domain.c_str(), folder.c_str());
  ::bind_textdomain_codeset(domain.c_str(), "UTF-8");
  ::textdomain(domain.c_str());
  return std::make_unique<TGettextCatalogue>();
}

}  // namespace tolmar
