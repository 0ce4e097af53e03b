#pragma once

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace lorvane {

// The two layouts of the progress dialog.
enum class StatusKind : unsigned char {
  Percent = 0,  // "Status": a percent-complete bar, the percentage, a message line, Cancel
  Task = 1,     // "Task Status": a message text, Cancel
};

// The small modeless progress window shown while a long task runs on the GUI thread.
// The caller runs its own work loop and calls PollCancel between steps; PollCancel keeps
// every window of the program alive and tells whether the user pressed Cancel.
//
// One record per use, owned by whoever shows the dialog; everything of the dialog lives in
// it. At most one status dialog is open in the program at a time.
// Calling order: Open; any number of Update, SetCaption and PollCancel; Close. With no
// dialog open, Update and SetCaption do nothing and PollCancel still runs the pump.
//
// Update and PollCancel are cheap however often a tight loop calls them: waiting events
// are dispatched about every 20 ms, and the text and the bar repainted at most every 200 ms.
// The last values given are always shown at the next such moment.
class StatusDialog {
 public:
  StatusDialog();
  explicit StatusDialog(StatusKind statusKind);
  // A record that still holds the open dialog closes it.
  ~StatusDialog();
  StatusDialog(const StatusDialog&) = delete;
  StatusDialog& operator=(const StatusDialog&) = delete;

  // Set before Open.
  StatusKind kind = StatusKind::Percent;

  // Shows the dialog of this record's kind over `owner` and disables the owner. False
  // when a status dialog is already open (that dialog and its cancel flag stay as they
  // are). Clears the cancel flag. `owner` may be null (no window is disabled).
  [[nodiscard]] bool Open(QWidget* owner);
  // `percent` 0-100 sets the bar and the percentage (kind Percent only; clamped); a
  // non-empty `text` replaces the message. The text is taken by value: a loop that makes
  // a new text for every call hands it over without a copy.
  void Update(double percent, std::string text);
  void SetCaption(const std::string& text);
  // For work that runs off this thread (a Job): sets the values like Update, and draws
  // them without anyone polling, at most every paint interval. `percent` below 0 keeps
  // the bar as it is.
  void Show(double percent, std::string text);
  // Called, besides setting the cancel flag, when Cancel or Esc is pressed; until Close.
  void SetCancelHandler(std::function<void()> handler);
  // Dispatches the program's waiting events, then returns the cancel flag. Between pump
  // intervals it only reads the flag, inline, so a loop may call it on every step.
  [[nodiscard]] bool PollCancel() {
    if (ticking_ && !pumpDue_.load(std::memory_order_relaxed)) return cancel_;
    return PumpAndPoll();
  }
  // Enables the owner again and destroys the dialog. Safe to call twice.
  void Close();

  // The open status dialog of the program, whoever shows it, or null: looked up among the
  // application's windows. For tests and screenshots.
  [[nodiscard]] static QWidget* OpenDialog();
  // This record's cancel flag: set by Cancel or Esc, cleared by its next successful Open.
  [[nodiscard]] bool CancelRequested() const { return cancel_; }

  // The dialog's window, made by Open and destroyed by Close.
  class Window;

 private:
  class Ticker;

  bool PumpAndPoll();
  void RequestCancel();

  QWidget* owner_ = nullptr;
  // The widget that had the focus when the owner was disabled, which takes it back.
  QPointer<QWidget> focus_;
  QPointer<Window> dialog_;
  // Runs only while the dialog is open; sets pumpDue_ every pump interval.
  std::unique_ptr<Ticker> ticker_;
  std::atomic<bool> pumpDue_{true};  // set every pump interval, cleared by a pump
  bool ticking_ = false;             // the dialog is open and the interval runs
  bool cancel_ = false;
  // Told of Cancel too, for work that does not poll the flag; cleared by Close.
  std::function<void()> onCancel_;
};

}  // namespace lorvane
