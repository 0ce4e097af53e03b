#pragma once

#include "frame/compare.h"
#include "viewer/line_store.h"

#include <functional>
#include <string>
#include <vector>

namespace lorvane::testing {

// A viewer window whose lines come from a function, so it can be as long as a test needs.
class FakeWindow : public CompareWindow {
 public:
  using Text = std::function<std::string(LineNumber)>;
  FakeWindow(LineCount count, Text text, bool viewer = true)
      : count_(count), text_(std::move(text)), viewer_(viewer) {}
  explicit FakeWindow(std::vector<std::string> lines)
      : count_(static_cast<std::int64_t>(lines.size())),
        text_([lines](LineNumber n) { return lines[static_cast<std::size_t>(n.value())]; }) {}

  bool IsViewer() const override { return viewer_; }
  LineNumber CurrentLine() const override { return current; }
  LineCount Lines() const override { return count_; }
  std::string LineText(LineNumber line) const override {
    ++fetched;
    return line >= LineNumber{0} && line < LineAfter(count_) ? text_(line) : std::string();
  }
  void ShowNote(const std::string& text) override { note = text; }
  void SelectLine(LineNumber line) override {
    current = std::clamp(line, LineNumber{0}, std::max(LineAfter(count_) - LineCount{1}, LineNumber{0}));
    selected.push_back(line);
  }

  LineNumber current{0};
  std::string note = "(untouched)";
  std::vector<LineNumber> selected;
  mutable LineCount fetched;

 private:
  LineCount count_;
  Text text_;
  bool viewer_ = true;
};

// A window over a real line store; `byBytes` false hides the store, which leaves the
// comparison to the line texts.
class StoreWindow : public FakeWindow {
 public:
  StoreWindow(const LineStore& store, bool byBytes)
      : FakeWindow(store.Count(), [&store](LineNumber n) { return store.TextAt(n).value_or(""); }),
        store_(store),
        byBytes_(byBytes) {}
  const LineStore* Store() const override { return byBytes_ ? &store_ : nullptr; }

 private:
  const LineStore& store_;
  bool byBytes_;
};

// Records the status dialog's calls; asks to cancel at the given poll (0: never).
class FakeProgress : public CompareProgress {
 public:
  explicit FakeProgress(int cancelAtPoll = 0) : cancelAt_(cancelAtPoll) {}
  void Open() override { ++opened; }
  void ShowPercent(int percent) override { percents.push_back(percent); }
  bool CancelRequested() override { return ++polls == cancelAt_; }
  void Close() override { ++closed; }

  int opened = 0;
  int closed = 0;
  int polls = 0;
  std::vector<int> percents;

 private:
  int cancelAt_;
};

}  // namespace lorvane::testing
