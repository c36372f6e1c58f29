// The check of one file and the walk through a folder: names looked at without opening them, and
// only regular files opened, for reading.
#include "inspection/folder_scan.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <set>
#include <system_error>
#include <type_traits>
#include <utility>

#include "inspection/report_texts.h"
#include "engine/control_pictures.h"
#include "engine/file_pair_checks.h"
#include "engine/platform/forwarding_file_services.h"
#include "engine/run_error.h"
#include "engine/utf8.h"

namespace tolmar::inspection {

namespace {

namespace fs = std::filesystem;

// How many bytes of a file are read between two calls of a check's progress.
constexpr std::uint64_t kProgressStep = 1024 * 1024;

// The file services take UTF-8; std::filesystem's paths are the system's own: bytes on POSIX,
// UTF-16 on Windows, where a narrow string would be taken in the ANSI code page.
constexpr bool kWidePaths = std::is_same_v<fs::path::value_type, wchar_t>;

fs::path PathOf(const std::string& utf8) {
  if constexpr (kWidePaths) {
    const std::u16string wide = Utf16FromUtf8(utf8);
    return fs::path(std::wstring(wide.begin(), wide.end()));
  } else {
    return fs::path(utf8);
  }
}

std::string Utf8Of(const fs::path& path) {
  if constexpr (kWidePaths) {
    const std::wstring wide = path.wstring();
    return Utf8FromUtf16(std::u16string(wide.begin(), wide.end()));
  } else {
    return path.string();
  }
}

// The file's size and its first bytes, enough for RankLayoutFits.
// What was opened, not what the name led to when the walk looked, must be a regular file.
TFileHead ReadHead(const std::string& path, IFileServices& files) {
  const std::unique_ptr<IFile> file = files.OpenForReading(path);
  if (const TFileKind kind = file->Kind(); kind != TFileKind::Regular) {
    throw TRunError(NotARegularFileText("the file", kind));
  }
  // A run writing the file holds the writers' lock: its records are coming and going, no fit to
  // list. Asked without waiting, and given back with the handle once the head is read, so a run
  // that starts meanwhile is kept out only for as long as that takes.
  if (!file->LockForReading()) throw TRunError(std::string(kSourceLockedText));
  TFileHead head = ReadLayoutHead(*file);
  file->Close();
  return head;
}

// The file services of one file's check: the file is opened where the walk resolved its name and
// without following a link put there since, and must be the file the walk saw.
class TOpeningAsWalked final : public TForwardingFileServices {
 public:
  TOpeningAsWalked(IFileServices& files, std::string path, std::string final, std::optional<TFileIdentity> seen)
      : TForwardingFileServices(files), path_(std::move(path)), final_(std::move(final)), seen_(seen) {}

  std::unique_ptr<IFile> OpenForReading(const std::string& path) override {
    if (path != path_) return Wrapped().OpenForReading(path);
    std::unique_ptr<IFile> file;
    try {
      file = Wrapped().OpenForReadingNoLink(final_);
    } catch (const TIoError&) {
      // A link put in the name's place is refused by the opening (ELOOP), a name removed too.
      if (seen_ && Wrapped().IdentityOf(final_) != seen_) throw TRunError(std::string(kChangedWhileScannedText));
      throw;
    }
    if (seen_ && file->Identity() != *seen_) throw TRunError(std::string(kChangedWhileScannedText));
    return file;
  }

