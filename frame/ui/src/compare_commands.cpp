#include "frame/compare_commands.h"

#include "frame/frame_window.h"
#include "platform/ui.h"
#include "progress/job.h"
#include "viewer/document.h"
#include "viewer/lg_list_box.h"
#include "viewer/line_store.h"
#include "viewer/view_window.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lorvane {
namespace {

// A window of the frame, reached through its viewer's methods.
class FrameChild : public CompareWindow {
 public:
  explicit FrameChild(QMdiSubWindow* window)
      : window_(window), viewer_(qobject_cast<ViewWindow*>(window->widget())) {}

  [[nodiscard]] QMdiSubWindow* Window() const { return window_; }

  bool IsViewer() const override { return viewer_ != nullptr; }
  LineNumber CurrentLine() const override {
    return viewer_ ? viewer_->CurrentLine() : LineNumber{0};
  }
  LineCount Lines() const override { return viewer_ ? viewer_->LineTotal() : LineCount{0}; }
  std::string LineText(LineNumber line) const override {
    return viewer_ ? viewer_->LineText(line) : std::string();
  }
  void ShowNote(const std::string& note) override {
    if (viewer_) viewer_->ShowStatusText(note);
  }
  void SelectLine(LineNumber line) override {
    if (viewer_) viewer_->SelectLine(line);
  }
  [[nodiscard]] std::string FileName() const { return viewer_ ? viewer_->FileName() : std::string(); }
  const LineStore* Store() const override {
    if (!viewer_) return nullptr;
    const LineStore& lines = viewer_->Lines();
    // Only when the list shows exactly the store's lines.
    return viewer_->List().ShownLineCount() == lines.Count() ? &lines : nullptr;
  }

 private:
  QPointer<QMdiSubWindow> window_;
  QPointer<ViewWindow> viewer_;
};

// A viewer as the comparison's worker sees it: what it showed when the comparison began,
// read through the viewer's lines (by position, so from any thread), while its note and
// selection go to the viewer on the GUI thread in the order the comparison set them.
class WorkerChild : public CompareWindow {
 public:
  explicit WorkerChild(QMdiSubWindow* window) : viewer_(qobject_cast<ViewWindow*>(window->widget())) {
    if (viewer_ == nullptr) return;
    lines_ = &viewer_->Lines();
    shown_ = viewer_->LineTotal();
    current_ = viewer_->CurrentLine();
    name_ = viewer_->FileName();
  }

  void SetContext(JobContext* work) { work_ = work; }
  [[nodiscard]] ViewWindow* Viewer() const { return viewer_; }
  [[nodiscard]] const std::string& FileName() const { return name_; }

  bool IsViewer() const override { return lines_ != nullptr; }
  LineNumber CurrentLine() const override { return current_; }
  LineCount Lines() const override { return shown_; }
  std::string LineText(LineNumber line) const override {
    if (lines_ == nullptr || line < LineNumber{0} || line >= LineAfter(shown_)) return {};
    return lines_->TextAt(line).value_or(std::string());
  }
  void ShowNote(const std::string& note) override {
    Hand([note](ViewWindow& viewer) { viewer.ShowStatusText(note); });
  }
  void SelectLine(LineNumber line) override {
    // As the list takes it: before the first line is the first, past the end the last line.
    const LineNumber last = std::max(LineAfter(shown_) - LineCount{1}, LineNumber{0});
    current_ = std::clamp(line, LineNumber{0}, last);
    Hand([line](ViewWindow& viewer) { viewer.SelectLine(line); });
  }
  const LineStore* Store() const override {
    // Only when the list shows exactly the store's lines.
    return lines_ != nullptr && shown_ == lines_->Count() ? lines_ : nullptr;
  }

 private:
  void Hand(std::function<void(ViewWindow&)> change) {
    if (work_ == nullptr) return;
    work_->Deliver([viewer = viewer_, change = std::move(change)] {
      if (viewer) change(*viewer);
    });
  }

  QPointer<ViewWindow> viewer_;
  const LineStore* lines_ = nullptr;
  LineCount shown_;
  LineNumber current_;
  std::string name_;
  JobContext* work_ = nullptr;
};

// The status dialog is the job's; the comparison only reports to it and asks it.
class JobProgress : public CompareProgress {
 public:
  explicit JobProgress(JobContext& work) : work_(work) {}
  void Open() override {}
  void ShowPercent(int percent) override { work_.Progress(percent, std::string()); }
  bool CancelRequested() override { return work_.StopRequested(); }
  void Close() override {}

