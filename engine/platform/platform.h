// The narrow interface to the operating system: files, file identity, the standard streams and the
// console, the program's arguments, stop requests, the user's regional settings and language.
// The build compiles exactly one implementation: platform_posix.cpp or platform_win32.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run_error.h"
#include "engine/text_catalogue.h"

namespace tolmar {

// Which file a handle or a path names: device and inode (POSIX), volume serial and file index (Win32).
struct TFileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t File = 0;
  friend bool operator==(const TFileIdentity&, const TFileIdentity&) = default;
};

// An identity no file has: that of a handle with no file behind it (a sink that stands for a
// destination not created, or for none at all), so that a run never takes it for a file of its own.
inline constexpr TFileIdentity kNoFile{~std::uint64_t{0}, ~std::uint64_t{0}};

// What an open handle says of its file now, asked at the start of a run and again at its end to
// tell whether another program changed the file in between.
struct TFileState {
  std::uint64_t Size = 0;
  // The last change of the file's data, in the system's own units (POSIX: nanoseconds since 1970;
  // Win32: 100-nanosecond steps since 1601): only ever compared with another of the same file.
  std::int64_t Modified = 0;
  // Names that lead to the file; 0 once it was deleted while open (Win32: also while its deletion
  // is pending, the name still there until the last handle goes).
  std::uint32_t Links = 1;
};

// What a name leads to. Only a Regular file is ever a source or a destination: a pipe or a
// device has no size to stream by and no records to keep.
enum class TFileKind {
  Missing,          // nothing under the name (or a link to nothing)
  Regular,
  Folder,
  Pipe,             // a FIFO
  Socket,
  CharacterDevice,  // a terminal, /dev/zero, NUL, CON, ...
  BlockDevice,
  BrokenLink,       // a symbolic link that leads to no file (to nothing, or round in a loop)
  NameTooLong,      // the system refuses to look the name up at all
  Other,
};

// The standard streams, numbered as the C library numbers them.
enum class TStandardStreamNumber { Input = 0, Output = 1, Error = 2 };

// An open file. Every failure is thrown as TIoError carrying the OS's own error number.
class IFile {
 public:
  virtual ~IFile() = default;  // closes silently if Close() was not called

