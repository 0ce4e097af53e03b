#include "viewer/view_window.h"

#include "filter_pane.h"
#include "settings/settings.h"
#include "platform/ui.h"
#include "viewer/file_dialogs.h"
#include "viewer/lg_list_box.h"
#include "viewer/search.h"
#include "viewer/search_commands.h"
#include "viewer/view_globals.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace lorvane {

namespace {

// The full form of a file name; "." parts go, ".." parts stay, since a symbolic link
// before one would make dropping it name another file.
std::string AbsoluteFileName(const std::string& path) {
  if (path.empty()) return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  for (const auto& part : absolute) {
    if (part == "..") return absolute.string();
  }
  return absolute.lexically_normal().string();
}

std::string DirectoryPart(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

void RemoveUnpackedFile(const std::string& path) {
  if (path.empty()) return;
  ::unlink(path.c_str());
  const std::filesystem::path dir = std::filesystem::path(path).parent_path();
  // Only a directory an extraction made, and only when empty: rmdir removes nothing else.
  if (dir.filename().string().rfind("lorvane-", 0) == 0) ::rmdir(dir.c_str());
}

ViewWindow::ViewWindow(std::string path, ViewKind kind, Settings& settings, ViewerState& shared,
                       QWidget* parent)
    : QWidget(parent), document_(AbsoluteFileName(path)), kind_(kind), settings_(settings), shared_(shared) {
  setAttribute(Qt::WA_DeleteOnClose);
  shared_.search.searchText.clear();
  list_ = new LgListBox(this, document_, HorizontalScrollBar::On);
  list_->SetColorSource(&settings_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  setFocusProxy(list_);
  connect(list_, &LgListBox::notify, this, [this](ListNotification code) {
    if (code == ListNotification::DblClk) DoubleClickAction();
  });
  // A move of the current line or of the scroll bar by the user may leave the end of a
  // followed file; it is looked at once the move is complete.
  connect(list_, &LgListBox::notify, this, &ViewWindow::LeaveFollowIfScrolledAway, Qt::QueuedConnection);
  connect(list_->verticalScrollBar(), &QScrollBar::actionTriggered, this, &ViewWindow::LeaveFollowIfScrolledAway,
          Qt::QueuedConnection);
  // Growth waits while a search reads the lines; it is taken in once the search is over.
  connect(this, &ViewWindow::searchEnded, this, &ViewWindow::ScheduleDiskLook);
}

ViewWindow::~ViewWindow() {
  // Windows taken down with their owner still take their file off the disk or into the
  // recent files; the owner, being destroyed itself, is not told.
  blockSignals(true);
  RunClosingProcedure(EditsOnClose::Ask);
}

LineStore& ViewWindow::Lines() { return document_.Lines(); }
SettingsStore ViewWindow::Store() const { return SettingsStore(settings_.settingsPath); }
FileTypeCode ViewWindow::TypeCode() const { return document_.TypeCode(); }
FileSize ViewWindow::Size() const { return document_.Size(); }

bool ViewWindow::HasUnsavedEdits() const {
  return document_.HasUnsavedEdits();
}

ViewMode ViewWindow::ShownMode() const { return document_.Lines().Mode(); }

void ViewWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  EnsureSetUp();
}

void ViewWindow::EnsureSetUp() {
  if (setUp_) return;
  setUp_ = true;
  SetUp();
}

void ViewWindow::SetUp() {
  ViewerGlobals& globals = shared_.globals;
  const SettingsStore store = Store();
  shared_.search.kind = SearchKind::PlainText;
  list_->SetStatusOverride({});
  list_->SetStatusRow(store.OnIfTrue("StatusLine", "True"));
  list_->SetHexTabStops(settings_.viewType == ViewMode::Hex);

  std::string fontText = store.Text("Font", "");
  if (!fontText.empty()) {
    ReadFontSetting(fontText, globals.fontDescription);
    globals.printFontDescription = globals.fontDescription;
    SetFont(MakeFont(globals.fontDescription));
  } else {
    SetFont(StockFixedFont());
  }
  globals.pointSize = store.Integer("PointSize", "12");

  setWindowTitle(QStringLiteral("Lorvane"));
  if (!document_.Path().empty()) {
    globals.lastFileDir = DirectoryPart(document_.Path());
    LoadIntoView();
    StartDiskWatch();
  }
}

void ViewWindow::SetFont(const QFont& font) {
  list_->SetListFont(font);
  list_->UpdateVScrollRange();
  list_->UpdateVScrollPos();
}

bool ViewWindow::LoadIntoView() {
  // Workers read the lines the load is about to replace.
  StopReaders();
  const LineStore& store = document_.Lines();
  const QString name = QString::fromStdString(IsUnpackedTemp() ? "Unpacked: " + document_.Path() : document_.Path());
  // Whatever cannot be read as a file is refused before it is opened: a FIFO or a device
  // would keep the load waiting or reading for ever.
  if (const std::optional<std::string> reason = UnloadableReason(document_.Path())) {
    setWindowTitle(name);
    platform::ErrorBox("Error loading " + document_.Path() + ": " + *reason);
    return false;
  }
  int shownPercent = -1;
  awaited_.reset();
  if (indexTimer_ != nullptr) indexTimer_->stop();
  // The title changes only when the number does: a large file reports every 8 KiB.
  auto progress = [this, &shownPercent](int percent) {
    if (percent == shownPercent) return;
    shownPercent = percent;
    char title[48];
    std::snprintf(title, sizeof title, "Reading file: %3d%% complete", percent);
    setWindowTitle(QString::fromLatin1(title));
  };
  // A large text file shows its first lines at once; the rest is indexed in the background.
  const LoadResult result = document_.Open(settings_.BuildOptions(), progress);
  shownName_ = name;
  setWindowTitle(name);
  // A file that changed while it was read still shows what was read, every line of it
  // bytes the file held; the box and the status row say it may be out of date.
  const bool changed = result.error == LoadError::Changed;
  if (!result.Ok() && !changed) {
    // Edits the store kept stay unsaved in the document; then closing must still ask.
    platform::ErrorBox(LoadErrorMessage(result, document_.Path()));
    // The store may hold earlier lines or part of the file; the list must only address
    // the lines it really has.
    list_->SetLineCount(store.Count());
    list_->ForceFullPaint();
    list_->Repaint();
    FilterLinesChanged(LineNumber{0});
    return false;
  }
  loaded_ = true;
  offered_ = false;
  reopenNotice_.clear();
  ShowStandingNotice();
  list_->SetMaxLineExtent(result.maxLineExtent);
  list_->SetLineCount(store.Count());
  list_->SetTopLine(LineNumber{0});
  list_->SetCurrentLine(LineNumber{0}, Selection::Drop);
  list_->ForceFullPaint();
  list_->Repaint();
  if (document_.Indexing()) StartIndexWatch();
  FilterLinesChanged(LineNumber{0});
  if (changed) {
    const std::optional<DiskStamp>& stamp = document_.LoadedStamp();
    DiskChange change = stamp ? CompareWithDisk(*stamp, StampOnDisk(document_.Path())) : DiskChange::Rewritten;
    if (change == DiskChange::None) change = DiskChange::Rewritten;  // within one tick of the clock
    list_->SetStatusNotice(DiskChangeText(change));
    platform::ErrorBox(LoadErrorMessage(result, document_.Path()));
  }
  return true;
}

void ViewWindow::Reload(bool hexTabStops) {
  EnsureSetUp();
  if (HasUnsavedEdits()) {
    // Hex lines come out the same from a file that has not changed, so the edits stay.
    if (ShownMode() == ViewMode::Hex && settings_.viewType == ViewMode::Hex &&
        ChangeOnDisk() == DiskChange::None) {
      return;
    }
    if (!MayDropHexEdits()) return;  // the view stays as it is, edits and all
  }
  list_->SetHexTabStops(hexTabStops);
  const std::int64_t position = list_->ShownOffset();
  LoadIntoView();
  // The last line whose offset is not greater than the noted one. The place is noted as
  // the status row shows it, counted from 1 in the text modes and from 0 in Hex, so
  // across modes it is approximate.
  const LineStore& store = document_.Lines();
  LineNumber n{0};
  if (store.Mode() == ViewMode::Hex) {
    n = store.LineOfOffset(FileOffset{position});
  } else if (position >= 1) {
    n = store.LineOfOffset(FileOffset{position - 1});
  }
  list_->SetCurrentLine(n, Selection::Drop);
  list_->SetTopLine(n);
}

void ViewWindow::SetEncodingChoice(std::optional<TextEncoding> encoding) {
  if (document_.EncodingChoice() == encoding) return;
  const std::optional<TextEncoding> before = document_.EncodingChoice();
  document_.SetEncodingChoice(encoding);
  Reload(settings_.viewType == ViewMode::Hex);
  // Unsaved hex edits the user chose to keep leave the file read as it was.
  if (encoding && document_.Encoding() != *encoding) document_.SetEncodingChoice(before);
}

void ViewWindow::ApplyFont() {
  EnsureSetUp();
  ViewerGlobals& globals = shared_.globals;
  globals.printFontDescription = globals.fontDescription;
  SetFont(MakeFont(globals.fontDescription));
  list_->ForceFullPaint();
  list_->Repaint();
}

void ViewWindow::ShowStatusRow() {
  EnsureSetUp();
  list_->SetStatusRow(Store().OnIfTrue("StatusLine", "True"));
  list_->Repaint();
}

void ViewWindow::CopyToClipboard() {
  EnsureSetUp();
  lorvane::CopyToClipboard(*this);
}

void ViewWindow::CopyToFile() {
  EnsureSetUp();
  SaveLines(*this, list_->SelectionStart(), list_->SelectionEnd());
}

void ViewWindow::SaveContents() {
  EnsureSetUp();
  SaveLines(*this, LineNumber{0}, LineAfter(list_->ShownLineCount()) - LineCount{1});
}

void ViewWindow::ScrollOneLine(bool down) {
  EnsureSetUp();
  const LineNumber n = list_->CurrentLine() + LineCount{down ? 1 : -1};
  if (n >= LineNumber{0} && n < LineAfter(list_->ShownLineCount()))
    list_->SetCurrentLine(n, Selection::Drop);
}

void ViewWindow::SelectAll() {
  EnsureSetUp();
  list_->SetSelection(LineNumber{0}, LineAfter(list_->ShownLineCount()) - LineCount{1});
  list_->Repaint();
}

void ViewWindow::Execute() {
  EnsureSetUp();
  lorvane::Execute(*this);
}

void ViewWindow::GotoLine() {
  EnsureSetUp();
  lorvane::GotoLine(*this);
}

void ViewWindow::Search(SearchKind kind) {
  EnsureSetUp();
  StartSearch(SearchStart::FromTop, kind);
}

void ViewWindow::RepeatSearch(SearchKind kind) {
  EnsureSetUp();
  StartSearch(SearchStart::AfterCurrent, kind);
}

void ViewWindow::SaveHexChanges() {
  EnsureSetUp();
  // The save drops the edits it wrote, which a filter on a worker may be reading.
  if (filterPane_ != nullptr) filterPane_->StopWork();
  lorvane::SaveHexChanges(*this);
  FilterLinesChanged(LineAfter(document_.Lines().Count()));
}

void ViewWindow::ShowInformation() {
  EnsureSetUp();
  ShowFileInformation(*this);
}

LineNumber ViewWindow::CurrentLine() {
  EnsureSetUp();
  return list_->CurrentLine();
}

LineCount ViewWindow::LineTotal() {
  EnsureSetUp();
  return list_->ShownLineCount();
}

std::string ViewWindow::LineText(LineNumber line) {
  EnsureSetUp();
  return list_->GetLineText(line);
}

void ViewWindow::ShowStatusText(const std::string& text) {
  EnsureSetUp();
  list_->SetStatusOverride(text);
  list_->Repaint();
}

void ViewWindow::ForwardKey(int qtKey) {
  EnsureSetUp();
  if (HandleIndexKey(qtKey)) return;
  list_->KeyDown(qtKey);
}

void ViewWindow::SelectLine(LineNumber line) {
  EnsureSetUp();
  list_->SetCurrentLine(line, Selection::Drop);
}

void ViewWindow::Iconize() {
  EnsureSetUp();
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
    sub->showMinimized();
  } else {
    showMinimized();
  }
}

std::optional<ViewWindow::Picture> ViewWindow::ShownPicture() {
  EnsureSetUp();
  if (!IsPictureType(document_.Type())) return std::nullopt;
  return Picture{document_.Path(), document_.Type()};
}

void ViewWindow::CloseView() {
  EnsureSetUp();
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
    sub->close();
  } else {
    close();
  }
}

