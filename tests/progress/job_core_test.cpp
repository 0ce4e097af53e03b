#include "progress/job_core.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lorvane {
namespace {

using namespace std::chrono_literals;

// The owner's thread of these tests: the test's own thread, running what the worker
// posts when the test says so.
class OwnerQueue {
 public:
  JobPoster Poster() {
    return [this](std::function<void()> call) {
      {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
      }
      posted_.notify_all();
    };
  }
  // Runs what was posted until `done` holds, waiting for more as long as needed (at most
  // ten seconds). True when `done` held.
  bool RunUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
      std::function<void()> call;
      {
        std::unique_lock lock(mutex_);
        if (!posted_.wait_until(lock, giveUp, [this] { return !calls_.empty(); })) return false;
        call = std::move(calls_.front());
        calls_.pop_front();
      }
      call();
    }
    return true;
  }
  // Runs everything posted so far.
  void Drain() {
    for (;;) {
      std::function<void()> call;
      {
        std::lock_guard lock(mutex_);
        if (calls_.empty()) return;
        call = std::move(calls_.front());
        calls_.pop_front();
      }
      call();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> calls_;
};

// What the owner heard, in order.
struct Heard {
  std::vector<std::string> events;
  bool finished = false;
  bool stopped = false;
  JobEvents Events() {
    JobEvents handlers;
    handlers.progress = [this](double percent, const std::string& text) {
      events.push_back("progress " + std::to_string(static_cast<int>(percent)) + " " + text);
    };
    handlers.finished = [this](bool wasStopped) {
      events.push_back("finished");
      finished = true;
      stopped = wasStopped;
    };
    return handlers;
  }
};

TEST(JobRunnerTest, StoppingEndsTheWorkAndFinishedSaysItWasStopped) {
  struct Row {
    const char* name;
    bool stop;
  };
  for (const Row& row : {Row{"asked to stop", true}, Row{"left to finish", false}}) {
    SCOPED_TRACE(row.name);
    OwnerQueue owner;
    Heard heard;
    JobRunner runner(owner.Poster());
    std::atomic<bool> started{false};
    std::atomic<bool> sawStop{false};
    ASSERT_TRUE(runner.Start(
        [&](JobContext& job) {
          started = true;
          // Without a stop it ends by itself after a while.
          const auto until = std::chrono::steady_clock::now() + 300ms;
          while (!job.StopRequested() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
          sawStop = job.StopToken().stop_requested();
        },
        heard.Events()));
    EXPECT_TRUE(runner.Running());
    EXPECT_FALSE(runner.Start([](JobContext&) {}, {})) << "a second start while one runs";
    while (!started) std::this_thread::sleep_for(1ms);
    if (row.stop) runner.RequestStop();
    ASSERT_TRUE(owner.RunUntil([&] { return heard.finished; }));
    EXPECT_EQ(heard.stopped, row.stop);
    EXPECT_EQ(sawStop.load(), row.stop);
    EXPECT_FALSE(runner.Running());
    EXPECT_EQ(heard.events, std::vector<std::string>{"finished"});
  }
}

TEST(JobRunnerTest, ProgressAndDeliveriesReachTheOwnerInTheOrderGivenAndFinishedComesLast) {
  OwnerQueue owner;
  Heard heard;
  std::vector<int> delivered;
  JobRunner runner(owner.Poster());
  constexpr int kSteps = 2000;
  ASSERT_TRUE(runner.Start(
      [&delivered](JobContext& job) {
        for (int i = 1; i <= kSteps; ++i) {
          job.Progress(i % 101, "step " + std::to_string(i));
          job.Deliver([&delivered, i] { delivered.push_back(i); });
        }
        // A text alone keeps the percentage; a percentage alone keeps the text.
        job.Progress(-1, "last words");
      },
      heard.Events()));
  ASSERT_TRUE(owner.RunUntil([&] { return heard.finished; }));
  ASSERT_EQ(static_cast<int>(delivered.size()), kSteps);
  for (int i = 0; i < kSteps; ++i) ASSERT_EQ(delivered[static_cast<std::size_t>(i)], i + 1);
  ASSERT_GE(heard.events.size(), 2u);
  EXPECT_EQ(heard.events.back(), "finished");
  // Each progress names a later step than the one before: coalescing skips, never reorders.
  int lastStep = 0;
  for (std::size_t i = 0; i + 2 < heard.events.size(); ++i) {
    const std::string& event = heard.events[i];
    const std::size_t at = event.find("step ");
    ASSERT_NE(at, std::string::npos) << event;
    const int step = std::stoi(event.substr(at + 5));
    EXPECT_GT(step, lastStep);
    EXPECT_EQ(event, "progress " + std::to_string(step % 101) + " step " + std::to_string(step));
    lastStep = step;
  }
  // The last call's text arrives, with the percentage of the step before it unless the
  // two were shown together.
  const std::string& last = heard.events[heard.events.size() - 2];
  EXPECT_TRUE(last == "progress -1 last words" || last == "progress " + std::to_string(kSteps % 101) + " last words")
      << last;
}

TEST(JobRunnerTest, AQuestionIsAnsweredOnTheOwnersSideAndAStopEndsTheWait) {
  struct Row {
    const char* name;
    bool stopBeforeAnswer;
    int expected;
  };
  for (const Row& row : {Row{"answered", false, 42}, Row{"stopped while waiting", true, -1}}) {
    SCOPED_TRACE(row.name);
    OwnerQueue owner;
    Heard heard;
    JobRunner runner(owner.Poster());
    std::atomic<int> answer{0};
    std::thread::id askedOn;
    std::thread::id workOn;
    ASSERT_TRUE(runner.Start(
        [&](JobContext& job) {
          workOn = std::this_thread::get_id();
          answer = job.Ask<int>(
              [&askedOn] {
                askedOn = std::this_thread::get_id();
                return 42;
              },
              -1);
        },
        heard.Events()));
    if (row.stopBeforeAnswer) {
      // The question is on its way; the stop comes before the owner gets to it.
      std::this_thread::sleep_for(20ms);
      runner.RequestStop();
    }
    ASSERT_TRUE(owner.RunUntil([&] { return heard.finished; }));
    EXPECT_EQ(answer.load(), row.expected);
    if (!row.stopBeforeAnswer) {
      EXPECT_EQ(askedOn, std::this_thread::get_id());
      EXPECT_NE(workOn, std::this_thread::get_id());
    } else {
      EXPECT_EQ(askedOn, std::thread::id{}) << "a stopped job asks nothing";
    }
  }
}

TEST(JobRunnerTest, AnOwnerGoneMidJobStopsTheWorkAndHearsNothingMore) {
  // The window the work reports to; deleted while the work runs. A delivery that still
  // reached it would use freed memory, which the sanitizer build reports.
  struct Window {
    std::vector<int> rows;
    std::vector<std::string> events;
  };
  struct Row {
    const char* name;
    bool waitingInAsk;
  };
  for (const Row& row : {Row{"work busy reporting", false}, Row{"work waiting for an answer", true}}) {
    SCOPED_TRACE(row.name);
    OwnerQueue owner;
    auto window = std::make_unique<Window>();
    Window* target = window.get();
    std::atomic<int> sent{0};
    std::atomic<bool> stopSeen{false};
    std::atomic<int> answer{0};
    auto runner = std::make_unique<JobRunner>(owner.Poster());
    JobEvents events;
    events.progress = [target](double, const std::string& text) { target->events.push_back(text); };
    events.finished = [target](bool) { target->events.push_back("finished"); };
    ASSERT_TRUE(runner->Start(
        [&, target](JobContext& job) {
          if (row.waitingInAsk) {
            answer = job.Ask<int>([target] { return static_cast<int>(target->rows.size()) + 1; }, -1);
          }
          while (!job.StopRequested()) {
            const int n = ++sent;
            job.Progress(-1, "row " + std::to_string(n));
            job.Deliver([target, n] { target->rows.push_back(n); });
            std::this_thread::sleep_for(100us);
          }
          stopSeen = true;
        },
        std::move(events)));
    // Let some of it arrive, then close the window: the runner goes first, as a job
    // that is the window's child does.
    if (!row.waitingInAsk) {
      ASSERT_TRUE(owner.RunUntil([&] { return target->rows.size() >= 5; }));
    } else {
      std::this_thread::sleep_for(20ms);
    }
    runner.reset();
    window.reset();
    EXPECT_TRUE(stopSeen.load());
    EXPECT_EQ(answer.load(), row.waitingInAsk ? -1 : 0);
    // What was still on its way is dropped, not run.
    owner.Drain();
  }
}

}  // namespace
}  // namespace lorvane
