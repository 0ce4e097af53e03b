#include "viewer/search_commands.h"

#include "settings/settings.h"
#include "platform/ui.h"
#include "viewer/document.h"
#include "viewer/file_dialogs.h"
#include "viewer/hex_edit.h"
#include "viewer/hex_edit_dialog.h"
#include "viewer/lg_list_box.h"
#include "viewer/view_window.h"

#include <optional>
#include <string>

namespace lorvane {

void SearchViewer(ViewWindow& viewer, SearchStart start, SearchKind kind) {
  const SearchRequest& request = viewer.Shared().search;
  // A new search runs only after its dialog was accepted; a repeat always runs.
  if (start == SearchStart::FromTop && !request.accepted) return;
  LgListBox& list = viewer.List();
  const LineNumber from = start == SearchStart::FromTop ? 1 : list.CurrentLine() + 1;
  std::optional<LineNumber> hit;
  {
    platform::WaitCursor wait;
    hit = FindInLines(viewer.Lines(), request, from, kind);
  }
  // A hit, or none, in a file that changed under the walk may be neither.
  if (viewer.Lines().ChangedSinceIndexed()) {
    platform::ErrorBox(ChangedWhileReadMessage(viewer.FileName()));
    return;
  }
  if (hit) {
    list.SetCurrentLine(*hit, Selection::Drop);
    return;
  }
  // Not finding the text is an answer, not an error.
  platform::ShowMessageBox({SearchFailureMessage(start, viewer.FileName()), "Lorvane",
                            platform::BoxIcon::Information, platform::BoxButtons::Ok,
                            platform::Beep::No});
}

void SaveHexChanges(ViewWindow& viewer) {
  if (viewer.ShownMode() != ViewMode::Hex) return;
  const SettingsStore store = viewer.Store();
  std::string chosen;
  const HexSaveOutcome outcome = SaveHexLines(viewer.Lines(), viewer.FileName(), [&](const std::string& suggested) {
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
  // Lines that could not be written stay edits, and the viewer stays modified for them.
  if (outcome == HexSaveOutcome::Saved) viewer.SetHexModified(false);
  // What is on disk under the viewer's name is now what it shows.
  if (IsSameFile(chosen, viewer.FileName())) viewer.AcceptDiskState();
  viewer.List().Repaint();
}

}  // namespace lorvane
