/*
 * Takes stat snapshots of a path or an open descriptor, classifies how a stored snapshot differs
 * from the current one, and gives the text shown for each kind of change; UnloadableReason gives a
 * short reason a path cannot be loaded.
 */
#include "viewer/disk_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lorvane {

namespace {

DiskStamp StampOf(const struct stat& info) {
  return DiskStamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                   static_cast<FileSize>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
                   static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

}  // namespace

std::optional<DiskStamp> StampOnDisk(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return StampOf(info);
}

std::optional<DiskStamp> StampOfOpenFile(int descriptor) {
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) return std::nullopt;
  return StampOf(info);
}

// Order decides the kind: a missing file is Removed, another device or inode is Replaced before
// sizes are compared, and a smaller size is Truncated. Any other difference in size or time,
// growth included, is Rewritten; Grew is never returned here.
DiskChange CompareWithDisk(const DiskStamp& loaded, const std::optional<DiskStamp>& now) {
  if (!now) return DiskChange::Removed;
  if (now->device != loaded.device || now->inode != loaded.inode) return DiskChange::Replaced;
  if (now->size < loaded.size) return DiskChange::Truncated;
  if (now->size != loaded.size || now->modifiedSeconds != loaded.modifiedSeconds ||
      now->modifiedNanoseconds != loaded.modifiedNanoseconds) {
    return DiskChange::Rewritten;
  }
  return DiskChange::None;
}

std::string DiskChangeText(DiskChange change) {
  switch (change) {
    case DiskChange::None: return {};
    case DiskChange::Rewritten: return "File changed on disk";
    case DiskChange::Grew: return "File grew on disk";
    case DiskChange::Truncated: return "File truncated on disk";
    case DiskChange::Replaced: return "File replaced on disk";
    case DiskChange::Removed: return "File removed from disk";
  }
  return {};
}

std::optional<std::string> UnloadableReason(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // errno is read straight after the failed stat, before another call could change it.
    switch (errno) {
      case ENOENT:
      case ENOTDIR: return "not found";
      case EACCES: return "no permission to read it";
      default: return "cannot look at it";
    }
  }
  if (S_ISDIR(info.st_mode)) return "it is a directory";
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  // A regular file that stat can see may still be unreadable, so read permission is asked for on
  // its own.
  if (::access(path.c_str(), R_OK) != 0) return "no permission to read it";
  return std::nullopt;
}

}  // namespace lorvane
