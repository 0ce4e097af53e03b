#include "frame/frame_window.h"

#include "frame/archive_commands.h"
#include "frame/help_window.h"
#include "frame/tiling.h"
#include "platform/ui.h"
#include "viewer/hex_edit_dialog.h"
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

// Resources live in the static library; the name is the .qrc's base name.
static void InitFrameResources() { Q_INIT_RESOURCE(frame); }

namespace lorvane {

FrameWindow* FrameOf(QWidget* widget) {
  for (; widget != nullptr; widget = widget->parentWidget()) {
    if (auto* frame = qobject_cast<FrameWindow*>(widget)) return frame;
  }
  return nullptr;
}

FrameWindow::FrameWindow(Services& services, QWidget* parent)
    : QMainWindow(parent), services_(services), store_(services.Store()) {
  InitFrameResources();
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
  ReadSetUpSettings();
  // What is available changes with the active window.
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { RefreshEnabledCommands(); });
  RefreshEnabledCommands();
  AppendStartUpRecentFiles();
  setWindowTitle("Lorvane");
}

FrameWindow::~FrameWindow() {
  // Left to themselves the windows would die with the MDI area, after this object's own
  // members, while viewers still use the settings they were given. Take them down first,
  // without calling back into a frame that is going away (closed windows waiting to be
  // deleted included).
  for (QMdiSubWindow* window : mdi_->findChildren<QMdiSubWindow*>()) {
    window->removeEventFilter(this);
    window->disconnect(this);
  }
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
  const auto titles = FrameMenuTitles();
  std::vector<QMenu*> menus(titles.size(), nullptr);
  for (std::size_t position = 0; position < titles.size(); ++position) {
    if (static_cast<int>(position) == kExecuteEntry) continue;  // a command, added below
    QMenu* menu = new QMenu(QString::fromUtf8(titles[position].data(),
                                              static_cast<qsizetype>(titles[position].size())),
                            bar);
    menu->setObjectName(QString("menu_%1").arg(position));
    // The menu shows what can be done at the moment it opens.
    connect(menu, &QMenu::aboutToShow, this, [this] { RefreshEnabledCommands(); });
    menus[position] = menu;
  }
  for (const CommandRow& row : FrameCommands()) {
    QWidget* owner = row.menu >= 0 ? static_cast<QWidget*>(menus[static_cast<std::size_t>(row.menu)])
                     : row.menu == kOnBar ? static_cast<QWidget*>(bar)
                                          : static_cast<QWidget*>(this);
    if (row.run == nullptr) {
      menus[static_cast<std::size_t>(row.menu)]->addSeparator();
      continue;
    }
    auto* action = new QAction(QString::fromUtf8(row.text.data(),
                                                 static_cast<qsizetype>(row.text.size())),
                               owner);
    const int number = CommandNumber(row.command);
    action->setObjectName(QString("cmd_%1").arg(number));
    action->setData(number);
    action->setCheckable(row.checkable);
    QList<QKeySequence> keys;
    for (const QString& key : QString::fromUtf8(row.keys.data(), static_cast<qsizetype>(row.keys.size()))
                                  .split(';', Qt::SkipEmptyParts)) {
      keys.append(QKeySequence(key));
    }
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    const auto run = row.run;
    connect(action, &QAction::triggered, this, [this, run] { run(*this); });
    if (row.menu >= 0 && !row.submenu.empty()) {
      SubmenuOf(menus[static_cast<std::size_t>(row.menu)], row.submenu)->addAction(action);
    } else if (row.menu >= 0) {
      menus[static_cast<std::size_t>(row.menu)]->addAction(action);
    } else {
      // The bar's command and the keys without a menu item belong to the frame itself
      // so that their keys work wherever the focus is in it.
      addAction(action);
    }
    actions_.push_back({row.command, action, row.available, row.reduced, row.checked});
  }
  for (std::size_t position = 0; position < menus.size(); ++position) {
    if (static_cast<int>(position) == kExecuteEntry) {
      bar->addAction(CommandAction(Command::Execute));
    } else {
      bar->addMenu(menus[position]);
    }
  }
  fileMenu_ = menus[kFilePopup];
  windowMenu_ = menus[kWindowPopup];
  connect(windowMenu_, &QMenu::aboutToShow, this, [this] { ListWindowsInMenu(); });
}

QMenu* FrameWindow::SubmenuOf(QMenu* menu, std::string_view title) {
  const QString text = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
  for (QAction* action : menu->actions()) {
    if (action->menu() != nullptr && action->text() == text) return action->menu();
  }
  QMenu* submenu = menu->addMenu(text);
  submenu->setObjectName(menu->objectName() + "_" + QString(text).remove('&').toLower());
  connect(submenu, &QMenu::aboutToShow, this, [this] { RefreshEnabledCommands(); });
  return submenu;
}

void FrameWindow::ListWindowsInMenu() {
  for (QAction* entry : windowEntries_) {
    windowMenu_->removeAction(entry);
    entry->deleteLater();
  }
  windowEntries_.clear();
  const QList<QMdiSubWindow*> open = OpenWindows();
  if (open.isEmpty()) return;
  windowEntries_.append(windowMenu_->addSeparator());
  QMdiSubWindow* active = mdi_->currentSubWindow();
  // Nine entries with their digit as mnemonic, as desktop MDI programs list them.
  for (int n = 1; n <= 9 && n <= open.size(); ++n) {
    QMdiSubWindow* window = open[n - 1];
    QString title = window->windowTitle();
    title.replace('&', "&&");
    auto* entry = new QAction(QString("&%1 %2").arg(n).arg(title), windowMenu_);
    entry->setObjectName(QString("window_%1").arg(n));
    entry->setCheckable(true);
    entry->setChecked(window == active);
    const QPointer<QMdiSubWindow> target(window);
    connect(entry, &QAction::triggered, this, [this, target] {
      if (target) mdi_->setActiveSubWindow(target);
    });
    windowMenu_->addAction(entry);
    windowEntries_.append(entry);
  }
}

