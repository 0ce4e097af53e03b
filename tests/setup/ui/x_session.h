#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace setup_testing {

// A private X server (Xvfb on a display number it picks itself, so test programs that
// run at once never meet) and xdotool driving the windows on it, the way a user's keys
// would. DISPLAY points at it for the life of the object.
class XSession {
 public:
  XSession();
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  [[nodiscard]] bool Running() const { return display_ >= 0; }
  [[nodiscard]] std::string Display() const { return ":" + std::to_string(display_); }

  // The id of a visible window whose title matches `titleRegex`, or "" after `timeout`.
  [[nodiscard]] std::string WaitForWindow(
      const std::string& titleRegex, std::chrono::seconds timeout = std::chrono::seconds(60)) const;
  // True once no visible window's title matches `titleRegex`.
  [[nodiscard]] bool WaitUntilGone(const std::string& titleRegex,
                                   std::chrono::seconds timeout = std::chrono::seconds(60)) const;
  // Gives `window` the keyboard and types the keys (xdotool key names) into it.
  [[nodiscard]] bool Keys(const std::string& window, const std::vector<std::string>& keys) const;
  // Saves the whole screen as a PNG.
  [[nodiscard]] bool Screenshot(const std::string& path) const;

 private:
  pid_t server_ = -1;
  int display_ = -1;
  std::string previousDisplay_;
  bool hadDisplay_ = false;
};

// A program started with extra environment variables, whose exit status is kept.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  [[nodiscard]] bool Started() const { return pid_ > 0; }
  // The exit status, or -1 when it did not end normally within `timeout` (it is killed).
  [[nodiscard]] int Wait(std::chrono::seconds timeout);

 private:
  pid_t pid_ = -1;
};

}  // namespace setup_testing
