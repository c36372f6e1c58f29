// Decorators of the file services: everything goes to a wrapped implementation, so a decorator
// overrides only the calls it changes and cannot skip a lock or a kind check by forgetting one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/platform/platform.h"

namespace tolmar {

// Passes every call to the wrapped file services, which outlive it.
class TForwardingFileServices : public IFileServices {
 public:
  // Keeps a reference only and takes no ownership.
  explicit TForwardingFileServices(IFileServices& wrapped) : wrapped_(wrapped) {}

  bool FileExists(const std::string& path) override { return wrapped_.FileExists(path); }
  TFileKind KindOf(const std::string& path) override { return wrapped_.KindOf(path); }
  std::optional<TFileIdentity> IdentityOf(const std::string& path) override { return wrapped_.IdentityOf(path); }
  // The handle comes back as the wrapped services made it. A decorator that wants to change what
  // happens on an open file overrides the opening calls and returns a TForwardingFile of its own
  // around the handle.
  std::unique_ptr<IFile> OpenExisting(const std::string& path) override { return wrapped_.OpenExisting(path); }
  std::unique_ptr<IFile> OpenOrCreate(const std::string& path) override { return wrapped_.OpenOrCreate(path); }
  std::unique_ptr<IFile> CreateNew(const std::string& path) override { return wrapped_.CreateNew(path); }
  void CheckCreatable(const std::string& path) override { wrapped_.CheckCreatable(path); }
  void CheckWritable(const std::string& path) override { wrapped_.CheckWritable(path); }
  std::unique_ptr<IFile> OpenForReading(const std::string& path) override { return wrapped_.OpenForReading(path); }
  std::unique_ptr<IFile> OpenForReadingNoLink(const std::string& path) override {
    return wrapped_.OpenForReadingNoLink(path);
  }
  std::optional<TFileIdentity> StandardStreamFile(TStandardStreamNumber stream) override {
    return wrapped_.StandardStreamFile(stream);
  }
  bool FlushFolderOf(const std::string& path) override { return wrapped_.FlushFolderOf(path); }

 protected:
  // The way for a derived class to reach the original behaviour from inside an override.
  IFileServices& Wrapped() { return wrapped_; }

 private:
  IFileServices& wrapped_;
};

// Passes every call to the wrapped handle, which it owns.
class TForwardingFile : public IFile {
 public:
  // Takes over the handle, which must not be null, as every call goes through it unchecked.
  explicit TForwardingFile(std::unique_ptr<IFile> wrapped) : wrapped_(std::move(wrapped)) {}

  std::uint64_t Size() override { return wrapped_->Size(); }
  // ReadInPlace is not passed on: the inherited one answers nullptr, so callers fall back to Read
  // and an override of Read sees all the bytes.
  std::size_t Read(std::uint8_t* buffer, std::size_t count) override { return wrapped_->Read(buffer, count); }
  std::size_t Write(const std::uint8_t* buffer, std::size_t count) override { return wrapped_->Write(buffer, count); }
  bool LockForWriting() override { return wrapped_->LockForWriting(); }
  bool LockForReading() override { return wrapped_->LockForReading(); }
  TFileKind Kind() override { return wrapped_->Kind(); }
  void Truncate(std::uint64_t size) override { wrapped_->Truncate(size); }
  TFileIdentity Identity() override { return wrapped_->Identity(); }
  TFileState State() override { return wrapped_->State(); }
  void Flush() override { wrapped_->Flush(); }
  // Passed on explicitly, as the inherited version would only call Flush and leave the folder
  // entries out.
  void FlushFileSystem() override { wrapped_->FlushFileSystem(); }
  // This call and the next have defaults in IFile that do nothing, so without these overrides the
  // source's permissions would be lost with no compile error.
  std::optional<std::uint32_t> Permissions() override { return wrapped_->Permissions(); }
  void LimitPermissionsTo(std::uint32_t permissions) override { wrapped_->LimitPermissionsTo(permissions); }
  // The wrapped handle object stays until this one is destroyed, which also closes it when Close
  // was never called.
  void Close() override { wrapped_->Close(); }

 protected:
  // Lends the handle without giving it up; the reference is good only while this object lives.
  IFile& Wrapped() { return *wrapped_; }

 private:
  std::unique_ptr<IFile> wrapped_;
};

}  // namespace tolmar
