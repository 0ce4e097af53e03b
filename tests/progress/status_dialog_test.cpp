/*
 * Tests for StatusDialog, opened over a shown owner widget, with StatusDialog::OpenDialog giving
 * the one dialog on screen. Updates are not drawn at once: the fixture's Settle calls PollCancel
 * repeatedly, which pumps events and returns the cancel flag, before any label or the bar is read.
 * The tests cover Open and Close (owner disabled, focus given back), the Percent and Task kinds,
 * and a refused second Open. They also cover Cancel, Esc and close only setting a flag, the
 * rounded percentage and bar fill, caption changes, and painting around a message box. TearDown
 * closes the fixture's dialog before the owner is destroyed.
 */
#include "progress/status_dialog.h"

#include "platform/ui.h"

#include "qt_support.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace lorvane {
namespace {

using testing_support::App;

class StatusDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = std::make_unique<QWidget>();
    owner_->resize(400, 300);
    owner_->show();
  }
  void TearDown() override {
    status_.Close();
    owner_.reset();
  }

  // Lets the pump and paint intervals pass several times, pumping each time, so the last
  // values are on screen even on a busy machine.
  bool Settle() {
    // 14 rounds of 20 ms give about 280 ms; the result is the flag from the last poll, so a cancel
    // pressed before Settle reads true.
    bool cancelled = false;
    for (int i = 0; i < 14; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      cancelled = status_.PollCancel();
    }
    return cancelled;
  }
  static QString Text(const char* name) {
    auto* label = StatusDialog::OpenDialog()->findChild<QLabel*>(name);
    return label == nullptr ? QString("<no %1>").arg(name) : label->text();
  }
  static QPushButton* Cancel() {
    return StatusDialog::OpenDialog()->findChild<QPushButton*>("cancel");
  }
  // The fraction of the bar's inside that is blue, read from a grab of the dialog.
  static double BlueFraction() {
    // Only the Percent kind has this child; the Task kind has no bar, so callers use the Percent
    // dialog.
    QWidget* bar = StatusDialog::OpenDialog()->findChild<QWidget*>("percentBar");
    const QImage image = bar->grab().toImage();
    const int y = image.height() / 2;
    int blue = 0;
    // The first and last columns are skipped as the frame, so the fraction is of the inside width;
    // only exact pure blue counts, read along the middle row.
    for (int x = 1; x < image.width() - 1; ++x) {
      if (image.pixelColor(x, y) == QColor(0, 0, 255)) ++blue;
    }
    return static_cast<double>(blue) / (image.width() - 2);
  }

  std::unique_ptr<QWidget> owner_;
  // Percent kind by default; tests that need the Task kind make their own StatusDialog.
  StatusDialog status_{StatusKind::Percent};
};

TEST_F(StatusDialogTest, OpenShowsTheDialogAndDisablesTheOwnerUntilClose) {
  ASSERT_TRUE(status_.Open(owner_.get()));
  QWidget* dialog = StatusDialog::OpenDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  // Default caption of the Percent kind; the Task kind's caption is checked below.
  EXPECT_EQ(dialog->windowTitle(), "Status");
  EXPECT_FALSE(owner_->isEnabled());
  EXPECT_TRUE(dialog->isEnabled());
  EXPECT_TRUE(Cancel()->isEnabled());
  status_.Close();
  EXPECT_EQ(StatusDialog::OpenDialog(), nullptr);
  EXPECT_TRUE(owner_->isEnabled());
}

// In a window area the focus decides which window is active: the widget that had it when
// the owner was disabled has it again after Close, not the area's first window.
TEST_F(StatusDialogTest, CloseGivesTheFocusBackToTheWidgetThatHadIt) {
  auto* first = new QLineEdit(owner_.get());
  auto* second = new QLineEdit(owner_.get());
  second->move(0, 40);
  first->show();
  second->show();
  QApplication::setActiveWindow(owner_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(owner_.get()));
  second->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), second);
  ASSERT_TRUE(status_.Open(owner_.get()));
  // With the owner disabled, the focus has moved off the line edit.
  EXPECT_NE(QApplication::focusWidget(), second);
  status_.Close();
  // Re-activating the owner is what hands the focus back; the check is that it lands on second
  // rather than on first.
  QApplication::setActiveWindow(owner_.get());
  EXPECT_EQ(QApplication::focusWidget(), second);
}

