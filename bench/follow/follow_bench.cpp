// Times following a growing file. A writer thread appends numbered lines at a steady rate
// to a large log open in the real viewer (drawn offscreen, following on); the event loop
// notes when each line is first shown, how long it ever stalls, and whether the last line
// stays in view. Then the same writes go to a small file read through `tail -n0 -f`.
//   lorvane_bench_follow LOG SETTINGS_INI TAIL_FILE
// Exits non-zero when the viewer never showed a line, showed one twice or out of order, or
// lost the last line from view.
#include "settings/settings.h"
#include "viewer/lg_list_box.h"
#include "viewer/view_window.h"

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kLinesToWrite = 10000;  // 1 000 a second for 10 s
constexpr auto kWritePeriod = 1ms;
constexpr auto kGrace = 5s;  // past the viewer's 2 s fallback look at the file
constexpr double kLatencyTargetMs = 100;
constexpr double kStallTargetMs = 16;
constexpr std::string_view kSequenceTag = "seq=";
constexpr std::size_t kSequenceDigits = 10;
constexpr std::string_view kLineEnd = " end";
constexpr std::string_view kReadyProbe = "ready";

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Numbers printed with a point whatever the locale the application took on.
std::string Decimal(double value, int places = 3) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
  return std::string(buffer, result.ptr);
}

// A log line as a service would write it, carrying its sequence number before a fixed end,
// so that a line shown only partly written is told from a whole one.
std::string AppendedLine(int sequence) {
  const auto wall = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char buffer[160];
  const int length = std::snprintf(
      buffer, sizeof buffer,
      "%04d-%02d-%02d %02d:%02d:%02d.%03d INFO  [appender] stored record %.*s%0*d of %d%.*s\n",
      utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
      static_cast<int>(millis), static_cast<int>(kSequenceTag.size()), kSequenceTag.data(),
      static_cast<int>(kSequenceDigits), sequence, kLinesToWrite, static_cast<int>(kLineEnd.size()),
      kLineEnd.data());
  return std::string(buffer, static_cast<std::size_t>(length));
}

// The sequence number of a whole appended line; nothing for anything else.
std::optional<int> SequenceOf(std::string_view line) {
  if (line.size() < kLineEnd.size() || line.substr(line.size() - kLineEnd.size()) != kLineEnd)
    return {};
  const std::size_t tag = line.find(kSequenceTag);
  if (tag == std::string_view::npos) return {};
  const std::string_view digits = line.substr(tag + kSequenceTag.size(), kSequenceDigits);
  int sequence = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), sequence);
  if (digits.size() != kSequenceDigits || result.ec != std::errc() ||
      result.ptr != digits.data() + digits.size()) {
    return {};
  }
  return sequence;
}

// What a reader saw of the appended lines: when each was first seen, and every fault.
class Sightings {
 public:
  Sightings() : seen_(kLinesToWrite) {}

  void Saw(int sequence, Clock::time_point at) {
    if (sequence < 0 || sequence >= kLinesToWrite) {
      Fault("line " + std::to_string(sequence) + " was never written");
    } else if (seen_[static_cast<std::size_t>(sequence)]) {
      Fault("line " + std::to_string(sequence) + " shown twice");
    } else {
      if (sequence < next_) Fault("line " + std::to_string(sequence) + " shown after a later one");
      seen_[static_cast<std::size_t>(sequence)] = at;
      ++count_;
    }
    next_ = std::max(next_, sequence + 1);
  }
  void Fault(std::string what) {
    if (faults_.size() < 10) faults_.push_back(std::move(what));
    ++faultCount_;
  }
  [[nodiscard]] int Count() const { return count_; }
  [[nodiscard]] bool All() const { return count_ == kLinesToWrite; }
  [[nodiscard]] int FaultCount() const { return faultCount_; }
  [[nodiscard]] const std::vector<std::string>& Faults() const { return faults_; }
  [[nodiscard]] const std::optional<Clock::time_point>& SeenAt(int sequence) const {
    return seen_[static_cast<std::size_t>(sequence)];
  }

 private:
  std::vector<std::optional<Clock::time_point>> seen_;
  int next_ = 0;
  int count_ = 0;
  int faultCount_ = 0;
  std::vector<std::string> faults_;
};

// The times of the appends. The writer thread fills them; `done` tells the reader side.
struct Appends {
  std::vector<Clock::time_point> at = std::vector<Clock::time_point>(kLinesToWrite);
  std::atomic<int> written{0};
  std::atomic<bool> done{false};
  std::string error;
};

