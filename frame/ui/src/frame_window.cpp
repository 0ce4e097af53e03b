#include "frame/frame_window.h"

#include "frame/help_window.h"
#include "frame/tiling.h"
#include "platform/ui.h"
#include "viewer/view_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <algorithm>
#include <filesystem>

// Resources live in the static library; the name is the .qrc's base name.
static void InitFrameResources() { Q_INIT_RESOURCE(frame); }

namespace lorvane {
namespace {

FrameWindow* liveFrame = nullptr;

// The directory the program was started from; empty when it has been removed meanwhile,
// which leaves the settings file to the Windows directory.
std::filesystem::path WorkingDirectory() {
  std::error_code error;
  std::filesystem::path dir = std::filesystem::current_path(error);
  return error ? std::filesystem::path() : dir;
}

ImageWindowFactory& ImageFactory() {
  static ImageWindowFactory factory;
  return factory;
}

PictureWindowMaker& PictureMaker() {
  static PictureWindowMaker maker;
  return maker;
}

}  // namespace

void SetImageWindowFactory(ImageWindowFactory factory) { ImageFactory() = std::move(factory); }

void SetPictureWindowMaker(PictureWindowMaker maker) { PictureMaker() = std::move(maker); }

FrameWindow* FrameWindow::Instance() { return liveFrame; }

FrameWindow::FrameWindow(QWidget* parent)
    : QMainWindow(parent), store_(SettingsStore::Locate(WorkingDirectory())) {
  InitFrameResources();
  liveFrame = this;
  setObjectName("LORVANE");
  setWindowTitle("Lorvane");
  setWindowIcon(QIcon(":/frame/lorvane.png"));

  // Construction: the settings file, the recent files, the placement and the edition.
  settings_.settingsPath = store_.Path();
  store_.ReadConstruction(settings_);
  ApplyPlacement();

  mdi_ = new QMdiArea(this);
  mdi_->setObjectName("MdiClient");
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdi_);

  // Set-up: dropped files, menus, the remaining settings and their check marks.
  setAcceptDrops(true);
  BuildMenus();
  BuildAccelerators();
  ReadSetUpSettings();
  RegisterBuiltInCommands();
  RefreshEnabledCommands();
  AppendStartUpRecentFiles();
  setWindowTitle("Lorvane");
}

FrameWindow::~FrameWindow() {
  if (liveFrame == this) liveFrame = nullptr;
  // Left to themselves the windows would die with the MDI area, after this object's own
  // members, while viewers still use the settings they were given. Take them down first,
  // without calling back into a frame that is going away.
  for (QMdiSubWindow* window : mdi_->subWindowList()) {
    window->disconnect(this);
    if (window->widget()) window->widget()->disconnect(this);
    delete window;
  }
  windows_.clear();
}

void FrameWindow::Start(const QStringList& arguments) {
  showNormal();
  StartUpAction(arguments);
}

void FrameWindow::ApplyPlacement() {
  const FramePlacement& p = settings_.placement;
  if (p.saved) {
    // The corner is the outer one and the size the inner one, as SavePlacement wrote
    // them: whatever the window manager's decorations measure, the frame comes back
    // exactly as it was instead of growing by them at every start.
    move(p.left, p.top);
    resize(std::max(p.width, 1), std::max(p.height, 1));
    return;
  }
  // A first start: three quarters of the screen's free area, in its middle.
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    resize(p.width, p.height);
    return;
  }
  const QRect area = screen->availableGeometry();
  const QSize size(area.width() * 3 / 4, area.height() * 3 / 4);
  resize(size);
  move(area.left() + (area.width() - size.width()) / 2,
       area.top() + (area.height() - size.height()) / 2);
}

void FrameWindow::SavePlacement() {
  const QPoint corner = pos();  // the outer rectangle's top-left corner
  store_.WriteInteger("WinLeft", corner.x());
  store_.WriteInteger("WinTop", corner.y());
  store_.WriteInteger("WinRight", corner.x() + width());
  store_.WriteInteger("WinBottom", corner.y() + height());
}

