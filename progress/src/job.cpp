#include "progress/job.h"

#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <utility>

namespace lorvane {

Job::Job(QWidget* owner)
    : QObject(owner), owner_(owner), runner_([this](std::function<void()> call) {
        // Queued to this object: calls still waiting when it goes are dropped with it.
        QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
      }) {
  if (owner != nullptr) owner->installEventFilter(this);
}

Job::~Job() {
  Abandon();
  // The worker holds nothing of the owner's; it only has to see the stop request.
  runner_.Join();
}

void Job::ShowStatus(StatusKind kind, std::string caption, std::string text) {
  wantsStatus_ = true;
  statusKind_ = kind;
  caption_ = std::move(caption);
  text_ = std::move(text);
}

bool Job::Start(std::function<void(JobContext&)> work) {
  if (runner_.Running()) return false;
  JobEvents events;
  events.progress = [this](double percent, const std::string& text) {
    if (status_) status_->Show(percent, text);
    emit progress(percent, QString::fromStdString(text));
  };
  events.finished = [this](bool stopped) {
    CloseStatus();
    emit finished(stopped);
  };
  if (wantsStatus_) {
    status_ = std::make_unique<StatusDialog>(statusKind_);
    // Over a wider owner, the focus goes back to this job's own window when it ends.
    const bool wider = statusOwner_ && statusOwner_ != owner_;
    if (status_->Open(wider ? statusOwner_.data() : owner_.data(), wider ? owner_.data() : nullptr)) {
      if (!caption_.empty()) status_->SetCaption(caption_);
      if (!text_.empty()) status_->Update(0, text_);
      status_->SetCancelHandler([this] { Cancel(); });
    } else {
      // Another status dialog stands already; the work runs without one of its own.
      status_.reset();
    }
  }
  return runner_.Start(std::move(work), std::move(events));
}

void Job::Cancel() { runner_.RequestStop(); }

bool Job::eventFilter(QObject* watched, QEvent* event) {
  // A window the program hides is closed; one the user minimises is not.
  if (watched == owner_ && event->type() == QEvent::Hide && !event->spontaneous() && runner_.Running()) {
    Abandon();
  }
  return QObject::eventFilter(watched, event);
}

void Job::Abandon() {
  runner_.Abandon();
  CloseStatus();
}

void Job::CloseStatus() {
  if (!status_) return;
  status_->Close();
  status_.reset();
}

}  // namespace lorvane
