// The frame's command table: every menu command and accelerator finds its work here.
//
// Commands whose features are built elsewhere register their handler with
// RegisterFrameCommand() before the frame is made, and their menu items come alive:
//   105 Search, 106 Repeat, 139 Search All, 144 Repeat Search All   (in-file search)
//   120, 121, 124 disk searches, 122, 123 next/previous search item (disk search dialog)
//   181 Display Image, 182 List Contents of Zip,Lzh                 (image window, archives)
// The viewer commands below (107 Show Information, 110 Print, 125 Save File, ...) need no
// frame handler of their own: they come alive as soon as the viewer handles their message
// (ViewWindow::RegisterHandler).

#include "frame/about_dialog.h"
#include "frame/compare_commands.h"
#include "frame/frame_window.h"
#include "frame/help_window.h"
#include "frame/libraries_dialog.h"
#include "frame/preferences_dialog.h"
#include "frame/tiling.h"
#include "viewer/file_dialogs.h"
#include "viewer/view_globals.h"
#include "viewer/view_window.h"

#include <QAction>
#include <QFontDialog>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <array>
#include <utility>

namespace lorvane {
namespace {

std::map<int, FrameCommandHandler>& RegisteredCommands() {
  static std::map<int, FrameCommandHandler> handlers;
  return handlers;
}

FontChooser& CurrentFontChooser() {
  static FontChooser chooser = [](QWidget* owner, const QFont& initial) -> std::optional<QFont> {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, owner, QString(),
                                            QFontDialog::DontUseNativeDialog);
    if (!ok) return std::nullopt;
    return font;
  };
  return chooser;
}

// Commands that are one message to the active window.
struct ActiveMessageCommand {
  Command command;
  ViewerMessage message;
};
constexpr std::array kActiveMessageCommands{
    ActiveMessageCommand{Command::ShowInformation, ViewerMessage::ShowInformation},
    ActiveMessageCommand{Command::Execute, ViewerMessage::Execute},
    ActiveMessageCommand{Command::Print, ViewerMessage::Print},
    ActiveMessageCommand{Command::SaveContents, ViewerMessage::SaveContents},
    ActiveMessageCommand{Command::CopyToClipboard, ViewerMessage::CopyToClipboard},
    ActiveMessageCommand{Command::CopyToFile, ViewerMessage::CopyToFile},
    ActiveMessageCommand{Command::SelectAll, ViewerMessage::SelectAll},
    ActiveMessageCommand{Command::GotoLine, ViewerMessage::GotoLine},
    ActiveMessageCommand{Command::SaveFile, ViewerMessage::SaveHexChanges},
    ActiveMessageCommand{Command::CloseWindow, ViewerMessage::CloseView},
};

// Commands that are one message to every viewer.
struct AllMessageCommand {
  Command command;
  ViewerMessage message;
  MessageArgument argument;
};
constexpr std::array kAllMessageCommands{
    AllMessageCommand{Command::ScrollAllDown, ViewerMessage::ScrollOneLine, 1},
    AllMessageCommand{Command::ScrollAllUp, ViewerMessage::ScrollOneLine, 0},
    AllMessageCommand{Command::Iconize, ViewerMessage::Iconize, 0},
};

}  // namespace

void RegisterFrameCommand(Command command, FrameCommandHandler handler) {
  RegisteredCommands()[CommandNumber(command)] = std::move(handler);
}

void SetFontChooser(FontChooser chooser) { CurrentFontChooser() = std::move(chooser); }