QAction* FrameWindow::CommandAction(Command command) const {
  for (const CommandEntry& entry : actions_) {
    if (entry.command == command) return entry.action;
  }
  return nullptr;
}

bool FrameWindow::ClaimsKey(const QKeySequence& key) const {
  for (const CommandEntry& entry : actions_) {
    if (entry.action->shortcuts().contains(key)) return true;
  }
  return false;
}

void FrameWindow::RefreshEnabledCommands() {
  const bool reducedEdition = settings_.IsZelkonEdition();
  for (const CommandEntry& entry : actions_) {
    const bool available = entry.available == nullptr || entry.available(*this);
    entry.action->setEnabled(available && !(reducedEdition && entry.reduced));
    if (entry.checked != nullptr) entry.action->setChecked(entry.checked(*this));
  }
  // Follow mode is the active viewer's own.
  if (QAction* follow = CommandAction(Command::FollowEnd)) {
    const ViewWindow* viewer = ActiveViewer();
    follow->setChecked(viewer != nullptr && viewer->Following());
  }
  // So is its filter pane.
  if (QAction* filter = CommandAction(Command::FilterView)) {
    const ViewWindow* viewer = ActiveViewer();
    filter->setChecked(viewer != nullptr && viewer->FilterShown());
  }
}

void FrameWindow::RunCommand(Command command) {
  RefreshEnabledCommands();
  // A greyed item cannot be chosen, and neither can its key.
  QAction* action = CommandAction(command);
  if (action == nullptr || !action->isEnabled()) return;
  action->trigger();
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

int FrameWindow::ViewerCount() const {
  int count = 0;
  for (QMdiSubWindow* window : OpenWindows()) {
    if (qobject_cast<ViewWindow*>(window->widget()) != nullptr) ++count;
  }
  return count;
}

void FrameWindow::ForEachViewer(const std::function<void(ViewWindow&)>& work) {
  QList<QPointer<QMdiSubWindow>> windows;
  for (QMdiSubWindow* window : OpenWindows()) windows.append(window);
  for (const QPointer<QMdiSubWindow>& window : windows) {
    if (!window || window->isHidden()) continue;
    if (auto* viewer = qobject_cast<ViewWindow*>(window->widget())) work(*viewer);
  }
}

void FrameWindow::CloseActiveWindow() {
  if (QMdiSubWindow* active = mdi_->currentSubWindow()) active->close();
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
  if (images_.makePicture) {
    // Decoded before a window is recycled for it: a file that turns out to be no picture
    // goes to a viewer through the ordinary way, recycling once.
    platform::BeginWait();
    QWidget* picture = images_.makePicture(path);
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
    auto* viewer = new ViewWindow(path, viewKind, settings_, services_.Viewers());
    connect(viewer, &ViewWindow::updateRecentFiles, this, [this] { UpdateRecentFiles(); });
    connect(viewer, &ViewWindow::hexEditAccepted, this, [this] { RefreshEnabledCommands(); });
    connect(viewer, &ViewWindow::indexingChanged, this, [this] { RefreshEnabledCommands(); });
    connect(viewer, &ViewWindow::followingChanged, this, [this] { RefreshEnabledCommands(); });
    viewer->SetHexConversionOpener(OpenHexConversion);
    viewer->SetHexLineEditor(EditHexLine);
    content = viewer;
  } else {
    if (!images_.makeWindow) {
      platform::ErrorBox(kind == WindowKind::GifImage
                             ? "Library LORVAGIF.DLL is not loaded, can not view GIF images."
                             : "Library LORVAIMG.DLL is not loaded, can not view BMP or PCX images.");
      return false;
    }
    platform::BeginWait();
    content = images_.makeWindow(kind, path);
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
  // The window's own menu would claim the frame's keys for closing (Ctrl+W), and two
  // claims on one key make it do nothing.
  if (QMenu* own = window->systemMenu()) {
    for (QAction* action : own->actions()) {
      QList<QKeySequence> keys = action->shortcuts();
      keys.removeIf([this](const QKeySequence& key) { return ClaimsKey(key); });
      action->setShortcuts(keys);
    }
  }
  windows_.append(window);
  // What a window offers comes and goes as it is shown and hidden (closing hides it at
  // once, deleting comes later).
  window->installEventFilter(this);
  connect(window, &QObject::destroyed, this, [this] { RefreshEnabledCommands(); });
  window->show();
  // Showing a viewer loads its file; one that could not load has said why and goes, so
  // that no empty window is left behind.
  if (auto* viewer = qobject_cast<ViewWindow*>(content); viewer && !viewer->Loaded()) {
    windows_.removeAll(window);
    window->close();
    return false;
  }
  mdi_->setActiveSubWindow(window);
  if (auto* viewer = qobject_cast<ViewWindow*>(content)) viewer->SelectLine(LineNumber{0});
  RefreshEnabledCommands();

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

bool FrameWindow::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() == QEvent::Hide || event->type() == QEvent::Show) &&
      qobject_cast<QMdiSubWindow*>(watched) != nullptr) {
    RefreshEnabledCommands();
  }
  return QMainWindow::eventFilter(watched, event);
}

void FrameWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) {
    // While minimised the frame's rectangle is not worth keeping.
    minimised_ = isMinimized();
  }
  QMainWindow::changeEvent(event);
}

}  // namespace lorvane
