#include "frame/search_commands.h"

#include "frame/frame_window.h"
#include "viewer/search.h"
#include "viewer/search_dialogs.h"
#include "viewer/view_window.h"

namespace lorvane {

namespace {

SearchRequest& Request(FrameWindow& frame) { return frame.Shared().Viewers().search; }
SearchKind CurrentKind(FrameWindow& frame) { return Request(frame).kind; }

}  // namespace

// The dialog follows the program's view mode, not that of the active window; the viewers
// decide from the request whether it was accepted.
void SearchActiveViewer(FrameWindow& frame) {
  RunSearchDialog(frame.CurrentSettings().viewType, Request(frame), &frame);
  if (ViewWindow* viewer = frame.ActiveViewer()) viewer->Search(CurrentKind(frame));
}

void RepeatSearchInActiveViewer(FrameWindow& frame) {
  if (ViewWindow* viewer = frame.ActiveViewer()) viewer->RepeatSearch(CurrentKind(frame));
}

void SearchAllViewers(FrameWindow& frame) {
  RunSearchDialog(frame.CurrentSettings().viewType, Request(frame), &frame);
  const SearchKind kind = CurrentKind(frame);
  frame.ForEachViewer([kind](ViewWindow& viewer) { viewer.Search(kind); });
}

void RepeatSearchInAllViewers(FrameWindow& frame) {
  const SearchKind kind = CurrentKind(frame);
  frame.ForEachViewer([kind](ViewWindow& viewer) { viewer.RepeatSearch(kind); });
}

}  // namespace lorvane
