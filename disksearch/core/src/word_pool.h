#pragma once

#include "disksearch/word_matcher.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lorvane {

// Searches files for a word on several threads. The walk submits files in its order and
// takes the answers back in the same order, so what the user sees does not depend on
// which thread finished first.
class WordPool {
 public:
  struct Job {
    std::string path;
    WordScan scan;
    bool done = false;  // guarded by the pool's mutex
  };

  WordPool(const WordMatcher& matcher, unsigned threads);
  ~WordPool();
  WordPool(const WordPool&) = delete;
  WordPool& operator=(const WordPool&) = delete;

  void Submit(std::string path);
  [[nodiscard]] std::size_t Pending() const { return order_.size(); }
  // Waits at most `timeoutMs` for the oldest job; returns it when done (the caller then
  // owns it), else null.
  [[nodiscard]] std::unique_ptr<Job> TakeOldest(int timeoutMs);
  // Ends every job still queued or running as soon as it can and forgets them all.
  void Abandon();

 private:
  void Work();

  const WordMatcher& matcher_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable finished_;
  std::deque<Job*> queue_;                  // not yet started
  std::deque<std::unique_ptr<Job>> order_;  // every job not yet taken, oldest first
  std::size_t running_ = 0;
  bool closing_ = false;
  std::atomic<bool> abandon_{false};
  std::vector<std::thread> threads_;
};

}  // namespace lorvane
