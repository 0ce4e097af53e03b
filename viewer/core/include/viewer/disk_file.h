#pragma once

#include "viewer/types.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lorvane {

// What identifies the contents of a file on disk at one moment: which file the name leads
// to, how long it is and when it was last written. Lines are read from the file on demand,
// so a viewer keeps the stamp of its load and compares it with the disk's.
struct DiskStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  FileSize size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;

  friend bool operator==(const DiskStamp&, const DiskStamp&) = default;
};

// The stamp of the file `path` names now; nothing when it cannot be looked at.
[[nodiscard]] std::optional<DiskStamp> StampOnDisk(const std::string& path);
// The same for a file already open.
[[nodiscard]] std::optional<DiskStamp> StampOfOpenFile(int descriptor);

// How the file on disk differs from the stamp taken at loading. CompareWithDisk cannot
// tell an append from a rewrite: it says Rewritten for both (Document::ChangeOnDisk can).
enum class DiskChange {
  None,
  Rewritten,  // the same file with other contents or another time
  Grew,       // the same file with bytes appended and the rest as it was (a log)
  Truncated,  // the same file, shorter than it was
  Replaced,   // the name leads to another file
  Removed,    // the name leads to nothing
};
[[nodiscard]] DiskChange CompareWithDisk(const DiskStamp& loaded,
                                         const std::optional<DiskStamp>& now);

// A few words for the change, as the status row shows it ("File changed on disk").
[[nodiscard]] std::string DiskChangeText(DiskChange change);

// Why `path` cannot be shown, found before it is opened: nothing when it is a regular file
// that can be read; otherwise a reason for "Error loading NAME: reason". Opening a FIFO or
// a device would wait or read without end, so only regular files are loaded.
[[nodiscard]] std::optional<std::string> UnloadableReason(const std::string& path);

}  // namespace lorvane
