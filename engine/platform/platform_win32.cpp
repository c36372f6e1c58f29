// Win32 implementation of the platform layer: only CreateFileW/ReadFile/WriteFile/FlushFileBuffers/
// GetFileSizeEx/LockFileEx, the standard handles, the console's code page and control handler, CommandLineToArgvW,
// GetLocaleInfoEx and GetUserDefaultUILanguage, GetFullPathNameW, GetFinalPathNameByHandleW,
// GetModuleFileNameW and FormatMessageW.
#include "engine/platform/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <limits>

#include "engine/platform/platform_backend.h"
#include "engine/run_error.h"
#include "engine/utf8.h"

namespace tolmar {

namespace {

// A file the run reads is shared for reading and writing: other programs go on with it.
constexpr DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;
// The destination a run writes is shared for reading only: another program that wrote into it, cut
// it or grew it meanwhile would leave other records than those the run reports as written.
constexpr DWORD kShareRead = FILE_SHARE_READ;

// The one mapping of GetLastError() onto the failures the user is shown. Only the four
// numbers Tolmar's own programs name get a text of their own; every other number (32, a file
// another program holds open without sharing; 112, a full disk; ...) is kept and shown as
// "I/O error n", as Tolmar's own programs show it.
TIoError ErrorFromWin32(DWORD err) {
  const int code = static_cast<int>(err);
  switch (err) {
    case ERROR_FILE_NOT_FOUND: return TIoError(TIoErrorKind::FileNotFound, code);
    case ERROR_PATH_NOT_FOUND: return TIoError(TIoErrorKind::InvalidFilename, code);
    case ERROR_TOO_MANY_OPEN_FILES: return TIoError(TIoErrorKind::TooManyOpenFiles, code);
    case ERROR_ACCESS_DENIED: return TIoError(TIoErrorKind::AccessDenied, code);
    // Only CREATE_NEW meets these: a file appeared under the destination's name.
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return TIoError(TIoErrorKind::FileExists, code);
    default: return TIoError(TIoErrorKind::Other, code);
  }
}

TIoError LastError() { return ErrorFromWin32(::GetLastError()); }

// Paths arrive as UTF-8. A text that is not UTF-8 names no file Windows could have.
std::wstring WidenUtf8(const std::string& text) {
  if (text.empty()) return {};
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw ErrorFromWin32(ERROR_FILENAME_EXCED_RANGE);
  if (!IsUtf8(text)) throw ErrorFromWin32(ERROR_INVALID_NAME);
  const std::u16string wide = Utf16FromUtf8(text);
  return std::wstring(wide.begin(), wide.end());
}

std::string NarrowToUtf8(const wchar_t* text) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide characters are UTF-16 code units");
  return Utf8FromUtf16(std::u16string(text, text + std::wcslen(text)));
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

// The file name as CreateFileW takes it. A path that would pass MAX_PATH (less room for an
// 8.3 name, as CreateDirectoryW counts) is made absolute and given the \\?\ prefix, which lifts
// the limit; that prefix also turns off the parsing of "." and "..", so the full path is formed first.
std::wstring Win32Path(const std::string& path) {
  std::wstring wide = WidenUtf8(path);
  if (wide.size() < MAX_PATH - 12 || StartsWith(wide, L"\\\\?\\")) return wide;
  const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) throw LastError();
  std::wstring full(needed, L'\0');
  const DWORD length = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) throw LastError();
  full.resize(length);
  if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
  return L"\\\\?\\" + full;
}

