#include "frame/search_commands.h"

#include "frame/frame_window.h"
#include "viewer/search.h"
#include "viewer/search_dialogs.h"
#include "viewer/view_window.h"

namespace lorvane {

namespace {

SearchKind CurrentKind() { return SharedSearchRequest().kind; }

}  // namespace

// The dialog follows the program's view mode, not that of the active window; the viewers
// decide from the request whether it was accepted.
void SearchActiveViewer(FrameWindow& frame) {
  RunSearchDialog(frame.CurrentSettings().viewType, &frame);
  if (ViewWindow* viewer = frame.ActiveViewer()) viewer->Search(CurrentKind());
}

void RepeatSearchInActiveViewer(FrameWindow& frame) {
  if (ViewWindow* viewer = frame.ActiveViewer()) viewer->RepeatSearch(CurrentKind());
}

void SearchAllViewers(FrameWindow& frame) {
  RunSearchDialog(frame.CurrentSettings().viewType, &frame);
  const SearchKind kind = CurrentKind();
  frame.ForEachViewer([kind](ViewWindow& viewer) { viewer.Search(kind); });
}

void RepeatSearchInAllViewers(FrameWindow& frame) {
  const SearchKind kind = CurrentKind();
  frame.ForEachViewer([kind](ViewWindow& viewer) { viewer.RepeatSearch(kind); });
}

}  // namespace lorvane
