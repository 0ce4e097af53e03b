// Times Compare All Views on two files already open in viewers: the files are loaded
// first (not timed with the comparison), then compared from line 1 in one mode.
//   compare_bench ascii|raw|text|hex FILE_A FILE_B
// Prints one line of key=value pairs: load_seconds, compare_seconds, result, line,
// lines, other_line (where the second window was left), polls and max_poll_gap_ms (the
// longest stretch without a chance to press Cancel).

#include "frame/compare.h"
#include "viewer/document.h"
#include "viewer/line_store.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Loads two files into line stores in the chosen view mode, then times a from-start comparison
// over them, with the load kept out of the comparison's time. StoreWindow stands in for a viewer
// window over a loaded store, serving its lines and recording the line the comparison selects.
// TimedProgress never cancels but measures the longest gap between cancel polls, from Open to
// Close. The results, including where the second window was left, print as one line of key=value
// pairs.
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

class StoreWindow : public lorvane::CompareWindow {
 public:
  explicit StoreWindow(const lorvane::LineStore& store) : store_(store) {}
  bool IsViewer() const override { return true; }
  lorvane::LineNumber CurrentLine() const override { return current_; }
  lorvane::LineCount Lines() const override { return store_.Count(); }
  std::string LineText(lorvane::LineNumber line) const override {
    return store_.TextAt(line).value_or(std::string());
  }
  void ShowNote(const std::string&) override {}
  void SelectLine(lorvane::LineNumber line) override { current_ = line; }
  const lorvane::LineStore* Store() const override { return &store_; }

 private:
  const lorvane::LineStore& store_;
  // Starts at 0 and changes only through SelectLine, so other_line reports where the comparison
  // left this window.
  lorvane::LineNumber current_{0};
};

class TimedProgress : public lorvane::CompareProgress {
 public:
  void Open() override { last_ = Clock::now(); }
  void ShowPercent(int) override {}
  bool CancelRequested() override {
    const Clock::time_point now = Clock::now();
    // The gap since the previous poll (or since Open, for the first poll) is kept when it is the
    // longest so far; polls 3 ms and then 12 ms apart leave maxGap at 12 ms.
    maxGap = std::max(maxGap, now - last_);
    last_ = now;
    ++polls;
    return false;
  }
  void Close() override {
    // The stretch after the last poll counts too, so a comparison that stops polling near its end
    // still shows that wait.
    maxGap = std::max(maxGap, Clock::now() - last_);
  }

  Clock::duration maxGap{};
  long polls = 0;

 private:
  Clock::time_point last_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: compare_bench ascii|raw|text|hex FILE_A FILE_B\n");
    return 2;
  }
  lorvane::LineBuildOptions options;
  const std::string mode = argv[1];
  // Any mode word other than raw, text or hex, a misspelling included, falls back to Ascii.
  options.mode = mode == "raw"    ? lorvane::ViewMode::RawAscii
                 : mode == "text" ? lorvane::ViewMode::TextOnly
                 : mode == "hex"  ? lorvane::ViewMode::Hex
                                  : lorvane::ViewMode::Ascii;
  lorvane::LineStore a, b;
  const Clock::time_point loadStart = Clock::now();
  // Both stores load before compareStart is taken, so load time never reaches compare_seconds; if
  // the first load fails, the second is not attempted.
  if (!lorvane::LoadDocument(argv[2], options, a).Ok() || !lorvane::LoadDocument(argv[3], options, b).Ok()) {
    std::fprintf(stderr, "compare_bench: cannot load the files\n");
    return 1;
  }
  const Clock::time_point compareStart = Clock::now();
  StoreWindow wa(a), wb(b);
  TimedProgress progress;
  lorvane::Comparison comparison;
  const lorvane::CompareOutcome outcome =
      comparison.Run(lorvane::CompareMode::FromStart, {&wa, &wb}, &wa, progress);
  const Clock::time_point end = Clock::now();
  // Any outcome other than Difference or NoDifference prints as "other".
  const char* result = outcome.result == lorvane::CompareResult::Difference ? "difference"
                       : outcome.result == lorvane::CompareResult::NoDifference ? "none"
                                                                                 : "other";
  // The lines field reports only the first file's count.
  std::printf(
      "load_seconds=%.3f compare_seconds=%.3f result=%s line=%lld lines=%lld other_line=%lld "
      "polls=%ld max_poll_gap_ms=%.1f\n",
      Seconds(compareStart - loadStart), Seconds(end - compareStart), result,
      static_cast<long long>(lorvane::ShownNumber(outcome.line)),
      static_cast<long long>(a.Count().value()),
      static_cast<long long>(lorvane::ShownNumber(wb.CurrentLine())), progress.polls,
      Seconds(progress.maxGap) * 1000.0);
  return 0;
}
