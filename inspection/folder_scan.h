// Which of a folder's files belong to which of the five programs, and what a run of each would do:
// the facts behind `tolmar-convert --scan` and the check window's list. Files are only read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <system_error>
#include <vector>

#include "inspection/preview.h"
#include "documents/editions.h"
#include "engine/defaults.h"
#include "engine/packed_date.h"
#include "engine/platform/platform.h"
#include "engine/remap.h"
#include "engine/run_error.h"
#include "inspection/run_inputs.h"

namespace tolmar::inspection {

// How many folder levels below the chosen one are looked into.
inline constexpr int kScannedSubfolderLevels = 2;

// What a run would be given besides the file: the same entries as the converters' windows. Each
// file brings its own edition.
using TCheckSettings = TRunInputs;

// A file whose name led to another file (a link put in its place, a pipe) when the check opened
// it than when the walk looked at it: what the name leads to now was not read.
inline constexpr std::string_view kChangedWhileScannedText =
    "the file was changed while the folder was scanned: its name leads to another file now, which was not read";

// How sure the match of a file to its program is.
enum class TFitCertainty {
  None,    // no layout fits: a foreign file
  Sure,    // one layout fits, its records tell it (RecordsTelling), no other fits alike
  Alike,   // two layouts fit alike (FitsAlike): Edition is the first of them, AlsoFits the other
  Untold,  // a layout fits, but no examined record tells anything (zeros, one value repeated)
};

// One file of the folder, as the list shows it.
struct TCheckedFile {
  std::string Path;  // the full path, UTF-8, as the system's services take it
  std::string Name;  // relative to the scanned folder, with the system's separator
  std::uint64_t Size = 0;
  TFitCertainty Certainty = TFitCertainty::None;
  const TEdition* Edition = nullptr;   // the program the file belongs to; null for a foreign file
  const TEdition* AlsoFits = nullptr;  // Alike: the other program
  std::uint64_t Records = 0;           // whole records of Edition's layout
  std::uint64_t TrailingBytes = 0;
  // Dates of the records, and at the settings' cut-off date how many would be copied unchanged
  // and how many converted, up to where a run would stop.
  std::optional<TCalendarDate> Earliest, Latest;
  std::uint64_t Copied = 0;
  std::uint64_t Converted = 0;
  std::optional<TEditionPreview::TStop> Stop;  // the record that would stop a run, and why
  // The check was stopped before the end of the file: the counts are those of the records before.
  bool Interrupted = false;
  // The file could not be read (opened, sized or read to its end): the failure's text, English as
  // the run's failures are; the view words it. Nothing else is known of the file then.
  std::string ReadFailure;
  // Where the system's failure says more than its text: another program holds the file open
  // (HeldByAnotherProgram), for the hint to close it there.
  TIoErrorCause ReadCause = TIoErrorCause::None;
  // The file the walk saw under the name (device and inode, or volume and index): the streams of
  // tolmar-convert --scan may write to none of them. nullopt when it could not be asked.
  std::optional<TFileIdentity> Identity;
  // Its place in the walk, counted from 0 over the fitting and the foreign files together, so
  // that a list of both can keep the order the walk met them in.
  std::size_t Order = 0;
};

// What a scan found: the files that fit a layout and the foreign ones, each in the order the
// walk met them, and how many names were passed over without opening.
struct TFolderScan {
  std::vector<TCheckedFile> Fitting;
  std::vector<TCheckedFile> Foreign;  // no layout fits, or not readable
  std::uint64_t SkippedNames = 0;     // pipes, devices, sockets, links leading outside the folder or nowhere
  bool Cancelled = false;             // the stop token asked to end before the walk was done
};

// The path given to ScanFolder could not be looked through at all: the facts, for a text in the
// user's language; Text() is the command line's English line, the path named as Named names it.
class TUnlistedFolder final : public TRunError {
 public:
  enum class TReason {
    Missing,       // nothing of that name, or a folder on the way is missing
    AccessDenied,  // its status or its listing was refused
    // Neither a folder nor a regular file: a FIFO, a socket, a device, or another kind.
    Pipe,
    Socket,
    BlockDevice,
    CharacterDevice,
    OtherKind,
    Unreadable,  // the listing failed otherwise: SystemError says how
  };
  TUnlistedFolder(std::string folder, TReason reason, std::error_code systemError, std::string text)
      : TRunError(std::move(text)), folder_(std::move(folder)), reason_(reason), systemError_(systemError) {}
  const std::string& Folder() const { return folder_; }  // as given
  TReason Reason() const { return reason_; }
  std::error_code SystemError() const { return systemError_; }  // Missing, AccessDenied, Unreadable

 private:
  std::string folder_;
  TReason reason_;
  std::error_code systemError_;
};

// Progress of a scan, for a progress line: files looked at so far, and the bytes of the file being read.
struct TScanProgress {
  std::uint64_t FilesDone = 0;
  std::string CurrentName;
  std::uint64_t CurrentBytesRead = 0;
  std::uint64_t CurrentSize = 0;
};

// Checks one regular file: its layout fit (RankLayoutFits) and, where one program fits, a preview
// run of that program with the settings. A file that cannot be read is a foreign one with its
// ReadFailure; so is one that another run of these programs is writing (it holds the writers'
// lock, which the check asks for shared and without waiting, only while it reads the file's head:
// kSourceLockedText). Stops early (returning what it knows) when stop is requested.
TCheckedFile CheckFile(const std::string& path, const std::string& name, const TCheckSettings& settings,
                       IFileServices& files, std::stop_token stop = {},
                       const std::function<void(std::uint64_t bytesRead)>& progress = {});

// Walks folder and its subfolders kScannedSubfolderLevels deep, checking every regular file (also
// one named by a link that stays within the folder), opening nothing else. A file is opened where
// the walk resolved its name, never through a link put there since (OpenForReadingNoLink), and
// only read when the opened file is the one the walk saw; otherwise its ReadFailure is
// kChangedWhileScannedText. A path to one regular
// file checks just that file. progress is called often enough for a progress line, from the
// calling thread. Within a folder the names are taken in the order of their UTF-8 bytes, and a
// subfolder is walked where its name comes; a file or folder reached under two names is checked
// or walked once, under the first. Throws TUnlistedFolder, its text naming folder, when folder itself
// cannot be listed (missing, no folder or regular file, not readable); a subfolder that cannot be
// listed counts among the skipped names. A stop request ends the scan between two names, also
// while a folder is listed, or between two records of a file (that file is then left out):
// Cancelled, with what was found.
TFolderScan ScanFolder(const std::string& folder, const TCheckSettings& settings, IFileServices& files,
                       std::stop_token stop = {}, const std::function<void(const TScanProgress&)>& progress = {});

}  // namespace tolmar::inspection
