#include "disksearch/disk_search.h"

#include "directory_reader.h"
#include "base/file_date.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

namespace lorvane {
namespace {

// How long the walk waits for a directory before it polls for Cancel again.
constexpr int kWaitSliceMs = 10;

bool PrefixMatches(std::string_view part, std::string_view pattern) {
  if (pattern == "*") return true;
  if (part.size() < pattern.size()) return false;
  const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (up(part[i]) != up(pattern[i])) return false;
  }
  return true;
}

using JobPtr = std::shared_ptr<DirectoryJob>;

// The walk itself runs on the caller's thread, in the order the user sees: the files of a
// directory, then its subdirectories depth first. Threads read the directories (and in
// Words the files) ahead of it; every count, hit, question and Cancel happens here.
class Walker {
 public:
  Walker(const SearchCriteria& criteria, SearchHost& host) : criteria_(criteria), host_(host) {
    ReadSettings settings;
    settings.criteria = &criteria_;
    if (criteria.dateFilter) settings.minimumDay = DayNumber(criteria.day, criteria.month, criteria.year);
    if (criteria.mode == SearchMode::Words) {
      matcher_ = std::make_unique<WordMatcher>(criteria.word, criteria.caseSensitive,
                                               criteria.regex ? PatternSyntax::Regex : PatternSyntax::Literal);
      settings.matcher = matcher_.get();
    } else {
      settings.archives = criteria.searchArchives && host.ArchivesAvailable();
    }
    // The word search reads files on threads and keeps the walk free to see Cancel. The
    // mask search's jobs are cheap, so the walk reads too, on one CPU of those it has.
    const unsigned cpus = UsableCpus();
    pool_ = criteria.mode == SearchMode::Words
                ? std::make_unique<DirectoryPool>(settings, cpus, WaiterHelps::No)
                : std::make_unique<DirectoryPool>(settings, cpus - 1, WaiterHelps::Yes);
  }

  SearchCounts Run() {
    if (criteria_.allDrives) {
      for (const std::string& root : host_.DriveRoots()) {
        if (stopped_) break;
        struct statvfs space {};
        if (::statvfs(root.c_str(), &space) != 0 || space.f_bavail == 0) continue;
        if (host_.DrivePrompt() && !host_.Ask("Do you want to search Drive " + root + " ?")) continue;
        WalkTree(root, MountRule::StayOnDevice);
      }
    } else if (WalkTree(criteria_.startDirectory, MountRule::SkipPseudo) != Entered::Yes) {
      counts_.directories = 0;  // the start directory itself could not be read
    }
    pool_->Abandon();
    return counts_;
  }

 private:
  struct Level {
    std::vector<JobPtr> children;
    std::size_t next = 0;
  };

  static JobPtr MakeJob(std::string dir, dev_t parentDevice, bool isRoot, MountRule rule) {
    auto job = std::make_shared<DirectoryJob>();
    job->dir = std::move(dir);
    job->parentDevice = parentDevice;
    job->isRoot = isRoot;
    job->rule = rule;
    return job;
  }

  // Depth first without recursion, so a tree of any depth cannot overflow the stack.
  // Returns how the root went.
  Entered WalkTree(const std::string& root, MountRule rule) {
    std::vector<Level> stack;
    const Entered rootEntered = Visit(MakeJob(root, 0, true, rule), stack);
    while (!stack.empty() && !stopped_) {
      Level& top = stack.back();
      if (top.next >= top.children.size()) {
        stack.pop_back();
        continue;
      }
      JobPtr child = top.children[top.next++];
      // `top` dies with the push inside Visit. A directory that could not be read is not
      // counted; one the walk stopped before counts, as it was reached.
      const Entered entered = Visit(std::move(child), stack);
      if (entered == Entered::Yes || (entered == Entered::No && stopped_)) ++counts_.directories;
    }
    return rootEntered;
  }

  Entered Visit(const JobPtr& job, std::vector<Level>& stack) {
    if (stopped_ || !Wait(job)) return Entered::No;
    pool_->Visited(*job);
    if (job->entered == Entered::No) Failed(job->dir, job->error);
    if (job->entered != Entered::Yes) return job->entered;
    // A directory whose listing broke off is searched as far as it was read.
    if (job->error != 0) Failed(job->dir, job->error);
    if (criteria_.mode != SearchMode::Words && showsStatus_) host_.Status("Searching: " + job->dir + "*.*");
    FilePass(*job);
    if (stopped_ || job->subdirs.empty()) return Entered::Yes;
    Level level;
    if (!job->children.empty()) {
      level.children = std::move(job->children);
    } else {
      level.children.reserve(job->subdirs.size());
      for (const std::string& name : job->subdirs) level.children.push_back(ChildJob(*job, name));
      pool_->Submit(level.children);
    }
    stack.push_back(std::move(level));
    return Entered::Yes;
  }

