// File services for runs that never write their destination: --dry-run discards what the run
// writes, --verify compares it with the existing destination. Neither writes the source either,
// so both open it for reading only: a read-only source works, and no writer's close touches it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/forwarding_file_services.h"

namespace tolmar::inspection {

// Passes everything to the system except the destination, which is a sink of the run's bytes.
// Nothing under the destination's path is created, opened or changed; but what creating it would
// meet (a missing folder, a folder that may not be written) fails the dry run as it fails the run.
class TDiscardingFileServices final : public TForwardingFileServices {
 public:
  explicit TDiscardingFileServices(IFileServices& system) : TForwardingFileServices(system) {}

  // The source is read only, but what the run's opening for writing would meet fails the dry run too.
  std::unique_ptr<IFile> OpenExisting(const std::string& path) override;
  // The sink takes the identity of an existing file under path, so the run's same-file
  // test still sees a destination that is the source under another name.
  std::unique_ptr<IFile> OpenOrCreate(const std::string& path) override;
  std::unique_ptr<IFile> CreateNew(const std::string& path) override;
  // Nothing was created, so there is no entry to flush.
  bool FlushFolderOf(const std::string&) override { return true; }
};

// Where what the run would write first parts from the existing destination.
struct TDifference {
  enum class TKind {
    Byte,            // both have a byte at Offset, and they differ
    DestinationEnds  // the destination ends at Offset, where the run writes on
  };
  TKind Kind = TKind::Byte;
  std::uint64_t Offset = 0;   // in the file
  std::uint8_t Expected = 0;  // Byte: what the run writes
  std::uint8_t Found = 0;     // Byte: what the destination holds
};

// Passes everything to the system except the destination, which is opened for reading only
// and compared with each record the run writes, in order; it is never written, but it is locked
// for reading, so that a file another run is writing is refused, not compared.
class TComparingFileServices final : public TForwardingFileServices {
 public:
  explicit TComparingFileServices(IFileServices& system) : TForwardingFileServices(system) {}

  std::unique_ptr<IFile> OpenExisting(const std::string& path) override { return Wrapped().OpenForReading(path); }
  std::unique_ptr<IFile> OpenOrCreate(const std::string& path) override;
  // The comparison needs the existing file: it is opened for reading as OpenOrCreate does.
  std::unique_ptr<IFile> CreateNew(const std::string& path) override { return OpenOrCreate(path); }
  // The destination is only read: nothing of it is new.
  bool FlushFolderOf(const std::string&) override { return true; }

  // The first difference among the bytes the run wrote, if any.
  const std::optional<TDifference>& FirstDifference() const { return comparison_.First; }
  // Bytes the run wrote, all of them compared until the first difference.
  std::uint64_t BytesWritten() const { return comparison_.Written; }
  // No difference, and the destination ends where the run's bytes end.
  bool Identical() const {
    return !comparison_.First && comparison_.SizeAtClose.value_or(comparison_.Written) == comparison_.Written;
  }
  // The destination's size when the run closed it (nullopt when it was not closed).
  const std::optional<std::uint64_t>& DestinationSize() const { return comparison_.SizeAtClose; }

  struct TComparison {
    std::optional<TDifference> First;
    std::uint64_t Written = 0;
    std::optional<std::uint64_t> SizeAtClose;
  };

 private:
  TComparison comparison_;
};

}  // namespace tolmar::inspection
