#pragma once

#include "disksearch/criteria.h"
#include "disksearch/word_matcher.h"

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lorvane {

// How a walk treats a directory on another file system than its parent's.
enum class MountRule {
  SkipPseudo,    // enter it, unless it is one of the kernel's own (proc, sysfs, ...)
  StayOnDevice,  // all drives: every mount point is walked as a root of its own
};

// What reading one directory found, everything the walk's order does not decide.
struct FileEntry {
  enum class Kind : std::uint8_t {
    Rejected,      // dropped by the size or date filter, or gone: not counted
    Searched,      // counted, no hit
    Direct,        // the name matches, or the word is inside
    ZipCandidate,  // a ZIP file to look into for a matching member
    LzhCandidate,  // an LZH file to look into
  };
  std::string name;
  Kind kind = Kind::Searched;
  std::int64_t size = 0;
  std::int64_t modified = 0;
  std::string context;  // a word hit: the text around it
  std::string line;     // a direct hit: its result line
};

enum class Entered { Yes, No, OtherMount };

// One directory to read: its listing, and for every file what the filters, the mask or
// the word search say. Done off the walk's thread; the walk takes the answers in order.
struct DirectoryJob {
  std::string dir;  // with its final "/"
  dev_t parentDevice = 0;
  bool isRoot = false;
  MountRule rule = MountRule::SkipPseudo;

  Entered entered = Entered::No;
  dev_t device = 0;
  std::vector<FileEntry> files;     // sorted by name
  std::vector<std::string> subdirs; // sorted by name

  enum class State { Queued, Running, Done };
  State state = State::Queued;  // guarded by the pool's mutex
};

// The reading itself, the same on every thread.
struct ReadSettings {
  const SearchCriteria* criteria = nullptr;
  const WordMatcher* matcher = nullptr;  // Words only
  bool archives = false;                 // look for ZIP and LZH candidates
  std::int64_t minimumDay = 0;
};
void ReadDirectory(DirectoryJob& job, const ReadSettings& settings, const std::atomic<bool>& abandon);

// Threads that read directories ahead of the walk. Jobs are taken newest first and each
// batch of siblings in its own order, so the threads work where the depth-first walk goes
// next. The walk waits for the job it needs in short slices, polling for Cancel between.
class DirectoryPool {
 public:
  DirectoryPool(const ReadSettings& settings, unsigned threads);
  ~DirectoryPool();
  DirectoryPool(const DirectoryPool&) = delete;
  DirectoryPool& operator=(const DirectoryPool&) = delete;

  void Submit(const std::vector<std::shared_ptr<DirectoryJob>>& jobs);
  // True once `job` is done; false after `timeoutMs` without that, so the caller can poll
  // for Cancel. A job no thread has begun moves to the front of the queue.
  [[nodiscard]] bool Await(const std::shared_ptr<DirectoryJob>& job, int timeoutMs);
  // Drops every queued job and waits until the running ones have given up.
  void Abandon();

 private:
  void Work();
  void Run(DirectoryJob& job, std::unique_lock<std::mutex>& lock);

  ReadSettings settings_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable finished_;
  std::vector<std::shared_ptr<DirectoryJob>> stack_;  // newest on top
  std::size_t running_ = 0;
  bool closing_ = false;
  std::atomic<bool> abandon_{false};
  std::vector<std::thread> threads_;
};

}  // namespace lorvane
