#pragma once

#include "frame/compare.h"

namespace lorvane {

class FrameWindow;

// Compare All Views (command 142, mode FromStart) and Continue Compare (143, Continue):
// the active viewer against every other viewer window of the frame, under the status
// dialog, ending with a message box that says what was found.
void CompareViews(FrameWindow& frame, CompareMode mode);

}  // namespace lorvane
