// In-memory file services that keep the IFile contract and fail where a test scripts it.
#include "tests/support/memory_files.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace tolmar::testing {

// The nodes hold the files' bytes and bookkeeping; the services' map gives each one its name, and
// handles share it, so an open handle keeps its file after the name is deleted or given away.
// Journaled operations pass through Begin, which records and counts the call and lets a scripted
// other program act first. Begin returns the matching fault, and the operation itself then applies
// the short transfer or the failure, so each one decides how much has already happened when it
// throws. Locks live on the node, while open and close counts live in the services.
struct MemoryFileServices::Node {
  std::vector<std::uint8_t> Data;
  std::uint64_t Identity = 0;
  std::int64_t Modified = 0;  // counts the changes of the data, the run's and other programs'
  std::uint32_t Links = 1;
  int Changes = 0;
  int Flushes = 0;
  // The runs' locks on the file, as flock keeps them: readers share, a writer is alone.
  int ReadingLocks = 0;
  bool WritingLock = false;
};

class MemoryFileServices::Handle final : public IFile {
 public:
  // Append: read and write, every write at the file's end (OpenOrCreate, CreateNew).
  enum class TAccess { ReadWrite, ReadOnly, Append };

  // Runs only once an opening has succeeded, so a scripted or refused opening changes neither
  // count.
  Handle(MemoryFileServices& services, std::string path, std::shared_ptr<Node> node, TAccess access)
      : services_(services), path_(std::move(path)), node_(std::move(node)), access_(access) {
    ++services_.openHandles_;
    ++services_.handlesOpened_;
  }
  // A handle dropped without Close gives back its lock and its place in openHandles_, but leaves
  // no journal entry, meets no fault and is not counted in closeCalls_.
  ~Handle() override {
    if (!open_) return;
    --services_.openHandles_;
    ReleaseLock();
  }

