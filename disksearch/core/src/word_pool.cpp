/*
 * Runs word scans of files on a fixed set of worker threads and hands the results back in the
 * order the files were submitted. Submit puts each job in two deques under one mutex: queue_ feeds
 * the workers, and order_ owns the job until TakeOldest hands it out. A worker scans without the
 * mutex held, then marks the job done and wakes finished_. TakeOldest waits only on the front of
 * order_. Abandon empties both deques, but only after every running scan has let go of its job.
 */
#include "word_pool.h"

#include <chrono>

namespace lorvane {

WordPool::WordPool(const WordMatcher& matcher, unsigned threads) : matcher_(matcher) {
  threads_.reserve(threads);
  // Each thread stays in Work until closing_ is set and nothing is queued.
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

WordPool::~WordPool() {
  // Abandon comes first, so queued jobs are dropped and running scans see abandon_ before the
  // threads are joined.
  Abandon();
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WordPool::Submit(std::string path) {
  auto job = std::make_unique<Job>();
  job->path = std::move(path);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(job.get());
    order_.push_back(std::move(job));
  }
  work_.notify_one();
}

std::unique_ptr<WordPool::Job> WordPool::TakeOldest(int timeoutMs) {
  std::unique_lock lock(mutex_);
  if (order_.empty()) return nullptr;
  Job* oldest = order_.front().get();
  // Only the oldest job is awaited, so a later job that finishes first stays in order_ until every
  // job before it has been taken. A timeout gives null, which lets the caller poll.
  if (!finished_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [oldest] { return oldest->done; })) {
    return nullptr;
  }
  std::unique_ptr<Job> job = std::move(order_.front());
  order_.pop_front();
  return job;
}

void WordPool::Abandon() {
  std::unique_lock lock(mutex_);
  abandon_.store(true, std::memory_order_relaxed);
  queue_.clear();
  // Running jobs still point into `order_`; wait until the threads have let go of them.
  finished_.wait(lock, [this] { return running_ == 0; });
  order_.clear();
  // Lowered again so that jobs submitted after this scan normally.
  abandon_.store(false, std::memory_order_relaxed);
}

void WordPool::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    // Woken with closing_ set and an empty queue, the thread ends.
    if (queue_.empty()) return;
    Job* job = queue_.front();
    queue_.pop_front();
    ++running_;
    // The scan runs unlocked so that other workers can take jobs meanwhile; the job pointer stays
    // valid because Abandon waits for running_ to reach zero before it clears order_.
    lock.unlock();
    WordScan scan = ScanFileForWord(job->path, matcher_, &abandon_);
    lock.lock();
    job->scan = std::move(scan);
    job->done = true;
    --running_;
    finished_.notify_all();
  }
}

}  // namespace lorvane
