#pragma once

// What every test program with a display shares: the one application, made by the
// shared main before any test runs, and a way to drive the modal dialogs that the code
// under test opens and runs.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace testing_support {

// The program's application (offscreen under CTest).
[[nodiscard]] QApplication& App();

// Stops and drops every modal poller still waiting; fixtures call it before they close
// their windows, and it runs again when each test ends.
void StopModalPollers();

namespace detail {
void KeepUntilTestEnds(QTimer* poller);
}  // namespace detail

// Runs `action` on the next visible modal widget of type W once the code under test has
// opened it: a new one, not the one that was modal when this was called. Returns a flag
// that tells whether it ran.
template <typename W = QWidget>
std::shared_ptr<bool> WhenModal(std::function<void(W&)> action, int intervalMs = 5) {
  auto ran = std::make_shared<bool>(false);
  QPointer<QWidget> before = QApplication::activeModalWidget();
  auto* poller = new QTimer;
  detail::KeepUntilTestEnds(poller);
  poller->setInterval(intervalMs);
  QObject::connect(poller, &QTimer::timeout, [poller, ran, action = std::move(action), before] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* widget = qobject_cast<W*>(modal);
    if (widget == nullptr || modal == before.data() || !widget->isVisible()) return;
    poller->stop();
    *ran = true;
    action(*widget);
  });
  poller->start();
  return ran;
}

}  // namespace testing_support