 private:
  JobContext& work_;
};

// For the comparisons that end before they start (too few viewers, an image in front).
class NoProgress : public CompareProgress {
 public:
  void Open() override {}
  void ShowPercent(int) override {}
  bool CancelRequested() override { return false; }
  void Close() override {}
};

constexpr const char* kCompareJob = "compareJob";

void ShowOutcome(const CompareOutcome& outcome, const std::vector<std::string>& changedFiles) {
  if (outcome.result == CompareResult::Cancelled) {
    // Stopping is the user's own choice, not an error.
    platform::ShowMessageBox({outcome.Message(), "Lorvane", platform::BoxIcon::Information,
                              platform::BoxButtons::Ok, platform::Beep::No});
    return;
  }
  // Lines of a file that changed under the comparison may differ, or agree, only by that.
  if (!changedFiles.empty()) {
    platform::ErrorBox(ChangedWhileReadMessage(changedFiles.front()));
    return;
  }
  // A difference, or none, is the answer the user asked for, not an error.
  if (outcome.result == CompareResult::Difference || outcome.result == CompareResult::NoDifference) {
    platform::ShowMessageBox({outcome.Message(), "Lorvane", platform::BoxIcon::Information,
                              platform::BoxButtons::Ok, platform::Beep::No});
    return;
  }
  platform::ErrorBox(outcome.Message());
}

}  // namespace

bool Comparing(const FrameWindow& frame) {
  const auto* job = frame.findChild<Job*>(kCompareJob, Qt::FindDirectChildrenOnly);
  return job != nullptr && job->Running();
}

void CompareViews(FrameWindow& frame, CompareMode mode) {
  if (Comparing(frame)) return;
  QMdiSubWindow* active = frame.MdiArea().currentSubWindow();
  int viewers = 0;
  bool referenceIsViewer = false;
  for (QMdiSubWindow* window : frame.OpenWindows()) {
    if (qobject_cast<ViewWindow*>(window->widget()) == nullptr) continue;
    ++viewers;
    if (window == active) referenceIsViewer = true;
  }
  if (viewers < 2 || !referenceIsViewer) {
    // Nothing to walk: the comparison says why at once, as it always has.
    std::vector<std::unique_ptr<FrameChild>> children;
    std::vector<CompareWindow*> windows;
    CompareWindow* reference = nullptr;
    for (QMdiSubWindow* window : frame.OpenWindows()) {
      children.push_back(std::make_unique<FrameChild>(window));
      windows.push_back(children.back().get());
      if (window == active) reference = children.back().get();
    }
    NoProgress none;
    ShowOutcome(frame.LastComparison().Run(mode, windows, reference, none), {});
    return;
  }

  // The worker gets what the windows show now; it holds nothing of the frame's but the
  // viewers' lines, and every viewer stops the job before those go away.
  auto children = std::make_shared<std::vector<std::unique_ptr<WorkerChild>>>();
  std::size_t referenceIndex = 0;
  for (QMdiSubWindow* window : frame.OpenWindows()) {
    if (window == active) referenceIndex = children->size();
    children->push_back(std::make_unique<WorkerChild>(window));
  }
  auto* job = new Job(&frame);
  job->setObjectName(kCompareJob);
  job->ShowStatus(StatusKind::Percent, "Lorvane - Comparing Files", "Comparing Original to All other Open Files");
  for (const auto& child : *children) {
    if (child->Viewer() != nullptr) child->Viewer()->ReadBy(job);
  }
  auto result = std::make_shared<std::optional<CompareOutcome>>();
  QPointer<FrameWindow> owner = &frame;
  QPointer<QMdiSubWindow> front = active;
  QObject::connect(job, &Job::finished, &frame, [job, owner, front, result, children] {
    job->deleteLater();
    if (!*result || !owner) return;
    // The status dialog took the activation while it stood: the reference gets it back.
    if (front) owner->MdiArea().setActiveSubWindow(front);
    std::vector<std::string> changed;
    for (const auto& child : *children) {
      const LineStore* store = child->Viewer() != nullptr ? child->Store() : nullptr;
      if (store != nullptr && store->ChangedSinceIndexed()) changed.push_back(child->FileName());
    }
    ShowOutcome(**result, changed);
  });
  job->Start([mode, children, referenceIndex, comparison = frame.LastComparison(), result, owner](JobContext& work) mutable {
    std::vector<CompareWindow*> windows;
    for (const auto& child : *children) {
      child->SetContext(&work);
      windows.push_back(child.get());
    }
    JobProgress progress(work);
    CompareOutcome outcome = comparison.Run(mode, windows, (*children)[referenceIndex].get(), progress);
    for (const auto& child : *children) child->SetContext(nullptr);
    // Continue Compare goes on from where this one stopped.
    work.Deliver([owner, comparison, result, outcome = std::move(outcome)]() mutable {
      if (owner) owner->LastComparison() = comparison;
      *result = std::move(outcome);
    });
  });
}

}  // namespace lorvane