  // The file's size in bytes now (it may change while the file is open).
  virtual std::uint64_t Size() = 0;
  // One read of up to count bytes at the current position. Returns the number of bytes
  // read: count, fewer only when the end of the file was reached, 0 at the end. The bytes
  // past the returned count are unspecified. Throws on an OS error.
  virtual std::size_t Read(std::uint8_t* buffer, std::size_t count) = 0;
  // The next count bytes where the file already holds them in memory, as Read would give them,
  // to be read and changed there until the next call on the file; nullptr (the position
  // unchanged) when it holds no such count bytes, and the caller reads them with Read. Only a file
  // that reads pieces into memory of its own holds any: the system's files never do, and a file
  // that wraps another holds none unless it says so.
  virtual std::uint8_t* ReadInPlace(std::size_t count) {
    (void)count;
    return nullptr;
  }
  // One write of count bytes at the current position; a handle of OpenOrCreate or CreateNew writes at
  // the end of the file instead (POSIX: O_APPEND; Win32: the offset of all ones), so that a file
  // another program cut or grew meanwhile takes the next bytes at its new end, and its size then
  // shows the change. Returns the number of bytes stored:
  // count, or fewer when the medium took no more. Throws on an OS error, also one that came after
  // part of the bytes were stored (a file size limit inside them): the caller then cuts the file
  // back to what it knows is whole.
  virtual std::size_t Write(const std::uint8_t* buffer, std::size_t count) = 0;
  // Takes the lock that every run of these programs holds on the destination it writes, so that a
  // second run cannot write the same file at the same time. The lock binds only programs that
  // ask for it (POSIX: an advisory flock; Win32: one byte far beyond any record), so other
  // programs still read and write the records. Answers false when another run holds it; the
  // lock is released by Close. Where the file system has no locks, the run goes on unlocked.
  virtual bool LockForWriting() = 0;
  // Takes the lock that every run holds on the source it reads, shared with other readers, so
  // that no run writes a file that another run is reading (POSIX: flock LOCK_SH; Win32: a shared
  // lock on the writers' far byte). Answers false when a run is writing the file; released by
  // Close; where the file system has no locks, the run goes on unlocked.
  virtual bool LockForReading() = 0;
  // What the open handle is, asked of the handle and not of a name (POSIX: fstat and, for the
  // files of /proc and /sys, fstatfs; Win32: GetFileType and the attributes): a name may have
  // been given to another file between a check and the opening. Never Missing or NameTooLong.
  virtual TFileKind Kind() = 0;
  // Cuts the file to size bytes and moves the position there. A device (or a pipe) has no
  // length to cut and is left as it is.
  virtual void Truncate(std::uint64_t size) = 0;
  virtual TFileIdentity Identity() = 0;
  // The file's size, last modification and links now (POSIX: fstat; Win32:
  // GetFileInformationByHandle and the pending deletion of FileStandardInfo).
  virtual TFileState State() = 0;
  // Makes what was written to this file survive a power loss: returns once the system says the
  // data are on the medium (POSIX: fsync; Win32: FlushFileBuffers). Only for a regular file that
  // was opened for writing. Throws TIoError: a failure here means that written bytes may be lost.
  virtual void Flush() = 0;
  // Makes everything written to the file system that holds this file survive a power loss, the
  // entries of its folders with it (POSIX: syncfs of the handle, sync where there is none; Win32:
  // FlushFileBuffers): for a new file whose folder cannot be opened to be flushed (FlushFolderOf).
  // Throws TIoError when the system reports a failure. A file held nowhere flushes itself only.
  virtual void FlushFileSystem() { Flush(); }
  // The file's permission bits (POSIX: st_mode & 07777); nullopt where the system keeps permissions
  // otherwise (Win32: inherited from the folder) and for a file held nowhere.
  virtual std::optional<std::uint32_t> Permissions() { return std::nullopt; }
  // Gives a file that the run created (CreateNew) the permissions of its source, as far as the
  // umask allows (POSIX: fchmod to permissions & 0666 & ~umask; the file was created readable by
  // its owner only, so nobody else could open it before this; where the umask cannot be read it
  // stays so. Win32 and a file held nowhere: nothing, the file keeps what it inherited from its
  // folder). Only for a file this run created and before anything is written into it. A file
  // system that keeps no permissions (FAT) leaves the file as it is; other failures throw TIoError.
  virtual void LimitPermissionsTo(std::uint32_t permissions) { (void)permissions; }
  // Releases the handle; throws if the OS reports a failure. The handle is released either way.
  virtual void Close() = 0;
};

class IFileServices {
 public:
  virtual ~IFileServices() = default;

