// What the frame opens by itself: the command-line file, the recent files of the File
// menu and files dropped onto the frame.

#include "frame/frame_window.h"
#include "viewer/view_window.h"

#include "frame/archive_commands.h"
#include "frame/disk_search_commands.h"
#include "frame/startup_dialog.h"
#include "platform/ui.h"
#include "viewer/file_dialogs.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>

namespace lorvane {
namespace {

const std::string& RecentEntry(const Settings& settings, int n) {
  switch (n) {
    case 1: return settings.file1;
    case 2: return settings.file2;
    default: return settings.file3;
  }
}

// Each switch in its two old forms, and in a long form that needs no backslash in a shell.
bool IsSwitch(const QString& argument, const char* lower, const char* upper, const char* longForm) {
  return argument == QLatin1String(lower) || argument == QLatin1String(upper) ||
         argument == QLatin1String(longForm);
}

bool IsFileSearchSwitch(const QString& argument) {
  return IsSwitch(argument, "\\ff", "\\FF", "--find-files");
}
bool IsWordSearchSwitch(const QString& argument) {
  return IsSwitch(argument, "\\wf", "\\WF", "--find-words");
}
bool IsCompareSwitch(const QString& argument) {
  return IsSwitch(argument, "\\c", "\\C", "--compare");
}
bool IsFollowSwitch(const QString& argument) { return argument == QLatin1String("--follow"); }

}  // namespace

// Files the frame opens by name, not through the open dialog: the command line, the recent
// files and dropped files. Archives and MS-Compress files meet the archive check first.
bool FrameWindow::OpenNamedFile(const std::string& path) {
  if (CheckArchiveOnOpen(*this, path)) return true;
  return OpenFileWindow(path);
}

QAction* FrameWindow::MakeRecentFileAction(int n, const QString& text) {
  const auto command = static_cast<Command>(CommandNumber(Command::RecentFile1) + n - 1);
  auto* action = new QAction(text, fileMenu_);
  action->setObjectName(QString("cmd_%1").arg(CommandNumber(command)));
  action->setData(CommandNumber(command));
  connect(action, &QAction::triggered, this, [this, n] { OpenRecentFile(n); });
  actions_.push_back({command, action, nullptr, false});
  return action;
}

void FrameWindow::AppendStartUpRecentFiles() {
  for (int n = 1; n <= 3; ++n) {
    const std::string& path = RecentEntry(settings_, n);
    if (path.empty()) continue;
    fileMenu_->addAction(MakeRecentFileAction(n, QString("&%1. ").arg(n) + QString::fromStdString(path)));
  }
}

void FrameWindow::UpdateRecentFiles() {
  for (int n = 3; n >= 1; --n) {
    const std::string& path = RecentEntry(settings_, n);
    if (path.empty()) continue;
    store_.Write("File" + std::to_string(n), path);
    const int position = kRecentFileBase + n;
    QList<QAction*> items = fileMenu_->actions();
    if (position < items.size()) {
      QAction* old = items[position];
      fileMenu_->removeAction(old);
      std::erase_if(actions_, [old](const CommandEntry& entry) { return entry.action == old; });
      old->deleteLater();
    }
    QAction* action = MakeRecentFileAction(n, QString("&%1.").arg(n) + QString::fromStdString(path));
    items = fileMenu_->actions();
    fileMenu_->insertAction(position < items.size() ? items[position] : nullptr, action);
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
    std::string fileToOpen = ChooseFileToOpen(" - Press <Cancel> for Startup Options", store_,
                                              services_.Viewers().globals, archiveCheck_, this);
    if (fileToOpen == "*") return;
    if (!fileToOpen.empty()) {
      // The open dialog has already offered an archive to the archive check: asking the
      // same question a second time would only repeat it.
      OpenFileWindow(fileToOpen);
      return;
    }
    StartupDialog dialog(settings_, startupSearch_, this);
    dialog.exec();
    if (dialog.CloseRequested()) {
      close();
      return;
    }
    fileToOpen = dialog.FileToOpen();
    if (!fileToOpen.empty()) OpenNamedFile(fileToOpen);
    return;
  }

  // A disk search switch anywhere, or the word search as the last argument, starts that
  // search and nothing else.
  std::optional<StartupSearch> search;
  if (std::any_of(arguments.begin(), arguments.end(), IsFileSearchSwitch)) {
    search = StartupSearch::Files;
  } else if (IsWordSearchSwitch(arguments.last())) {
    search = StartupSearch::Words;
  }
  if (search) {
    const StartupDiskSearch& run = startupSearch_;
    if (!run) {
      std::fprintf(stderr, "lorvane: the disk %s search is not available in this build\n",
                   *search == StartupSearch::Files ? "file" : "word");
      return;
    }
    const std::string chosen = run(this, *search);
    if (chosen.empty()) {
      close();
      return;
    }
    OpenSearchHit(*this, chosen);
    return;
  }

  // Every other argument is a file to open, in order and as a drop of that many files
  // would be (a shell user who names several files expects to see them all); a compare
  // switch compares them afterwards. Names are made absolute, as dropped ones are, so the
  // recent-file list holds names that work from any directory.
  QStringList files;
  for (const QString& argument : arguments) {
    if (IsCompareSwitch(argument) || IsWordSearchSwitch(argument) || IsFollowSwitch(argument)) continue;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(argument.toStdString(), error);
    files.append(error ? argument : QString::fromStdString(absolute.lexically_normal().string()));
  }
  if (!files.isEmpty()) OpenFiles(files, FileSource::CommandLine);
  if (std::any_of(arguments.begin(), arguments.end(), IsFollowSwitch)) {
    // Every file named is followed from its end.
    if (files.isEmpty()) std::fprintf(stderr, "lorvane: --follow needs a FILE to follow\n");
    ForEachViewer([&files](ViewWindow& viewer) {
      if (files.contains(QString::fromStdString(viewer.FileName()))) viewer.SetFollowing(true);
    });
  }
  if (IsCompareSwitch(arguments.last())) {
    // The first file named is the reference, as it is for --compare-lines.
    const QList<QMdiSubWindow*> windows = OpenWindows();
    if (!windows.isEmpty()) mdi_->setActiveSubWindow(windows.front());
    RunCommand(Command::CompareAllViews);
  }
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

void FrameWindow::OpenFiles(const QStringList& paths, FileSource source) {
  if (minimised_) {
    showNormal();
    minimised_ = false;
  }
  const int count = static_cast<int>(
      std::min<qsizetype>(paths.size(), std::numeric_limits<std::int16_t>::max()));
  if (count > settings_.maxViews &&
      platform::ErrorQuestionBox(
          std::string(source == FileSource::Dropped ? "You have dragged" : "You have named") +
          " more files than Lorvane can display at once. "
          "Do you want to temporarily increase the Lorvane maximum file limit?")) {
    // In memory only: the preferences keep the stored limit.
    settings_.maxViews = static_cast<std::int16_t>(count);
  }
  for (int i = 0; i < count && i + 1 <= settings_.maxViews; ++i) {
    OpenNamedFile(paths[i].toStdString());
  }
}

}  // namespace lorvane