 private:
  std::string path_;
  std::string final_;
  std::optional<TFileIdentity> seen_;
};

// How sure the best fit is, by the rules of the list; the file is foreign unless a layout fits.
TFitCertainty CertaintyOf(const std::vector<TLayoutFit>& fits) {
  if (fits.empty() || !fits.front().Fits()) return TFitCertainty::None;
  if (fits.size() > 1 && FitsAlike(fits[0], fits[1])) return TFitCertainty::Alike;
  if (fits.front().RecordsTelling == 0) return TFitCertainty::Untold;
  return TFitCertainty::Sure;
}

// The run's failures are in English already; a refusal's own text is the window's box, so its
// detail, in English, says it.
std::string FailureText(const TPreviewRefused& refusal) {
  return refusal.Detail().empty() ? refusal.Text() : refusal.Detail();
}

// A file that could not be read: nothing else is known of it.
TCheckedFile UnreadFile(const std::string& path, const std::string& name, std::string failure) {
  TCheckedFile checked;
  checked.Path = path;
  checked.Name = name;
  checked.ReadFailure = std::move(failure);
  return checked;
}

// Runs the edition's preview of the file and takes its facts into checked.
void PreviewInto(TCheckedFile& checked, const TCheckSettings& settings, IFileServices& files, std::stop_token stop,
                 const std::function<void(std::uint64_t)>& progress) {
  const TRecordProfile& profile = *checked.Edition->Profile;
  const TPreviewedRun run{checked.Edition, checked.Path, settings};
  std::uint64_t bytesRead = 0;
  std::uint64_t nextReport = kProgressStep;
  TPreviewWatch watch;
  watch.LockSource = false;
  watch.StopRequested = [&stop] { return stop.stop_requested(); };
  if (progress) {
    watch.RecordDone = [&] {
      bytesRead += profile.RecordSize;
      if (bytesRead < nextReport) return;
      nextReport = bytesRead + kProgressStep;
      progress(bytesRead);
    };
  }
  const TEditionPreview preview = PreviewEdition(run, files, watch);
  checked.Size = preview.FileSize;
  checked.Records = preview.Records;
  checked.TrailingBytes = preview.TrailingBytes;
  checked.Earliest = preview.Earliest;
  checked.Latest = preview.Latest;
  checked.Copied = preview.Run.RecordsUnchanged;
  checked.Converted = preview.Run.RecordsConverted;
  checked.Stop = preview.Stop;
  checked.Interrupted = preview.Run.Interrupted;
}

// What a scanned path that is neither a folder nor a regular file is, for the message about it.
std::string NeitherFolderNorFileText(fs::file_type type) {
  const auto kind = [type]() -> std::string {
    switch (type) {
      case fs::file_type::fifo: return "a pipe (FIFO), ";
      case fs::file_type::socket: return "a socket, ";
      case fs::file_type::block: return "a block device, ";
      case fs::file_type::character: return "a character device, ";
      default: return {};
    }
  };
  return kind() + "neither a folder nor a regular file";
}

TUnlistedFolder::TReason KindReason(fs::file_type type) {
  switch (type) {
    case fs::file_type::fifo: return TUnlistedFolder::TReason::Pipe;
    case fs::file_type::socket: return TUnlistedFolder::TReason::Socket;
    case fs::file_type::block: return TUnlistedFolder::TReason::BlockDevice;
    case fs::file_type::character: return TUnlistedFolder::TReason::CharacterDevice;
    default: return TUnlistedFolder::TReason::OtherKind;
  }
}

constexpr char kSeparator = static_cast<char>(fs::path::preferred_separator);

// Whether a name's final path lies in the scanned folder's, or is it.
bool LiesWithin(const std::string& final, const std::string& root) {
  if (!final.starts_with(root)) return false;
  return final.size() == root.size() || root.ends_with(kSeparator) || final[root.size()] == kSeparator;
}

// One walk of a folder: what it found so far, and the files and folders it has met.
class TFolderWalk {
 public:
  TFolderWalk(const TCheckSettings& settings, IFileServices& files, std::stop_token stop,
              const std::function<void(const TScanProgress&)>& progress, TFolderScan& scan)
      : settings_(settings), files_(files), stop_(std::move(stop)), progress_(progress), scan_(scan) {}

  void Walk(const std::string& folder) {
    const fs::path top = PathOf(folder);
    std::error_code error;
    const fs::file_status status = fs::status(top, error);
    if (error) throw Unlistable(folder, error);
    if (fs::is_regular_file(status)) {
      CheckOnce(top, Utf8Of(top.filename()), FinalPath(folder).value_or(AbsolutePath(folder)));
      return;
    }
    if (!fs::is_directory(status)) {
      throw TUnlistedFolder(folder, KindReason(status.type()), {},
                            Named(folder) + ": " + NeitherFolderNorFileText(status.type()));
    }
    root_ = FinalPath(folder).value_or(AbsolutePath(folder));
    seenFolders_.insert(root_);
    if (!WalkFolder(top, {}, 0)) throw Unlistable(folder, listingFailure_);
  }

 private:
  static TUnlistedFolder Unlistable(const std::string& folder, std::error_code error) {
    using TReason = TUnlistedFolder::TReason;
    const TReason reason = error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory
                               ? TReason::Missing
                           : error == std::errc::permission_denied ? TReason::AccessDenied
                                                                   : TReason::Unreadable;
    return TUnlistedFolder(folder, reason, error,
                           Named(folder) + ": the folder cannot be listed (" + error.message() + ")");
  }

  bool Stopped() {
    if (stop_.stop_requested()) scan_.Cancelled = true;
    return scan_.Cancelled;
  }

  // The names in folder, in the order of their bytes, each met where it comes. False when the
  // folder could not be listed at all.
  bool WalkFolder(const fs::path& folder, const std::string& prefix, int level) {
    std::vector<std::pair<std::string, fs::path>> entries;
    std::error_code error;
    fs::directory_iterator names(folder, error);
    if (error) {
      listingFailure_ = error;
      return false;
    }
    // A listing that breaks off keeps the names it gave.
    for (; names != fs::directory_iterator(); names.increment(error)) {
      if (error || Stopped()) break;
      const fs::path& path = names->path();
      entries.emplace_back(Utf8Of(path.filename()), path);
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, path] : entries) {
      if (Stopped()) return true;
      Meet(path, prefix.empty() ? name : prefix + kSeparator + name, level);
    }
    return true;
  }

