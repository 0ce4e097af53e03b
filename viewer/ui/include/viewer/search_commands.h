#pragma once

#include "viewer/search.h"
#include "viewer/viewer_messages.h"

namespace lorvane {

class ViewWindow;

// The viewer's side of in-file search, hex editing, hex saving and the information report:
// registers the handlers of Search, RepeatSearch, SaveHexChanges and ShowInformation and
// the hex line editor with ViewWindow. Call once at start-up, before the frame is built.
void InstallInFileCommands();

// The work behind the messages, for the registered handlers and for tests.
void SearchViewer(ViewWindow& viewer, SearchStart start, SearchKind kind);
void SaveHexChanges(ViewWindow& viewer);
void ShowFileInformation(ViewWindow& viewer);

}  // namespace lorvane
