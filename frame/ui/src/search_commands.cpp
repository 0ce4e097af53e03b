#include "frame/search_commands.h"

#include "frame/frame_window.h"
#include "viewer/search.h"
#include "viewer/search_dialogs.h"
#include "viewer/view_window.h"

#include <QPointer>

#include <deque>
#include <memory>

namespace lorvane {

namespace {

SearchRequest& Request(FrameWindow& frame) { return frame.Shared().Viewers().search; }
SearchKind CurrentKind(FrameWindow& frame) { return Request(frame).kind; }

using ViewerQueue = std::deque<QPointer<ViewWindow>>;

// Searches the viewers one after another, each once the one before has shown its result:
// there is one status dialog at a time, and each viewer reports its own failure in turn.
void SearchInTurn(std::shared_ptr<ViewerQueue> queue, bool fromTop, SearchKind kind) {
  while (!queue->empty()) {
    const QPointer<ViewWindow> viewer = queue->front();
    queue->pop_front();
    if (!viewer) continue;
    if (fromTop) viewer->Search(kind);
    else viewer->RepeatSearch(kind);
    if (!viewer->Searching()) continue;
    auto next = std::make_shared<QMetaObject::Connection>();
    *next = QObject::connect(viewer, &ViewWindow::searchEnded, viewer, [queue, fromTop, kind, next] {
      QObject::disconnect(*next);
      SearchInTurn(queue, fromTop, kind);
    });
    return;
  }
}

void SearchAll(FrameWindow& frame, bool fromTop) {
  auto queue = std::make_shared<ViewerQueue>();
  frame.ForEachViewer([&queue](ViewWindow& viewer) { queue->push_back(&viewer); });
  SearchInTurn(queue, fromTop, CurrentKind(frame));
}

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
  SearchAll(frame, true);
}

void RepeatSearchInAllViewers(FrameWindow& frame) {
  SearchAll(frame, false);
}

}  // namespace lorvane
