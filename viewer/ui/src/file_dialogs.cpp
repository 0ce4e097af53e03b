#include "viewer/file_dialogs.h"

#include "settings/settings.h"
#include "viewer/view_globals.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>

#include <algorithm>

#include <filesystem>

namespace lorvane {

namespace {

std::string DialogTitle(FileDialogKind kind, const std::string& text) {
  switch (kind) {
    case FileDialogKind::OpenFile: return "Lorvane" + (text.empty() ? std::string(" - Open File") : text);
    case FileDialogKind::SaveFile: return "Lorvane - Save File";
    case FileDialogKind::BrowseFile: return "Lorvane - File Browse";
  }
  return "Lorvane";
}

std::string InitialDirectory(const SettingsStore& store) {
  // A value that no settings file can hold tells a missing key from an empty one.
  constexpr std::string_view kMissing = "\x01";
  std::string dir = store.ReadText(kLorvaneSection, "LastDir", kMissing, 256);
  if (dir == kMissing) {
    std::error_code error;
    return std::filesystem::current_path(error).string();
  }
  if (dir.size() > 3 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  return dir;
}

// The detail view with every column whole: the name takes the room the others leave, and
// the size, type and date are as wide as their headings and contents.
void ShowColumnsWhole(QFileDialog& dialog) {
  dialog.setViewMode(QFileDialog::Detail);
  const QRect screen = dialog.screen() != nullptr ? dialog.screen()->availableGeometry()
                                                  : QRect(0, 0, 1024, 768);
  dialog.resize(std::min(860, screen.width()), std::min(520, screen.height()));
  if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = tree->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
}

}  // namespace

std::string ChooseFile(FileDialogKind kind, const std::string& text, const SettingsStore& store,
                       QWidget* owner) {
  QFileDialog dialog(owner, QString::fromStdString(DialogTitle(kind, text)),
                     QString::fromStdString(InitialDirectory(store)));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // "*.*" would miss every name without a dot here, so the one filter is "*".
  dialog.setNameFilter(QStringLiteral("All file types (*)"));
  if (kind == FileDialogKind::SaveFile) {
    // The save dialog of the viewer asks before overwriting, so this one does not.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (kind != FileDialogKind::OpenFile && !text.empty()) {
    dialog.selectFile(QString::fromStdString(text));
  }
  ShowColumnsWhole(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  std::string chosen = dialog.selectedFiles().front().toStdString();
  if (kind == FileDialogKind::OpenFile) {
    std::size_t slash = chosen.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string() : chosen.substr(0, slash + 1);
    store.Write("LastDir", dir);
  }
  return chosen;
}

std::string ChooseFileToOpen(const std::string& titleSuffix, const SettingsStore& store,
                             ViewerGlobals& globals, const ArchiveCheck& archiveCheck, QWidget* owner) {
  const std::string chosen = ChooseFile(FileDialogKind::OpenFile, titleSuffix, store, owner);
  if (chosen.empty()) return chosen;
  globals.lastFileDir = chosen.substr(0, chosen.find_last_of('/') + 1);
  if (archiveCheck && archiveCheck(chosen)) return "*";
  return chosen;
}

}  // namespace lorvane
