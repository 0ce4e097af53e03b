#pragma once

#include "viewer/disk_file.h"
#include "viewer/document.h"
#include "viewer/types.h"
#include "viewer/search.h"
#include "viewer/viewer_state.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace lorvane {

class FilterPane;
class Job;
class LgListBox;
class LineStore;
struct Settings;
class SettingsStore;

// How a viewer came to show its file.
enum class ViewKind : int {
  OrdinaryFile = 0,
  UnpackedTemp = 100,  // a temporary file unpacked from an archive: deleted on close
};

// Takes a file unpacked from an archive off the disk, with the private directory the
// extraction made for it (its parent, named "lorvane-" and six characters) when that is
// left empty. Nothing else is touched.
void RemoveUnpackedFile(const std::string& path);

// The window that shows one file. The frame puts it into a QMdiSubWindow and calls its
// methods; what the frame must hear of goes out as signals.
class ViewWindow : public QWidget {
  Q_OBJECT

 public:
  // `settings` are the frame's current values; the settings file is settings.settingsPath.
  // `shared` is what all viewers of the program have in common (fonts, last search).
  // A relative `path` is made absolute at once: an extraction may change the current
  // directory while the window is open.
  ViewWindow(std::string path, ViewKind kind, Settings& settings, ViewerState& shared,
             QWidget* parent = nullptr);
  ~ViewWindow() override;

  // The frame's work on this window. Each runs the set-up first if it has not run yet.
  // Rebuilds keeping the place (hex tab stops in Hex mode).
  void Reload(bool hexTabStops);
  // Reads the text as `encoding` from now on, or as detected when none is given, and
  // rebuilds keeping the place.
  void SetEncodingChoice(std::optional<TextEncoding> encoding);
  // Remakes the font from the program-wide font description.
  void ApplyFont();
  // Shows or hides the status row as the setting "StatusLine" says.
  void ShowStatusRow();
  // Rebuilds the lines from line 1 (editing marks or non-visible characters changed).
  void Rebuild();
  void CopyToClipboard();
  void CopyToFile();    // the selected lines
  void SaveContents();  // every shown line
  void ScrollOneLine(bool down);
  void SelectAll();
  void Execute();
  void GotoLine();
  // Runs the program's search request from the top, or repeats it after the current line.
  // The search runs as a job under the status dialog; `searchEnded` tells when its result
  // was shown, or when it was stopped.
  void Search(SearchKind kind);
  void RepeatSearch(SearchKind kind);
  [[nodiscard]] bool Searching() const;
  // A job of another window (a comparison) reads this window's lines on its worker: it is
  // stopped, and waited for, before they change or go away.
  void ReadBy(Job* job);
  void SaveHexChanges();
  void ShowInformation();
  [[nodiscard]] LineNumber CurrentLine();
  [[nodiscard]] LineCount LineTotal();
  [[nodiscard]] std::string LineText(LineNumber line);
  // Replaces the status row's text (up to 50 characters) until the next load.
  void ShowStatusText(const std::string& text);
  // A navigation key (Qt::Key_Up, Key_Home, ...) as if typed into the list.
  void ForwardKey(int qtKey);
  void SelectLine(LineNumber line);
  void Iconize();
  void CloseView();
  // The file when it is a picture (BMP, PCX or GIF), or nothing.
  struct Picture {
    std::string path;
    FileType type = FileType::Unknown;
  };
  [[nodiscard]] std::optional<Picture> ShownPicture();

  // Double-click actions that belong to other features. Each returns nothing useful to
  // the viewer beyond whether it did something; none installed means a double click on
  // that kind of view does nothing.
  //  - text modes: open the hex conversion list for (file, start offset, byte count);
  //  - Hex mode with "HexEdit" on: edit line n, returning true when the edit was accepted.
  using HexConversionOpener =
      std::function<void(ViewWindow&, const std::string& path, FileOffset start, int count)>;
  using HexLineEditor = std::function<bool(ViewWindow&, LineNumber line)>;
  void SetHexConversionOpener(HexConversionOpener opener) { conversionOpener_ = std::move(opener); }
  void SetHexLineEditor(HexLineEditor editor) { lineEditor_ = std::move(editor); }

  // What extensions work with.
  [[nodiscard]] LgListBox& List() { return *list_; }
  [[nodiscard]] const LgListBox& List() const { return *list_; }
  [[nodiscard]] LineStore& Lines();
  [[nodiscard]] Document& Doc() { return document_; }
  [[nodiscard]] const Document& Doc() const { return document_; }
  [[nodiscard]] const std::string& FileName() const { return document_.Path(); }
  [[nodiscard]] bool IsUnpackedTemp() const { return kind_ == ViewKind::UnpackedTemp; }
  [[nodiscard]] bool HexModified() const { return document_.Modified(); }
  void SetHexModified(bool modified) { document_.SetModified(modified); }
  // Hex edits that no save has written yet.
  [[nodiscard]] bool HasUnsavedEdits() const;
  // The view mode of the lines shown; the program-wide mode may differ while this
  // viewer keeps unsaved hex edits that the user would not give up.
  [[nodiscard]] ViewMode ShownMode() const;
  [[nodiscard]] Settings& CurrentSettings() { return settings_; }
  [[nodiscard]] ViewerState& Shared() { return shared_; }
  [[nodiscard]] SettingsStore Store() const;
  // The type code and size of the last load.
  [[nodiscard]] FileTypeCode TypeCode() const;
  [[nodiscard]] FileSize Size() const;

  // Loads the file into the list from line 1. Returns false after reporting the error.
  bool LoadIntoView();
  // Whether the last load succeeded.
  [[nodiscard]] bool Loaded() const { return loaded_; }