TFileIdentity IdentityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) throw LastError();
  return TFileIdentity{info.dwVolumeSerialNumber,
                       (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// What an open handle is: a disk file or folder, a character device (NUL, CON, COM1) or a pipe.
TFileKind KindOfHandle(HANDLE handle) {
  switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK: {
      BY_HANDLE_FILE_INFORMATION info{};
      if (!::GetFileInformationByHandle(handle, &info)) return TFileKind::Other;
      return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? TFileKind::Folder : TFileKind::Regular;
    }
    case FILE_TYPE_CHAR: return TFileKind::CharacterDevice;
    case FILE_TYPE_PIPE: return TFileKind::Pipe;
    default: return TFileKind::Other;
  }
}

// ReadFile and WriteFile move at most 4 GiB - 1 bytes per call.
DWORD ChunkOf(std::size_t count) {
  return static_cast<DWORD>(std::min<std::size_t>(count, std::numeric_limits<DWORD>::max()));
}

constexpr DWORD kLockOffsetLow = 0xFFFFFFFE;
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

class TWin32File final : public IFile {
 public:
  // appends: every write goes to the file's end (a destination's handle).
  TWin32File(HANDLE handle, bool appends) : handle_(handle), appends_(appends) {}
  ~TWin32File() override {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }

  std::uint64_t Size() override {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_, &size)) throw LastError();
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    std::size_t total = 0;
    while (total < count) {
      const DWORD chunk = ChunkOf(count - total);
      DWORD read = 0;
      if (!::ReadFile(handle_, buffer + total, chunk, &read, nullptr)) throw LastError();
      total += read;
      if (read < chunk) break;  // the end of the file
    }
    return total;
  }

  std::size_t Write(const std::uint8_t* buffer, std::size_t count) override {
    std::size_t total = 0;
    while (total < count) {
      const DWORD chunk = ChunkOf(count - total);
      DWORD written = 0;
      // Both offsets all ones: at the end of the file, as FILE_APPEND_DATA alone would write, while
      // the handle keeps the write access that SetEndOfFile needs.
      OVERLAPPED atTheEnd{};
      atTheEnd.Offset = 0xFFFFFFFF;
      atTheEnd.OffsetHigh = 0xFFFFFFFF;
      if (!::WriteFile(handle_, buffer + total, chunk, &written, appends_ ? &atTheEnd : nullptr)) throw LastError();
      total += written;
      if (written < chunk) break;  // the medium took no more
    }
    return total;
  }

  // One byte at the far end of what a file could hold: no record ever lies there, so other
  // programs that read and write the records are never stopped by it.
  bool LockForWriting() override {
    OVERLAPPED place{};
    place.Offset = kLockOffsetLow;
    place.OffsetHigh = kLockOffsetHigh;
    if (::LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place)) return true;
    const DWORD err = ::GetLastError();
    return err != ERROR_LOCK_VIOLATION && err != ERROR_IO_PENDING;  // otherwise a file system without locks
  }

  // The same byte, locked shared: readers do not stop one another, a writer stops them all.
  bool LockForReading() override {
    OVERLAPPED place{};
    place.Offset = kLockOffsetLow;
    place.OffsetHigh = kLockOffsetHigh;
    if (::LockFileEx(handle_, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place)) return true;
    const DWORD err = ::GetLastError();
    return err != ERROR_LOCK_VIOLATION && err != ERROR_IO_PENDING;
  }

  TFileKind Kind() override { return KindOfHandle(handle_); }

  void Truncate(std::uint64_t size) override {
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFilePointerEx(handle_, position, nullptr, FILE_BEGIN)) throw LastError();
    if (!::SetEndOfFile(handle_)) throw LastError();
  }

  TFileIdentity Identity() override { return IdentityOfHandle(handle_); }

  TFileState State() override {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle_, &info)) throw LastError();
    TFileState state;
    state.Size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    state.Modified = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                               info.ftLastWriteTime.dwLowDateTime);
    state.Links = info.nNumberOfLinks;
    // A file deleted by a program that opened it for deletion keeps its name until the last
    // handle goes, and then it is gone with what was written.
    FILE_STANDARD_INFO standard{};
    if (::GetFileInformationByHandleEx(handle_, FileStandardInfo, &standard, sizeof standard) &&
        standard.DeletePending) {
      state.Links = 0;
    }
    return state;
  }

  void Flush() override {
    if (!::FlushFileBuffers(handle_)) throw LastError();
  }

  void Close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return;
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(handle)) throw LastError();
  }

 private:
  HANDLE handle_;
  bool appends_;
};

