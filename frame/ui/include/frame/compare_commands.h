#pragma once

#include "frame/compare.h"

namespace lorvane {

class FrameWindow;

// Compare All Views (command 142, mode FromStart) and Continue Compare (143, Continue):
// the active viewer against every other viewer window of the frame, under the status
// dialog, ending with a message box that says what was found.
// The walk runs as a job of the frame: Cancel or Esc in the status dialog stops it, and so
// does closing or reloading one of the compared viewers (then without a box).
void CompareViews(FrameWindow& frame, CompareMode mode);
// Whether a comparison started by CompareViews still runs.
[[nodiscard]] bool Comparing(const FrameWindow& frame);

}  // namespace lorvane