  // False when the search was stopped while it waited.
  bool Wait(const JobPtr& job) {
    while (!pool_->Await(job, kWaitSliceMs)) {
      if (host_.PollCancel()) {
        Stop();
        return false;
      }
    }
    return true;
  }

  void FilePass(DirectoryJob& job) {
    for (FileEntry& file : job.files) {
      if (host_.PollCancel()) Stop();
      if (file.kind == FileEntry::Kind::Unreadable) {
        Failed(job.dir + file.name, file.error);
      } else if (file.kind != FileEntry::Kind::Rejected) {
        ++counts_.filesSearched;
        Handle(job.dir, file);
      }
      if (stopped_) break;
    }
  }

  void Failed(std::string path, int error) {
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    counts_.failures.push_back({std::move(path), std::strerror(error)});
  }

  void Handle(const std::string& dir, const FileEntry& file) {
    if (criteria_.mode == SearchMode::Words) {
      if (showsStatus_) host_.Status("Searching: " + dir + file.name);
      if (file.kind != FileEntry::Kind::Direct) return;
      host_.AddResult({file.line, dir + file.name});
      if (criteria_.promptAfterMatch &&
          !host_.Ask(dir + file.name + "\r\n\r\nmatched the string within the following line\r\n\r\n" + file.context +
                     "\r\n\r\nDo you want to Continue?")) {
        Stop();
      }
      return;
    }
    const std::string path = dir + file.name;
    std::string_view tag;
    switch (file.kind) {
      case FileEntry::Kind::Direct:
        host_.AddResult({file.line, path});
        Prompted(dir);
        return;
      case FileEntry::Kind::ZipCandidate:
        if (!host_.ArchiveHolds(ArchiveType::Zip, path, criteria_.namePattern, criteria_.extPattern)) return;
        tag = " <zip>";
        break;
      case FileEntry::Kind::LzhCandidate:
        if (!host_.ArchiveHolds(ArchiveType::Lzh, path, criteria_.namePattern, criteria_.extPattern)) return;
        tag = " <lzh>";
        break;
      default:
        return;
    }
    host_.AddResult({ResultLine(path, tag, file.size, file.modified), path});
    Prompted(dir);
  }

  void Prompted(const std::string& dir) {
    if (criteria_.promptAfterMatch &&
        !host_.Ask("Match found in:\r\n\r\n" + dir + "\r\n\r\nDo you want to Continue?")) {
      Stop();
    }
  }

  void Stop() {
    stopped_ = true;
    pool_->Abandon();
  }

  const SearchCriteria& criteria_;
  SearchHost& host_;
  SearchCounts counts_;
  bool stopped_ = false;
  bool showsStatus_ = host_.ShowsStatus();
  std::unique_ptr<WordMatcher> matcher_;
  std::unique_ptr<DirectoryPool> pool_;
};

}  // namespace

std::string ResultLine(std::string_view path, std::string_view tag, std::int64_t size, std::int64_t modified) {
  std::string line;
  line.reserve(path.size() + tag.size() + 48);
  line += path;
  line += tag;
  line += "  ";
  line += FileDateText(FileDateOf(static_cast<std::time_t>(modified)));
  line += ' ';
  line += std::to_string(size);
  line += " bytes";
  return line;
}

bool NameMatches(std::string_view name, std::string_view namePattern, std::string_view extPattern) {
  // The extension takes as many dot-separated parts as the pattern spells: one more than
  // the pattern's own dots. A name with fewer dots than that splits at its first.
  std::size_t parts = 1 + static_cast<std::size_t>(std::count(extPattern.begin(), extPattern.end(), '.'));
  if (extPattern == "*") parts = 1;
  std::size_t dot = std::string_view::npos;
  for (std::size_t end = name.size(); parts > 0; --parts) {
    const std::size_t found = end == 0 ? std::string_view::npos : name.rfind('.', end - 1);
    if (found == std::string_view::npos) break;
    dot = found;
    end = found;
  }
  const std::string_view base = dot == std::string_view::npos ? name : name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  return PrefixMatches(base, namePattern) && PrefixMatches(ext, extPattern);
}

bool IsSearchableDirectory(const std::string& path) {
  const int fd = OpenAnyLength(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  // A directory that exists but may not be read is still a place to search: the walk
  // then says it could not read it.
  const int error = errno;
  if (error != EACCES && error != EPERM) return false;
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string CheckStartDirectory(const SearchCriteria& criteria) {
  if (criteria.allDrives || IsSearchableDirectory(criteria.startDirectory)) return {};
  return "Search Path is not in a valid format";
}

std::string FailureText(const SearchFailure& failure) {
  return "Could not read " + failure.path + ": " + failure.reason;
}

std::vector<std::string> SearchHost::DriveRoots() const { return RealMountPoints(); }

SearchCounts RunDiskSearch(const SearchCriteria& criteria, SearchHost& host) {
  Walker walker(criteria, host);
  return walker.Run();
}

}  // namespace lorvane