void FrameWindow::RegisterBuiltInCommands() {
  const auto add = [this](Command command, FrameCommandHandler handler) {
    handlers_[CommandNumber(command)] = std::move(handler);
  };
  add(Command::OpenFile, [](FrameWindow& f) { f.OpenFileCommand(); });
  add(Command::Exit, [](FrameWindow& f) { f.close(); });
  add(Command::AsciiView, [](FrameWindow& f) { f.SetViewMode(ViewMode::Ascii); });
  add(Command::HexView, [](FrameWindow& f) { f.SetViewMode(ViewMode::Hex); });
  add(Command::RawAsciiView, [](FrameWindow& f) { f.SetViewMode(ViewMode::RawAscii); });
  add(Command::TextOnlyView, [](FrameWindow& f) { f.SetViewMode(ViewMode::TextOnly); });
  add(Command::About, [](FrameWindow& f) { f.ShowAbout(); });
  add(Command::ExposeEditing, [](FrameWindow& f) {
    f.ToggleSetting(Command::ExposeEditing, "ShowEdit", f.settings_.showEdit,
                    ViewerMessage::RebuildEditMarks);
  });
  add(Command::ReplaceNonVisible, [](FrameWindow& f) {
    f.ToggleSetting(Command::ReplaceNonVisible, "Replace", f.settings_.replace,
                    ViewerMessage::RebuildOptions);
  });
  add(Command::ShowStatusLine, [](FrameWindow& f) {
    f.ToggleSetting(Command::ShowStatusLine, "StatusLine", f.settings_.statusLine,
                    ViewerMessage::ShowStatusRow);
  });
  add(Command::ChangeFont, [](FrameWindow& f) { f.ChangeFont(); });
  add(Command::RecentFile1, [](FrameWindow& f) { f.OpenRecentFile(1); });
  add(Command::RecentFile2, [](FrameWindow& f) { f.OpenRecentFile(2); });
  add(Command::RecentFile3, [](FrameWindow& f) { f.OpenRecentFile(3); });
  add(Command::HorizontalTile,
      [](FrameWindow& f) { TileSubWindows(f.MdiArea(), TileDirection::Horizontal); });
  add(Command::VerticalTile,
      [](FrameWindow& f) { TileSubWindows(f.MdiArea(), TileDirection::Vertical); });
  add(Command::Cascade, [](FrameWindow& f) { CascadeSubWindows(f.MdiArea()); });
  add(Command::ArrangeIcons, [](FrameWindow& f) { ArrangeIcons(f.MdiArea()); });
  add(Command::CloseAll, [](FrameWindow& f) { f.CloseAllWindows(); });
  add(Command::HelpIndex, [](FrameWindow& f) { f.ShowHelp("Contents"); });
  add(Command::HelpHotKeys, [](FrameWindow& f) { f.ShowHelp("HotKeys"); });
  add(Command::Preferences, [](FrameWindow& f) { RunPreferencesCommand(f); });
  add(Command::Zentrak, [](FrameWindow& f) { RunLibrariesCommand(f); });
  add(Command::CompareAllViews, [](FrameWindow& f) { CompareViews(f, CompareMode::FromStart); });
  add(Command::ContinueCompare, [](FrameWindow& f) { CompareViews(f, CompareMode::Continue); });

  for (const ActiveMessageCommand& entry : kActiveMessageCommands) {
    if (!ViewWindow::Handles(entry.message)) continue;
    const ViewerMessage message = entry.message;
    add(entry.command, [message](FrameWindow& f) { f.SendToActive(message); });
  }
  for (const AllMessageCommand& entry : kAllMessageCommands) {
    if (!ViewWindow::Handles(entry.message)) continue;
    const ViewerMessage message = entry.message;
    const MessageArgument argument = entry.argument;
    add(entry.command, [message, argument](FrameWindow& f) { f.SendToAllViewers(message, argument); });
  }
  if (ViewWindow::Handles(ViewerMessage::ForwardKey)) {
    for (int command = CommandNumber(Command::KeyDown);
         command <= CommandNumber(Command::KeyBackspace); ++command) {
      const int key = ForwardedVirtualKey(command);
      handlers_[command] = [key](FrameWindow& f) { f.SendToActive(ViewerMessage::ForwardKey, key); };
    }
  }
  for (const auto& [command, handler] : RegisteredCommands()) handlers_[command] = handler;
}

void FrameWindow::OpenFileCommand() {
  const std::string chosen = ChooseFile(FileDialogKind::OpenFile, std::string(), store_, this);
  if (chosen.empty() || chosen == "*") return;
  OpenFileWindow(chosen);
}

void FrameWindow::SetViewMode(ViewMode mode) {
  settings_.viewType = mode;
  const std::pair<Command, ViewMode> items[] = {{Command::AsciiView, ViewMode::Ascii},
                                                {Command::HexView, ViewMode::Hex},
                                                {Command::RawAsciiView, ViewMode::RawAscii},
                                                {Command::TextOnlyView, ViewMode::TextOnly}};
  for (const auto& [command, itemMode] : items) {
    if (QAction* action = CommandAction(command)) action->setChecked(itemMode == mode);
  }
  SendToAllViewers(ViewerMessage::Reload, mode == ViewMode::Hex ? 1 : 0);
  // Kept only once the views show the new mode: the settings file is synced to disk, which
  // on a busy disk can take far longer than the reload of a small file.
  store_.Write("ViewType", ViewModeText(mode));
}

void FrameWindow::ToggleSetting(Command command, std::string_view key, bool& value,
                                ViewerMessage message) {
  value = !value;
  if (QAction* action = CommandAction(command)) action->setChecked(value);
  store_.WriteSwitch(key, value);
  SendToAllViewers(message);
}

void FrameWindow::ChangeFont() {
  ViewerGlobals& globals = SharedViewerGlobals();
  const std::string stored = store_.Text("Font", "");
  if (!stored.empty()) ReadFontSetting(stored, globals.fontDescription);
  const QFont initial =
      stored.empty() ? StockFixedFont() : MakeFont(globals.fontDescription);
  const std::optional<QFont> chosen = CurrentFontChooser()(this, initial);
  if (!chosen) return;
  globals.fontDescription = DescribeFont(*chosen);
  globals.pointSize = static_cast<int>(chosen->pointSizeF() * 10.0 + 0.5);
  SendToAllViewers(ViewerMessage::ApplyFont);
  store_.Write("Font", FontSettingText(globals.fontDescription));
  store_.WriteInteger("PointSize", globals.pointSize);
}

void FrameWindow::ShowAbout() {
  AboutDialog dialog(this);
  dialog.exec();
}

void FrameWindow::ShowHelp(const char* keyword) {
  if (!help_) help_ = new HelpWindow(this);
  help_->ShowTopic(QString::fromLatin1(keyword));
}

void FrameWindow::CloseAllWindows() {
  // Each window may refuse; the others still close.
  for (QMdiSubWindow* window : mdi_->subWindowList(QMdiArea::CreationOrder)) window->close();
}

void FrameWindow::HandleFrameMessage(FrameMessage message) {
  switch (message) {
    case FrameMessage::UpdateRecentFiles: UpdateRecentFiles(); break;
    case FrameMessage::ViewUnpackedFile:
      // The unpacked file belongs to its viewer; with no viewer it goes at once.
      if (!OpenWindow(WindowKind::UnpackedFile, pendingFileName)) RemoveUnpackedFile(pendingFileName);
      break;
    case FrameMessage::ReturnToOpenFile: RunCommand(Command::OpenFile); break;
  }
}

}  // namespace lorvane
