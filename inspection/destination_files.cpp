// The sink and the comparison that stand in for a destination file.
#include "inspection/destination_files.h"

#include <algorithm>
#include <vector>

#include "engine/run_error.h"

namespace tolmar::inspection {

namespace {

// Takes every byte and keeps none; its size is what it was given.
class TDiscardingFile final : public IFile {
 public:
  explicit TDiscardingFile(TFileIdentity identity) : identity_(identity) {}
  std::uint64_t Size() override { return size_; }
  std::size_t Read(std::uint8_t*, std::size_t) override { return 0; }
  std::size_t Write(const std::uint8_t*, std::size_t count) override {
    size_ += count;
    return count;
  }
  // Nothing is written anywhere, so there is nothing to hold another run off.
  bool LockForWriting() override { return true; }
  bool LockForReading() override { return true; }
  TFileKind Kind() override { return TFileKind::Regular; }
  void Truncate(std::uint64_t size) override { size_ = size; }
  TFileIdentity Identity() override { return identity_; }
  TFileState State() override { return TFileState{size_, 0, 1}; }
  // Nothing was written anywhere that a power loss could take.
  void Flush() override {}
  void Close() override {}

 private:
  TFileIdentity identity_;
  std::uint64_t size_ = 0;
};

// Reads the existing destination alongside the run's writes and notes the first byte that
// differs. The run sees a file that takes every byte, like the real one would; what it asks of
// the file itself (its kind, its identity) is the existing destination's.
class TComparingFile final : public TForwardingFile {
 public:
  TComparingFile(std::unique_ptr<IFile> existing, TComparingFileServices::TComparison& comparison)
      : TForwardingFile(std::move(existing)), comparison_(comparison) {}

  std::uint64_t Size() override { return comparison_.Written; }
  std::size_t Read(std::uint8_t*, std::size_t) override { return 0; }

  std::size_t Write(const std::uint8_t* buffer, std::size_t count) override {
    if (!comparison_.First) Compare(buffer, count);
    comparison_.Written += count;
    return count;
  }

  // The run empties its destination once, before the first record, so the comparison starts
  // at the file's first byte. After a failure it cuts back only a size that differs from what
  // it wrote, which this size never does.
  void Truncate(std::uint64_t size) override { comparison_.Written = std::min(comparison_.Written, size); }

  // The file is only read, so the lock a run takes on its destination is a reader's here: a file
  // that another run is writing is no finished file to compare and is refused, and while the
  // comparison lasts no run starts writing it; another run reading it is no reason to refuse.
  bool LockForWriting() override { return Wrapped().LockForReading(); }

  // The file is only read: nothing to flush (and Win32 refuses to flush a handle opened for reading).
  void Flush() override {}
  void FlushFileSystem() override {}
  // The existing destination keeps its permissions: the comparison changes nothing of it.
  void LimitPermissionsTo(std::uint32_t) override {}

  void Close() override {
    comparison_.SizeAtClose = Wrapped().Size();
    Wrapped().Close();
  }

 private:
  void Compare(const std::uint8_t* expected, std::size_t count) {
    found_.resize(count);
    // One read gives the whole count unless the file ends first.
    const std::size_t got = Wrapped().Read(found_.data(), count);
    const auto [run, file] = std::mismatch(expected, expected + got, found_.data());
    if (run != expected + got) {
      const std::size_t at = static_cast<std::size_t>(run - expected);
      comparison_.First = TDifference{TDifference::TKind::Byte, comparison_.Written + at, *run, *file};
    } else if (got < count) {
      comparison_.First = TDifference{TDifference::TKind::DestinationEnds, comparison_.Written + got, 0, 0};
    }
  }

  TComparingFileServices::TComparison& comparison_;
  std::vector<std::uint8_t> found_;
};

}  // namespace

// A run opens its source for writing too: a source it could not open so fails the dry run as well.
std::unique_ptr<IFile> TDiscardingFileServices::OpenExisting(const std::string& path) {
  Wrapped().CheckWritable(path);
  return Wrapped().OpenForReading(path);
}

std::unique_ptr<IFile> TDiscardingFileServices::OpenOrCreate(const std::string& path) {
  Wrapped().CheckCreatable(path);
  return std::make_unique<TDiscardingFile>(Wrapped().IdentityOf(path).value_or(kNoFile));
}

// A file that appeared after the checks meets the dry run as it would meet the run.
std::unique_ptr<IFile> TDiscardingFileServices::CreateNew(const std::string& path) {
  if (Wrapped().FileExists(path)) throw TIoError(TIoErrorKind::FileExists, 0);
  return OpenOrCreate(path);
}

std::unique_ptr<IFile> TComparingFileServices::OpenOrCreate(const std::string& path) {
  comparison_ = TComparison{};
  return std::make_unique<TComparingFile>(Wrapped().OpenForReading(path), comparison_);
}

}  // namespace tolmar::inspection
