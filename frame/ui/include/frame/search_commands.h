#pragma once

namespace lorvane {

// Brings in-file search, hex editing and saving, and the information report to life: the
// viewers' handlers and the frame's Search (F2), Repeat (F3), Search All and Repeat Search
// All commands. Call once at start-up, before the frame is built.
void RegisterSearchCommands();

}  // namespace lorvane
