#pragma once

#include "platform/ui.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace platform {

namespace profile {
class ProfileStore;
}

// What the platform layer keeps for the process: the host program's message box and wait
// cursor handlers, the depth of nested wait cursors, the count of boxes shown so far and
// the parsed copies of the profile files.
//
// It is process-wide by design. The optional libraries, loaded by name, call the
// platform's functions (a message box, a profile read) with no context to hand on, and
// they must reach the same handlers and the same profile copies as the program itself.
// So the program makes one Host at start and installs it: the one place where the
// platform layer registers state. A process that installs none (a test program, a tool)
// gets one made on first use, kept to the end of the process.
class Host {
 public:
  Host();
  // Uninstalls itself when it is the installed host.
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  MessageBoxHandler messageBox;  // none: a box is logged to stderr and answers its default
  WaitCursorHandler waitCursor;
  // Boxes and the wait cursor may be asked for from worker threads too.
  std::atomic<int> waitDepth{0};
  std::atomic<std::uint64_t> boxesShown{0};
  [[nodiscard]] profile::ProfileStore& Profiles() { return *profiles_; }

 private:
  std::unique_ptr<profile::ProfileStore> profiles_;
};

// Makes `host` the one the platform's functions reach, and returns the one it replaces
// (null when none was installed). Installing null takes the host away.
Host* InstallHost(Host* host);
// The installed host.
[[nodiscard]] Host& CurrentHost();

}  // namespace platform
