#pragma once

#include "progress/job_core.h"
#include "progress/status_dialog.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace lorvane {

// Long work of a window, run on a worker thread while the window's event loop goes on.
// The work reports through its JobContext; the window hears of it through the signals
// below, always on its own thread, queued, in the order the work spoke. Nothing here
// dispatches events itself.
//
// The job is a child of its owner window. When the window is closed (hidden by the
// program, not minimised) or destroyed while the work runs, the work is told to stop
// and nothing more of it reaches the window, `finished` included.
//
// With ShowStatus, the status dialog of that kind stands over the owner while the job
// runs, showing the work's progress; Cancel and Esc in it stop the job, and it closes
// before `finished` is emitted.
class Job : public QObject {
  Q_OBJECT

 public:
  explicit Job(QWidget* owner);
  // Abandons running work and waits for its thread (which by then only has to notice).
  ~Job() override;

  // Set before Start. `text` is shown at once; `caption` replaces the dialog's title.
  void ShowStatus(StatusKind kind, std::string caption = {}, std::string text = {});
  // Set before Start: the status dialog stands over (and disables) `window` instead of the
  // owner, for work that reads what more than its owner could change meanwhile.
  void SetStatusOwner(QWidget* window) { statusOwner_ = window; }

  // Starts `work` on a worker thread. False while a job still runs.
  bool Start(std::function<void(JobContext&)> work);
  // Asks the work to stop; `finished` still comes, with `stopped` true.
  void Cancel();
  [[nodiscard]] bool Running() const { return runner_.Running(); }

 signals:
  // `percent` below 0 when the work gave none; `text` empty when it gave none.
  void progress(double percent, const QString& text);
  void finished(bool stopped);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Abandon();
  void CloseStatus();

  QPointer<QWidget> owner_;
  QPointer<QWidget> statusOwner_;
  JobRunner runner_;
  bool wantsStatus_ = false;
  StatusKind statusKind_ = StatusKind::Task;
  std::string caption_;
  std::string text_;
  std::unique_ptr<StatusDialog> status_;
};

}  // namespace lorvane
