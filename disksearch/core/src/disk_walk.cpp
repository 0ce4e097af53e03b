#include "disksearch/disk_search.h"

#include "disksearch/word_matcher.h"
#include "viewer/file_info.h"
#include "word_pool.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>
#include <thread>

namespace lorvane {
namespace {

// Kernel file systems that hold no user files; a walk does not go into them.
constexpr std::array<unsigned long, 19> kPseudoFileSystems = {
    0x9fa0,      /* proc */       0x62656572, /* sysfs */    0x27e0eb,   /* cgroup */
    0x63677270,  /* cgroup2 */    0x1cd1,     /* devpts */   0x64626720, /* debugfs */
    0x74726163,  /* tracefs */    0x73636673, /* securityfs */ 0x6165676C, /* pstore */
    0xcafe4a11,  /* bpf */        0x62656570, /* configfs */ 0x65735543, /* fusectl */
    0x19800202,  /* mqueue */     0x42494e4d, /* binfmt_misc */ 0xde5e81e4, /* efivarfs */
    0x6e736673,  /* nsfs */       0x958458f6, /* hugetlbfs */ 0x0187,    /* autofs */
    0x67596969,  /* rpc_pipefs */
};

// How many files the word search keeps in flight per thread.
constexpr std::size_t kJobsPerThread = 16;
// How long the walk waits for a word search before it polls for Cancel again.
constexpr int kWaitSliceMs = 10;

bool Hidden(const char* name) { return name[0] == '.'; }

class DirCloser {
 public:
  explicit DirCloser(DIR* dir) : dir_(dir) {}
  ~DirCloser() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  DirCloser(const DirCloser&) = delete;
  DirCloser& operator=(const DirCloser&) = delete;