void ViewWindow::closeEvent(QCloseEvent* event) {
  // Save, discard, or keep the window open (and with it the program that is quitting).
  if (!closed_ && !IsUnpackedTemp() && !MayDropHexEdits()) {
    event->ignore();
    return;
  }
  RunClosingProcedure(EditsOnClose::Settled);
  event->accept();
}

void ViewWindow::RunClosingProcedure(EditsOnClose edits) {
  StopReaders();
  if (closed_) return;
  closed_ = true;
  if (diskTimer_ != nullptr) diskTimer_->stop();
  if (indexTimer_ != nullptr) indexTimer_->stop();
  // The index's threads read the file: they end before it may go.
  document_.StopIndexing();
  if (IsUnpackedTemp()) {
    RemoveUnpackedFile(document_.Path());  // a leftover temporary file is not worth a message
  } else if (edits == EditsOnClose::Ask && HasUnsavedEdits() &&
             platform::QuestionBox(
                 "File in Hex View Mode has been modified, do you want to save the changes?")) {
    // A window destroyed without a close event cannot stay: saving is all it can offer.
    lorvane::SaveHexChanges(*this);
  }
  // A file that never loaded is not worth remembering.
  if (!IsUnpackedTemp() && loaded_) {
    if (!settings_.file2.empty()) settings_.file3 = settings_.file2;
    if (!settings_.file1.empty()) settings_.file2 = settings_.file1;
    if (!document_.Path().empty()) settings_.file1 = document_.Path();
    const SettingsStore store = Store();
    const std::string* entries[] = {&settings_.file1, &settings_.file2, &settings_.file3};
    for (int n = 3; n >= 1; --n) {
      const std::string& entry = *entries[n - 1];
      if (!entry.empty()) store.Write("File" + std::to_string(n), entry);
    }
    emit updateRecentFiles();
  }
  document_.Close();
  list_->SetLineCount(LineCount{0});
}

void ViewWindow::DoubleClickAction() {
  const LineNumber current = list_->CurrentLine();
  if (ShownMode() != ViewMode::Hex) {
    if (settings_.IsZelkonEdition() || !conversionOpener_) return;
    auto line = document_.Lines().LineAt(current);
    if (!line || line->text.empty()) return;
    conversionOpener_(*this, document_.Path(), line->offset, static_cast<int>(line->text.size()));
    return;
  }
  if (!settings_.hexEdit || !lineEditor_) return;
  std::string text = list_->GetLineText(current);
  if (text.empty()) return;
  // An edit changes a line a filter on a worker may be reading: it waits, then matches the
  // line again.
  if (filterPane_ != nullptr) filterPane_->StopWork();
  const bool edited = lineEditor_(*this, current);
  FilterLinesChanged(edited ? current : LineAfter(document_.Lines().Count()));
  if (edited) {
    document_.SetModified(true);
    list_->LineEdited(current, list_->GetLineText(current));
    emit hexEditAccepted();
    list_->Repaint();
  }
}

}  // namespace lorvane
