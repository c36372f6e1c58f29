// What a name leads to, and why that is no file a run reads or writes, as the checks and the run say it.
#include "engine/file_refusals.h"

namespace tolmar {

std::string NotARegularFileText(std::string_view which, TFileKind kind) {
  if (kind == TFileKind::NameTooLong) {
    return std::string(which) + "'s name is longer than the system looks up; no file can be opened under it";
  }
  if (kind == TFileKind::BrokenLink) return std::string(which) + " is " + std::string(FileKindText(kind));
  return std::string(which) + " is " + std::string(FileKindText(kind)) + ", not a regular file";
}

std::string_view FileKindText(TFileKind kind) {
  switch (kind) {
    case TFileKind::Missing: return "missing";
    case TFileKind::Regular: return "a regular file";
    case TFileKind::Folder: return "a folder";
    case TFileKind::Pipe: return "a named pipe (FIFO)";
    case TFileKind::Socket: return "a socket";
    case TFileKind::CharacterDevice: return "a character device (a terminal or a device such as /dev/zero)";
    case TFileKind::BlockDevice: return "a block device (a disk)";
    case TFileKind::BrokenLink: return "a symbolic link that leads to no file";
    case TFileKind::NameTooLong: return "a name too long to look up";
    case TFileKind::Other: break;
  }
  return "no file of its own (a device, or a file the system makes up as it is read, as in /proc)";
}

}  // namespace tolmar
