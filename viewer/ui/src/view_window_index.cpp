// The viewer while the index of a large file grows in the background: the lines indexed so
// far are shown and grow with it, the status row tells how far it is, End and Go To Line
// past them wait for it, and Esc stops it. A timer looks at the document: the event loop
// keeps running all along.
#include "platform/ui.h"
#include "viewer/lg_list_box.h"
#include "viewer/view_window.h"

#include <QTimer>

#include <cstdio>

namespace lorvane {

namespace {

// How often the window takes in what the index published: often enough to look live.
constexpr int kIndexLookMilliseconds = 100;

}  // namespace

void ViewWindow::StartIndexWatch() {
  if (indexTimer_ == nullptr) {
    indexTimer_ = new QTimer(this);
    indexTimer_->setInterval(kIndexLookMilliseconds);
    connect(indexTimer_, &QTimer::timeout, this, &ViewWindow::FollowIndex);
  }
  ShowIndexProgress();
  indexTimer_->start();
  emit indexingChanged();
}

void ViewWindow::ShowIndexProgress() {
  const int percent = document_.IndexPercent();
  char title[48];
  std::snprintf(title, sizeof title, "Reading file: %3d%% complete", percent);
  setWindowTitle(QString::fromLatin1(title));
  list_->SetStatusNotice("Indexing " + std::to_string(percent) + " %");
}

void ViewWindow::FollowIndex() {
  const LineStore& store = document_.Lines();
  if (std::optional<LoadResult> result = document_.TakeIndexResult()) {
    EndIndexing(*result);
    return;
  }
  const LineCount count = store.Count();
  if (count != list_->ShownLineCount()) {
    const LineNumber firstNew = LineAfter(list_->ShownLineCount());
    list_->SetMaxLineExtent(store.MaxLineExtent());
    list_->SetLineCount(count);
    FilterLinesChanged(firstNew);
  }
  if (awaited_ && *awaited_ != kLastLine && *awaited_ < LineAfter(count)) ShowLineWhenIndexed(*std::exchange(awaited_, std::nullopt));
  ShowIndexProgress();
  list_->Repaint();
}

void ViewWindow::EndIndexing(const LoadResult& result) {
  if (indexTimer_ != nullptr) indexTimer_->stop();
  const LineStore& store = document_.Lines();
  const LineNumber firstNew = LineAfter(list_->ShownLineCount());
  list_->SetMaxLineExtent(result.maxLineExtent);
  list_->SetLineCount(store.Count());
  FilterLinesChanged(firstNew);
  setWindowTitle(shownName_);
  ShowStandingNotice();
  if (std::optional<LineNumber> line = std::exchange(awaited_, std::nullopt)) ShowLineWhenIndexed(*line);
  if (following_) ShowFollowedEnd();
  emit indexingChanged();
  // What the file gained while it was indexed is taken in now.
  ScheduleDiskLook();
  list_->ForceFullPaint();
  list_->Repaint();
  if (result.error == LoadError::Changed) {
    // As a load that found the change before it returned: what was read stays shown.
    const std::optional<DiskStamp>& stamp = document_.LoadedStamp();
    DiskChange change = stamp ? CompareWithDisk(*stamp, StampOnDisk(document_.Path())) : DiskChange::Rewritten;
    if (change == DiskChange::None) change = DiskChange::Rewritten;
    list_->SetStatusNotice(DiskChangeText(change));
    platform::ErrorBox(LoadErrorMessage(result, document_.Path()));
  } else if (!result.Ok()) {
    platform::ErrorBox(LoadErrorMessage(result, document_.Path()));
  }
}

void ViewWindow::ShowLineWhenIndexed(LineNumber line) {
  EnsureSetUp();
  // An index that ended since the window last looked is taken in first, so that its last
  // lines count as reached.
  if (!document_.Indexing() && indexTimer_ != nullptr && indexTimer_->isActive()) FollowIndex();
  const bool reached = line == kLastLine ? !document_.Indexing() : line < LineAfter(list_->ShownLineCount()) ||
                                                                    !document_.Indexing();
  if (!reached) {
    // The progress stays in view until the line is there.
    awaited_ = line;
    return;
  }
  if (line == kLastLine) {
    list_->KeyDown(Qt::Key_End);
    return;
  }
  list_->SetCurrentLine(line, Selection::Drop);
  list_->SetTopLine(line);
}

void ViewWindow::StopIndexing() {
  EnsureSetUp();
  if (!document_.Indexing()) return;
  document_.StopIndexing();
  FollowIndex();
}

bool ViewWindow::HandleIndexKey(int qtKey) {
  // An index that ended a moment ago: its last lines are taken in before the key acts.
  if (!document_.Indexing() && indexTimer_ != nullptr && indexTimer_->isActive()) FollowIndex();
  if (!document_.Indexing()) return false;
  if (qtKey == Qt::Key_Escape) {
    StopIndexing();
    return true;
  }
  if (qtKey == Qt::Key_End) {
    ShowLineWhenIndexed(kLastLine);
    return true;
  }
  return false;
}

}  // namespace lorvane
