// disksearch_bench poll DIR    the mask walk with and without the status dialog's calls
// disksearch_bench cancel DIR  how long an absent-word search takes to stop after Cancel
// disksearch_bench job-poll DIR    the mask walk as the dialog runs it, as a job, with and
//                                  without its calls (stop check per entry, text per directory)
// disksearch_bench job-cancel DIR  Cancel of a job's absent-word search, and the longest
//                                  time the GUI thread went without a turn meanwhile
// Prints key=value pairs on one line. Runs with QT_QPA_PLATFORM=offscreen.

#include "disksearch/disk_search.h"
#include "progress/job.h"
#include "progress/status_dialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using lorvane::SearchCriteria;
using lorvane::SearchHost;

class BareHost : public SearchHost {
 public:
  void AddResult(const lorvane::SearchHit& /*hit*/) override { ++hits; }
  long hits = 0;
};

// What the dialog does on every entry: PollCancel, and the status text per directory.
class StatusHost : public BareHost {
 public:
  explicit StatusHost(lorvane::StatusDialog& status) : status_(status) {}
  bool PollCancel() override {
    ++polls;
    return status_.PollCancel();
  }
  void Status(std::string text) override {
    ++updates;
    status_.Update(0, std::move(text));
  }
  long polls = 0;
  long updates = 0;

 private:
  lorvane::StatusDialog& status_;
};

// What the dialog's side of the walk does on its worker thread.
class JobHost : public BareHost {
 public:
  explicit JobHost(lorvane::JobContext& job) : job_(job) {}
  bool PollCancel() override {
    ++polls;
    return job_.StopRequested();
  }
  void Status(std::string text) override {
    ++updates;
    job_.Progress(-1, std::move(text));
  }
  long polls = 0;
  long updates = 0;

 private:
  lorvane::JobContext& job_;
};

// Runs `work` as a job of `owner` (with the Task status dialog when `status`) and lets the
// event loop run until it has finished.
void RunJob(QWidget& owner, bool status, const std::function<void(lorvane::JobContext&)>& work,
            const std::function<void(lorvane::Job&)>& started = {}) {
  lorvane::Job job(&owner);
  if (status) job.ShowStatus(lorvane::StatusKind::Task, "Lorvane - Searching...");
  QEventLoop loop;
  QObject::connect(&job, &lorvane::Job::finished, &loop, &QEventLoop::quit);
  job.Start(work);
  if (started) started(job);
  loop.exec();
}

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

SearchCriteria Criteria(const char* dir) {
  SearchCriteria criteria;
  criteria.startDirectory = std::string(dir) + "/";
  criteria.namePattern = "*";
  criteria.extPattern = "TXT";
  return criteria;
}

