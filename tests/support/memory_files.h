// File services held in memory, with scripted faults: the seam through which tests and the fuzzer
// make the file layer fail at an exact operation, and count what the run left open or touched.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/run_error.h"

namespace tolmar::testing {

// FlushFolder is FlushFolderOf, named by the path of the file whose entry it flushes;
// FlushFileSystem is the handle's flush of its whole file system.
enum class TFileOp {
  OpenExisting, OpenOrCreate, Size, Read, Write, Truncate, Identity, State, Flush, FlushFolder, FlushFileSystem, Close
};

// What another program does to the file under a path while the run has it open.
enum class TOtherProgram {
  Nothing,
  Writes,   // writes into it: same size, a new modification time
  Deletes,  // deletes its name: the open handles keep a file with no name
  Replaces  // gives its name to a new file of its own
};

// The byte another program grows a file with (TFault::Resize).
inline constexpr std::uint8_t kGrownByte = 0x5A;

// What the Call-th operation Op on the file under Path does instead of its plain work. The
// effects combine in this order: Resize (another program cuts or grows the file first) and Other,
// then the transfer of only Transfer bytes (Read, Write), then the failure Fail.
struct TFault {
  TFileOp Op = TFileOp::Read;
  std::string Path;
  std::uint64_t Call = 1;  // counted from 1 over every handle of that path
  std::optional<std::uint64_t> Resize;
  TOtherProgram Other = TOtherProgram::Nothing;
  std::optional<std::size_t> Transfer;
  std::optional<TIoErrorKind> Fail;
  int OsCode = 0;  // the operating-system number carried by Fail
};

// Windows numbers, as the failure texts are written for them.
inline constexpr int kOsFileNotFound = 2;
inline constexpr int kOsPathNotFound = 3;
inline constexpr int kOsTooManyOpenFiles = 4;
inline constexpr int kOsAccessDenied = 5;
inline constexpr int kOsInvalidHandle = 6;
inline constexpr int kOsSharingViolation = 32;
inline constexpr int kOsLockViolation = 33;
inline constexpr int kOsDiskFull = 112;
inline constexpr int kOsFileExists = 80;

class MemoryFileServices final : public IFileServices {
 public:
  MemoryFileServices();
  ~MemoryFileServices() override;
  MemoryFileServices(const MemoryFileServices&) = delete;
  MemoryFileServices& operator=(const MemoryFileServices&) = delete;

  // Files and folders. A path's folder is everything before its last "/"; "" is always there.
  void PutFile(const std::string& path, std::vector<std::uint8_t> contents);
  void AddFolder(const std::string& path);
  // The contents of the file under path, or nullopt when there is none.
  std::optional<std::vector<std::uint8_t>> Contents(const std::string& path) const;
  bool FolderExists(const std::string& path) const;

  void AddFault(TFault fault) { faults_.push_back(std::move(fault)); }

  // What the run did with the files.
  int OpenHandles() const { return openHandles_; }
  int HandlesOpened() const { return handlesOpened_; }
  int CloseCalls() const { return closeCalls_; }
  // Operations on a handle after its Close (each one fails as an invalid handle; a second Close
  // does nothing, as the contract allows).
  int CallsAfterClose() const { return callsAfterClose_; }
  // Write and Truncate calls on handles of the file under path.
  int Changes(const std::string& path) const;
  // Flush calls on handles of the file under path that succeeded.
  int Flushes(const std::string& path) const;
  // Operations in the order they came, "Op path", e.g. "OpenExisting in.dat".
  const std::vector<std::string>& Journal() const { return journal_; }

  // Aims a standard stream at the file under path, as a shell's redirection would; until then
  // no stream writes to a file (a console, a pipe).
  void AimStandardStream(TStandardStreamNumber stream, const std::string& path);

  bool FileExists(const std::string& path) override;
  // Files, folders and nothing: memory holds no other kind.
  TFileKind KindOf(const std::string& path) override;
  std::optional<TFileIdentity> IdentityOf(const std::string& path) override;
  std::unique_ptr<IFile> OpenExisting(const std::string& path) override;
  // Its handle writes at the file's end, as the system's does.
  std::unique_ptr<IFile> OpenOrCreate(const std::string& path) override;
  // As OpenOrCreate (its faults and journal entries), after refusing a file that is there.
  std::unique_ptr<IFile> CreateNew(const std::string& path) override;
  // The folder's failures of OpenOrCreate; scripted faults are the real opening's only.
  void CheckCreatable(const std::string& path) override;
  // The failures of OpenExisting that are not scripted: memory holds no read-only file.
  void CheckWritable(const std::string& path) override;
  // As OpenExisting (its faults and journal entries: a script names the opening of an existing
  // file whatever access it asks), but the handle refuses every Write and Truncate.
  std::unique_ptr<IFile> OpenForReading(const std::string& path) override;
  // No links here: as OpenForReading.
  std::unique_ptr<IFile> OpenForReadingNoLink(const std::string& path) override { return OpenForReading(path); }
  std::optional<TFileIdentity> StandardStreamFile(TStandardStreamNumber stream) override;
  // Memory keeps everything: the call is journaled ("FlushFolder out/destination.dat") and can fail
  // as scripted; false, once FolderFlushesRefused, as for a folder this user may not open.
  bool FlushFolderOf(const std::string& path) override;
  bool FolderFlushesRefused = false;

  struct Node;
  class Handle;

 private:
  friend class Handle;
  // Counts the operation, applies a matching fault's Resize and returns the fault (or null).
  const TFault* Begin(TFileOp op, const std::string& path);
  void CheckFolder(const std::string& path);
  // Opens the file under path, which must be there: the faults and journal entries of OpenExisting.
  std::unique_ptr<IFile> OpenFileThere(const std::string& path, bool readOnly);

  std::map<std::string, std::shared_ptr<Node>> files_;
  std::set<std::string> folders_;
  std::vector<TFault> faults_;
  std::map<std::pair<TFileOp, std::string>, std::uint64_t> calls_;
  std::vector<std::string> journal_;
  std::map<TStandardStreamNumber, TFileIdentity> streams_;
  std::uint64_t nextIdentity_ = 1;
  int openHandles_ = 0;
  int handlesOpened_ = 0;
  int closeCalls_ = 0;
  int callsAfterClose_ = 0;
};

const char* FileOpName(TFileOp op);

// The files of a run in memory: the source in a folder of its own, the destination to be
// created in another, so that a fault can name either by its path.
inline const std::string kRunSource = "in/source.dat";
inline const std::string kRunDestination = "out/destination.dat";
void PutRunFiles(MemoryFileServices& files, std::vector<std::uint8_t> source);

}  // namespace tolmar::testing