  // The index of a large file still grows in the background: the lines so far are shown,
  // and the status row tells how far it is.
  [[nodiscard]] bool Indexing() const { return document_.Indexing(); }
  // Brings `line` into view as Go To Line does (the last line, as End does, for
  // kLastLine), once the index has reached it: at once when it has.
  static constexpr LineNumber kLastLine{-1};
  void ShowLineWhenIndexed(LineNumber line);
  // Stops the background index; the lines indexed so far stay shown.
  void StopIndexing();

  // The file on disk against what was loaded. CheckDisk looks again (the viewer does so
  // on a light timer and when it takes the focus), shows a change in the status row and,
  // once per change and only for the viewer the user works in, offers to reload.
  [[nodiscard]] DiskChange ChangeOnDisk() const;
  void CheckDisk();
  // Takes the file as it now is on disk for the loaded one (after this viewer wrote it).
  void AcceptDiskState();
  // Reloads the file keeping the place; asks first when unsaved hex edits would be lost.
  void ReloadFromDisk();
  // Runs the set-up (font, status row, first load) unless it has run; showing the window
  // or calling any of its commands runs it.
  void EnsureSetUp();

  // Following the end of a growing file (a log), as `tail -f` does: lines appended to the
  // file show at once in every viewer; a followed one also keeps its last line in view, and
  // reopens its file by name when it is truncated or replaced (rotated). Scrolling away
  // from the end leaves follow mode; End then takes it up again.
  void SetFollowing(bool on);
  [[nodiscard]] bool Following() const { return following_; }

  // The filter pane under the text (View > Filter): every line a text or an expression
  // matches. Hiding it stops its work.
  void SetFilterShown(bool on);
  [[nodiscard]] bool FilterShown() const { return filterPane_ != nullptr; }
  [[nodiscard]] FilterPane* Filter() { return filterPane_; }

 signals:
  // The recent-file list in the settings was rotated (the frame's UpdateRecentFiles).
  void updateRecentFiles();
  // An accepted hex edit: the frame enables "&Save File".
  void hexEditAccepted();
  // A search started by Search or RepeatSearch is over: its hit is current or its box was
  // shown, or it was cancelled, or the window's closing or a reload stopped it.
  void searchEnded();
  // The background index of the file started or ended: commands that need the whole file
  // wait for its end.
  void indexingChanged();
  // Follow mode was turned on or off, by a command or by scrolling away from the end.
  void followingChanged(bool on);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetUp();
  void SetFont(const QFont& font);
  // Before a rebuild or a close that would drop unsaved hex edits: asks to save, discard
  // or cancel. True when the rebuild or close may go ahead.
  bool MayDropHexEdits();
  void OfferReload(DiskChange change, const std::optional<DiskStamp>& now);
  [[nodiscard]] bool IsCurrentViewer() const;
  void StartDiskWatch();
  // Whether the closing procedure still has to ask about unsaved hex edits: a close
  // event has asked already (and may have been refused), a destruction has not.
  enum class EditsOnClose { Ask, Settled };
  void RunClosingProcedure(EditsOnClose edits);
  void DoubleClickAction();
  void StartSearch(SearchStart start, SearchKind kind);
  // Stops a running search and the jobs reading this window's lines, and waits for their
  // workers.
  void StopReaders();
  void StartIndexWatch();
  void FollowIndex();
  void EndIndexing(const LoadResult& result);
  void ShowIndexProgress();
  bool HandleIndexKey(int qtKey);
  // Follow mode and the growth of the file.
  void WatchFile();
  void ScheduleDiskLook();
  void TakeInGrowth();
  [[nodiscard]] bool LinesInUse();
  void ReopenFollowed(DiskChange change);
  void ShowFollowedEnd();
  [[nodiscard]] bool LastLineInView() const;
  void LeaveFollowIfScrolledAway();
  bool HandleFollowKey(int qtKey);
  // The notice the status row keeps when nothing else is to be said.
  void ShowStandingNotice();
  // Tells the filter pane, when there is one, that the lines changed from `first` on.
  void FilterLinesChanged(LineNumber first);

  // The file shown: its lines, edits and disk stamp.
  Document document_;
  ViewKind kind_;
  Settings& settings_;
  ViewerState& shared_;
  LgListBox* list_ = nullptr;
  bool setUp_ = false;
  bool closed_ = false;
  bool loaded_ = false;
  // The disk state the reload was last offered for: one offer per change.
  std::optional<DiskStamp> offeredFor_;
  bool offered_ = false;
  bool offering_ = false;
  QTimer* diskTimer_ = nullptr;
  // Tells of writes to the file (and, while the file is missing and followed, to its
  // directory); its word is taken after a short wait, so that a burst of writes is one look.
  QFileSystemWatcher* watcher_ = nullptr;
  QTimer* lookSoon_ = nullptr;
  bool following_ = false;
  // Follow mode was left by scrolling away; End takes it up again.
  bool followLeft_ = false;
  // Set while the window itself scrolls to the end, which is no user leaving it.
  bool followScrolling_ = false;
  // What a followed viewer said when it reopened its file, until the next change.
  std::string reopenNotice_;
  HexConversionOpener conversionOpener_;
  HexLineEditor lineEditor_;
  Job* search_ = nullptr;
  QTimer* indexTimer_ = nullptr;
  // A line to show once the index reaches it (kLastLine for the last one).
  std::optional<LineNumber> awaited_;
  QString shownName_;
  std::vector<QPointer<Job>> readers_;
  FilterPane* filterPane_ = nullptr;
};

}  // namespace lorvane