 private:
  DIR* dir_;
};

// Upper-cases a-z only.
bool PrefixMatches(std::string_view part, std::string_view pattern) {
  if (pattern == "*") return true;
  if (part.size() < pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (up(part[i]) != up(pattern[i])) return false;
  }
  return true;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string ResultLine(const std::string& path, std::string_view tag, std::int64_t size,
                       std::int64_t modified) {
  std::string line = path;
  line += tag;
  line += "  ";
  line += FileDateText(FileDateOf(static_cast<std::time_t>(modified)));
  line += ' ';
  line += std::to_string(size);
  line += " bytes";
  return line;
}

enum class MountRule {
  SkipPseudo,   // enter other file systems, but not the kernel's own
  StayOnDevice  // all drives: every mount point is walked as a root of its own
};

class Walker {
 public:
  Walker(const SearchCriteria& criteria, SearchHost& host) : criteria_(criteria), host_(host) {
    if (criteria.dateFilter) minimumDay_ = DayNumber(criteria.day, criteria.month, criteria.year);
    if (criteria.mode == SearchMode::Words) {
      matcher_ = std::make_unique<WordMatcher>(criteria.word, criteria.caseSensitive);
      const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
      pool_ = std::make_unique<WordPool>(*matcher_, threads);
      // A question after each hit must come before the next file is even read.
      window_ = criteria.promptAfterMatch ? 0 : threads * kJobsPerThread;
    }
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
    } else {
      WalkTree(criteria_.startDirectory, MountRule::SkipPseudo);
    }
    if (pool_) {
      Drain(0);
      pool_->Abandon();
    }
    return counts_;
  }

 private:
  struct Level {
    std::string dir;
    std::vector<std::string> subdirs;
    std::size_t next = 0;
    dev_t device = 0;
  };

  enum class Entered { Yes, No, OtherMount };

  // Depth first without recursion, so a tree of any depth cannot overflow the stack.
  void WalkTree(const std::string& root, MountRule rule) {
    std::vector<Level> stack;
    struct stat rootInfo {};
    if (::stat(root.c_str(), &rootInfo) != 0) return;
    Visit(root, rootInfo.st_dev, rule, /*isRoot=*/true, stack);
    while (!stack.empty() && !stopped_) {
      Level& top = stack.back();
      if (top.next >= top.subdirs.size()) {
        stack.pop_back();
        continue;
      }
      std::string dir = top.dir + top.subdirs[top.next++] + "/";
      const dev_t parentDevice = top.device;
      // The reference dies with the push inside Visit.
      if (Visit(dir, parentDevice, rule, /*isRoot=*/false, stack) != Entered::OtherMount) {
        ++counts_.directories;
      }
    }
  }

  Entered Visit(const std::string& dir, dev_t parentDevice, MountRule rule, bool isRoot,
                std::vector<Level>& stack) {
    if (stopped_) return Entered::No;
    // Only the start directory may be reached through a link; below it none is followed.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isRoot ? 0 : O_NOFOLLOW);
    const int fd = ::open(dir.c_str(), flags);
    if (fd < 0) return Entered::No;
    DIR* handle = ::fdopendir(fd);
    if (handle == nullptr) {
      ::close(fd);
      return Entered::No;
    }
    DirCloser closer(handle);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return Entered::No;
    if (!isRoot && info.st_dev != parentDevice) {
      if (rule == MountRule::StayOnDevice) return Entered::OtherMount;
      struct statfs kind {};
      if (::fstatfs(fd, &kind) == 0 &&
          std::find(kPseudoFileSystems.begin(), kPseudoFileSystems.end(),
                    static_cast<unsigned long>(kind.f_type)) != kPseudoFileSystems.end()) {
        return Entered::OtherMount;
      }
    }

    std::vector<std::string> files;
    std::vector<std::string> subdirs;
    while (const dirent* entry = ::readdir(handle)) {
      if (Hidden(entry->d_name)) continue;
      unsigned char type = entry->d_type;
      if (type == DT_UNKNOWN) {
        struct stat entryInfo {};
        if (::fstatat(fd, entry->d_name, &entryInfo, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = S_ISREG(entryInfo.st_mode) ? DT_REG : S_ISDIR(entryInfo.st_mode) ? DT_DIR : DT_UNKNOWN;
      }
      if (type == DT_REG) {
        files.emplace_back(entry->d_name);
      } else if (type == DT_DIR && criteria_.mode != SearchMode::Directory) {
        subdirs.emplace_back(entry->d_name);
      }
    }
    std::sort(files.begin(), files.end());
    std::sort(subdirs.begin(), subdirs.end());

    if (criteria_.mode != SearchMode::Words) host_.Status("Searching: " + dir + "*.*");
    FilePass(fd, dir, files);
    if (criteria_.mode != SearchMode::Directory && !stopped_) {
      stack.push_back(Level{dir, std::move(subdirs), 0, info.st_dev});
    }
    return Entered::Yes;
  }

  void FilePass(int fd, const std::string& dir, const std::vector<std::string>& files) {
    const bool filtered = criteria_.sizeFilter != SizeFilter::None || criteria_.dateFilter;
    for (const std::string& name : files) {
      if (host_.PollCancel()) Stop();
      struct stat info {};
      bool known = false;
      if (filtered) {
        if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
          if (stopped_) break;
          continue;
        }
        known = true;
        if (!Passes(info)) {
          if (stopped_) break;
          continue;
        }
      }
      if (criteria_.mode == SearchMode::Words) {
        SearchWords(dir + name);
      } else {
        ++counts_.filesSearched;
        MatchName(fd, dir, name, known ? &info : nullptr);
      }
      if (stopped_) break;
    }
  }

  bool Passes(const struct stat& info) const {
    if (criteria_.sizeFilter == SizeFilter::AtLeast && info.st_size < criteria_.sizeLimit) return false;
    if (criteria_.sizeFilter == SizeFilter::AtMost && info.st_size > criteria_.sizeLimit) return false;
    if (criteria_.dateFilter) {
      const FileDate date = FileDateOf(info.st_mtime);
      if (DayNumber(date.day, date.month, date.year) < minimumDay_) return false;
    }
    return true;
  }

  void MatchName(int fd, const std::string& dir, const std::string& name, const struct stat* known) {
    std::string_view tag;
    if (!NameMatches(name, criteria_.namePattern, criteria_.extPattern)) {
      if (!criteria_.searchArchives || !host_.ArchivesAvailable()) return;
      const std::size_t dot = name.rfind('.');
      const std::string ext = dot == std::string::npos ? std::string() : Upper(name.substr(dot + 1));
      if (ext == "ZIP" && host_.ArchiveHolds(ArchiveType::Zip, dir + name, criteria_.namePattern,
                                              criteria_.extPattern)) {
        tag = " <zip>";
      } else if (ext == "LZH" && host_.ArchiveHolds(ArchiveType::Lzh, dir + name,
                                                     criteria_.namePattern, criteria_.extPattern)) {
        tag = " <lzh>";
      } else {
        return;
      }
    }
    struct stat info {};
    if (known != nullptr) {
      info = *known;
    } else if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return;  // gone since the directory was read
    }
    host_.AddResult(ResultLine(dir + name, tag, info.st_size, info.st_mtime));
    if (criteria_.promptAfterMatch &&
        !host_.Ask("Match found in:\r\n\r\n" + dir + "\r\n\r\nDo you want to Continue?")) {
      Stop();
    }
  }

  void SearchWords(std::string path) {
    host_.Status("Searching: " + path);
    pool_->Submit(std::move(path));
    Drain(window_);
  }

  // Takes finished word searches in submission order until at most `keep` are pending.
  void Drain(std::size_t keep) {
    while (!stopped_ && pool_->Pending() > keep) {
      std::unique_ptr<WordPool::Job> job = pool_->TakeOldest(kWaitSliceMs);
      if (!job) {
        if (host_.PollCancel()) Stop();
        continue;
      }
      ++counts_.filesSearched;
      if (!job->scan.hit) continue;
      host_.AddResult(ResultLine(job->path, "", job->scan.size, job->scan.modified));
      if (criteria_.promptAfterMatch &&
          !host_.Ask(job->path + "\r\n\r\nmatched the string within the following line\r\n\r\n" +
                     job->scan.hit->context + "\r\n\r\nDo you want to Continue?")) {
        Stop();
      }
    }
  }

  void Stop() {
    stopped_ = true;
    if (pool_) pool_->Abandon();
  }

  const SearchCriteria& criteria_;
  SearchHost& host_;
  SearchCounts counts_;
  bool stopped_ = false;
  std::int64_t minimumDay_ = 0;
  std::unique_ptr<WordMatcher> matcher_;
  std::unique_ptr<WordPool> pool_;
  std::size_t window_ = 1;
};

}  // namespace

bool NameMatches(std::string_view name, std::string_view namePattern, std::string_view extPattern) {
  const std::size_t dot = name.rfind('.');
  const std::string_view base = dot == std::string_view::npos ? name : name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  return PrefixMatches(base, namePattern) && PrefixMatches(ext, extPattern);
}

std::vector<std::string> SearchHost::DriveRoots() const { return RealMountPoints(); }

SearchCounts RunDiskSearch(const SearchCriteria& criteria, SearchHost& host) {
  Walker walker(criteria, host);
  return walker.Run();
}

}  // namespace lorvane
