#pragma once

#include "disksearch/criteria.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lorvane {

// What a finished (or stopped) search counted.
struct SearchCounts {
  std::int64_t filesSearched = 0;
  std::int64_t directories = 1;  // the start directory counts
};

// The kinds of archive the walk can look into.
enum class ArchiveType { Zip, Lzh };

// What the walk needs from around it: the status dialog, the question box, the result
// list and the archive library. The dialog and the command line each provide one.
class SearchHost {
 public:
  virtual ~SearchHost() = default;

  // True once the user has asked to stop. Called once per entry of each file pass; it
  // must be cheap.
  virtual bool PollCancel() { return false; }
  // The status text: the directory or file at hand. A host without a status line says
  // so, and the walk then spares itself making the texts.
  virtual void Status(std::string /*text*/) {}
  [[nodiscard]] virtual bool ShowsStatus() const { return true; }
  // A Yes/No question; true for Yes.
  virtual bool Ask(const std::string& /*question*/) { return true; }
  // One result line, in the order the walk finds them.
  virtual void AddResult(const std::string& line) = 0;

  // Whether the archive library is loaded; without it archives are never looked into.
  [[nodiscard]] virtual bool ArchivesAvailable() const { return false; }
  // True when the archive at `path` holds a member that matches the patterns.
  virtual bool ArchiveHolds(ArchiveType /*type*/, const std::string& /*path*/,
                            const std::string& /*namePattern*/, const std::string& /*extPattern*/) {
    return false;
  }

  // The setting "DrivePrompt": ask before each drive of an all-drives search.
  [[nodiscard]] virtual bool DrivePrompt() const { return false; }
  // The roots an all-drives search walks, in order, each with its final "/". By default
  // the mount points of the real file systems in mount-table order.
  [[nodiscard]] virtual std::vector<std::string> DriveRoots() const;
};

// The result line of a file: the path, the archive tag, two spaces, the file's date, its
// size and " bytes".
[[nodiscard]] std::string ResultLine(std::string_view path, std::string_view tag, std::int64_t size,
                                     std::int64_t modified);

// Runs the search over the file system. Result lines go to the host as they are found;
// each line is the path, an archive tag, two spaces, the file's date, its size and
// " bytes". The word search reads files on several threads but reports in walk order.
[[nodiscard]] SearchCounts RunDiskSearch(const SearchCriteria& criteria, SearchHost& host);

// The mount points of real file systems (not proc, sysfs, cgroup, devpts, tmpfs, ...) in
// the order of the mount table, each with its final "/".
[[nodiscard]] std::vector<std::string> RealMountPoints();

// Whether `name` matches the patterns: each pattern is "*" or a prefix of its part, a-z
// and A-Z alike. The extension is the text after the name's last dot.
[[nodiscard]] bool NameMatches(std::string_view name, std::string_view namePattern,
                               std::string_view extPattern);

}  // namespace lorvane