void FrameWindow::ReadSetUpSettings() {
  store_.ReadSetUp(settings_);
  const auto check = [this](Command command, bool on) {
    if (QAction* action = CommandAction(command)) action->setChecked(on);
  };
  check(Command::ShowStatusLine, settings_.statusLine);
  check(Command::AsciiView, settings_.viewType == ViewMode::Ascii);
  check(Command::HexView, settings_.viewType == ViewMode::Hex);
  check(Command::RawAsciiView, settings_.viewType == ViewMode::RawAscii);
  check(Command::TextOnlyView, settings_.viewType == ViewMode::TextOnly);
  check(Command::ExposeEditing, settings_.showEdit);
  check(Command::ReplaceNonVisible, settings_.replace);
}

void FrameWindow::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("LORVANE_menu");
  static const int kCheckable[] = {103, 104, 134, 145, 113, 114, 133};
  const auto makeAction = [this](int command, std::string_view text, QWidget* owner) {
    auto* action = new QAction(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                               owner);
    action->setObjectName(QString("cmd_%1").arg(command));
    action->setData(command);
    for (int c : kCheckable) {
      if (c == command) action->setCheckable(true);
    }
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    actions_.emplace(command, action);
    return action;
  };
  const auto menus = FrameMenu();
  for (std::size_t position = 0; position < menus.size(); ++position) {
    const MenuBarSpec& entry = menus[position];
    const QString title = QString::fromUtf8(entry.title.data(),
                                            static_cast<qsizetype>(entry.title.size()));
    if (entry.items.empty()) {
      bar->addAction(makeAction(entry.command, entry.title, bar));
      continue;
    }
    QMenu* menu = bar->addMenu(title);
    menu->setObjectName(QString("menu_%1").arg(position));
    for (const MenuItemSpec& item : entry.items) {
      if (item.command == 0) {
        menu->addSeparator();
      } else {
        menu->addAction(makeAction(item.command, item.text, menu));
      }
    }
    if (static_cast<int>(position) == kFilePopup) fileMenu_ = menu;
    if (static_cast<int>(position) == kViewPopup) viewMenu_ = menu;
    if (static_cast<int>(position) == kOptionsPopup) optionsMenu_ = menu;
  }
}

void FrameWindow::BuildAccelerators() {
  for (const AcceleratorSpec& accel : FrameAccelerators()) {
    const QKeySequence keys(QString::fromUtf8(accel.keys.data(),
                                              static_cast<qsizetype>(accel.keys.size())));
    auto it = actions_.find(accel.command);
    if (it == actions_.end()) {
      // Keys without a menu item (the navigation keys) get an action of the frame itself.
      auto* action = new QAction(this);
      action->setObjectName(QString("cmd_%1").arg(accel.command));
      action->setData(accel.command);
      const int command = accel.command;
      connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
      addAction(action);
      it = actions_.emplace(accel.command, action);
    }
    it->second->setShortcut(keys);
    it->second->setShortcutContext(Qt::WindowShortcut);
  }
}

QAction* FrameWindow::CommandAction(Command command) const {
  const auto it = actions_.lower_bound(CommandNumber(command));
  if (it != actions_.end() && it->first != CommandNumber(command)) return nullptr;
  return it == actions_.end() ? nullptr : it->second;
}

void FrameWindow::SetCommandEnabled(Command command, bool enabled) {
  const auto range = actions_.equal_range(CommandNumber(command));
  for (auto it = range.first; it != range.second; ++it) it->second->setEnabled(enabled);
}

