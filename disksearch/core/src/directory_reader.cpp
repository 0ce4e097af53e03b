#include "directory_reader.h"

#include "disksearch/disk_search.h"
#include "viewer/file_info.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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
    if (::fstatat(fd, file.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        !Passes(criteria, settings.minimumDay, info)) {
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
    file.kind = FileEntry::Kind::Searched;  // gone since the directory was read
    return;
  }
  file.size = info.st_size;
  file.modified = info.st_mtime;
  if (file.kind == FileEntry::Kind::Direct) file.line = ResultLine(dir + file.name, "", file.size, file.modified);
}

}  // namespace

void ReadDirectory(DirectoryJob& job, const ReadSettings& settings, const std::atomic<bool>& abandon) {
  const SearchCriteria& criteria = *settings.criteria;
  job.entered = Entered::No;
  // Only the start directory may be reached through a link; below it none is followed.
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (job.isRoot ? 0 : O_NOFOLLOW);
  const int fd = ::open(job.dir.c_str(), flags);
  if (fd < 0) return;
  DIR* handle = ::fdopendir(fd);
  if (handle == nullptr) {
    ::close(fd);
    return;
  }
  DirCloser closer(handle);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return;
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

  while (const dirent* entry = ::readdir(handle)) {
    // Hidden names start with a dot, and so do "." and "..".
    if (entry->d_name[0] == '.') continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat entryInfo {};
      if (::fstatat(fd, entry->d_name, &entryInfo, AT_SYMLINK_NOFOLLOW) != 0) continue;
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
    Judge(fd, job.dir, file, settings, abandon);
  }
}

DirectoryPool::DirectoryPool(const ReadSettings& settings, unsigned threads) : settings_(settings) {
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
  if (job->state == DirectoryJob::State::Queued) {
    if (threads_.empty()) {
      Run(*job, lock);
      return true;
    }
    // The walk needs this one now: it goes on top, for the next free thread. The walk
    // itself keeps waiting in slices, so a Cancel is seen however long the reading takes.
    const auto at = std::find(stack_.rbegin(), stack_.rend(), job);
    if (at == stack_.rend()) {
      stack_.push_back(job);  // a root, never submitted
      work_.notify_one();
    } else if (at != stack_.rbegin()) {
      stack_.erase(std::next(at).base());
      stack_.push_back(job);
    }
  }
  return finished_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&job] { return job->state == DirectoryJob::State::Done; });
}

void DirectoryPool::Abandon() {
  std::unique_lock lock(mutex_);
  abandon_.store(true, std::memory_order_relaxed);
  stack_.clear();
  finished_.wait(lock, [this] { return running_ == 0; });
  abandon_.store(false, std::memory_order_relaxed);
}

void DirectoryPool::Run(DirectoryJob& job, std::unique_lock<std::mutex>& lock) {
  job.state = DirectoryJob::State::Running;
  ++running_;
  lock.unlock();
  ReadDirectory(job, settings_, abandon_);
  lock.lock();
  job.state = DirectoryJob::State::Done;
  --running_;
  finished_.notify_all();
}

void DirectoryPool::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return closing_ || !stack_.empty(); });
    if (stack_.empty()) return;
    std::shared_ptr<DirectoryJob> job = std::move(stack_.back());
    stack_.pop_back();
    Run(*job, lock);
  }
}

}  // namespace lorvane