  // A name in a folder at level (0 the scanned folder): looked at without being opened.
  void Meet(const fs::path& path, const std::string& name, int level) {
    // A link is followed only to what lies in the scanned folder; one that leads nowhere or round
    // in a loop has no final path. Asked of every name: std::filesystem on Windows tells no link
    // or junction from what it leads to.
    const std::optional<std::string> final = FinalPath(Utf8Of(path));
    if (!final || !LiesWithin(*final, root_)) return Skip();
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error) return Skip();
    if (fs::is_regular_file(status)) return CheckOnce(path, name, *final);
    if (!fs::is_directory(status)) return Skip();  // a pipe would hold an opening; a device is no file
    if (level >= kScannedSubfolderLevels) return;
    if (!seenFolders_.insert(*final).second) return;
    if (!WalkFolder(path, name, level + 1)) Skip();
  }

  void Skip() { ++scan_.SkippedNames; }

  // final: where the walk resolved the name, which the check opens.
  void CheckOnce(const fs::path& where, const std::string& name, const std::string& final) {
    const std::string path = Utf8Of(where);
    const std::optional<TFileIdentity> identity = files_.IdentityOf(path);
    if (identity && !seenFiles_.insert({identity->Device, identity->File}).second) return;
    TScanProgress line;
    line.FilesDone = filesDone_;
    line.CurrentName = name;
    std::error_code error;
    line.CurrentSize = fs::file_size(where, error);
    if (error) line.CurrentSize = 0;
    Report(line);
    TOpeningAsWalked opening(files_, path, final, identity);
    TCheckedFile checked = CheckFile(path, name, settings_, opening, stop_, [&](std::uint64_t bytesRead) {
      line.CurrentBytesRead = bytesRead;
      Report(line);
    });
    checked.Identity = identity;
    // A file whose check was cut short would be listed with the counts of a part of it.
    if (Stopped()) return;
    checked.Order = filesDone_++;
    (checked.Certainty == TFitCertainty::None ? scan_.Foreign : scan_.Fitting).push_back(std::move(checked));
    line.FilesDone = filesDone_;
    line.CurrentBytesRead = line.CurrentSize;
    Report(line);
  }

  void Report(const TScanProgress& line) {
    if (progress_) progress_(line);
  }

  const TCheckSettings& settings_;
  IFileServices& files_;
  std::stop_token stop_;
  const std::function<void(const TScanProgress&)>& progress_;
  TFolderScan& scan_;
  std::string root_;  // the scanned folder's final path
  std::set<std::string> seenFolders_;
  std::set<std::pair<std::uint64_t, std::uint64_t>> seenFiles_;
  std::size_t filesDone_ = 0;
  std::error_code listingFailure_;
};

}  // namespace

TCheckedFile CheckFile(const std::string& path, const std::string& name, const TCheckSettings& settings,
                       IFileServices& files, std::stop_token stop,
                       const std::function<void(std::uint64_t bytesRead)>& progress) {
  TCheckedFile checked;
  checked.Path = path;
  checked.Name = name;
  try {
    const TFileHead head = ReadHead(path, files);
    checked.Size = head.Size;
    if (progress) progress(head.Bytes.size());
    const std::vector<TLayoutFit> fits = RankLayoutFits(head.Bytes, head.Size);
    checked.Certainty = CertaintyOf(fits);
    if (checked.Certainty == TFitCertainty::None) return checked;
    checked.Edition = fits[0].Edition;
    if (checked.Certainty == TFitCertainty::Alike) checked.AlsoFits = fits[1].Edition;
    checked.Records = fits[0].Records;
    checked.TrailingBytes = fits[0].TrailingBytes;
    if (stop.stop_requested()) {
      checked.Interrupted = true;
      return checked;
    }
    PreviewInto(checked, settings, files, stop, progress);
    return checked;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const TPreviewRefused& refusal) {
    return UnreadFile(path, name, FailureText(refusal));
  } catch (const TIoError& failure) {
    TCheckedFile unread = UnreadFile(path, name, failure.what());
    unread.ReadCause = IoErrorCause(failure.Kind(), failure.OsCode(), SystemErrorNumbering());
    return unread;
  } catch (const std::exception& failure) {
    return UnreadFile(path, name, failure.what());
  }
}

TFolderScan ScanFolder(const std::string& folder, const TCheckSettings& settings, IFileServices& files,
                       std::stop_token stop, const std::function<void(const TScanProgress&)>& progress) {
  TFolderScan scan;
  TFolderWalk(settings, files, std::move(stop), progress, scan).Walk(folder);
  return scan;
}

}  // namespace tolmar::inspection
