#pragma once

#include "frame/commands.h"
#include "settings/settings.h"
#include "viewer/viewer_messages.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QFont;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace lorvane {

class HelpWindow;
class ViewWindow;

// What OpenWindow opens.
enum class WindowKind : int {
  TextFile = 0,      // a viewer window
  BmpPcxImage = 1,   // an image window through the BMP/PCX library
  GifImage = 2,      // an image window through the GIF library
  UnpackedFile = 100,  // a viewer on a temporary unpacked file, deleted when it closes
};

// The private messages viewers and dialogs send to the frame.
enum class FrameMessage : int {
  UpdateRecentFiles = 880,
  ViewUnpackedFile = 881,  // opens PendingFileName as an unpacked file
  ReturnToOpenFile = 882,  // runs Open File
};

class FrameWindow;

// The work behind one menu command. Features that live outside the frame register theirs
// once, before the frame is built; a command with no handler stands greyed in the menu.
using FrameCommandHandler = std::function<void(FrameWindow&)>;
void RegisterFrameCommand(Command command, FrameCommandHandler handler);

// Makes the widget of an image window (kinds BmpPcxImage and GifImage) for a file, or
// returns null after reporting why; installed by the image feature.
using ImageWindowFactory = std::function<QWidget*(WindowKind kind, const std::string& path)>;
void SetImageWindowFactory(ImageWindowFactory factory);

// Makes the image window of a file whose first bytes show a picture that a loaded image
// library reads, or returns null, saying nothing, for any other file (or one the library
// fails on); installed by the image feature.
using PictureWindowMaker = std::function<QWidget*(const std::string& path)>;
void SetPictureWindowMaker(PictureWindowMaker maker);

// The font dialog behind Change Font; tests install one that answers without a window.
using FontChooser = std::function<std::optional<QFont>(QWidget* owner, const QFont& initial)>;
void SetFontChooser(FontChooser chooser);

// The multiple-document frame: menus, accelerators, the MDI area with every viewer and
// image window, and the commands that reach them.
class FrameWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Locates the settings file from the working directory, reads the recent files, the
  // placement and the remaining settings, and builds the menus. Nothing is shown yet.
  explicit FrameWindow(QWidget* parent = nullptr);
  ~FrameWindow() override;

  // Shows the frame and performs the start-up action for the program's arguments
  // (without the program name).
  void Start(const QStringList& arguments);

  // Opens one window, keeping to MaxViews, and arranges the windows.
  bool OpenWindow(WindowKind kind, const std::string& path);
  // Opens a file the user named: a picture that a loaded image library shows in an image
  // window, any other file (or a picture the library fails on) in a viewer.
  bool OpenFileWindow(const std::string& path);

  // Opens dropped files, or files named on the command line: at most MaxViews of them,
  // offering to raise the limit for the run in words that fit where they came from.
  enum class FileSource { Dropped, CommandLine };
  void OpenFiles(const QStringList& paths, FileSource source = FileSource::Dropped);

  // Runs a command as the menu would; a greyed command does nothing.
  void RunCommand(Command command);
  void RunCommand(int command);
  [[nodiscard]] QAction* CommandAction(Command command) const;
  void SetCommandEnabled(Command command, bool enabled);

  // The private messages to the frame.
  void HandleFrameMessage(FrameMessage message);
  // The file name ViewUnpackedFile opens.
  std::string pendingFileName;

  // Sends `message` to the active window, or to every viewer in creation order.
  // Returns false when no window took it.
  bool SendToActive(ViewerMessage message, MessageArgument argument = 0);
  void SendToAllViewers(ViewerMessage message, MessageArgument argument = 0);

  [[nodiscard]] QMdiArea& MdiArea() const { return *mdi_; }
  [[nodiscard]] Settings& CurrentSettings() { return settings_; }
  [[nodiscard]] const SettingsStore& Store() const { return store_; }
  [[nodiscard]] int OpenWindowCount() const;
  // The viewer and image windows that are open, in creation order.
  [[nodiscard]] QList<QMdiSubWindow*> OpenWindows() const;
  [[nodiscard]] ViewWindow* ActiveViewer() const;
  [[nodiscard]] bool MinimisedFlag() const { return minimised_; }

  // The frame of the running program, or null.
  [[nodiscard]] static FrameWindow* Instance();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenus();
  void BuildAccelerators();
  void RegisterBuiltInCommands();
  void RefreshEnabledCommands();
  void ApplyPlacement();
  void SavePlacement();
  void ReadSetUpSettings();
  void AppendStartUpRecentFiles();
  void UpdateRecentFiles();
  void RememberRecentFile(const std::string& path);
  void Arrange(int autoTile);
  void StartUpAction(const QStringList& arguments);
  bool OpenNamedFile(const std::string& path);
  bool MakeRoomForWindow();
  bool AddWindow(QWidget* content);

  // Commands.
  void OpenFileCommand();
  void SetViewMode(ViewMode mode);
  void ToggleSetting(Command command, std::string_view key, bool& value, ViewerMessage message);
  void ChangeFont();
  void ShowAbout();
  void ShowHelp(const char* keyword);
  void OpenRecentFile(int index);
  void CloseAllWindows();

  Settings settings_;
  SettingsStore store_;
  QMdiArea* mdi_ = nullptr;
  std::multimap<int, QAction*> actions_;
  std::map<int, FrameCommandHandler> handlers_;
  QMenu* fileMenu_ = nullptr;
  QMenu* viewMenu_ = nullptr;
  QMenu* optionsMenu_ = nullptr;
  QList<QPointer<QMdiSubWindow>> windows_;
  QPointer<HelpWindow> help_;
  bool minimised_ = false;
};

}  // namespace lorvane
