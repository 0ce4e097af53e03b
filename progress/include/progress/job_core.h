#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace lorvane {

// Hands a function to the owner's thread, to run there later in the order handed over.
// The Qt side posts a queued call; tests may keep a plain queue.
using JobPoster = std::function<void(std::function<void()>)>;

// What the owner's thread hears of a job. Every call comes on the owner's thread.
struct JobEvents {
  // The latest progress: `percent` below 0 when the work gave none; `text` empty when it
  // gave none.
  std::function<void(double percent, const std::string& text)> progress;
  // The work has returned; `stopped` when it was asked to stop. Comes after every
  // progress and delivery the work handed over.
  std::function<void(bool stopped)> finished;
};

namespace job_detail {
struct Shared;
}

// The work's side of a job. Everything here may be called from the worker thread; the
// functions handed to Deliver and Ask run on the owner's thread.
class JobContext {
 public:
  explicit JobContext(std::shared_ptr<job_detail::Shared> shared) : shared_(std::move(shared)) {}

  [[nodiscard]] std::stop_token StopToken() const;
  // Cheap enough for every step of a tight loop: one atomic load.
  [[nodiscard]] bool StopRequested() const;
  // Progress is coalesced: the owner always sees the latest values, in the order given,
  // but a quick run of calls may reach it as its last one. `percent` below 0 keeps the
  // percentage shown; an empty `text` keeps the text.
  void Progress(double percent, std::string text);
  // Runs `onOwner` on the owner's thread, after everything handed over before it. It is
  // dropped when the owner is gone by then.
  void Deliver(std::function<void()> onOwner);
  // Runs `question` on the owner's thread and waits for its answer. When the job is
  // stopped or its owner goes first, returns `whenStopped` without waiting further (the
  // question is then not asked, or its answer is dropped).
  template <class T>
  T Ask(std::function<T()> question, T whenStopped) {
    auto answer = std::make_shared<std::optional<T>>();
    if (!AskRaw([question = std::move(question), answer] { *answer = question(); })) return whenStopped;
    return answer->has_value() ? std::move(**answer) : whenStopped;
  }

 private:
  // Runs `question` on the owner's thread and waits; false when stopped first.
  bool AskRaw(std::function<void()> question);

  std::shared_ptr<job_detail::Shared> shared_;
};

// Runs one piece of work on its own thread. Made, started, stopped and destroyed on the
// owner's thread. The work must hold nothing of the owner's: what it needs it gets by
// value, what the owner should see it hands over through its JobContext.
class JobRunner {
 public:
  explicit JobRunner(JobPoster post);
  // Abandons a running job and waits for its thread.
  ~JobRunner();
  JobRunner(const JobRunner&) = delete;
  JobRunner& operator=(const JobRunner&) = delete;

  // Starts `work` on a new thread. False (and nothing runs) while a job still runs.
  bool Start(std::function<void(JobContext&)> work, JobEvents events);
  // Asks the work to stop; its deliveries and the finished event still come.
  void RequestStop();
  // The owner is going: asks the work to stop and drops everything it has not yet
  // heard, the finished event included. Returns at once; the destructor joins.
  void Abandon();
  // True from Start until the finished event was heard (or the job abandoned).
  [[nodiscard]] bool Running() const;
  // Waits for the worker thread to end (its queued events may still be pending).
  void Join();

 private:
  JobPoster post_;
  std::shared_ptr<job_detail::Shared> shared_;
  std::jthread thread_;
};

}  // namespace lorvane