bool WriteWhole(int fd, const std::string& text) {
  ssize_t result;
  do {
    result = ::write(fd, text.data(), text.size());
  } while (result < 0 && errno == EINTR);
  return result == static_cast<ssize_t>(text.size());
}

// Appends the lines one write each, the n-th due at start + n periods: the pace follows
// the clock, so a late wake-up does not push the later lines back. The time noted is the
// one just before the write, when no reader can have the line yet.
void AppendLines(int fd, Clock::time_point start, Appends& appends) {
  for (int n = 0; n < kLinesToWrite; ++n) {
    std::this_thread::sleep_until(start + n * kWritePeriod);
    const std::string line = AppendedLine(n);
    appends.at[static_cast<std::size_t>(n)] = Clock::now();
    if (!WriteWhole(fd, line)) {
      appends.error = std::string("write: ") + std::strerror(errno);
      break;
    }
    appends.written.store(n + 1, std::memory_order_release);
  }
  appends.done.store(true, std::memory_order_release);
}

struct Latency {
  std::vector<double> ms;  // sorted
  [[nodiscard]] double At(double share) const {
    if (ms.empty()) return 0;
    const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(ms.size())));
    return ms[std::clamp<std::size_t>(rank, 1, ms.size()) - 1];
  }
  [[nodiscard]] double Median() const { return At(0.5); }
  [[nodiscard]] double P99() const { return At(0.99); }
  [[nodiscard]] double Max() const { return ms.empty() ? 0 : ms.back(); }
};

Latency LatencyOf(const Appends& appends, const Sightings& sightings) {
  Latency latency;
  const int written = appends.written.load(std::memory_order_acquire);
  for (int n = 0; n < written; ++n) {
    if (const auto& seen = sightings.SeenAt(n)) {
      latency.ms.push_back(Milliseconds(*seen - appends.at[static_cast<std::size_t>(n)]));
    }
  }
  std::sort(latency.ms.begin(), latency.ms.end());
  return latency;
}

// Lines written but never seen are faults too.
void NoteMissing(const Appends& appends, Sightings& sightings) {
  const int written = appends.written.load(std::memory_order_acquire);
  for (int n = 0; n < written; ++n) {
    if (!sightings.SeenAt(n)) sightings.Fault("line " + std::to_string(n) + " never shown");
  }
}

void PrintFaults(const char* who, const Sightings& sightings) {
  for (const std::string& fault : sightings.Faults())
    std::printf("%s FAULT: %s\n", who, fault.c_str());
  if (sightings.FaultCount() > static_cast<int>(sightings.Faults().size())) {
    std::printf("%s FAULT: ... %d faults in all\n", who, sightings.FaultCount());
  }
}

struct ViewerRun {
  Latency latency;
  bool faultless = false;
};

