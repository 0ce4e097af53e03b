#include "directory_reader.h"

#include "disksearch/disk_search.h"
#include "base/file_date.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

namespace lorvane {
namespace {

// Kernel file systems that hold no user files; a walk does not go into them.
constexpr std::array<unsigned long, 19> kPseudoFileSystems = {
    0x9fa0,     /* proc */        0x62656572, /* sysfs */       0x27e0eb,   /* cgroup */
    0x63677270, /* cgroup2 */     0x1cd1,     /* devpts */      0x64626720, /* debugfs */
    0x74726163, /* tracefs */     0x73636673, /* securityfs */  0x6165676C, /* pstore */
    0xcafe4a11, /* bpf */         0x62656570, /* configfs */    0x65735543, /* fusectl */
    0x19800202, /* mqueue */      0x42494e4d, /* binfmt_misc */ 0xde5e81e4, /* efivarfs */
    0x6e736673, /* nsfs */        0x958458f6, /* hugetlbfs */   0x0187,     /* autofs */
    0x67596969, /* rpc_pipefs */
};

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

std::string UpperExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  std::string ext(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1));
  for (char& c : ext) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return ext;
}

bool Passes(const SearchCriteria& criteria, std::int64_t minimumDay, const struct stat& info) {
  if (criteria.sizeFilter == SizeFilter::AtLeast && info.st_size < criteria.sizeLimit) return false;
  if (criteria.sizeFilter == SizeFilter::AtMost && info.st_size > criteria.sizeLimit) return false;
  if (criteria.dateFilter) {
    const FileDate date = FileDateOf(info.st_mtime);
    if (DayNumber(date.day, date.month, date.year) < minimumDay) return false;
  }
  return true;
}

