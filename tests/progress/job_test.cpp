/*
 * Tests for Job: a shown owner widget gets a Job, ShowStatus picks the status dialog's kind and
 * texts, and Start runs the given work on another thread, which reports through JobContext. While
 * the test's event loop runs, the tests check that the dialog found through the static
 * StatusDialog::OpenDialog shows the reported values and disables the owner. They also check that
 * finished fires once with a cancelled flag. Finally they check that the dialog's Cancel button,
 * Esc or close request, or the owner closing or being destroyed, stops the work. Atomic flags hold
 * the work at known points so each check sees a fixed state.
 */
#include "progress/job.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace lorvane {
namespace {

using namespace std::chrono_literals;

// Reads a label of the open status dialog by object name; an empty string stands for no dialog or
// no such label, so polls can call it before the dialog shows.
QString StatusText(const char* name) {
  QWidget* dialog = StatusDialog::OpenDialog();
  auto* label = dialog == nullptr ? nullptr : dialog->findChild<QLabel*>(name);
  return label == nullptr ? QString() : label->text();
}

// Work that reports its steps until it is stopped (or a few seconds pass).
void ReportUntilStopped(JobContext& job) {
  // The five-second cap ends the loop even if no stop ever comes, so a broken stop path fails a
  // wait instead of hanging the test.
  const auto until = std::chrono::steady_clock::now() + 5s;
  for (int i = 0; !job.StopRequested() && std::chrono::steady_clock::now() < until; ++i) {
    // i % 100 keeps the percentage within 0..99; the message changes every step, so a test can
    // wait for any text starting with "Copying file".
    job.Progress(i % 100, "Copying file " + std::to_string(i));
    std::this_thread::sleep_for(1ms);
  }
}

class JobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = std::make_unique<QWidget>();
    owner_->resize(400, 300);
    owner_->show();
  }
  std::unique_ptr<QWidget> owner_;
};

TEST_F(JobTest, TheStatusDialogShowsTheWorksProgressAndClosesWhenItEnds) {
  auto* job = new Job(owner_.get());
  job->ShowStatus(StatusKind::Percent, "Installing", "Starting");
  QSignalSpy finished(job, &Job::finished);
  // go holds the work before its report, so the dialog can be checked while it still shows
  // "Starting"; end holds it after, so the dialog can be checked while the job still runs.
  std::atomic<bool> go{false};
  std::atomic<bool> end{false};
  ASSERT_TRUE(job->Start([&go, &end](JobContext& context) {
    while (!go) std::this_thread::sleep_for(1ms);
    context.Progress(37.4, "Copying README");
    while (!end) std::this_thread::sleep_for(1ms);
  }));
  ASSERT_NE(StatusDialog::OpenDialog(), nullptr);
  EXPECT_EQ(StatusDialog::OpenDialog()->windowTitle(), "Installing");
  EXPECT_EQ(StatusText("message"), "Starting");
  EXPECT_FALSE(owner_->isEnabled());
  go = true;
  // The values arrive on their own, through the event loop the test runs.
  EXPECT_TRUE(QTest::qWaitFor([] { return StatusText("percent") == "37%"; }, 5000));
  EXPECT_EQ(StatusText("message"), "Copying README");
  EXPECT_NE(StatusDialog::OpenDialog(), nullptr);
  end = true;
  // finished may already have been emitted while qWaitFor ran the event loop, and wait only sees a
  // new emission, so the count is checked as well.
  ASSERT_TRUE(finished.wait(5000) || finished.count() == 1);
  ASSERT_EQ(finished.count(), 1);
  // The argument is false here, where the work ran to its end, and true in the cancel test below.
  EXPECT_FALSE(finished.at(0).at(0).toBool());
  EXPECT_EQ(StatusDialog::OpenDialog(), nullptr);
  EXPECT_TRUE(owner_->isEnabled());
}

TEST_F(JobTest, CancelEscAndTheCloseRequestOfTheStatusDialogStopTheJob) {
  struct Row {
    const char* name;
    void (*press)();
  };
  const Row rows[] = {
      {"Cancel button", [] { StatusDialog::OpenDialog()->findChild<QPushButton*>("cancel")->click(); }},
      {"Esc key", [] { QTest::keyClick(StatusDialog::OpenDialog(), Qt::Key_Escape); }},
      {"close request", [] { StatusDialog::OpenDialog()->close(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* job = new Job(owner_.get());
    job->ShowStatus(StatusKind::Task);
    QSignalSpy finished(job, &Job::finished);
    ASSERT_TRUE(job->Start(ReportUntilStopped));
    ASSERT_TRUE(QTest::qWaitFor([] { return StatusText("message").startsWith("Copying file"); }, 5000));
    row.press();
    ASSERT_TRUE(finished.wait(5000) || finished.count() == 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(job->Running());
    EXPECT_EQ(StatusDialog::OpenDialog(), nullptr);
    delete job;
  }
}

TEST_F(JobTest, AnOwnerClosedOrDestroyedMidJobStopsTheWorkAndDropsItsResult) {
  struct Row {
    const char* name;
    bool destroy;
  };
  for (const Row& row : {Row{"closed", false}, Row{"destroyed", true}}) {
    SCOPED_TRACE(row.name);
    auto owner = std::make_unique<QWidget>();
    owner->show();
    // QPointer turns null when the Job is deleted, which the destroyed row expects as soon as the
    // owner is reset.
    QPointer<Job> job = new Job(owner.get());
    job->ShowStatus(StatusKind::Task);
    int heardAfter = 0;
    bool closing = false;
    // Progress counts only once closing is set, while any finished counts; both slots use the
    // owner as context, and the total must stay zero.
    QObject::connect(job, &Job::progress, owner.get(), [&] { heardAfter += closing ? 1 : 0; });
    QObject::connect(job, &Job::finished, owner.get(), [&] { heardAfter += 1; });
    std::atomic<bool> stopped{false};
    ASSERT_TRUE(job->Start([&stopped](JobContext& context) {
      ReportUntilStopped(context);
      stopped = context.StopRequested();
    }));
    ASSERT_TRUE(QTest::qWaitFor([] { return StatusText("message").startsWith("Copying file"); }, 5000));
    closing = true;
    if (row.destroy) {
      owner.reset();
      EXPECT_TRUE(job.isNull());
    } else {
      owner->close();
    }
    EXPECT_TRUE(QTest::qWaitFor([&stopped] { return stopped.load(); }, 5000));
    EXPECT_EQ(StatusDialog::OpenDialog(), nullptr);
    // Gives queued signals from the worker time to reach the slots before the count is read.
    QTest::qWait(50);
    EXPECT_EQ(heardAfter, 0);
  }
}

}  // namespace
}  // namespace lorvane