  std::uint64_t Size() override {
    const TFault* fault = Start(TFileOp::Size);
    Fail(fault);
    return node_->Data.size();
  }

  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    const TFault* fault = Start(TFileOp::Read);
    // Start may just have cut the file below position_. The comparison keeps the unsigned
    // subtraction from wrapping: at position 10 in a file cut to 4 bytes, 0 bytes are available.
    const std::size_t available = position_ < node_->Data.size() ? node_->Data.size() - position_ : 0;
    std::size_t n = std::min(count, available);
    if (fault && fault->Transfer) n = std::min(n, *fault->Transfer);
    if (n > 0) std::memcpy(buffer, node_->Data.data() + position_, n);
    // The contract leaves the bytes past n unspecified: make them noise, not zeros.
    std::memset(buffer + n, 0xA5, count - n);
    // The position moves before Fail, so a read scripted to fail has still delivered its bytes and
    // used them up.
    position_ += n;
    Fail(fault);
    return n;
  }

  std::size_t Write(const std::uint8_t* buffer, std::size_t count) override {
    const TFault* fault = Start(TFileOp::Write);
    RefuseIfReadOnly();
    // Taken after Start, so that bytes another program has just added are followed, not
    // overwritten.
    if (access_ == TAccess::Append) position_ = node_->Data.size();
    // Counted before Fail: a write that fails still counts as a change, while one refused for a
    // read-only handle does not.
    ++node_->Changes;
    ++node_->Modified;
    // With Transfer 3, a write of 8 bytes at the end of a 10-byte file leaves 13 bytes and returns
    // 3, or throws with those 3 bytes in place if Fail is set too.
    const std::size_t n = fault && fault->Transfer ? std::min(count, *fault->Transfer) : count;
    if (node_->Data.size() < position_ + n) node_->Data.resize(position_ + n);
    if (n > 0) std::memcpy(node_->Data.data() + position_, buffer, n);
    position_ += n;
    Fail(fault);
    return n;
  }

  void Truncate(std::uint64_t size) override {
    const TFault* fault = Start(TFileOp::Truncate);
    RefuseIfReadOnly();
    // Unlike in Write, the failure comes before any effect: a failed truncation leaves data,
    // position and counts as they were.
    Fail(fault);
    ++node_->Changes;
    ++node_->Modified;
    // Growing the file this way fills the new part with zero bytes.
    node_->Data.resize(size);
    position_ = size;
  }

  // Another handle's lock holds this one off; the handle's own lock is changed, as flock does.
  bool LockForWriting() override {
    CheckOpen();
    if (lock_ == TLock::Writing) return true;
    // The handle's own reading lock must not block its upgrade: with ReadingLocks at 1 and that
    // one its own, no others remain. With 2 the call returns false and the reading lock is kept.
    const int othersReading = node_->ReadingLocks - (lock_ == TLock::Reading ? 1 : 0);
    if (node_->WritingLock || othersReading > 0) return false;
    // Must come before lock_ changes, because ReleaseLock uses lock_ to tell which lock to undo.
    ReleaseLock();
    node_->WritingLock = true;
    lock_ = TLock::Writing;
    return true;
  }

  bool LockForReading() override {
    CheckOpen();
    if (lock_ == TLock::Reading) return true;
    // A writing lock held by this same handle does not refuse it; it is turned into a reading lock
    // below.
    if (node_->WritingLock && lock_ != TLock::Writing) return false;
    ReleaseLock();
    ++node_->ReadingLocks;
    lock_ = TLock::Reading;
    return true;
  }

  // Memory holds regular files only.
  TFileKind Kind() override {
    CheckOpen();
    return TFileKind::Regular;
  }

  TFileIdentity Identity() override {
    const TFault* fault = Start(TFileOp::Identity);
    Fail(fault);
    // The first part is the same constant wherever identities are built here, so two files differ
    // by the node's number alone.
    return TFileIdentity{1, node_->Identity};
  }

  TFileState State() override {
    const TFault* fault = Start(TFileOp::State);
    Fail(fault);
    // Read from the node, not through the path: after another program deletes or replaces the
    // file, this handle still reports the old one, with 0 links.
    return TFileState{node_->Data.size(), node_->Modified, node_->Links};
  }

  // Memory loses nothing: a flush is only counted, or fails as scripted.
  void Flush() override {
    const TFault* fault = Start(TFileOp::Flush);
    Fail(fault);
    ++node_->Flushes;
  }

  void FlushFileSystem() override {
    const TFault* fault = Start(TFileOp::FlushFileSystem);
    Fail(fault);
  }

  void Close() override {
    if (!open_) return;  // released once; a second close does nothing
    // Has to run while open_ is still true, since CheckOpen would otherwise reject the close
    // itself.
    const TFault* fault = Start(TFileOp::Close);
    // The handle is released whatever the close reports.
    open_ = false;
    --services_.openHandles_;
    ReleaseLock();
    ++services_.closeCalls_;
    Fail(fault);
  }

 private:
  enum class TLock { None, Reading, Writing };

  void CheckOpen() {
    if (open_) return;
    ++services_.callsAfterClose_;
    throw TIoError(TIoErrorKind::Other, kOsInvalidHandle);
  }

  // A closed handle throws here before Begin, so the call is neither journaled nor counted towards
  // a fault's Call. The result points into faults_ and must not be kept beyond the operation, as
  // adding a fault may move the elements.
  const TFault* Start(TFileOp op) {
    CheckOpen();
    return services_.Begin(op, path_);
  }

  // A handle opened for reading only is never written: the system refuses it too.
  void RefuseIfReadOnly() const {
    if (access_ == TAccess::ReadOnly) throw TIoError(TIoErrorKind::AccessDenied, kOsAccessDenied);
  }

  void ReleaseLock() {
    if (lock_ == TLock::Reading) --node_->ReadingLocks;
    if (lock_ == TLock::Writing) node_->WritingLock = false;
    lock_ = TLock::None;
  }

  static void Fail(const TFault* fault) {
    if (fault && fault->Fail) throw TIoError(*fault->Fail, fault->OsCode);
  }

  // Used by the destructor too, so the services must outlive their handles.
  MemoryFileServices& services_;
  std::string path_;
  std::shared_ptr<Node> node_;
  TAccess access_;
  std::uint64_t position_ = 0;
  bool open_ = true;
  TLock lock_ = TLock::None;
};

