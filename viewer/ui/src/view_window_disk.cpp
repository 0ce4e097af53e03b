// The viewer's watch over its file on disk and over unsaved hex edits: lines are read from
// the file when they are shown, so a file that changed since it was loaded must be noticed,
// and a rebuild must never drop edits without asking.
#include "platform/ui.h"
#include "settings/settings.h"
#include "viewer/lg_list_box.h"
#include "viewer/view_window.h"

#include <QApplication>
#include <QEvent>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <filesystem>

namespace lorvane {

namespace {

// How often an open viewer looks at its file: a stat call, cheap enough for many viewers.
// Where the file system tells of writes (a local disk), the look comes at once instead.
constexpr int kDiskCheckMilliseconds = 2000;
// How long a told write waits for the writes that follow it, to be taken in with them.
constexpr int kLookSoonMilliseconds = 5;

}  // namespace

void ViewWindow::StartDiskWatch() {
  list_->installEventFilter(this);
  diskTimer_ = new QTimer(this);
  diskTimer_->setInterval(kDiskCheckMilliseconds);
  connect(diskTimer_, &QTimer::timeout, this, &ViewWindow::CheckDisk);
  diskTimer_->start();
  lookSoon_ = new QTimer(this);
  lookSoon_->setSingleShot(true);
  lookSoon_->setInterval(kLookSoonMilliseconds);
  connect(lookSoon_, &QTimer::timeout, this, &ViewWindow::CheckDisk);
  watcher_ = new QFileSystemWatcher(this);
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, &ViewWindow::ScheduleDiskLook);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &ViewWindow::ScheduleDiskLook);
  WatchFile();
}

void ViewWindow::ScheduleDiskLook() {
  // The first write of a burst starts the wait; the rest are taken in with it.
  if (lookSoon_ != nullptr && !lookSoon_->isActive()) lookSoon_->start();
}

void ViewWindow::WatchFile() {
  if (watcher_ == nullptr) return;
  // The watch goes with the file when it is removed or renamed: the name is watched anew
  // once it leads to a file again. Meanwhile a followed viewer watches the directory, to
  // see the new file of a rotated log as soon as it is made.
  const QString path = QString::fromStdString(document_.Path());
  const QString directory = QString::fromStdString(std::filesystem::path(document_.Path()).parent_path().string());
  const bool present = StampOnDisk(document_.Path()).has_value();
  if (present && !watcher_->files().contains(path)) watcher_->addPath(path);
  const bool watchDirectory = following_ && !present;
  if (watchDirectory && !watcher_->directories().contains(directory)) watcher_->addPath(directory);
  if (!watchDirectory && watcher_->directories().contains(directory)) watcher_->removePath(directory);
}

bool ViewWindow::eventFilter(QObject* watched, QEvent* event) {
  // Coming back to a viewer is when a change made elsewhere matters; the look happens
  // after the focus change is complete, since it may ask a question.
  if (watched == list_ && event->type() == QEvent::FocusIn) {
    QTimer::singleShot(0, this, &ViewWindow::CheckDisk);
  }
  // A followed viewer made smaller still shows its last line, once the rows are counted anew.
  if (watched == list_ && event->type() == QEvent::Resize && following_) {
    QTimer::singleShot(0, this, &ViewWindow::ShowFollowedEnd);
  }
  if (watched == list_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier &&
      (HandleFollowKey(static_cast<QKeyEvent*>(event)->key()) ||
       HandleIndexKey(static_cast<QKeyEvent*>(event)->key()))) {
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

DiskChange ViewWindow::ChangeOnDisk() const {
  if (!loaded_ || !document_.LoadedStamp()) return DiskChange::None;
  return CompareWithDisk(*document_.LoadedStamp(), StampOnDisk(document_.Path()));
}

void ViewWindow::AcceptDiskState() {
  document_.RestampFromDisk();
  offered_ = false;
  ShowStandingNotice();
}

bool ViewWindow::IsCurrentViewer() const {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
    return sub->mdiArea() != nullptr && sub->mdiArea()->currentSubWindow() == sub;
  }
  return isVisible();
}

void ViewWindow::CheckDisk() {
  if (closed_ || !loaded_ || !document_.LoadedStamp()) return;
  WatchFile();
  const DiskChange change = document_.ChangeOnDisk();
  // Appended lines are simply shown: a log that grows is no change to ask about.
  if (change == DiskChange::Grew) {
    TakeInGrowth();
    return;
  }
  // A followed log that was rotated or cut back is taken up anew, unless that would drop
  // unsaved edits: then the offer below asks.
  if (following_ && change != DiskChange::None && change != DiskChange::Removed && !HasUnsavedEdits()) {
    ReopenFollowed(change);
    return;
  }
  if (change == DiskChange::None) {
    ShowStandingNotice();
    return;
  }
  const std::optional<DiskStamp> now = StampOnDisk(document_.Path());
  reopenNotice_.clear();
  list_->SetStatusNotice(DiskChangeText(change));
  // A removed file has nothing to reload; the status row says what happened.
  if (change == DiskChange::Removed) return;
  if (offering_ || (offered_ && offeredFor_ == now) || !IsCurrentViewer()) return;
  // Never over another question or dialog: the offer waits for the next look.
  if (QApplication::activeModalWidget() != nullptr) return;
  OfferReload(change, now);
}

void ViewWindow::OfferReload(DiskChange change, const std::optional<DiskStamp>& now) {
  offering_ = true;
  offered_ = true;
  offeredFor_ = now;
  QPointer<ViewWindow> self(this);
  const bool reload = platform::QuestionBox(DiskChangeText(change) + ": " + document_.Path() +
                                            "\nDo you want to reload it?");
  // The question runs an event loop of its own, in which this window may have closed.
  if (!self || closed_) return;
  offering_ = false;
  if (reload) ReloadFromDisk();
}

void ViewWindow::ReloadFromDisk() { Reload(settings_.viewType == ViewMode::Hex); }

void ViewWindow::Rebuild() {
  EnsureSetUp();
  if (HasUnsavedEdits()) {
    // The options behind these rebuilds do not touch hex lines: the edits stay.
    if (ShownMode() == ViewMode::Hex && settings_.viewType == ViewMode::Hex &&
        ChangeOnDisk() == DiskChange::None) {
      return;
    }
    if (!MayDropHexEdits()) return;
  }
  LoadIntoView();
}

bool ViewWindow::MayDropHexEdits() {
  if (!HasUnsavedEdits()) return true;
  switch (platform::QuestionCancelBox(
      "File in Hex View Mode has been modified, do you want to save the changes?")) {
    case platform::BoxAnswer::Yes:
      SaveHexChanges();
      // A save that failed or was cancelled leaves the edits, and the rebuild waits.
      return !HasUnsavedEdits();
    case platform::BoxAnswer::No:
      return true;
    default:
      return false;
  }
}

}  // namespace lorvane
