#pragma once

namespace lorvane {

class FrameWindow;

// In-file search from the frame: Search (F2) and Repeat (F3) on the active viewer, Search
// All and Repeat Search All on every viewer. A new search first asks in the search dialog
// of the program's view mode.
void SearchActiveViewer(FrameWindow& frame);
void RepeatSearchInActiveViewer(FrameWindow& frame);
void SearchAllViewers(FrameWindow& frame);
void RepeatSearchInAllViewers(FrameWindow& frame);

}  // namespace lorvane