class TWin32FileServices final : public IFileServices {
 public:
  bool FileExists(const std::string& path) override {
    if (platform::IsWindowsDeviceName(path)) return false;
    const DWORD attributes = ::GetFileAttributesW(Win32PathOrEmpty(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  TFileKind KindOf(const std::string& path) override {
    // Told by its name alone: opened without access, as below, some devices do not open (CON asks
    // for a direction, a port without its device is not there) and would pass for a missing file.
    if (platform::IsWindowsDeviceName(path)) return TFileKind::CharacterDevice;
    std::wstring name;
    try {
      name = Win32Path(path);
    } catch (const TIoError& failure) {
      return failure.OsCode() == static_cast<int>(ERROR_FILENAME_EXCED_RANGE) ? TFileKind::NameTooLong : TFileKind::Missing;
    }
    // No access is asked for, so a file held open without sharing still answers; a device name
    // (NUL, CON, COM1) opens as the device.
    const HANDLE handle = ::CreateFileW(name.c_str(), 0, kShareReadWrite | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      return ::GetLastError() == ERROR_FILENAME_EXCED_RANGE ? TFileKind::NameTooLong : TFileKind::Missing;
    }
    const TFileKind kind = KindOfHandle(handle);
    ::CloseHandle(handle);
    return kind;
  }

  std::optional<TFileIdentity> IdentityOf(const std::string& path) override {
    // No read or write access is asked for, so a file that another program holds open
    // without sharing still tells which file it is. Backup semantics let a folder open too.
    const HANDLE handle =
        ::CreateFileW(Win32PathOrEmpty(path).c_str(), 0, kShareReadWrite | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<TFileIdentity> identity;
    try {
      identity = IdentityOfHandle(handle);
    } catch (const TIoError&) {
    }
    ::CloseHandle(handle);
    return identity;
  }

  std::unique_ptr<IFile> OpenExisting(const std::string& path) override {
    return Open(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  }

  // OPEN_ALWAYS, not CREATE_ALWAYS: the file is emptied by the caller, and only once it has
  // made sure that it is not the source under another name.
  std::unique_ptr<IFile> OpenOrCreate(const std::string& path) override {
    return Open(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, kShareRead, true);
  }

  std::unique_ptr<IFile> CreateNew(const std::string& path) override {
    return Open(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, kShareRead, true);
  }

  std::unique_ptr<IFile> OpenForReading(const std::string& path) override {
    return Open(path, GENERIC_READ, OPEN_EXISTING);
  }

  // A link or junction put in the name's place is opened itself, so its identity is not the file's.
  std::unique_ptr<IFile> OpenForReadingNoLink(const std::string& path) override {
    return Open(path, GENERIC_READ, OPEN_EXISTING, kShareReadWrite, false, FILE_FLAG_OPEN_REPARSE_POINT);
  }

  // An existing file is opened for writing and closed again, which changes nothing; for a new
  // one, the folder it would be created in must be there.
  void CheckCreatable(const std::string& path) override {
    const std::wstring name = Win32Path(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD err = ::GetLastError();
      if (err == ERROR_FILE_NOT_FOUND) return;
      throw ErrorFromWin32(err);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) throw ErrorFromWin32(ERROR_ACCESS_DENIED);
    Open(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING)->Close();
  }

  // Opened as OpenExisting opens it and closed again, which changes nothing: the read-only
  // attribute, the file's permissions and a program that holds it without sharing it for writing
  // all answer as they would to the run.
  void CheckWritable(const std::string& path) override {
    Open(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING)->Close();
  }

  std::optional<TFileIdentity> StandardStreamFile(TStandardStreamNumber stream) override {
    return StandardStreamIdentity(stream);
  }

  // NTFS journals a new file's entry with the file system's metadata: flushing the file is enough.
  bool FlushFolderOf(const std::string&) override { return true; }

 private:
  // For the queries that answer "no" rather than fail: a path that cannot be converted names nothing.
  static std::wstring Win32PathOrEmpty(const std::string& path) {
    try {
      return Win32Path(path);
    } catch (const TIoError&) {
      return {};
    }
  }

  static std::unique_ptr<IFile> Open(const std::string& path, DWORD access, DWORD disposition,
                                     DWORD share = kShareReadWrite, bool appends = false, DWORD flags = 0) {
    const std::wstring name = Win32Path(path);
    const HANDLE handle =
        ::CreateFileW(name.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw LastError();
    return std::make_unique<TWin32File>(handle, appends);
  }
};

std::atomic<int> stopRequest{0};

// The numbers are the signals' that the C library raises for the same events.
constexpr platform::TNamedStopRequest kConsoleEvents[] = {
    {2, "Ctrl+C"}, {21, "Ctrl+Break"}, {1, "closing the console"}};

BOOL WINAPI NoteStopRequest(DWORD event) {
  int number = 0;
  switch (event) {
    case CTRL_C_EVENT: number = 2; break;
    case CTRL_BREAK_EVENT: number = 21; break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: number = 1; break;
    default: return FALSE;
  }
  int none = 0;
  stopRequest.compare_exchange_strong(none, number);
  // Windows ends the process once this returns from a close; the run gets a few seconds to stop.
  if (number == 1) ::Sleep(5000);
  return TRUE;
}

std::optional<std::string> UserLocaleText(LCTYPE item) {
  wchar_t text[LOCALE_NAME_MAX_LENGTH * 4] = {};
  if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, item, text, static_cast<int>(std::size(text))) == 0)
    return std::nullopt;
  return NarrowToUtf8(text);
}

}  // namespace

namespace platform {

std::span<const TNamedStopRequest> NamedStopRequests() { return kConsoleEvents; }

std::optional<int> RealTimeSignalOffset(int) { return std::nullopt; }

TLocaleSettings ReadUserLocale() {
  TLocaleSettings settings;
  // Windows' short date pattern uses the tokens d, dd, M, MM, y, yy, yyyy and quoted text.
  settings.ShortDateNotation = TLocaleSettings::TNotation::Windows;
  if (const auto shortDate = UserLocaleText(LOCALE_SSHORTDATE)) settings.ShortDate = *shortDate;
  if (const auto decimal = UserLocaleText(LOCALE_SDECIMAL); decimal && !decimal->empty()) settings.Decimal = *decimal;
  settings.Thousands = UserLocaleText(LOCALE_STHOUSAND);
  return settings;
}

}  // namespace platform

IFileServices& SystemFileServices() {
  static TWin32FileServices services;
  return services;
}

// Files are opened as handles, never as C library descriptors, so a missing standard handle
// cannot hand a file's number to the log. A stream without a handle (a program started without
// one) gets the null device opened for reading only, as on POSIX: writing the log to it fails
// and is reported (exit 4), instead of vanishing into the device as if it had been written.
void EnsureStandardStreamsOpen() {
  const struct {
    DWORD id;
    int fd;
  } streams[] = {{STD_INPUT_HANDLE, 0}, {STD_OUTPUT_HANDLE, 1}, {STD_ERROR_HANDLE, 2}};
  for (const auto& s : streams) {
    const HANDLE handle = ::GetStdHandle(s.id);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    const HANDLE nul = ::CreateFileW(L"NUL", GENERIC_READ, kShareReadWrite, nullptr, OPEN_EXISTING, 0, nullptr);
    if (nul == INVALID_HANDLE_VALUE) continue;
    const int opened = ::_open_osfhandle(reinterpret_cast<intptr_t>(nul), _O_RDONLY);
    if (opened < 0) {
      ::CloseHandle(nul);
      continue;
    }
    if (opened != s.fd) {
      ::_dup2(opened, s.fd);
      ::_close(opened);
    }
    ::SetStdHandle(s.id, reinterpret_cast<HANDLE>(::_get_osfhandle(s.fd)));
  }
}

std::optional<TFileIdentity> StandardStreamIdentity(TStandardStreamNumber stream) {
  const DWORD id = stream == TStandardStreamNumber::Input    ? STD_INPUT_HANDLE
                   : stream == TStandardStreamNumber::Output ? STD_OUTPUT_HANDLE
                                                              : STD_ERROR_HANDLE;
  const HANDLE handle = ::GetStdHandle(id);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_DISK) return std::nullopt;
  try {
    return IdentityOfHandle(handle);
  } catch (const TIoError&) {
    return std::nullopt;
  }
}

bool IsTerminal(TStandardStreamNumber stream) {
  std::FILE* const file = stream == TStandardStreamNumber::Input    ? stdin
                          : stream == TStandardStreamNumber::Output ? stdout
                                                                     : stderr;
  return ::_isatty(::_fileno(file)) != 0;
}

void PrepareConsoleForUtf8() { ::SetConsoleOutputCP(CP_UTF8); }

// Language 0: the user's language, then the system's, then English, as Windows itself chooses.
std::string SystemErrorText(int osCode) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(osCode), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return {};
  const std::string utf8 = NarrowToUtf8(text);
  ::LocalFree(text);
  return platform::OneLineOfSystemText(utf8);
}

TOsErrorNumbering SystemErrorNumbering() { return TOsErrorNumbering::Windows; }

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  const std::wstring wide = WidenUtf8(path);
  const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  return NarrowToUtf8(full.c_str());
}