  // True when a file (not a folder) exists under path.
  virtual bool FileExists(const std::string& path) = 0;
  // What the name leads to, following links.
  virtual TFileKind KindOf(const std::string& path) = 0;
  // The identity of the file under path, or nullopt when there is none or it cannot be read.
  virtual std::optional<TFileIdentity> IdentityOf(const std::string& path) = 0;
  // Opens an existing file with read and write access, shared for reading and writing.
  // Every opening below blocks on nothing (a pipe without a writer, a device) and takes no terminal
  // as the controlling one; a handle's Kind() tells what was opened.
  virtual std::unique_ptr<IFile> OpenExisting(const std::string& path) = 0;
  // Opens the file under path with read and write access, creating it when it does not exist;
  // shared for reading only (Win32: no other program may write it, cut it or grow it while the run
  // writes it; others may still read it). Its contents are left as they are: the caller decides
  // whether to empty it (Truncate) after checking which file it got. A last part of the path that
  // is a symbolic link is not followed as a name (POSIX: O_NOFOLLOW): the file it leads to now is
  // opened, never created, so that the caller can compare it with the file its checks found.
  virtual std::unique_ptr<IFile> OpenOrCreate(const std::string& path) = 0;
  // Creates a new, empty file under path, with read and write access, shared for reading only
  // (as OpenOrCreate); fails with TIoErrorKind::FileExists when any file is already there, so a file that
  // appeared after the checks is never replaced unasked (POSIX: O_EXCL, mode 0600 until
  // LimitPermissionsTo; Win32: CREATE_NEW).
  virtual std::unique_ptr<IFile> CreateNew(const std::string& path) = 0;
  // Throws the failure that creating (or, when it exists, opening for writing) the file under
  // path would meet, without creating or changing anything: for a run that only pretends to write.
  virtual void CheckCreatable(const std::string& path) = 0;
  // Throws the failure that OpenExisting would meet for lack of write access (a read-only file or
  // mount, a file this user may only read, an append-only or immutable file; Win32: also a program
  // that holds the file without sharing it for writing), without changing anything: for a run that
  // only pretends to write, whose source a real run opens for reading and writing. The file is
  // opened as the run opens it and closed again, without emptying it, which changes nothing.
  virtual void CheckWritable(const std::string& path) = 0;
  // Opens an existing file for reading only, shared for reading and writing: for a file that
  // is compared and never written (a destination being verified), which may be read-only.
  // The caller never writes or truncates the handle.
  virtual std::unique_ptr<IFile> OpenForReading(const std::string& path) = 0;
  // Opens for reading as OpenForReading does, but never through a symbolic link that is the name's
  // last part (POSIX: O_NOFOLLOW, which fails on a link; Win32: FILE_FLAG_OPEN_REPARSE_POINT, which
  // opens the link or junction itself): for a name that a walk saw as no link, which may have been
  // given to a link since. The caller compares the handle's Identity with what it saw.
  virtual std::unique_ptr<IFile> OpenForReadingNoLink(const std::string& path) = 0;
  // The regular file a standard stream of this process writes to, or nullopt when it is none (a
  // console, a pipe, a device): the run writes no record into it and reads none from it, as the
  // log or the messages would go into that file.
  virtual std::optional<TFileIdentity> StandardStreamFile(TStandardStreamNumber stream) = 0;
  // Makes the entry of a file just created under path survive a power loss, so that the name
  // still leads to the file's flushed data (POSIX: fsync of the folder, opened O_RDONLY|O_DIRECTORY;
  // Win32: nothing, NTFS journals the entry). A file system that cannot flush a folder leaves
  // nothing to do (true). False when the folder could not be opened (a folder this user may only
  // pass through, such as a drop box; no descriptor left): nothing was flushed, and the caller
  // flushes the file's file system instead (IFile::FlushFileSystem). Throws TIoError when the flush
  // itself fails.
  virtual bool FlushFolderOf(const std::string& path) = 0;
};

// The standard streams that write to one file; both can. A log line or a message written there
// would land among the file's records, so such a file is never a source or a destination.
struct TStreamsWritingTo {
  bool Output = false;
  bool Error = false;
  explicit operator bool() const { return Output || Error; }
  // The stream a refusal names: standard output when it writes there, standard error otherwise.
  std::string_view FirstName() const { return Output ? "standard output" : "standard error"; }
};
// Which of standard output and standard error write to file, given the regular file each one
// writes to (nullopt where it is none: a console, a pipe, a device).
TStreamsWritingTo StandardStreamsWritingTo(const TFileIdentity& file, const std::optional<TFileIdentity>& output,
                                           const std::optional<TFileIdentity>& error);
// The same, for the streams as the file services see them (StandardStreamFile).
TStreamsWritingTo StandardStreamsWritingTo(IFileServices& files, const TFileIdentity& file);

// The real file services of this operating system. Past a file size limit their writes store
// less or fail; the process is never ended by it (POSIX: SIGXFSZ is ignored from the first call).
IFileServices& SystemFileServices();

