#pragma once

#include "disksearch/criteria.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane {

// A file or directory the walk could not read, and the system's word for why.
struct SearchFailure {
  std::string path;
  std::string reason;
};

// "Could not read PATH: REASON".
[[nodiscard]] std::string FailureText(const SearchFailure& failure);

// What a finished (or stopped) search counted. Only what was read counts: a directory
// that could not be opened and a file that could not be read are listed in `failures`
// instead.
struct SearchCounts {
  std::int64_t filesSearched = 0;
  std::int64_t directories = 1;  // the start directory counts
  std::vector<SearchFailure> failures;
};

// One hit: its result line, and the file it names (for a member of an archive, the
// archive). The path travels beside the line because the line cannot be parsed back
// reliably: a file name may hold two spaces, or end in " <zip>".
struct SearchHit {
  std::string line;
  std::string path;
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
  // One hit, in the order the walk finds them.
  virtual void AddResult(const SearchHit& hit) = 0;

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
// and A-Z alike. The name is split where the mask was: its extension is as many of its
// last dot-separated parts as the extension pattern has, so "archive.tar.gz" finds
// "archive.tar.gz" and "*.TXT" finds "notes.old.txt".
[[nodiscard]] bool NameMatches(std::string_view name, std::string_view namePattern,
                               std::string_view extPattern);

// Whether `path` names a directory that can be searched from; the dialog's path check.
[[nodiscard]] bool IsSearchableDirectory(const std::string& path);

}  // namespace lorvane