std::optional<std::string> FinalPath(const std::string& path) {
  std::wstring name;
  try {
    name = Win32Path(path);
  } catch (const TIoError&) {
    return std::nullopt;
  }
  // No access is asked for: a file that another program holds without sharing still answers.
  const HANDLE handle = ::CreateFileW(name.c_str(), 0, kShareReadWrite | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::wstring final(MAX_PATH, L'\0');
  DWORD length = ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
  if (length >= final.size()) {
    final.resize(length);
    length = ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
  }
  ::CloseHandle(handle);
  if (length == 0 || length >= final.size()) return std::nullopt;
  final.resize(length);
  return NarrowToUtf8(final.c_str());
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(NarrowToUtf8(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

std::string ProgramFile() {
  // The path may be longer than MAX_PATH: the buffer grows until the whole of it fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return NarrowToUtf8(path.c_str());
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
}

std::string UserInterfaceLanguage() {
  const LANGID language = ::GetUserDefaultUILanguage();
  if (PRIMARYLANGID(language) == LANG_POLISH) return "pl";
  wchar_t code[16] = {};
  if (::GetLocaleInfoW(MAKELCID(language, SORT_DEFAULT), LOCALE_SISO639LANGNAME, code, 16) == 0) return {};
  return NarrowToUtf8(code);
}

std::unique_ptr<ITextCatalogue> SystemTextCatalogue(const std::string&, const std::string&) { return nullptr; }

void WatchStopRequests() { ::SetConsoleCtrlHandler(NoteStopRequest, TRUE); }

int StopRequestNumber() { return stopRequest.load(); }

// Through the C library's descriptors 1 and 2, as everything else the program writes to them: a
// console's UTF-8 code page applies, and "\n" becomes "\r\n". The stream's buffer is flushed first and
// the bytes then go out unbuffered, so that the count is what the system took, not what a buffer
// held. A Ctrl+C does not interrupt a write on Windows.
TStandardStreamWrite WriteStandardStream(TStandardStreamNumber stream, std::string_view bytes) {
  TStandardStreamWrite result;
  std::FILE* const file = stream == TStandardStreamNumber::Error ? stderr : stdout;
  const int fd = stream == TStandardStreamNumber::Error ? 2 : 1;
  std::fflush(file);
  while (result.Written < bytes.size()) {
    constexpr std::size_t kMostPerCall = 1u << 30;
    const std::size_t piece = std::min(bytes.size() - result.Written, kMostPerCall);
    errno = 0;
    const int n = ::_write(fd, bytes.data() + result.Written, static_cast<unsigned>(piece));
    if (n > 0) {
      result.Written += static_cast<std::size_t>(n);
      continue;
    }
    const int err = errno;
    result.Failure = n < 0 && err != 0 ? std::strerror(err) : "nothing was written";
    result.ReaderGone = n < 0 && err == EPIPE;
    break;
  }
  return result;
}

std::size_t AtomicWriteSize(TStandardStreamNumber) { return 0; }

}  // namespace tolmar