void Judge(int fd, const std::string& dir, FileEntry& file, const ReadSettings& settings,
           const std::atomic<bool>& abandon) {
  const SearchCriteria& criteria = *settings.criteria;
  struct stat info {};
  bool known = false;
  if (criteria.sizeFilter != SizeFilter::None || criteria.dateFilter) {
    if (::fstatat(fd, file.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      file.kind = FileEntry::Kind::Unreadable;
      file.error = errno;
      return;
    }
    if (!S_ISREG(info.st_mode) || !Passes(criteria, settings.minimumDay, info)) {
      file.kind = FileEntry::Kind::Rejected;
      return;
    }
    known = true;
  }
  if (criteria.mode == SearchMode::Words) {
    if (abandon.load(std::memory_order_relaxed)) return;
    const WordScan scan = ScanFileForWordAt(fd, file.name.c_str(), *settings.matcher, &abandon);
    if (scan.hit) {
      file.kind = FileEntry::Kind::Direct;
      file.size = scan.size;
      file.modified = scan.modified;
      file.context = scan.hit->context;
      file.line = ResultLine(dir + file.name, "", scan.size, scan.modified);
    } else if (scan.end == WordScanEnd::Unreadable) {
      // Without an errno it opened as something other than a file: not one to search.
      file.kind = scan.error != 0 ? FileEntry::Kind::Unreadable : FileEntry::Kind::Rejected;
      file.error = scan.error;
    }
    return;
  }
  if (NameMatches(file.name, criteria.namePattern, criteria.extPattern)) {
    file.kind = FileEntry::Kind::Direct;
  } else if (settings.archives) {
    const std::string ext = UpperExtension(file.name);
    if (ext == "ZIP") file.kind = FileEntry::Kind::ZipCandidate;
    if (ext == "LZH") file.kind = FileEntry::Kind::LzhCandidate;
  }
  if (file.kind == FileEntry::Kind::Searched) return;
  if (!known && ::fstatat(fd, file.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    // Gone since the directory was read, or its directory no longer lets it be seen.
    file.kind = FileEntry::Kind::Unreadable;
    file.error = errno;
    return;
  }
  file.size = info.st_size;
  file.modified = info.st_mtime;
  if (file.kind == FileEntry::Kind::Direct) file.line = ResultLine(dir + file.name, "", file.size, file.modified);
}

// How many directories the threads may have made jobs of ahead of the walk.
constexpr std::size_t kMaxAhead = 8192;

}  // namespace

int OpenAnyLength(const std::string& path, int flags) {
  if (path.size() < PATH_MAX) return ::open(path.c_str(), flags);
  // Each piece ends at a "/" and stays below PATH_MAX; a name is at most NAME_MAX long,
  // so every piece holds at least one. The pieces before the last are only passed
  // through, which O_PATH allows on directories that may not be listed.
  int dir = AT_FDCWD;
  const auto closeDir = [&dir] {
    if (dir != AT_FDCWD) {
      const int saved = errno;
      ::close(dir);
      errno = saved;
    }
  };
  std::size_t at = 0;
  while (path.size() - at >= PATH_MAX) {
    const std::size_t cut = path.rfind('/', at + PATH_MAX - 2);
    if (cut == std::string::npos || cut < at || (cut == at && at != 0)) {
      closeDir();
      errno = ENAMETOOLONG;
      return -1;
    }
    const std::string piece = path.substr(at, cut - at + 1);
    const int next = ::openat(dir, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    closeDir();
    if (next < 0) return -1;
    dir = next;
    at = cut + 1;
  }
  const int fd = ::openat(dir, path.c_str() + at, flags);
  closeDir();
  return fd;
}

unsigned UsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

void ReadDirectory(DirectoryJob& job, const ReadSettings& settings, const std::atomic<bool>& abandon) {
  const SearchCriteria& criteria = *settings.criteria;
  job.entered = Entered::No;
  job.error = 0;
  // Only the start directory may be reached through a link; below it none is followed
  // (which needs the name without its final "/").
  std::string path = job.dir;
  if (!job.isRoot && path.size() > 1 && path.back() == '/') path.pop_back();
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (job.isRoot ? 0 : O_NOFOLLOW);
  const int fd = OpenAnyLength(path, flags);
  if (fd < 0) {
    job.error = errno;
    return;
  }
  DIR* handle = ::fdopendir(fd);
  if (handle == nullptr) {
    job.error = errno;
    ::close(fd);
    return;
  }
  DirCloser closer(handle);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    job.error = errno;
    return;
  }
  job.device = info.st_dev;
  if (!job.isRoot && info.st_dev != job.parentDevice) {
    if (job.rule == MountRule::StayOnDevice) {
      job.entered = Entered::OtherMount;
      return;
    }
    struct statfs kind {};
    if (::fstatfs(fd, &kind) == 0 &&
        std::find(kPseudoFileSystems.begin(), kPseudoFileSystems.end(),
                  static_cast<unsigned long>(kind.f_type)) != kPseudoFileSystems.end()) {
      job.entered = Entered::OtherMount;
      return;
    }
  }
  job.entered = Entered::Yes;

  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(handle);
    if (entry == nullptr) {
      // The entries read so far stand; the rest of the directory is reported unread.
      job.error = errno;
      break;
    }
    // Hidden names start with a dot, and so do "." and "..".
    if (entry->d_name[0] == '.') continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat entryInfo {};
      if (::fstatat(fd, entry->d_name, &entryInfo, AT_SYMLINK_NOFOLLOW) != 0) {
        FileEntry& lost = job.files.emplace_back();
        lost.name = entry->d_name;
        lost.kind = FileEntry::Kind::Unreadable;
        lost.error = errno;
        continue;
      }
      type = S_ISREG(entryInfo.st_mode) ? DT_REG : S_ISDIR(entryInfo.st_mode) ? DT_DIR : DT_UNKNOWN;
    }
    // Links, devices, FIFOs and sockets are the "system" entries no search returns.
    if (type == DT_REG) {
      job.files.emplace_back().name = entry->d_name;
    } else if (type == DT_DIR && criteria.mode != SearchMode::Directory) {
      job.subdirs.emplace_back(entry->d_name);
    }
  }
  std::sort(job.files.begin(), job.files.end(),
            [](const FileEntry& a, const FileEntry& b) { return a.name < b.name; });
  std::sort(job.subdirs.begin(), job.subdirs.end());
  for (FileEntry& file : job.files) {
    if (abandon.load(std::memory_order_relaxed)) return;
    if (file.kind != FileEntry::Kind::Unreadable) Judge(fd, job.dir, file, settings, abandon);
  }
}

