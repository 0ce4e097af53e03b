// What the frame opens by itself: the command-line file, the recent files of the File
// menu and files dropped onto the frame.

#include "frame/frame_window.h"

#include "frame/archive_commands.h"
#include "platform/ui.h"
#include "viewer/file_dialogs.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace lorvane {
namespace {

const std::string& RecentEntry(const Settings& settings, int n) {
  switch (n) {
    case 1: return settings.file1;
    case 2: return settings.file2;
    default: return settings.file3;
  }
}

bool IsSwitch(const QString& argument, const char* lower, const char* upper) {
  return argument == QLatin1String(lower) || argument == QLatin1String(upper);
}

}  // namespace

// Files the frame opens by name, not through the open dialog: the command line, the recent
// files and dropped files. Archives and MS-Compress files meet the archive check first.
bool FrameWindow::OpenNamedFile(const std::string& path) {
  if (CheckArchiveOnOpen(path)) return true;
  return OpenWindow(WindowKind::TextFile, path);
}

void FrameWindow::AppendStartUpRecentFiles() {
  for (int n = 1; n <= 3; ++n) {
    const std::string& path = RecentEntry(settings_, n);
    if (path.empty()) continue;
    const int command = CommandNumber(Command::RecentFile1) + n - 1;
    auto* action = new QAction(QString("&%1. ").arg(n) + QString::fromStdString(path), fileMenu_);
    action->setObjectName(QString("cmd_%1").arg(command));
    action->setData(command);
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    fileMenu_->addAction(action);
    actions_.emplace(command, action);
  }
}

void FrameWindow::UpdateRecentFiles() {
  for (int n = 3; n >= 1; --n) {
    const std::string& path = RecentEntry(settings_, n);
    if (path.empty()) continue;
    store_.Write("File" + std::to_string(n), path);
    const int command = CommandNumber(Command::RecentFile1) + n - 1;
    const int position = kRecentFileBase + n;
    QList<QAction*> items = fileMenu_->actions();
    if (position < items.size()) {
      QAction* old = items[position];
      fileMenu_->removeAction(old);
      for (auto it = actions_.begin(); it != actions_.end();) {
        it = it->second == old ? actions_.erase(it) : std::next(it);
      }
      old->deleteLater();
    }
    auto* action = new QAction(QString("&%1.").arg(n) + QString::fromStdString(path), fileMenu_);
    action->setObjectName(QString("cmd_%1").arg(command));
    action->setData(command);
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    items = fileMenu_->actions();
    fileMenu_->insertAction(position < items.size() ? items[position] : nullptr, action);
    actions_.emplace(command, action);
  }
}

void FrameWindow::OpenRecentFile(int index) {
  const std::string path = RecentEntry(settings_, index);
  if (path.empty()) return;
  OpenNamedFile(path);
}

void FrameWindow::StartUpAction(const QStringList& arguments) {
  if (arguments.isEmpty()) {
    if (!settings_.startUpScreen) return;
    const std::string chosen = ChooseFile(FileDialogKind::OpenFile, std::string(), store_, this);
    if (chosen.empty() || chosen == "*") return;
    OpenNamedFile(chosen);
    return;
  }
  // The disk-search and compare switches start features this build does not have yet; say
  // so instead of taking the switch for a file name.
  for (const QString& argument : arguments) {
    if (IsSwitch(argument, "\\ff", "\\FF")) {
      std::fprintf(stderr, "lorvane: the disk file search (\\ff) is not available in this build\n");
      return;
    }
  }
  const QString& last = arguments.last();
  if (IsSwitch(last, "\\wf", "\\WF") || IsSwitch(last, "\\c", "\\C")) {
    std::fprintf(stderr, "lorvane: %s is not available in this build\n", qPrintable(last));
    return;
  }
  OpenNamedFile(last.toStdString());
}

void FrameWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void FrameWindow::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) paths.append(url.toLocalFile());
  }
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  OpenFiles(paths);
}

void FrameWindow::OpenFiles(const QStringList& paths) {
  if (minimised_) {
    showNormal();
    minimised_ = false;
  }
  const int count = static_cast<int>(
      std::min<qsizetype>(paths.size(), std::numeric_limits<std::int16_t>::max()));
  if (count > settings_.maxViews &&
      platform::ErrorQuestionBox(
          "You have dragged more files than Lorvane can display at once. "
          "Do you want to temporarily increase the Lorvane maximum file limit?")) {
    // In memory only: the preferences keep the stored limit.
    settings_.maxViews = static_cast<std::int16_t>(count);
  }
  for (int i = 0; i < count && i + 1 <= settings_.maxViews; ++i) {
    OpenNamedFile(paths[i].toStdString());
  }
}

}  // namespace lorvane
