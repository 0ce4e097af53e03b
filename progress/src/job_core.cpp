/*
 * Runs a job's work on its own thread and passes everything the work reports back to the owner's
 * thread through the poster. Each job gets one Shared record, held by the runner, the worker and
 * every posted call. It carries the stop source, the event handlers, the owner-side alive and
 * running flags, and progress not yet shown. All reports go through the same poster in order, so
 * finished arrives after every progress flush and delivery the work posted. Abandon clears alive
 * so queued calls do nothing, and requests stop so a waiting Ask returns.
 */
#include "progress/job_core.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace lorvane {
namespace job_detail {

// Each Start makes a fresh record, so calls still queued from an earlier job keep their own.
struct Shared {
  JobPoster post;
  JobEvents events;
  std::stop_source stop;
  // Owner's thread only.
  bool alive = true;
  bool running = false;

  // The progress not yet shown, and whether a call to show it is on its way.
  std::mutex progressMutex;
  double percent = -1;
  std::string text;
  // True from the Progress call that posts a flush until that flush runs; calls in between only
  // overwrite the values.
  bool flushPosted = false;

  void FlushProgress() {
    double shownPercent = -1;
    std::string shownText;
    {
      std::lock_guard lock(progressMutex);
      shownPercent = percent;
      shownText = std::move(text);
      percent = -1;
      text.clear();
      flushPosted = false;
    }
    if (alive && events.progress && (shownPercent >= 0 || !shownText.empty())) {
      events.progress(shownPercent, shownText);
    }
  }
};

}  // namespace job_detail

namespace {

// One question on its way to the owner's thread.
struct Question {
  std::mutex mutex;
  std::condition_variable_any answered;
  bool done = false;
};

}  // namespace

std::stop_token JobContext::StopToken() const { return shared_->stop.get_token(); }

bool JobContext::StopRequested() const { return shared_->stop.stop_requested(); }

void JobContext::Progress(double percent, std::string text) {
  bool post = false;
  {
    std::lock_guard lock(shared_->progressMutex);
    if (percent >= 0) shared_->percent = percent;
    if (!text.empty()) shared_->text = std::move(text);
    // For example, three calls made before the owner runs the flush post one flush, which shows
    // the last percent given and the last non-empty text.
    post = !shared_->flushPosted;
    shared_->flushPosted = true;
  }
  if (post) shared_->post([shared = shared_] { shared->FlushProgress(); });
}

void JobContext::Deliver(std::function<void()> onOwner) {
  shared_->post([shared = shared_, onOwner = std::move(onOwner)] {
    if (shared->alive) onOwner();
  });
}

bool JobContext::AskRaw(std::function<void()> question) {
  auto pending = std::make_shared<Question>();
  shared_->post([shared = shared_, pending, question = std::move(question)] {
    // A job stopped meanwhile asks nothing more: the user has already said to stop.
    if (shared->alive && !shared->stop.stop_requested()) question();
    {
      std::lock_guard lock(pending->mutex);
      pending->done = true;
    }
    pending->answered.notify_all();
  });
  std::unique_lock lock(pending->mutex);
  // The stop token ends the wait early, leaving done false unless the owner's thread ran the call
  // first.
  pending->answered.wait(lock, shared_->stop.get_token(), [&pending] { return pending->done; });
  return pending->done;
}

JobRunner::JobRunner(JobPoster post) : post_(std::move(post)) {}

JobRunner::~JobRunner() {
  Abandon();
  Join();
}

bool JobRunner::Start(std::function<void(JobContext&)> work, JobEvents events) {
  if (Running()) return false;
  // Waits for an earlier worker, which may still be returning after its finished event was heard
  // or after Abandon.
  Join();
  shared_ = std::make_shared<job_detail::Shared>();
  shared_->post = post_;
  shared_->events = std::move(events);
  shared_->running = true;
  thread_ = std::jthread([shared = shared_, work = std::move(work)] {
    JobContext context(shared);
    work(context);
    shared->post([shared] {
      // Any progress still on its way has been shown by now: it was posted first.
      if (!shared->alive) return;
      shared->running = false;
      if (shared->events.finished) shared->events.finished(shared->stop.stop_requested());
    });
  });
  return true;
}

void JobRunner::RequestStop() {
  if (shared_) shared_->stop.request_stop();
}

void JobRunner::Abandon() {
  if (!shared_) return;
  // With alive false every call still queued does nothing; with running false, Start may begin
  // another job at once.
  shared_->alive = false;
  shared_->running = false;
  shared_->stop.request_stop();
}

bool JobRunner::Running() const { return shared_ && shared_->running; }

void JobRunner::Join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace lorvane
