// The main of every test program with a display: one application for the whole run,
// made before the first test and gone when the tests end, before the program's static
// objects (Qt's own thread storage is gone by then).

#include "qt_support.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

class ModalPollerCleanup : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { testing_support::StopModalPollers(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ModalPollerCleanup);
  return RUN_ALL_TESTS();
}
