#pragma once

#include "profile_text.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <system_error>
#include <utility>

namespace platform::profile {

// What tells one version of a file from another without reading it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t mtimeSeconds = 0;
  long mtimeNanoseconds = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Every profile file of the process, read once and kept parsed. A read first compares the
// file's identity on disk with that of the copy it holds and reads the file again only
// when they differ, so a program that reads twenty keys reads the file once, and a change
// made by another program is still seen by the next read. Files that are not regular
// files are never opened: a FIFO would block the open, a device could never end. What
// cannot be read or written is told to the user once per file, and the program goes on
// with the defaults.
//
// The process's host holds the one store (the libraries read the same files through it);
// it is safe to use from several threads.
class ProfileStore {
 public:
  ProfileStore();

  // The parsed file, or an empty one when it is missing or cannot be read.
  [[nodiscard]] std::shared_ptr<const ParsedProfile> Read(const std::filesystem::path& path);
  // Sets one value under the directory lock and replaces the file atomically; the kept
  // copy then holds the new contents. False when the file could not be written.
  bool Write(const std::filesystem::path& path, std::string_view section, std::string_view key,
             std::string_view value);

  [[nodiscard]] std::uint64_t DiskReads() const;

 private:
  enum class Direction { Read, Save };

  // The kept copy of `path` when it is still the file with `identity`.
  [[nodiscard]] std::shared_ptr<const ParsedProfile> Kept(const std::filesystem::path& path,
                                                          const FileIdentity& identity) const;
  void Keep(const std::filesystem::path& path, const FileIdentity& identity,
            std::shared_ptr<const ParsedProfile> parsed);
  void Forget(const std::filesystem::path& path);
  void Report(Direction direction, const std::filesystem::path& path, const std::string& reason);

  struct KeptFile {
    FileIdentity identity;
    std::shared_ptr<const ParsedProfile> parsed;
  };

  mutable std::mutex mutex_;
  std::map<std::string, KeptFile> kept_;
  std::set<std::pair<Direction, std::string>> reported_;
  std::uint64_t diskReads_ = 0;
  const std::shared_ptr<const ParsedProfile> empty_;
};

// Writes `contents` to a temporary file beside `target` and renames it over the target,
// keeping the target's permissions when it exists. On success `written` (when given)
// receives the new file's identity; on failure `error` says why and the target is untouched.
bool ReplaceAtomically(const std::string& target, std::string_view contents,
                       FileIdentity* written, std::error_code& error);

}  // namespace platform::profile
