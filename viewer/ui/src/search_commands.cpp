#include "viewer/search_commands.h"

#include "settings/settings.h"
#include "platform/ui.h"
#include "viewer/document.h"
#include "viewer/file_dialogs.h"
#include "viewer/hex_edit.h"
#include "viewer/hex_edit_dialog.h"
#include "viewer/lg_list_box.h"
#include "viewer/view_window.h"
#include "progress/job.h"

#include <memory>
#include <optional>
#include <string>

namespace lorvane {
namespace {

void ShowSearchResult(ViewWindow& viewer, SearchStart start, std::optional<LineNumber> hit) {
  // A hit, or none, in a file that changed under the walk may be neither.
  if (viewer.Lines().ChangedSinceIndexed()) {
    platform::ErrorBox(ChangedWhileReadMessage(viewer.FileName()));
    return;
  }
  if (hit) {
    viewer.List().SetCurrentLine(*hit, Selection::Drop);
    return;
  }
  // Not finding the text is an answer, not an error.
  platform::ShowMessageBox({SearchFailureMessage(start, viewer.FileName()), "Lorvane",
                            platform::BoxIcon::Information, platform::BoxButtons::Ok,
                            platform::Beep::No});
}

}  // namespace

bool ViewWindow::Searching() const { return search_ != nullptr; }

void ViewWindow::StartSearch(SearchStart start, SearchKind kind) {
  const SearchRequest& request = Shared().search;
  // A new search runs only after its dialog was accepted; a repeat always runs.
  if (start == SearchStart::FromTop && !request.accepted) return;
  if (Searching() || closed_) return;
  // The dialogs refuse such a request; one that came another way is refused here, before
  // anything moves.
  if (const std::string error = SearchExpressionError(request); !error.empty()) {
    platform::ErrorBox(error);
    return;
  }
  const LineNumber from =
      start == SearchStart::FromTop ? LineNumber{0} : list_->CurrentLine() + LineCount{1};
  search_ = new Job(this);
  search_->ShowStatus(StatusKind::Task, "Lorvane - Searching...");
  // Nothing in the program may change these lines while the worker reads them: the dialog
  // holds the whole frame, not just this window.
  search_->SetStatusOwner(window());
  auto hit = std::make_shared<std::optional<LineNumber>>();
  connect(search_, &Job::finished, this, [this, start, hit](bool stopped) {
    search_->deleteLater();
    search_ = nullptr;
    // Cancel is the user's own choice: the place stays and nothing is said.
    if (!stopped) ShowSearchResult(*this, start, *hit);
    emit searchEnded();
  });
  const LineStore& lines = document_.Lines();
  search_->Start([&lines, request, from, kind, hit](JobContext& work) {
    std::optional<LineNumber> found = FindInLines(lines, request, from, kind, work.StopToken());
    if (work.StopRequested()) return;
    work.Deliver([hit, found] { *hit = found; });
  });
}

void ViewWindow::ReadBy(Job* job) { readers_.emplace_back(job); }

void ViewWindow::StopReaders() {
  // Deleting a job stops its work and waits for its thread; its result is dropped.
  std::vector<QPointer<Job>> readers;
  readers.swap(readers_);
  for (const QPointer<Job>& reader : readers) delete reader.data();
  if (search_ == nullptr) return;
  delete search_;
  search_ = nullptr;
  emit searchEnded();
}

void SaveHexChanges(ViewWindow& viewer) {
  if (viewer.ShownMode() != ViewMode::Hex) return;
  const SettingsStore store = viewer.Store();
  std::string chosen;
  const HexSaveOutcome outcome = SaveHexLines(viewer.Doc(), [&](const std::string& suggested) {
    chosen = ChooseFile(FileDialogKind::SaveFile, suggested, store, &viewer);
    // The file may have changed since it was loaded: the user should know before writing
    // edits made to what it was then.
    const DiskChange change = viewer.ChangeOnDisk();
    if (!chosen.empty() && change != DiskChange::None && IsSameFile(chosen, viewer.FileName()) &&
        !platform::QuestionBox(DiskChangeText(change) + " since it was loaded: " + chosen +
                               "\nDo you want to write your changes over it all the same?")) {
      chosen.clear();
    }
    return chosen;
  });
  if (outcome == HexSaveOutcome::NotSaved) return;
  // The document took the file it wrote into as the one it shows; the window's notice of a
  // change on disk goes with it.
  if (IsSameFile(chosen, viewer.FileName())) viewer.AcceptDiskState();
  viewer.List().Repaint();
}

}  // namespace lorvane
