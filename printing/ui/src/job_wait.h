#pragma once

#include "progress/job.h"

#include <functional>

class QWidget;

namespace lorvane {

// Starts `work` in `job` and waits for its end in an event loop of its own, as a modal
// dialog waits: the windows go on, nothing here polls. True when the work ran to its end;
// false when it was stopped, or when `owner` was closed meanwhile (the job is then
// abandoned: nothing more of it is delivered, and its thread may still be noticing).
// Whatever the work touches must outlive `job`, whose destruction joins the thread.
bool RunJobAndWait(Job& job, QWidget* owner, std::function<void(JobContext&)> work);

}  // namespace lorvane