void FrameWindow::RefreshEnabledCommands() {
  for (auto& [command, action] : actions_) {
    action->setEnabled(handlers_.count(command) != 0);
  }
  // "&Save File" waits for an accepted hexadecimal edit.
  SetCommandEnabled(Command::SaveFile, false);
  if (settings_.IsZelkonEdition()) {
    // The reduced edition greys these by menu position.
    const QList<QAction*> bar = menuBar()->actions();
    if (kExecuteEntry < bar.size()) bar[kExecuteEntry]->setEnabled(false);
    const QList<QAction*> view = viewMenu_->actions();
    for (int i = 1; i <= 5 && i < view.size(); ++i) view[i]->setEnabled(false);
    const QList<QAction*> options = optionsMenu_->actions();
    if (5 < options.size()) options[5]->setEnabled(false);
  }
}

void FrameWindow::RunCommand(Command command) { RunCommand(CommandNumber(command)); }

void FrameWindow::RunCommand(int command) {
  // A greyed item cannot be chosen, and neither can its accelerator.
  const auto range = actions_.equal_range(command);
  if (range.first != range.second && !range.first->second->isEnabled()) return;
  const auto it = handlers_.find(command);
  if (it == handlers_.end()) return;
  const FrameCommandHandler handler = it->second;
  handler(*this);
}

QList<QMdiSubWindow*> FrameWindow::OpenWindows() const {
  // A closed window is hidden at once and deleted a little later; it no longer counts.
  QList<QMdiSubWindow*> open;
  for (const QPointer<QMdiSubWindow>& window : windows_) {
    if (window && !window->isHidden()) open.append(window.data());
  }
  return open;
}

int FrameWindow::OpenWindowCount() const { return static_cast<int>(OpenWindows().size()); }

ViewWindow* FrameWindow::ActiveViewer() const {
  QMdiSubWindow* active = mdi_->currentSubWindow();
  return active ? qobject_cast<ViewWindow*>(active->widget()) : nullptr;
}

bool FrameWindow::SendToActive(ViewerMessage message, MessageArgument argument) {
  QMdiSubWindow* active = mdi_->currentSubWindow();
  if (!active) return false;
  if (auto* viewer = qobject_cast<ViewWindow*>(active->widget())) {
    return viewer->Dispatch(message, argument);
  }
  // An image window answers only CloseView.
  if (message == ViewerMessage::CloseView) return active->close();
  return false;
}

void FrameWindow::SendToAllViewers(ViewerMessage message, MessageArgument argument) {
  // A viewer's work may run a nested event loop (a dialog, a message box) in which another
  // window is closed or deleted; such a window is passed over, never used.
  QList<QPointer<QMdiSubWindow>> windows;
  for (QMdiSubWindow* window : OpenWindows()) windows.append(window);
  for (const QPointer<QMdiSubWindow>& window : windows) {
    if (!window || window->isHidden()) continue;
    if (auto* viewer = qobject_cast<ViewWindow*>(window->widget())) {
      viewer->Dispatch(message, argument);
    }
  }
}

bool FrameWindow::MakeRoomForWindow() {
  if (OpenWindowCount() < settings_.maxViews) return true;
  if (!settings_.recycle) {
    platform::ErrorBox("Maximum number of windows open, close a window then try again");
    return false;
  }
  // The oldest window goes; the new one opens whether or not it agreed to close.
  const QList<QMdiSubWindow*> open = OpenWindows();
  if (!open.isEmpty() && open.first()->close()) windows_.removeAll(open.first());
  return true;
}

bool FrameWindow::OpenFileWindow(const std::string& path) {
  if (PictureMaker()) {
    // Decoded before a window is recycled for it: a file that turns out to be no picture
    // goes to a viewer through the ordinary way, recycling once.
    platform::BeginWait();
    QWidget* picture = PictureMaker()(path);
    platform::EndWait();
    if (picture != nullptr) {
      if (!MakeRoomForWindow()) {
        delete picture;
        return false;
      }
      // A picture opened by name is remembered as a viewer's file is, when it closes.
      connect(picture, &QObject::destroyed, this, [this, path] { RememberRecentFile(path); });
      return AddWindow(picture);
    }
  }
  return OpenWindow(WindowKind::TextFile, path);
}

