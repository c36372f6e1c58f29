// The immutable flag of a Linux file system (chattr +i): a file or folder that even root may not
// change, which is how the tests meet "access denied" while running as root.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

namespace tolmar::testing {

// Sets or clears a flag of FS_IOC_SETFLAGS (FS_IMMUTABLE_FL, FS_APPEND_FL: append-only, chattr +a);
// false where the file system has no such flag or the caller may not set it.
inline bool SetFileFlag(const std::string& path, int flag, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | flag) : (flags & ~flag);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

// Sets or clears the immutable flag (chattr +i).
inline bool SetImmutableFlag(const std::string& path, bool on) { return SetFileFlag(path, FS_IMMUTABLE_FL, on); }

}  // namespace tolmar::testing
