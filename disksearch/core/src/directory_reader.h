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
    Rejected,      // dropped by the size or date filter, or no longer a file: not counted
    Unreadable,    // could not be read (error says why): not counted, reported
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
  int error = 0;        // Unreadable: the errno
};

// No: the directory could not be opened (the job's error says why), or the walk stopped.
enum class Entered { Yes, No, OtherMount };

// One directory to read: its listing, and for every file what the filters, the mask or
// the word search say. Done off the walk's thread; the walk takes the answers in order.
struct DirectoryJob {
  std::string dir;  // with its final "/"
  dev_t parentDevice = 0;
  bool isRoot = false;
  MountRule rule = MountRule::SkipPseudo;

  Entered entered = Entered::No;
  int error = 0;  // why it could not be opened or read to its end; 0 when it was
  dev_t device = 0;
  std::vector<FileEntry> files;     // sorted by name
  std::vector<std::string> subdirs; // sorted by name
  // The jobs of the subdirectories, when the thread that read this one made them at once
  // (so the threads go down the tree without waiting for the walk); else the walk makes
  // them when it comes here.
  std::vector<std::shared_ptr<DirectoryJob>> children;
  bool madeAhead = false;  // made by a thread, not yet visited by the walk

  enum class State { Queued, Running, Done };
  State state = State::Queued;  // guarded by the pool's mutex
};

// The job of a subdirectory `name` of the directory `parent` has read.
[[nodiscard]] std::shared_ptr<DirectoryJob> ChildJob(const DirectoryJob& parent, const std::string& name);

// The reading itself, the same on every thread.
struct ReadSettings {
  const SearchCriteria* criteria = nullptr;
  const WordMatcher* matcher = nullptr;  // Words only
  bool archives = false;                 // look for ZIP and LZH candidates
  std::int64_t minimumDay = 0;
};
void ReadDirectory(DirectoryJob& job, const ReadSettings& settings, const std::atomic<bool>& abandon);

// open(2) for a path of any length: one longer than the kernel takes in one piece is
// opened a piece at a time, each piece relative to the directory the one before opened.
[[nodiscard]] int OpenAnyLength(const std::string& path, int flags);

// How many threads the search may run on: the CPUs this process is allowed to use.
[[nodiscard]] unsigned UsableCpus();

// Threads that read directories ahead of the walk. Jobs are taken newest first and each
// batch of siblings in its own order, so the threads work where the depth-first walk goes
// next. The walk never idles while work is queued: a job it needs that no thread has
// begun it reads itself, and while it waits for one a thread is reading it takes other
// queued jobs. So a thread that the machine's other work keeps off its CPU delays the
// walk by one directory at most, never more than a walk on one CPU would take. Between
// jobs the walk polls for Cancel.
// Whether the walk reads directories itself while it waits (cheap jobs: the mask
// search), or leaves all reading to the threads (the word search, whose jobs may read
// large files and must not keep the walk from seeing Cancel).
enum class WaiterHelps { No, Yes };

class DirectoryPool {
 public:
  DirectoryPool(const ReadSettings& settings, unsigned threads, WaiterHelps helping);
  ~DirectoryPool();
  DirectoryPool(const DirectoryPool&) = delete;
  DirectoryPool& operator=(const DirectoryPool&) = delete;

  void Submit(const std::vector<std::shared_ptr<DirectoryJob>>& jobs);
  // True once `job` is done; false after `timeoutMs` without that, or after reading
  // another job meanwhile, so the caller can poll for Cancel. A job no thread has begun
  // is read on the caller's thread.
  [[nodiscard]] bool Await(const std::shared_ptr<DirectoryJob>& job, int timeoutMs);
  // Drops every queued job and waits until the running ones have given up.
  void Abandon();
  // The walk has come to `job`: one less directory read ahead of it.
  void Visited(const DirectoryJob& job);

 private:
  void Work();
  void Run(DirectoryJob& job, std::unique_lock<std::mutex>& lock);

  ReadSettings settings_;
  WaiterHelps helping_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable finished_;
  std::vector<std::shared_ptr<DirectoryJob>> stack_;  // newest on top
  std::size_t running_ = 0;
  std::size_t ahead_ = 0;  // jobs the threads made that the walk has not visited
  bool closing_ = false;
  std::atomic<bool> abandon_{false};
  std::vector<std::thread> threads_;
};

}  // namespace lorvane