DirectoryPool::DirectoryPool(const ReadSettings& settings, unsigned threads, WaiterHelps helping)
    : settings_(settings), helping_(helping) {
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

DirectoryPool::~DirectoryPool() {
  Abandon();
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void DirectoryPool::Submit(const std::vector<std::shared_ptr<DirectoryJob>>& jobs) {
  if (jobs.empty()) return;
  {
    std::lock_guard lock(mutex_);
    // The first sibling goes on top: the walk needs it first.
    for (auto job = jobs.rbegin(); job != jobs.rend(); ++job) stack_.push_back(*job);
  }
  if (jobs.size() == 1) {
    work_.notify_one();
  } else {
    work_.notify_all();
  }
}

bool DirectoryPool::Await(const std::shared_ptr<DirectoryJob>& job, int timeoutMs) {
  std::unique_lock lock(mutex_);
  if (job->state == DirectoryJob::State::Done) return true;
  // A job may stand in the queue more than once (moved up by a second push); whoever
  // takes it first runs it, and the others pass over it.
  if (job->state == DirectoryJob::State::Queued) {
    if (threads_.empty() || helping_ == WaiterHelps::Yes) {
      Run(*job, lock);
      return true;
    }
    // The walk needs this one now: it goes on top, for the next free thread. The walk
    // itself keeps waiting in slices, so a Cancel is seen however long the reading takes.
    stack_.push_back(job);
    work_.notify_one();
  } else if (helping_ == WaiterHelps::Yes) {
    // A thread is reading it: read the job the walk is likely to want next meanwhile.
    while (!stack_.empty()) {
      std::shared_ptr<DirectoryJob> other = std::move(stack_.back());
      stack_.pop_back();
      if (other->state != DirectoryJob::State::Queued) continue;
      Run(*other, lock);
      return job->state == DirectoryJob::State::Done;
    }
  }
  return finished_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&job] { return job->state == DirectoryJob::State::Done; });
}

void DirectoryPool::Abandon() {
  std::unique_lock lock(mutex_);
  abandon_.store(true, std::memory_order_relaxed);
  stack_.clear();
  ahead_ = 0;
  finished_.wait(lock, [this] { return running_ == 0; });
  abandon_.store(false, std::memory_order_relaxed);
}

void DirectoryPool::Run(DirectoryJob& job, std::unique_lock<std::mutex>& lock) {
  job.state = DirectoryJob::State::Running;
  ++running_;
  lock.unlock();
  ReadDirectory(job, settings_, abandon_);
  // With threads to share the work, the subdirectories are queued at once, up to a bound
  // that keeps the listings held ahead of the walk to a few thousand directories.
  const bool expand = !threads_.empty() && job.entered == Entered::Yes && !job.subdirs.empty() &&
                      !abandon_.load(std::memory_order_relaxed);
  std::vector<std::shared_ptr<DirectoryJob>> children;
  if (expand) {
    children.reserve(job.subdirs.size());
    for (const std::string& name : job.subdirs) children.push_back(ChildJob(job, name));
  }
  lock.lock();
  if (expand && ahead_ < kMaxAhead && !abandon_.load(std::memory_order_relaxed)) {
    for (auto& child : children) child->madeAhead = true;
    ahead_ += children.size();
    for (auto child = children.rbegin(); child != children.rend(); ++child) stack_.push_back(*child);
    job.children = std::move(children);
    work_.notify_all();
  }
  job.state = DirectoryJob::State::Done;
  --running_;
  finished_.notify_all();
}

void DirectoryPool::Visited(const DirectoryJob& job) {
  if (!job.madeAhead) return;
  std::lock_guard lock(mutex_);
  if (ahead_ > 0) --ahead_;
}

std::shared_ptr<DirectoryJob> ChildJob(const DirectoryJob& parent, const std::string& name) {
  auto job = std::make_shared<DirectoryJob>();
  job->dir = parent.dir + name + "/";
  job->parentDevice = parent.device;
  job->isRoot = false;
  job->rule = parent.rule;
  return job;
}

void DirectoryPool::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return closing_ || !stack_.empty(); });
    if (stack_.empty()) return;
    std::shared_ptr<DirectoryJob> job = std::move(stack_.back());
    stack_.pop_back();
    if (job->state == DirectoryJob::State::Queued) Run(*job, lock);
  }
}

}  // namespace lorvane