// The viewer on LOG: open it, wait for the whole index, follow, and watch the appends
// arrive from a 1 ms timer on the GUI thread.
std::optional<ViewerRun> FollowInViewer(const char* path, const char* settingsPath) {
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "cannot open %s: %s\n", path, std::strerror(errno));
    return {};
  }
  lorvane::Settings settings;
  settings.settingsPath = settingsPath;
  lorvane::ViewerState shared;
  const auto opened = Clock::now();
  auto* view = new lorvane::ViewWindow(path, lorvane::ViewKind::OrdinaryFile, settings, shared);
  view->resize(1000, 800);
  view->show();  // the first show loads the file
  if (!QTest::qWaitForWindowExposed(view)) {
    std::fprintf(stderr, "the window was never exposed\n");
    return {};
  }
  if (view->Indexing()) {
    QEventLoop waiting;
    QObject::connect(view, &lorvane::ViewWindow::indexingChanged, &waiting, [&] {
      if (!view->Indexing()) waiting.quit();
    });
    QTimer::singleShot(300s, &waiting, &QEventLoop::quit);
    waiting.exec();
  }
  if (view->Indexing() || !view->Loaded()) {
    std::fprintf(stderr, "the file's index never became whole\n");
    return {};
  }
  lorvane::LgListBox& list = view->List();
  const lorvane::LineCount before = view->LineTotal();
  std::printf("open and whole index of the log: %s ms, %lld lines\n",
              Decimal(Milliseconds(Clock::now() - opened), 1).c_str(),
              static_cast<long long>(before.value()));
  // A file ending in a line feed may show an empty last line, which the first append fills.
  lorvane::LineNumber firstAppended = lorvane::LineAfter(before);
  if (firstAppended > lorvane::LineNumber{0} &&
      view->LineText(firstAppended - lorvane::LineCount{1}).empty()) {
    firstAppended -= lorvane::LineCount{1};
  }
  lorvane::LineNumber next = firstAppended;

  bool followingSignalled = false;
  QObject::connect(view, &lorvane::ViewWindow::followingChanged, view,
                   [&](bool on) { followingSignalled = followingSignalled || on; });
  view->SetFollowing(true);
  if (!view->Following()) {
    std::fprintf(stderr, "following did not turn on\n");
    return {};
  }

  Sightings sightings;
  Appends appends;
  long long checks = 0;
  long long outOfView = 0;
  long long notFollowing = 0;
  Clock::duration longestGap{};
  QEventLoop watching;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(1ms);
  Clock::time_point lastTick = Clock::now();
  lorvane::LineCount lastShown = before;
  QObject::connect(&tick, &QTimer::timeout, &watching, [&] {
    const Clock::time_point now = Clock::now();
    longestGap = std::max(longestGap, now - lastTick);
    lastTick = now;
    const lorvane::LineCount shown = list.ShownLineCount();
    if (shown < lastShown) {
      // The lines were rebuilt: the log's own lines are not read again, appended ones are
      // (and count as shown twice).
      sightings.Fault("the line count fell from " + std::to_string(lastShown.value()) + " to " +
                      std::to_string(shown.value()));
      next = std::max(firstAppended, std::min(next, lorvane::LineAfter(shown)));
    }
    lastShown = shown;
    while (next < lorvane::LineAfter(shown)) {
      const std::string text = view->LineText(next);
      const std::optional<int> sequence = SequenceOf(text);
      if (!sequence) {
        // The last line may be shown while it is still being written; it is read again.
        if (next + lorvane::LineCount{1} == lorvane::LineAfter(shown)) break;
        sightings.Fault("line " + std::to_string(next.value()) + " shows \"" + text + "\"");
      } else {
        sightings.Saw(*sequence, now);
      }
      ++next;
    }
    ++checks;
    const lorvane::LineNumber last = lorvane::LineAfter(shown) - lorvane::LineCount{1};
    const lorvane::LineNumber top = list.TopLine();
    if (last < top || last >= top + lorvane::LineCount{list.VisibleRows()}) ++outOfView;
    if (!view->Following()) ++notFollowing;
    if (appends.done.load(std::memory_order_acquire)) {
      const int written = appends.written.load(std::memory_order_acquire);
      const bool overdue =
          written == 0 || now > appends.at[static_cast<std::size_t>(written - 1)] + kGrace;
      if (sightings.Count() >= written || overdue) watching.quit();
    }
  });
  tick.start();
  std::thread writer(AppendLines, fd, Clock::now() + 10ms, std::ref(appends));
  watching.exec();
  tick.stop();
  writer.join();
  ::close(fd);
  NoteMissing(appends, sightings);
  if (outOfView > 0) {
    sightings.Fault("the last line was out of view at " + std::to_string(outOfView) + " of " +
                    std::to_string(checks) + " looks");
  }
  if (notFollowing > 0)
    sightings.Fault("following was off at " + std::to_string(notFollowing) + " looks");
  if (!appends.error.empty()) sightings.Fault(appends.error);

  ViewerRun run;
  run.latency = LatencyOf(appends, sightings);
  const double stall = std::max(0.0, Milliseconds(longestGap - kWritePeriod));
  std::printf("viewer: lines written %d, lines seen %d\n", appends.written.load(),
              sightings.Count());
  std::printf("viewer: latency median %s ms, p99 %s ms, max %s ms (target %s ms): %s\n",
              Decimal(run.latency.Median()).c_str(), Decimal(run.latency.P99()).c_str(),
              Decimal(run.latency.Max()).c_str(), Decimal(kLatencyTargetMs, 0).c_str(),
              run.latency.Max() <= kLatencyTargetMs ? "met" : "MISSED");
  std::printf("viewer: longest event-loop stall %s ms (target %s ms): %s\n", Decimal(stall).c_str(),
              Decimal(kStallTargetMs, 0).c_str(), stall <= kStallTargetMs ? "met" : "MISSED");
  std::printf("viewer: last line in view at %lld of %lld looks: %s\n", checks - outOfView, checks,
              outOfView == 0 ? "yes" : "NO");
  std::printf("viewer: followingChanged(true) %s\n", followingSignalled ? "heard" : "NOT heard");
  PrintFaults("viewer", sightings);
  run.faultless = sightings.FaultCount() == 0;
  delete view;
  return run;
}

