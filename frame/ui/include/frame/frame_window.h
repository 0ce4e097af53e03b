#pragma once

#include "frame/commands.h"
#include "frame/compare.h"
#include "disksearch/disk_search_dialog.h"
#include "frame/services.h"
#include "frame/startup_dialog.h"
#include "settings/settings.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QFont;
class QKeySequence;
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

// Makes the widget of an image window (kinds BmpPcxImage and GifImage) for a file, or
// returns null after reporting why; installed by the image feature.
using ImageWindowFactory = std::function<QWidget*(WindowKind kind, const std::string& path)>;

// Makes the image window of a file whose first bytes show a picture that a loaded image
// library reads, or returns null, saying nothing, for any other file (or one the library
// fails on); installed by the image feature.
using PictureWindowMaker = std::function<QWidget*(const std::string& path)>;

class FrameWindow;

// What the image feature gives a frame: its two window makers and Display Image's work.
struct ImageSupport {
  ImageWindowFactory makeWindow;
  PictureWindowMaker makePicture;
  std::function<void(FrameWindow&)> displayImage;
};

// The font dialog behind Change Font; tests install one that answers without a window.
using FontChooser = std::function<std::optional<QFont>(QWidget* owner, const QFont& initial)>;

// The multiple-document frame: menus, accelerators, the MDI area with every viewer and
// image window, and the commands that reach them.
class FrameWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Reads the recent files, the placement and the remaining settings from the settings file
  // of `services`, which must outlive the frame, and builds the menus. Nothing is shown yet.
  explicit FrameWindow(Services& services, QWidget* parent = nullptr);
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
  [[nodiscard]] QAction* CommandAction(Command command) const;
  // Greys every command whose work is not available now, and only those.
  void RefreshEnabledCommands();

  // Opens a file unpacked from an archive in a viewer that deletes it when it closes; with
  // no viewer the file goes at once.
  void OpenUnpackedFile(const std::string& path);

  // Runs `work` on every viewer in creation order. A viewer's work may run a nested event
  // loop in which another window closes; such a window is passed over.
  void ForEachViewer(const std::function<void(ViewWindow&)>& work);

  // The image windows; none until the image feature is installed on this frame.
  void SetImageSupport(ImageSupport images) { images_ = std::move(images); }
  [[nodiscard]] const ImageSupport& Images() const { return images_; }

  // The check the open dialog hands a chosen file to; none until the archive feature is
  // installed on this frame.
  void SetArchiveCheck(std::function<bool(const std::string& path)> check) {
    archiveCheck_ = std::move(check);
  }

  // What this frame's disk search dialogs take from the program, and the start-up's disk
  // searches; none until the disk search feature is installed on this frame.
  void SetDiskSearch(DiskSearchServices services) { diskSearch_ = std::move(services); }
  [[nodiscard]] const DiskSearchServices& DiskSearch() const { return diskSearch_; }
  void SetStartupDiskSearch(StartupDiskSearch search) { startupSearch_ = std::move(search); }

  // Replaces the font dialog of Change Font; null gives the dialog back.
  void SetFontChooser(FontChooser chooser);
  // The comparison Continue Compare goes on with.
  [[nodiscard]] Comparison& LastComparison() { return comparison_; }

  // The work of the frame's own commands.
  void OpenFileCommand();
  void SetViewMode(ViewMode mode);
  void ToggleExposeEditing();
  void ToggleReplaceNonVisible();
  void ToggleStatusLine();
  void ChangeFont();
  void ShowAbout();
  void ShowHelp(const char* keyword);
  void OpenRecentFile(int index);
  void CloseActiveWindow();
  void CloseAllWindows();

  [[nodiscard]] QMdiArea& MdiArea() const { return *mdi_; }
  [[nodiscard]] Settings& CurrentSettings() { return settings_; }
  [[nodiscard]] const SettingsStore& Store() const { return store_; }
  [[nodiscard]] Services& Shared() const { return services_; }
  [[nodiscard]] int OpenWindowCount() const;
  // The viewer and image windows that are open, in creation order.
  [[nodiscard]] QList<QMdiSubWindow*> OpenWindows() const;
  [[nodiscard]] ViewWindow* ActiveViewer() const;
  [[nodiscard]] int ViewerCount() const;
  // The help window, once a help command has made it.
  [[nodiscard]] HelpWindow* Help() const;
  [[nodiscard]] bool MinimisedFlag() const { return minimised_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenus();
  void ListWindowsInMenu();
  // The submenu of `menu` with this title, made at its end the first time it is asked for.
  QMenu* SubmenuOf(QMenu* menu, std::string_view title);
  [[nodiscard]] bool ClaimsKey(const QKeySequence& key) const;
  void ApplyPlacement();
  void SavePlacement();
  void ReadSetUpSettings();
  void AppendStartUpRecentFiles();
  void UpdateRecentFiles();
  QAction* MakeRecentFileAction(int n, const QString& text);
  void RememberRecentFile(const std::string& path);
  void Arrange(int autoTile);
  void StartUpAction(const QStringList& arguments);
  bool OpenNamedFile(const std::string& path);
  bool MakeRoomForWindow();
  bool AddWindow(QWidget* content);

  void ToggleSetting(Command command, std::string_view key, bool& value,
                     void (ViewWindow::*apply)());

  Services& services_;
  FontChooser fontChooser_;
  std::function<bool(const std::string& path)> archiveCheck_;
  DiskSearchServices diskSearch_;
  StartupDiskSearch startupSearch_;
  ImageSupport images_;
  Comparison comparison_;
  Settings settings_;
  SettingsStore store_;
  QMdiArea* mdi_ = nullptr;
  // Every command's action with the rule that greys it, in table order.
  struct CommandEntry {
    Command command;
    QAction* action;
    bool (*available)(const FrameWindow&);
    bool reduced;
    bool (*checked)(const FrameWindow&) = nullptr;
  };
  std::vector<CommandEntry> actions_;
  QMenu* fileMenu_ = nullptr;
  QMenu* windowMenu_ = nullptr;
  // The Window menu's entries of the open windows.
  QList<QAction*> windowEntries_;
  QMenu* viewMenu_ = nullptr;
  QMenu* optionsMenu_ = nullptr;
  QList<QPointer<QMdiSubWindow>> windows_;
  QPointer<HelpWindow> help_;
  bool minimised_ = false;
};

// The frame `widget` sits in: the widget itself or the nearest of its parents that is a
// frame; null for a widget outside every frame.
[[nodiscard]] FrameWindow* FrameOf(QWidget* widget);

}  // namespace lorvane
