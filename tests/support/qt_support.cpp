#include "qt_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace testing_support {
namespace {

std::vector<QPointer<QTimer>>& Pollers() {
  static std::vector<QPointer<QTimer>> pollers;
  return pollers;
}

}  // namespace

QApplication& App() {
  auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (application == nullptr) {
    ADD_FAILURE() << "no application: the program must use the shared test main";
    std::abort();
  }
  return *application;
}

void StopModalPollers() {
  // Taken out first: deleting a poller may run code that starts another.
  std::vector<QPointer<QTimer>> pollers;
  pollers.swap(Pollers());
  for (QPointer<QTimer>& poller : pollers) delete poller.data();
}

namespace detail {

void KeepUntilTestEnds(QTimer* poller) { Pollers().emplace_back(poller); }

}  // namespace detail
}  // namespace testing_support