int Poll(const char* dir) {
  QWidget owner;
  owner.show();
  const SearchCriteria criteria = Criteria(dir);
  double bare = 1e9;
  double withStatus = 1e9;
  long polls = 0;
  long updates = 0;
  // Best of seven each, interleaved, so both meet the same machine.
  for (int round = 0; round < 7; ++round) {
    BareHost plain;
    auto start = Clock::now();
    (void)lorvane::RunDiskSearch(criteria, plain);
    bare = std::min(bare, Seconds(start));

    lorvane::StatusDialog status(lorvane::StatusKind::Task);
    if (!status.Open(&owner)) return 1;
    StatusHost host(status);
    start = Clock::now();
    (void)lorvane::RunDiskSearch(criteria, host);
    withStatus = std::min(withStatus, Seconds(start));
    polls = host.polls;
    updates = host.updates;
    status.Close();
  }
  // The calls' own cost, measured apart from the walk, whose time swings with the
  // machine's other work: the walk's calls in a tight loop (they pump and paint only when
  // due), plus one pump with a repaint for every pump interval of the bare walk.
  lorvane::StatusDialog status(lorvane::StatusKind::Task);
  if (!status.Open(&owner)) return 1;
  const std::string text = "Searching: " + criteria.startDirectory + "a00/b00/c00/*.*";
  const long perUpdate = std::max(1L, polls / std::max(1L, updates));
  // The walk makes its texts whether or not a dialog shows them; they are made here first.
  std::vector<std::string> texts;
  for (long i = 0; i < updates; ++i) texts.push_back(text + std::to_string(i % 7));
  // The dialog's first showing is paid once per search, not per call: let it happen first.
  for (int i = 0; i < 10; ++i) {
    QThread::msleep(25);
    (void)status.PollCancel();
  }
  auto start = Clock::now();
  long untilUpdate = 0;
  std::size_t next = 0;
  for (long i = 0; i < polls; ++i) {
    if (--untilUpdate <= 0) {
      untilUpdate = perUpdate;
      if (next < texts.size()) status.Update(0, std::move(texts[next++]));
    }
    (void)status.PollCancel();
  }
  const double loop = Seconds(start);
  // A pump that repaints (the text changed and the paint interval passed) and one that
  // only dispatches; the median of nine of each.
  const auto median = [&](int sleepMs, bool change) {
    std::vector<double> times;
    for (int i = 0; i < 9; ++i) {
      QThread::msleep(static_cast<unsigned long>(sleepMs));
      if (change) status.Update(0, text + std::to_string(i));
      const auto at = Clock::now();
      (void)status.PollCancel();
      times.push_back(Seconds(at));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  };
  const double paint = median(220, true);
  const double pump = median(25, false);
  status.Close();
  constexpr double kPumpInterval = 0.020;
  constexpr double kPaintInterval = 0.200;
  const double estimate = loop + bare / kPumpInterval * pump + bare / kPaintInterval * paint;
  std::printf("bare_seconds=%.4f status_seconds=%.4f difference_percent=%.2f polls=%ld updates=%ld "
              "calls_loop_seconds=%.4f pump_ms=%.3f paint_ms=%.3f calls_percent=%.2f\n",
              bare, withStatus, (withStatus - bare) / bare * 100.0, polls, updates, loop, pump * 1e3,
              paint * 1e3, estimate / bare * 100.0);
  return 0;
}

int Cancel(const char* dir) {
  QWidget owner;
  owner.show();
  SearchCriteria criteria = Criteria(dir);
  criteria.mode = lorvane::SearchMode::Words;
  criteria.word = "zzqqxxabsent";
  lorvane::StatusDialog status(lorvane::StatusKind::Task);
  if (!status.Open(&owner)) return 1;
  StatusHost host(status);
  const auto start = Clock::now();
  Clock::time_point pressed{};
  constexpr int kPressAfterMs = 300;
  QTimer::singleShot(kPressAfterMs, [&pressed] {
    pressed = Clock::now();
    lorvane::StatusDialog::OpenDialog()->findChild<QPushButton*>("cancel")->click();
  });
  (void)lorvane::RunDiskSearch(criteria, host);
  const auto end = Clock::now();
  status.Close();
  if (pressed == Clock::time_point{}) {
    std::printf("search_seconds=%.3f cancel=not_reached\n", Seconds(start));
    return 1;
  }
  // From the moment the button could first have been pressed to the search's return.
  const auto due = start + std::chrono::milliseconds(kPressAfterMs);
  std::printf("cancel_ms=%.1f pump_delay_ms=%.1f\n",
              std::chrono::duration<double, std::milli>(end - due).count(),
              std::chrono::duration<double, std::milli>(pressed - due).count());
  return 0;
}

int JobPoll(const char* dir) {
  QWidget owner;
  owner.show();
  const SearchCriteria criteria = Criteria(dir);
  double bare = 1e9;
  double withCalls = 1e9;
  long polls = 0;
  long updates = 0;
  for (int round = 0; round < 7; ++round) {
    auto start = Clock::now();
    RunJob(owner, false, [&criteria](lorvane::JobContext&) {
      BareHost plain;
      (void)lorvane::RunDiskSearch(criteria, plain);
    });
    bare = std::min(bare, Seconds(start));
    start = Clock::now();
    RunJob(owner, true, [&](lorvane::JobContext& job) {
      JobHost host(job);
      (void)lorvane::RunDiskSearch(criteria, host);
      polls = host.polls;
      updates = host.updates;
    });
    withCalls = std::min(withCalls, Seconds(start));
  }
  // The calls' own cost, apart from the walk whose time swings with the machine's other
  // work: as many as the walk made, in a tight loop on the job's thread, best of seven.
  const std::string text = "Searching: " + criteria.startDirectory + "a00/b00/c00/*.*";
  const long perUpdate = std::max(1L, polls / std::max(1L, updates));
  double loop = 1e9;
  for (int round = 0; round < 7; ++round) {
    RunJob(owner, true, [&](lorvane::JobContext& job) {
      std::vector<std::string> texts;
      for (long i = 0; i < updates; ++i) texts.push_back(text + std::to_string(i % 7));
      JobHost host(job);
      const auto at = Clock::now();
      long untilUpdate = 0;
      std::size_t next = 0;
      for (long i = 0; i < polls; ++i) {
        if (--untilUpdate <= 0) {
          untilUpdate = perUpdate;
          if (next < texts.size()) host.Status(std::move(texts[next++]));
        }
        (void)host.PollCancel();
      }
      loop = std::min(loop, Seconds(at));
    });
  }
  std::printf("bare_seconds=%.4f job_seconds=%.4f difference_percent=%.2f polls=%ld updates=%ld "
              "calls_loop_seconds=%.4f calls_percent=%.2f\n",
              bare, withCalls, (withCalls - bare) / bare * 100.0, polls, updates, loop, loop / bare * 100.0);
  return 0;
}

int JobCancel(const char* dir) {
  QWidget owner;
  owner.show();
  SearchCriteria criteria = Criteria(dir);
  criteria.mode = lorvane::SearchMode::Words;
  criteria.word = "zzqqxxabsent";
  const auto start = Clock::now();
  Clock::time_point pressed{};
  // A timer that fires whenever the event loop gets a turn shows how live the windows are.
  double longestGap = 0;
  auto last = Clock::now();
  QTimer beat;
  QObject::connect(&beat, &QTimer::timeout, [&] {
    const auto now = Clock::now();
    longestGap = std::max(longestGap, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  });
  beat.start(1);
  constexpr int kPressAfterMs = 300;
  RunJob(
      owner, true,
      [&criteria](lorvane::JobContext& job) {
        JobHost host(job);
        (void)lorvane::RunDiskSearch(criteria, host);
      },
      [&pressed](lorvane::Job&) {
        QTimer::singleShot(kPressAfterMs, [&pressed] {
          pressed = Clock::now();
          lorvane::StatusDialog::OpenDialog()->findChild<QPushButton*>("cancel")->click();
        });
      });
  const auto end = Clock::now();
  beat.stop();
  if (pressed == Clock::time_point{}) {
    std::printf("search_seconds=%.3f cancel=not_reached\n", Seconds(start));
    return 1;
  }
  const auto due = start + std::chrono::milliseconds(kPressAfterMs);
  std::printf("cancel_ms=%.1f press_delay_ms=%.1f longest_gui_gap_ms=%.1f\n",
              std::chrono::duration<double, std::milli>(end - due).count(),
              std::chrono::duration<double, std::milli>(pressed - due).count(), longestGap);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: disksearch_bench poll|cancel|job-poll|job-cancel DIR\n");
    return 2;
  }
  QApplication app(argc, argv);
  if (std::strcmp(argv[1], "poll") == 0) return Poll(argv[2]);
  if (std::strcmp(argv[1], "cancel") == 0) return Cancel(argv[2]);
  if (std::strcmp(argv[1], "job-poll") == 0) return JobPoll(argv[2]);
  if (std::strcmp(argv[1], "job-cancel") == 0) return JobCancel(argv[2]);
  return 2;
}