namespace {

// "out/destination.dat" gives "out"; a path without a slash gives "", the folder that always
// exists.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

// These names form the first word of each journal entry, so changing one changes what Journal
// returns.
const char* FileOpName(TFileOp op) {
  switch (op) {
    case TFileOp::OpenExisting: return "OpenExisting";
    case TFileOp::OpenOrCreate: return "OpenOrCreate";
    case TFileOp::Size: return "Size";
    case TFileOp::Read: return "Read";
    case TFileOp::Write: return "Write";
    case TFileOp::Truncate: return "Truncate";
    case TFileOp::Identity: return "Identity";
    case TFileOp::State: return "State";
    case TFileOp::Flush: return "Flush";
    case TFileOp::FlushFolder: return "FlushFolder";
    case TFileOp::FlushFileSystem: return "FlushFileSystem";
    case TFileOp::Close: return "Close";
  }
  return "?";
}

MemoryFileServices::MemoryFileServices() = default;
MemoryFileServices::~MemoryFileServices() = default;

void MemoryFileServices::PutFile(const std::string& path, std::vector<std::uint8_t> contents) {
  auto node = std::make_shared<Node>();
  node->Data = std::move(contents);
  node->Identity = nextIdentity_++;
  // Replaces the map's entry, not the old node's contents: handles already open keep the former
  // file, and the new one starts with its own identity and zero counts.
  files_[path] = std::move(node);
}

void MemoryFileServices::AddFolder(const std::string& path) { folders_.insert(path); }

std::optional<std::vector<std::uint8_t>> MemoryFileServices::Contents(const std::string& path) const {
  const auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  return it->second->Data;
}

int MemoryFileServices::Changes(const std::string& path) const {
  const auto it = files_.find(path);
  return it == files_.end() ? 0 : it->second->Changes;
}

void PutRunFiles(MemoryFileServices& files, std::vector<std::uint8_t> source) {
  files.AddFolder(FolderOf(kRunSource));
  files.AddFolder(FolderOf(kRunDestination));
  files.PutFile(kRunSource, std::move(source));
}

int MemoryFileServices::Flushes(const std::string& path) const {
  const auto it = files_.find(path);
  return it == files_.end() ? 0 : it->second->Flushes;
}

bool MemoryFileServices::FlushFolderOf(const std::string& path) {
  // Journaled and open to faults even when FolderFlushesRefused is set; a scripted failure throws
  // before the refusal is reported.
  const TFault* fault = Begin(TFileOp::FlushFolder, path);
  if (fault && fault->Fail) throw TIoError(*fault->Fail, fault->OsCode);
  return !FolderFlushesRefused;
}

bool MemoryFileServices::FolderExists(const std::string& path) const {
  return path.empty() || folders_.count(path) != 0;
}

const TFault* MemoryFileServices::Begin(TFileOp op, const std::string& path) {
  journal_.push_back(std::string(FileOpName(op)) + " " + path);
  // Counts per operation and path whether or not a fault matches: a Read fault with Call 3 strikes
  // the third read of that path, whichever handles made the first two.
  const std::uint64_t call = ++calls_[{op, path}];
  for (const TFault& fault : faults_) {
    // The first match in the order added wins; a second fault for the same call has no effect.
    if (fault.Op != op || fault.Path != path || fault.Call != call) continue;
    const auto it = files_.find(path);
    if (it != files_.end()) {
      // A copy of the pointer, which keeps the node alive when its map entry goes. A path with no
      // file skips these effects, but its fault is still returned and can fail the call.
      const std::shared_ptr<Node> node = it->second;
      if (fault.Resize) {
        node->Data.resize(*fault.Resize, kGrownByte);
        ++node->Modified;
      }
      switch (fault.Other) {
        case TOtherProgram::Nothing: break;
        case TOtherProgram::Writes:
          // Flipping all bits of the first byte guarantees different data at the same size. An
          // empty file only gets a new modification count.
          if (!node->Data.empty()) node->Data.front() ^= 0xFF;
          ++node->Modified;
          break;
        case TOtherProgram::Deletes:
          node->Links = 0;
          files_.erase(it);
          break;
        case TOtherProgram::Replaces:
          node->Links = 0;
          PutFile(path, {'n', 'e', 'w'});
          break;
      }
    }
    return &fault;
  }
  return nullptr;
}

void MemoryFileServices::CheckFolder(const std::string& path) {
  // Only the immediate folder is looked up: adding "a/b" does not make "a" exist.
  if (!FolderExists(FolderOf(path))) throw TIoError(TIoErrorKind::InvalidFilename, kOsPathNotFound);
  if (folders_.count(path) != 0) throw TIoError(TIoErrorKind::AccessDenied, kOsAccessDenied);
}

bool MemoryFileServices::FileExists(const std::string& path) { return files_.count(path) != 0; }

TFileKind MemoryFileServices::KindOf(const std::string& path) {
  if (files_.count(path) != 0) return TFileKind::Regular;
  if (folders_.count(path) != 0) return TFileKind::Folder;
  return TFileKind::Missing;
}

void MemoryFileServices::CheckCreatable(const std::string& path) { CheckFolder(path); }

void MemoryFileServices::CheckWritable(const std::string& path) {
  CheckFolder(path);
  if (files_.count(path) == 0) throw TIoError(TIoErrorKind::FileNotFound, kOsFileNotFound);
}

std::unique_ptr<IFile> MemoryFileServices::OpenForReading(const std::string& path) {
  return OpenFileThere(path, /*readOnly=*/true);
}

void MemoryFileServices::AimStandardStream(TStandardStreamNumber stream, const std::string& path) {
  const auto it = files_.find(path);
  assert(it != files_.end() && "a stream is aimed at a file that is there");
  // Keeps the identity, not the path, so the stream stays with this file even if the name later
  // goes to another.
  streams_[stream] = TFileIdentity{1, it->second->Identity};
}

std::optional<TFileIdentity> MemoryFileServices::StandardStreamFile(TStandardStreamNumber stream) {
  const auto it = streams_.find(stream);
  if (it == streams_.end()) return std::nullopt;
  return it->second;
}

std::optional<TFileIdentity> MemoryFileServices::IdentityOf(const std::string& path) {
  const auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  return TFileIdentity{1, it->second->Identity};
}

std::unique_ptr<IFile> MemoryFileServices::OpenExisting(const std::string& path) {
  return OpenFileThere(path, /*readOnly=*/false);
}

std::unique_ptr<IFile> MemoryFileServices::OpenFileThere(const std::string& path, bool readOnly) {
  // Comes before the lookup, so a scripted deletion makes this very opening fail as not found, and
  // a replacement makes it open the new file.
  const TFault* fault = Begin(TFileOp::OpenExisting, path);
  if (fault && fault->Fail) throw TIoError(*fault->Fail, fault->OsCode);
  CheckFolder(path);
  const auto it = files_.find(path);
  if (it == files_.end()) throw TIoError(TIoErrorKind::FileNotFound, kOsFileNotFound);
  return std::make_unique<Handle>(*this, path, it->second,
                                  readOnly ? Handle::TAccess::ReadOnly : Handle::TAccess::ReadWrite);
}

std::unique_ptr<IFile> MemoryFileServices::OpenOrCreate(const std::string& path) {
  const TFault* fault = Begin(TFileOp::OpenOrCreate, path);
  if (fault && fault->Fail) throw TIoError(*fault->Fail, fault->OsCode);
  CheckFolder(path);
  // Existing contents are kept. If a fault has just deleted the file, an empty one with a new
  // identity takes its place.
  if (files_.count(path) == 0) PutFile(path, {});
  return std::make_unique<Handle>(*this, path, files_[path], Handle::TAccess::Append);
}

std::unique_ptr<IFile> MemoryFileServices::CreateNew(const std::string& path) {
  // Checked before OpenOrCreate reaches Begin, so a refusal leaves no journal entry and uses up no
  // scripted call.
  if (files_.count(path) != 0) throw TIoError(TIoErrorKind::FileExists, kOsFileExists);
  return OpenOrCreate(path);
}

}  // namespace tolmar::testing
