#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <functional>
#include <utility>

namespace lorvane {

// Tells when the program closes (hides) a window; a window the user minimises is not
// closed.
class CloseWatch final : public QObject {
 public:
  CloseWatch(QWidget* window, std::function<void()> onClosed)
      : window_(window), onClosed_(std::move(onClosed)) {
    if (window_ != nullptr) window_->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Hide && !event->spontaneous() && onClosed_) {
      // Told once: the watch may be let go of from the call.
      const std::function<void()> closed = std::exchange(onClosed_, nullptr);
      closed();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* window_;
  std::function<void()> onClosed_;
};

}  // namespace lorvane
