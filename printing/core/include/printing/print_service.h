#pragma once

namespace lorvane {

// The printing of one program run: at most one print job runs at a time, whichever window
// starts it. Made by whoever owns the run (main, through Services; a test; the command
// line) and handed to every job by reference.
class PrintService {
 public:
  // Claims the printer for a job; false while another job of this service runs.
  [[nodiscard]] bool Begin() {
    if (active_) return false;
    active_ = true;
    return true;
  }
  // The job that claimed it has ended.
  void End() { active_ = false; }
  [[nodiscard]] bool Active() const { return active_; }

 private:
  bool active_ = false;
};

}  // namespace lorvane