TEST_F(StatusDialogTest, TheTwoKindsHaveTheirOwnCaptionsAndControls) {
  StatusDialog task(StatusKind::Task);
  ASSERT_TRUE(task.Open(owner_.get()));
  EXPECT_EQ(StatusDialog::OpenDialog()->windowTitle(), "Task Status");
  EXPECT_EQ(Text("message"), "Count");
  EXPECT_EQ(StatusDialog::OpenDialog()->findChild<QWidget*>("percentBar"), nullptr);
  EXPECT_EQ(Cancel()->text(), "&Cancel");
  task.Close();
}

TEST_F(StatusDialogTest, SecondOpenFailsAndLeavesTheFirstDialogAndItsCancelFlag) {
  ASSERT_TRUE(status_.Open(owner_.get()));
  QWidget* first = StatusDialog::OpenDialog();
  // The flag is set before the second Open so the test can see it survive the refused Open.
  Cancel()->click();
  QWidget other;
  StatusDialog second(StatusKind::Task);
  // Only one dialog may be open, so Open over another owner fails and leaves that owner enabled.
  EXPECT_FALSE(second.Open(&other));
  EXPECT_EQ(StatusDialog::OpenDialog(), first);
  EXPECT_TRUE(status_.CancelRequested());
  // The flag is the record's: the one that opened nothing was not cancelled.
  EXPECT_FALSE(second.CancelRequested());
  EXPECT_TRUE(other.isEnabled());
  second.Close();  // holds nothing: the first dialog stays
  EXPECT_EQ(StatusDialog::OpenDialog(), first);
}