// Makes sure that standard input, output and error are open, opening the null device in place of
// any that is closed. Called first thing in every program: a file opened while one of them is
// closed would get its number, and the log or a notice would be written into that file. POSIX: the
// null device is opened for reading only, so that writing to a stream that was closed still fails
// (EBADF) and a log that never got out is reported, not taken as written.
void EnsureStandardStreamsOpen();

// The regular file a standard stream is, or nullopt when it is none (a console, a pipe, a device).
std::optional<TFileIdentity> StandardStreamIdentity(TStandardStreamNumber stream);

// True when the standard stream is an interactive terminal, false for a file, a pipe or nothing.
bool IsTerminal(TStandardStreamNumber stream);

// Lets a console show the UTF-8 text the program writes (Win32: the UTF-8 console code page;
// POSIX: nothing to do, a terminal under a UTF-8 locale shows it already). Called once, before
// any output.
void PrepareConsoleForUtf8();

// The system's own words for one of its error numbers (TIoError::OsCode), in the user's language
// where the system has it (POSIX: strerror under the program's locale; Win32: FormatMessageW),
// as UTF-8 on one line without a closing full stop. Empty when the system has no text for it.
std::string SystemErrorText(int osCode);
// How this system numbers the errors that TIoError::OsCode keeps.
TOsErrorNumbering SystemErrorNumbering();

// The program's arguments after its own name, as UTF-8, the encoding of every path the file
// services take (POSIX: argv as it is; Win32: the wide command line, as argv is in the ANSI code
// page, which cannot name every file).
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// The full path of a file name as this system completes it, whether or not the file exists:
// a relative name is taken from the working folder, and "." and ".." are resolved by name
// (Win32: GetFullPathNameW). UTF-8 in and out; a name the system cannot complete comes back as
// it is.
std::string AbsolutePath(const std::string& path);

// Where a name finally leads, every symbolic link (Win32: also every junction) on the way
// resolved, as a full path in UTF-8; nullopt when it leads nowhere (a link to nothing, links
// round in a loop, a missing name) or the system cannot say. Reads nothing and waits for nothing
// (POSIX: realpath, which opens no file; Win32: the name opened without access, which no file
// kind holds up, and GetFinalPathNameByHandleW). Two names of one file or folder give the same
// text, so a path lies within a folder exactly when its text starts with the folder's.
std::optional<std::string> FinalPath(const std::string& path);

// From the first call on, a request to end (POSIX: every signal that can be caught and whose
// default ends the process: SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
// SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, SIGXCPU and the real-time signals; Win32: Ctrl+C,
// Ctrl+Break, closing the console) no longer ends the program but is noted, for the program to
// stop at a point of its choosing; one the program was started ignoring (nohup, a background job)
// stays ignored. POSIX: the request also ends a WriteStandardStream that waits for a reader,
// whenever it comes (the handler wakes the wait through a pipe of its own, so a request that comes
// just before the wait is not lost), and it interrupts any other call that waits (no SA_RESTART).
// Win32: a console control event interrupts no write (see WriteStandardStream). A write to a pipe
// nobody reads fails with an error instead of ending the program (POSIX: SIGPIPE is ignored).
// SIGKILL and SIGSTOP cannot be caught, and the faults (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT,
// SIGTRAP, SIGSYS) end the program as they would.
void WatchStopRequests();
// The number of the first stop request that came (the signal's number: SIGINT 2, SIGTERM 15,
// SIGHUP 1; Win32 gives 2 for Ctrl+C, 21 for Ctrl+Break and 1 for closing), 0 while none came.
int StopRequestNumber();
// The request's usual name ("SIGINT"), for the user.
std::string StopRequestName(int number);

// What a write to a standard stream did.
struct TStandardStreamWrite {
  std::size_t Written = 0;  // bytes written, from the first on
  std::string Failure;      // the system's text of the failure when fewer than all were written
  // The stream is a pipe whose reader has gone (EPIPE): what it took before may never have been read.
  bool ReaderGone = false;
};