// `tail -n0 -f PATH` with its output on a pipe; its process id and the pipe's read end.
struct Tail {
  pid_t pid = -1;
  int out = -1;
};

std::optional<Tail> StartTail(const char* path) {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  char tail[] = "tail";
  char lines[] = "-n0";
  char follow[] = "-f";
  std::string file = path;
  char* argv[] = {tail, lines, follow, file.data(), nullptr};
  Tail started;
  const int spawned = posix_spawnp(&started.pid, "tail", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  if (spawned != 0) {
    ::close(pipeEnds[0]);
    return {};
  }
  started.out = pipeEnds[0];
  return started;
}

// The peer: the same appends to a fresh small file, each timed to when its line comes out
// of tail's standard output.
std::optional<Latency> FollowWithTail(const char* path) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "cannot open %s: %s\n", path, std::strerror(errno));
    return {};
  }
  const std::optional<Tail> tail = StartTail(path);
  if (!tail) {
    std::fprintf(stderr, "cannot start tail\n");
    ::close(fd);
    return {};
  }
  Sightings sightings;
  std::atomic<bool> ready{false};
  std::atomic<int> readCount{0};  // what the waiting below may look at while the reader runs
  std::thread reader([&] {
    std::string pending;
    char buffer[1 << 16];
    for (;;) {
      const ssize_t got = ::read(tail->out, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      const Clock::time_point now = Clock::now();
      pending.append(buffer, static_cast<std::size_t>(got));
      std::size_t start = 0;
      for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos;
           start = end + 1) {
        const std::string_view line(pending.data() + start, end - start);
        if (line == kReadyProbe) {
          ready.store(true, std::memory_order_release);
        } else if (const auto sequence = SequenceOf(line)) {
          sightings.Saw(*sequence, now);
          readCount.store(sightings.Count(), std::memory_order_release);
        } else {
          sightings.Fault("tail printed \"" + std::string(line) + "\"");
        }
      }
      pending.erase(0, start);
    }
  });
  // tail skips what the file held when it opened it: the timed appends wait until one of
  // these probes has come through.
  Appends appends;
  const Clock::time_point giveUp = Clock::now() + 5s;
  while (!ready.load(std::memory_order_acquire) && Clock::now() < giveUp) {
    if (!WriteWhole(fd, std::string(kReadyProbe) + "\n")) break;
    std::this_thread::sleep_for(20ms);
  }
  std::optional<Latency> latency;
  if (ready.load(std::memory_order_acquire)) {
    AppendLines(fd, Clock::now() + 10ms, appends);
    const int written = appends.written.load();
    const Clock::time_point deadline =
        written > 0 ? appends.at[static_cast<std::size_t>(written - 1)] + kGrace : Clock::now();
    while (Clock::now() < deadline && readCount.load(std::memory_order_acquire) < written) {
      std::this_thread::sleep_for(10ms);
    }
  } else {
    std::fprintf(stderr, "tail never passed a line on\n");
  }
  ::kill(tail->pid, SIGTERM);
  int status = 0;
  ::waitpid(tail->pid, &status, 0);
  reader.join();
  ::close(tail->out);
  ::close(fd);
  if (!ready.load()) return {};
  NoteMissing(appends, sightings);
  if (!appends.error.empty()) sightings.Fault(appends.error);
  latency = LatencyOf(appends, sightings);
  std::printf("tail -n0 -f: lines written %d, lines read %d\n", appends.written.load(),
              sightings.Count());
  std::printf("tail -n0 -f: latency median %s ms, p99 %s ms, max %s ms\n",
              Decimal(latency->Median()).c_str(), Decimal(latency->P99()).c_str(),
              Decimal(latency->Max()).c_str());
  PrintFaults("tail", sightings);
  if (sightings.FaultCount() > 0) return {};
  return latency;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s LOG SETTINGS_INI TAIL_FILE\n", argv[0]);
    return 2;
  }
  const std::optional<ViewerRun> viewer = FollowInViewer(argv[1], argv[2]);
  if (!viewer) return 1;
  const std::optional<Latency> tail = FollowWithTail(argv[3]);
  if (tail && tail->Median() > 0 && tail->P99() > 0) {
    std::printf("ratio viewer/tail: median %s, p99 %s\n",
                Decimal(viewer->latency.Median() / tail->Median(), 2).c_str(),
                Decimal(viewer->latency.P99() / tail->P99(), 2).c_str());
  } else {
    std::printf("ratio viewer/tail: no valid tail figures\n");
  }
  return viewer->faultless ? 0 : 1;
}
