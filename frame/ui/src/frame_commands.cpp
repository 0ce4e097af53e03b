// The work of the frame's own commands; the command table (commands.cpp) names it.

#include "frame/about_dialog.h"
#include "frame/frame_window.h"
#include "frame/help_window.h"
#include "viewer/file_dialogs.h"
#include "viewer/view_globals.h"
#include "viewer/view_window.h"

#include <QAction>
#include <QFontDialog>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <utility>

namespace lorvane {
namespace {

// Qt's own dialog is forced instead of the platform's native one; cancelling gives no font.
std::optional<QFont> ChooseFontInDialog(QWidget* owner, const QFont& initial) {
  bool ok = false;
  const QFont font =
      QFontDialog::getFont(&ok, initial, owner, QString(), QFontDialog::DontUseNativeDialog);
  if (!ok) return std::nullopt;
  return font;
}

}  // namespace

void FrameWindow::SetFontChooser(FontChooser chooser) {
  // An empty chooser puts the built-in dialog back.
  fontChooser_ = chooser ? std::move(chooser) : FontChooser(ChooseFontInDialog);
}

void FrameWindow::OpenFileCommand() {
  const std::string chosen =
      ChooseFileToOpen(std::string(), store_, services_.Viewers().globals, archiveCheck_, this);
  // Both an empty name and "*" mean there is nothing to open.
  if (chosen.empty() || chosen == "*") return;
  OpenFileWindow(chosen);
}

void FrameWindow::SetViewMode(ViewMode mode) {
  settings_.viewType = mode;
  // Only the item that matches `mode` keeps its check mark; an item with no action is skipped.
  const std::pair<Command, ViewMode> items[] = {{Command::AsciiView, ViewMode::Ascii},
                                                {Command::HexView, ViewMode::Hex},
                                                {Command::RawAsciiView, ViewMode::RawAscii},
                                                {Command::TextOnlyView, ViewMode::TextOnly}};
  for (const auto& [command, itemMode] : items) {
    if (QAction* action = CommandAction(command)) action->setChecked(itemMode == mode);
  }
  const bool hex = mode == ViewMode::Hex;
  // Each open viewer reloads, told only whether hex view is now on.
  ForEachViewer([hex](ViewWindow& viewer) { viewer.Reload(hex); });
  // Kept only once the views show the new mode: the settings file is synced to disk, which
  // on a busy disk can take far longer than the reload of a small file.
  store_.Write("ViewType", ViewModeText(mode));
}

// Shared by the three toggles. It flips the value in memory, mirrors the check mark and writes the
// switch, then has each open viewer apply the change through the member pointer. Unlike
// SetViewMode, this stores the switch before the viewers refresh.
void FrameWindow::ToggleSetting(Command command, std::string_view key, bool& value,
                                void (ViewWindow::*apply)()) {
  value = !value;
  if (QAction* action = CommandAction(command)) action->setChecked(value);
  store_.WriteSwitch(key, value);
  ForEachViewer([apply](ViewWindow& viewer) { (viewer.*apply)(); });
}

void FrameWindow::ToggleExposeEditing() {
  ToggleSetting(Command::ExposeEditing, "ShowEdit", settings_.showEdit, &ViewWindow::Rebuild);
}

void FrameWindow::ToggleReplaceNonVisible() {
  ToggleSetting(Command::ReplaceNonVisible, "Replace", settings_.replace, &ViewWindow::Rebuild);
}

void FrameWindow::ToggleStatusLine() {
  ToggleSetting(Command::ShowStatusLine, "StatusLine", settings_.statusLine,
                &ViewWindow::ShowStatusRow);
}

void FrameWindow::ChangeFont() {
  ViewerGlobals& globals = services_.Viewers().globals;
  // A stored font overwrites the description in memory before the dialog opens; with none stored,
  // the dialog starts from the stock fixed font.
  const std::string stored = store_.Text("Font", "");
  if (!stored.empty()) ReadFontSetting(stored, globals.fontDescription);
  const QFont initial =
      stored.empty() ? StockFixedFont() : MakeFont(globals.fontDescription);
  const std::optional<QFont> chosen =
      fontChooser_ ? fontChooser_(this, initial) : ChooseFontInDialog(this, initial);
  if (!chosen) return;
  globals.fontDescription = DescribeFont(*chosen);
  // Kept in tenths of a point, rounded: 9.75 pt gives 97.5 + 0.5 = 98.
  globals.pointSize = static_cast<int>(chosen->pointSizeF() * 10.0 + 0.5);
  ForEachViewer([](ViewWindow& viewer) { viewer.ApplyFont(); });
  store_.Write("Font", FontSettingText(globals.fontDescription));
  store_.WriteInteger("PointSize", globals.pointSize);
}

void FrameWindow::ShowAbout() {
  AboutDialog dialog(this);
  dialog.exec();
}

HelpWindow* FrameWindow::Help() const { return help_; }

void FrameWindow::ShowHelp(const char* keyword) {
  // Created on the first request and reused afterwards.
  if (!help_) help_ = new HelpWindow(this);
  help_->ShowTopic(QString::fromLatin1(keyword));
}

void FrameWindow::CloseAllWindows() {
  // Each window may refuse; the others still close.
  for (QMdiSubWindow* window : mdi_->subWindowList(QMdiArea::CreationOrder)) window->close();
}

void FrameWindow::OpenUnpackedFile(const std::string& path) {
  // The unpacked file belongs to its viewer; with no viewer it goes at once.
  if (!OpenWindow(WindowKind::UnpackedFile, path)) RemoveUnpackedFile(path);
}

}  // namespace lorvane
