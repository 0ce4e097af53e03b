// The viewer of a file that grows: appended lines are indexed and shown as they come,
// without a reload, and a followed viewer keeps the newest of them in view, as `tail -f`
// and `less +F` do. A log that is rotated or cut back is reopened by its name.
#include "viewer/lg_list_box.h"
#include "viewer/view_window.h"

#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace lorvane {

namespace {

constexpr const char* kFollowingNotice = "Following";

}  // namespace

void ViewWindow::SetFollowing(bool on) {
  EnsureSetUp();
  followLeft_ = false;
  if (on == following_) return;
  following_ = on;
  ShowStandingNotice();
  WatchFile();
  emit followingChanged(on);
  if (!on) return;
  // Following starts where End goes, the current line with it (once the index reaches it
  // when it still grows); later growth only scrolls, so that a selection made meanwhile stays.
  ShowLineWhenIndexed(kLastLine);
  // What the file gained since the last look is shown at once.
  ScheduleDiskLook();
}

void ViewWindow::ShowStandingNotice() {
  if (document_.Indexing()) return;  // the progress keeps the row meanwhile
  if (!reopenNotice_.empty()) {
    list_->SetStatusNotice(reopenNotice_);
  } else {
    list_->SetStatusNotice(following_ ? kFollowingNotice : "");
  }
}

bool ViewWindow::LinesInUse() {
  std::erase_if(readers_, [](const QPointer<Job>& reader) { return reader.isNull(); });
  return search_ != nullptr || !readers_.empty();
}

void ViewWindow::TakeInGrowth() {
  // Taking in a growth may index the last line again, which no worker may be reading:
  // a search, a comparison or a print of these lines is left to end first; the look after
  // it (or the next timed one) takes the growth in.
  if (document_.Indexing() || LinesInUse()) return;
  const LineNumber lastBefore = document_.Lines().LastLine();
  const LineCount count = document_.IndexAppended();
  // The last line may have grown along with the file: the filter matches it again.
  FilterLinesChanged(std::max(lastBefore, LineNumber{0}));
  list_->SetMaxLineExtent(document_.Lines().MaxLineExtent());
  list_->SetLineCount(count);
  if (document_.Indexing()) {
    // A long append goes on in the background, with its progress in the status row.
    StartIndexWatch();
    if (following_) ShowLineWhenIndexed(kLastLine);
  } else if (following_) {
    ShowFollowedEnd();
  }
  ShowStandingNotice();
  list_->ForceFullPaint();
  list_->Repaint();
}

void ViewWindow::ReopenFollowed(DiskChange change) {
  const std::string what = DiskChangeText(change);
  if (!LoadIntoView()) return;
  reopenNotice_ = what + ", reopened";
  ShowStandingNotice();
  WatchFile();
  ShowLineWhenIndexed(kLastLine);
}

void ViewWindow::ShowFollowedEnd() {
  const LineCount count = list_->ShownLineCount();
  if (count <= LineCount{0}) return;
  const LineNumber last = LineAfter(count) - LineCount{1};
  // The last line rests where End puts it: one row above the bottom one.
  const LineNumber top = std::max(LineNumber{0}, last - LineCount{std::max(0, list_->VisibleRows() - 2)});
  if (top == list_->TopLine()) return;
  followScrolling_ = true;
  list_->SetTopLine(top);
  followScrolling_ = false;
}

bool ViewWindow::LastLineInView() const {
  const LineCount count = list_->ShownLineCount();
  if (count <= LineCount{0}) return true;
  const LineNumber last = LineAfter(count) - LineCount{1};
  return list_->TopLine() + LineCount{list_->VisibleRows()} > last;
}

void ViewWindow::LeaveFollowIfScrolledAway() {
  if (!following_ || followScrolling_ || LastLineInView()) return;
  SetFollowing(false);
  followLeft_ = true;
}

bool ViewWindow::HandleFollowKey(int qtKey) {
  // The user's keys may take the view away from the end: looked at once they have acted.
  if (following_) QTimer::singleShot(0, this, &ViewWindow::LeaveFollowIfScrolledAway);
  if (qtKey == Qt::Key_End && followLeft_ && !following_) {
    // Follow mode comes back with the end; the key itself goes on to the list.
    SetFollowing(true);
  }
  return false;
}

}  // namespace lorvane