void FrameWindow::RememberRecentFile(const std::string& path) {
  if (!settings_.file2.empty()) settings_.file3 = settings_.file2;
  if (!settings_.file1.empty()) settings_.file2 = settings_.file1;
  settings_.file1 = path;
  const std::string* entries[] = {&settings_.file1, &settings_.file2, &settings_.file3};
  for (int n = 3; n >= 1; --n) {
    if (!entries[n - 1]->empty()) store_.Write("File" + std::to_string(n), *entries[n - 1]);
  }
  UpdateRecentFiles();
}

bool FrameWindow::OpenWindow(WindowKind kind, const std::string& path) {
  if (!MakeRoomForWindow()) return false;

  QWidget* content = nullptr;
  if (kind == WindowKind::TextFile || kind == WindowKind::UnpackedFile) {
    const ViewKind viewKind =
        kind == WindowKind::UnpackedFile ? ViewKind::UnpackedTemp : ViewKind::OrdinaryFile;
    auto* viewer = new ViewWindow(path, viewKind, settings_);
    connect(viewer, &ViewWindow::updateRecentFiles, this,
            [this] { HandleFrameMessage(FrameMessage::UpdateRecentFiles); });
    connect(viewer, &ViewWindow::hexEditAccepted, this, [this] {
      if (handlers_.count(CommandNumber(Command::SaveFile))) {
        SetCommandEnabled(Command::SaveFile, true);
      }
    });
    content = viewer;
  } else {
    if (!ImageFactory()) {
      platform::ErrorBox(kind == WindowKind::GifImage
                             ? "Library LORVAGIF.DLL is not loaded, can not view GIF images."
                             : "Library LORVAIMG.DLL is not loaded, can not view BMP or PCX images.");
      return false;
    }
    platform::BeginWait();
    content = ImageFactory()(kind, path);
    platform::EndWait();
    if (!content) return false;
  }
  return AddWindow(content);
}

bool FrameWindow::AddWindow(QWidget* content) {
  windows_.removeAll(nullptr);
  QMdiSubWindow* window = mdi_->addSubWindow(content);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowIcon(windowIcon());
  windows_.append(window);
  window->show();
  // Showing a viewer loads its file; one that could not load has said why and goes, so
  // that no empty window is left behind.
  if (auto* viewer = qobject_cast<ViewWindow*>(content); viewer && !viewer->Loaded()) {
    windows_.removeAll(window);
    window->close();
    return false;
  }
  mdi_->setActiveSubWindow(window);
  SendToActive(ViewerMessage::SelectLine, 1);

  if (OpenWindowCount() == 1) {
    window->showMaximized();
    return true;
  }
  Arrange(settings_.autoTile);
  return true;
}

void FrameWindow::Arrange(int autoTile) {
  switch (autoTile) {
    case 0: CascadeSubWindows(*mdi_); break;
    case 1: TileSubWindows(*mdi_, TileDirection::Horizontal); break;
    case 2: TileSubWindows(*mdi_, TileDirection::Vertical); break;
    default: break;
  }
}

void FrameWindow::closeEvent(QCloseEvent* event) {
  // A viewer whose user chose to keep its unsaved hex edits keeps the program running.
  // Asking runs an event loop, in which any window may go away.
  QList<QPointer<QMdiSubWindow>> windows;
  for (QMdiSubWindow* window : OpenWindows()) windows.append(window);
  for (const QPointer<QMdiSubWindow>& window : windows) {
    if (window && !window->isHidden() && !window->close()) {
      event->ignore();
      return;
    }
  }
  if (!minimised_) SavePlacement();
  if (help_) help_->close();
  event->accept();
}

void FrameWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) {
    // While minimised the frame's rectangle is not worth keeping.
    minimised_ = isMinimized();
  }
  QMainWindow::changeEvent(event);
}

}  // namespace lorvane