TEST_F(StatusDialogTest, CancelAndEscOnlySetTheFlagUntilTheCallerCloses) {
  struct Row {
    const char* name;
    void (*press)();
  };
  const Row rows[] = {
      {"Cancel button", [] { Cancel()->click(); }},
      {"Esc key", [] { QTest::keyClick(StatusDialog::OpenDialog(), Qt::Key_Escape); }},
      {"close request", [] { StatusDialog::OpenDialog()->close(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(status_.Open(owner_.get()));
    // Nothing has been pressed yet, so polling alone must not report a cancel.
    EXPECT_FALSE(Settle());
    row.press();
    EXPECT_TRUE(Settle());
    // The press only set the flag: the dialog stays open until the caller's Close.
    ASSERT_NE(StatusDialog::OpenDialog(), nullptr);
    EXPECT_TRUE(StatusDialog::OpenDialog()->isVisible());
    status_.Close();
    // The flag outlives Close and is cleared by the next Open.
    EXPECT_TRUE(status_.CancelRequested());
    ASSERT_TRUE(status_.Open(owner_.get()));
    EXPECT_FALSE(status_.CancelRequested());
    status_.Close();
  }
}

TEST_F(StatusDialogTest, TheTitleBarOffersNoCloseButton) {
  ASSERT_TRUE(status_.Open(owner_.get()));
  const Qt::WindowFlags flags = StatusDialog::OpenDialog()->windowFlags();
  EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
}

TEST_F(StatusDialogTest, UpdateWritesThePercentageRoundedAndFillsTheBar) {
  struct Row {
    const char* name;
    double percent;
    const char* shown;
    double fillLow;
    double fillHigh;
  };
  // Fill bounds: 45.6 shows 46% and draws a bit under half the inside; 250 is held to 100% on both
  // the label and the bar.
  const Row rows[] = {
      {"zero draws nothing", 0.0, "0%", 0.0, 0.0},
      {"45.6 rounds up", 45.6, "46%", 0.40, 0.51},
      {"a hundred fills the frame", 100.0, "100%", 1.0, 1.0},
      {"above a hundred stays inside", 250.0, "100%", 1.0, 1.0},
  };
  ASSERT_TRUE(status_.Open(owner_.get()));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // An empty text keeps the message, so only the percentage changes here.
    status_.Update(row.percent, "");
    Settle();
    EXPECT_EQ(Text("percent"), row.shown);
    const double fill = BlueFraction();
    EXPECT_GE(fill, row.fillLow);
    EXPECT_LE(fill, row.fillHigh);
  }
}

TEST_F(StatusDialogTest, AnEmptyTextKeepsThePreviousMessage) {
  ASSERT_TRUE(status_.Open(owner_.get()));
  status_.Update(10, "Copying LORVANE");
  Settle();
  status_.Update(20, "");
  Settle();
  EXPECT_EQ(Text("message"), "Copying LORVANE");
  EXPECT_EQ(Text("percent"), "20%");
}

TEST_F(StatusDialogTest, TheTaskKindIgnoresThePercentage) {
  StatusDialog task(StatusKind::Task);
  ASSERT_TRUE(task.Open(owner_.get()));
  task.Update(50, "Searching: /tmp/");
  Settle();
  EXPECT_EQ(Text("message"), "Searching: /tmp/");
  EXPECT_EQ(StatusDialog::OpenDialog()->findChild<QLabel*>("percent"), nullptr);
  task.Close();
}

TEST_F(StatusDialogTest, ManyUpdatesInATightLoopShowTheLastOne) {
  ASSERT_TRUE(status_.Open(owner_.get()));
  // The last update is 100000 / 1000.0 = 100.0 with "step 100000", and that must be what remains
  // on screen after the loop.
  for (int i = 0; i <= 100000; ++i) {
    status_.Update(i / 1000.0, "step " + std::to_string(i));
    (void)status_.PollCancel();
  }
  Settle();
  EXPECT_EQ(Text("message"), "step 100000");
  EXPECT_EQ(Text("percent"), "100%");
}

TEST_F(StatusDialogTest, SetCaptionReplacesTheTitleAndDoesNothingWhenClosed) {
  ASSERT_TRUE(status_.Open(owner_.get()));
  status_.SetCaption("Lorvane - Searching...");
  EXPECT_EQ(StatusDialog::OpenDialog()->windowTitle(), "Lorvane - Searching...");
  status_.Close();
  // After Close these calls find no dialog and change nothing; PollCancel reports false since
  // nothing was cancelled.
  status_.SetCaption("ignored");
  status_.Update(50, "ignored");
  EXPECT_EQ(StatusDialog::OpenDialog(), nullptr);
  EXPECT_FALSE(status_.PollCancel());
}

TEST_F(StatusDialogTest, PollCancelKeepsOtherWindowsServed) {
  ASSERT_TRUE(status_.Open(owner_.get()));
  bool served = false;
  // Queued on the application object, this runs only if PollCancel, inside Settle, processes
  // pending events.
  QMetaObject::invokeMethod(&App(), [&served] { served = true; }, Qt::QueuedConnection);
  Settle();
  EXPECT_TRUE(served);
}

// Records the text of a label each time it is painted.
class PaintedTexts : public QObject {
 public:
  explicit PaintedTexts(QLabel* label) : label_(label) { label->installEventFilter(this); }
  std::vector<std::string> texts;

 protected:
  // Returns false so the paint still happens; the text is read at paint time.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == label_ && event->type() == QEvent::Paint) texts.push_back(label_->text().toStdString());
    return false;
  }

 private:
  QLabel* label_;
};

TEST_F(StatusDialogTest, AMessageBoxOpensOverTheLatestValuesAndClosingDrawsTheLastOnes) {
  std::vector<std::string> atBox;
  // The handler stands in for a real box and records the dialog's labels at the moment the box is
  // shown; the previous handler is put back at the end.
  platform::MessageBoxHandler previous =
      platform::SetMessageBoxHandler([&atBox](const platform::MessageBoxRequest&) {
        atBox.push_back((Text("message") + " " + Text("percent")).toStdString());
        return platform::BoxAnswer::Ok;
      });
  ASSERT_TRUE(status_.Open(owner_.get()));
  status_.Update(60, "Copying LORVANE.HLP");
  Settle();
  // The last values come just before the box, within one paint interval of the last ones.
  status_.Update(100, "Updating Windows Parameters");
  // Showing the box must first bring the dialog up to the latest values, which atBox records.
  platform::ShowMessageBox({"Lorvane has been installed", "Setup", platform::BoxIcon::Information});
  EXPECT_EQ(atBox, (std::vector<std::string>{"Updating Windows Parameters 100%"}));

  status_.Update(10, "Copying LORVAZIP.DLL");
  Settle();
  // The filters are installed only after this settle, so they see only the paints that follow.
  PaintedTexts message(StatusDialog::OpenDialog()->findChild<QLabel*>("message"));
  PaintedTexts percent(StatusDialog::OpenDialog()->findChild<QLabel*>("percent"));
  status_.Update(100, "Done");
  // Close must paint the last update before the dialog goes, so the last painted texts are "Done"
  // and "100%".
  status_.Close();
  EXPECT_EQ(message.texts.empty() ? "" : message.texts.back(), "Done");
  EXPECT_EQ(percent.texts.empty() ? "" : percent.texts.back(), "100%");
  platform::SetMessageBoxHandler(previous);
}

}  // namespace
}  // namespace lorvane
