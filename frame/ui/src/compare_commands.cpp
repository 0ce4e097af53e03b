#include "frame/compare_commands.h"

#include "frame/frame_window.h"
#include "platform/ui.h"
#include "progress/status_dialog.h"
#include "viewer/document.h"
#include "viewer/lg_list_box.h"
#include "viewer/line_store.h"
#include "viewer/view_window.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <memory>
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
  LineNumber CurrentLine() const override { return viewer_ ? viewer_->CurrentLine() : 0; }
  LineCount Lines() const override { return viewer_ ? viewer_->LineTotal() : 0; }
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

class StatusProgress : public CompareProgress {
 public:
  explicit StatusProgress(QWidget* owner) : owner_(owner) {}

  void Open() override {
    if (!status_.Open(owner_)) return;
    status_.SetCaption("Lorvane - Comparing Files");
    status_.Update(0, "Comparing Original to All other Open Files");
  }
  void ShowPercent(int percent) override { status_.Update(percent, std::string()); }
  bool CancelRequested() override { return status_.PollCancel(); }
  void Close() override { status_.Close(); }

 private:
  QWidget* owner_;
  StatusDialog status_{StatusKind::Percent};
};

}  // namespace

void CompareViews(FrameWindow& frame, CompareMode mode) {
  std::vector<std::unique_ptr<FrameChild>> children;
  std::vector<CompareWindow*> windows;
  CompareWindow* reference = nullptr;
  QMdiSubWindow* active = frame.MdiArea().currentSubWindow();
  for (QMdiSubWindow* window : frame.OpenWindows()) {
    children.push_back(std::make_unique<FrameChild>(window));
    windows.push_back(children.back().get());
    if (window == active) reference = children.back().get();
  }
  StatusProgress progress(&frame);
  const CompareOutcome outcome = frame.LastComparison().Run(mode, windows, reference, progress);
  if (outcome.result == CompareResult::Cancelled) {
    // Stopping is the user's own choice, not an error.
    platform::ShowMessageBox({outcome.Message(), "Lorvane", platform::BoxIcon::Information,
                              platform::BoxButtons::Ok, platform::Beep::No});
    return;
  }
  // Lines of a file that changed under the comparison may differ, or agree, only by that.
  for (const auto& child : children) {
    const LineStore* store = child->Store();
    if (store != nullptr && store->ChangedSinceIndexed()) {
      platform::ErrorBox(ChangedWhileReadMessage(child->FileName()));
      return;
    }
  }
  // A difference, or none, is the answer the user asked for, not an error.
  if (outcome.result == CompareResult::Difference || outcome.result == CompareResult::NoDifference) {
    platform::ShowMessageBox({outcome.Message(), "Lorvane", platform::BoxIcon::Information,
                              platform::BoxButtons::Ok, platform::Beep::No});
    return;
  }
  platform::ErrorBox(outcome.Message());
}

}  // namespace lorvane
