#pragma once

#include "viewer/search.h"

namespace lorvane {

class ViewWindow;

// The viewer's side of in-file search, hex saving and the information report; ViewWindow's
// Search, RepeatSearch, SaveHexChanges and ShowInformation run them.
void SearchViewer(ViewWindow& viewer, SearchStart start, SearchKind kind);
void SaveHexChanges(ViewWindow& viewer);
void ShowFileInformation(ViewWindow& viewer);

}  // namespace lorvane