// Writes all of bytes to standard output or standard error, going on after a write that a signal
// cut short. POSIX: a stream that is no regular file is waited for in poll, together with the
// stop requests (WatchStopRequests), and then given at most PIPE_BUF bytes, which a pipe that polled
// writable takes without waiting: a stop request (StopRequestNumber) that comes at any moment, also
// just before the wait, ends the wait, and from then on only what the stream takes at once is
// written. A stream nobody reads holds the program until a stop request, never after it. bytes no
// longer than AtomicWriteSize (where it is not 0) go out whole or not at all when a stop request
// ends the write. A regular file is written as it comes: it takes every write at once. Win32: a
// console control event interrupts no write, so a pipe nobody reads holds the program until its
// reader takes the bytes or goes away; a console or a file never holds it.
TStandardStreamWrite WriteStandardStream(TStandardStreamNumber stream, std::string_view bytes);

// The most bytes that one WriteStandardStream moves whole or not at all when a stop request ends
// its wait: PIPE_BUF for anything but a regular file (a pipe promises it; a terminal or a socket
// is given the same pieces, though nothing promises them whole), 0 for any size (POSIX: a
// regular file, whose writes no signal cuts short; Win32: a console control event interrupts no
// write). Asked once, before the first write.
std::size_t AtomicWriteSize(TStandardStreamNumber stream);

// The user's regional settings as the system states them, before the engine reads them
// (engine/user_locale.h). Read once: POSIX, the process locale after setlocale(LC_ALL, "");
// Win32, GetLocaleInfoEx of the user's default locale.
struct TLocaleSettings {
  enum class TNotation { Strftime, Windows };
  // The short date format in its system's notation: POSIX nl_langinfo(D_FMT) (none in the C
  // locale, whose %m/%d/%y is an American default and no setting of the user's), Win32
  // LOCALE_SSHORTDATE. Empty when there is none.
  std::string ShortDate;
  TNotation ShortDateNotation = TNotation::Strftime;
  // The separators, where the system gives ones the program can show (POSIX: ASCII, or any
  // under a UTF-8 locale); nullopt keeps the program's default.
  std::optional<std::string> Decimal;
  std::optional<std::string> Thousands;
};
TLocaleSettings UserLocaleSettings();

// The running program's own file as a full path in UTF-8 (POSIX: /proc/self/exe; Win32:
// GetModuleFileNameW), for the files installed beside it. Empty where the system does not say.
std::string ProgramFile();

// The language the user reads the system's interface in, as its ISO 639 code: "pl" for Polish.
// Win32: the user's interface language (GetUserDefaultUILanguage, LOCALE_SISO639LANGNAME), "pl"
// whenever its primary language is LANG_POLISH. POSIX: the language of the messages locale after
// setlocale(LC_ALL, "") ("pl" for pl_PL.UTF-8); empty in the C and POSIX locales, and under a
// LANG that names a locale this system does not have.
std::string UserInterfaceLanguage();

// The system's catalogue of the program's own texts in the user's language, for the text domain
// whose compiled catalogues lie under folder (folder/LL/LC_MESSAGES/DOMAIN.mo); null where the
// system has no catalogues. The texts come out as UTF-8 whatever the locale's encoding.
// POSIX: GNU gettext of the C library (bindtextdomain, textdomain: domain becomes the program's
// text domain), after setlocale(LC_ALL, ""). gettext picks the language itself: LANGUAGE (a list
// such as "pl:en"), then LC_ALL, LC_MESSAGES and LANG; LANGUAGE counts only under a messages
// locale other than C, and LC_ALL, LC_MESSAGES or LANG only where this system has the locale
// they name. A text without a translation, or a language without a catalogue, is the English text.
// Win32: null, as MinGW has no libintl: the program speaks UserInterfaceLanguage through a
// catalogue of its own.
std::unique_ptr<ITextCatalogue> SystemTextCatalogue(const std::string& domain, const std::string& folder);

}  // namespace tolmar
