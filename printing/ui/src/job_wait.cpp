#include "job_wait.h"

#include <QEvent>
#include <QEventLoop>
#include <QWidget>

#include <utility>

namespace lorvane {
namespace {

// Tells when the program closes (hides) a window, as the job itself notices it.
class CloseWatch final : public QObject {
 public:
  CloseWatch(QWidget* window, std::function<void()> onClosed)
      : window_(window), onClosed_(std::move(onClosed)) {
    if (window_ != nullptr) window_->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Hide && !event->spontaneous()) onClosed_();
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* window_;
  std::function<void()> onClosed_;
};

}  // namespace

bool RunJobAndWait(Job& job, QWidget* owner, std::function<void(JobContext&)> work) {
  QEventLoop wait;
  bool completed = false;
  bool ended = false;
  const QMetaObject::Connection finished =
      QObject::connect(&job, &Job::finished, &wait, [&](bool stopped) {
        completed = !stopped;
        ended = true;
        wait.quit();
      });
  // A closed owner abandons the job: its end never comes.
  const CloseWatch watch(owner, [&] {
    ended = true;
    wait.quit();
  });
  if (job.Start(std::move(work)) && !ended) wait.exec();
  QObject::disconnect(finished);
  return completed;
}

}  // namespace lorvane
