/*
 * Tests the Qt platform hooks: the look and answers of message boxes, the window flags and sizing
 * of dialogs, the nested wait cursor, and boxes or cursors asked for from a worker thread. Each
 * test runs with the hooks installed on top of the frame fixture. Showing a box starts a modal
 * loop that blocks the call under test. So each test first queues a timer that fires inside that
 * loop, finds the active modal widget, records what it shows and clicks a button. That click ends
 * the loop, and the blocking call returns the answer for that button.
 */
#include "frame_fixture.h"

#include "frame/about_dialog.h"
#include "platform/qt_hooks.h"
#include "platform/ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace lorvane::testing {
namespace {

// What a box showed, copied out before the box is closed so the test can check it after the
// blocking call has returned.
struct SeenBox {
  std::string caption;
  std::string text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
};

// Looks at the box the next modal loop shows, then presses `press` on it.
void InspectNextBox(SeenBox& seen, QMessageBox::StandardButton press) {
  // A zero-delay single shot fires only once an event loop runs, here the modal loop of the box
  // under test, so it must be queued before the call that shows the box; seen is held by reference
  // and must outlive that call.
  QTimer::singleShot(0, [&seen, press] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The cast gives null when no modal widget is up or it is not a QMessageBox, and the assertion
    // then fails inside the lambda.
    ASSERT_NE(box, nullptr);
    seen = {box->windowTitle().toStdString(), box->text().toStdString(), box->icon(),
            box->standardButtons()};
    // Clicking ends the box's modal loop, so the hook returns the answer that belongs to press;
    // press must be one of the box's standard buttons.
    box->button(press)->click();
  });
}

// InstallQtHooks runs after the base fixture's own setup, so every test below starts with the
// hooks in place.
class QtHooksTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    platform::InstallQtHooks();
  }
};

TEST_F(QtHooksTest, ErrorQuestionBoxIsAStopBoxWithYesAndNoThatAnswersTheButtonPressed) {
  SeenBox seen;
  // Pressing No must make the call return false; the same pass records the caption, the critical
  // icon and the Yes and No buttons.
  InspectNextBox(seen, QMessageBox::No);
  EXPECT_FALSE(platform::ErrorQuestionBox("Do it?"));
  EXPECT_EQ(seen.caption, "Lorvane Error");
  EXPECT_EQ(seen.text, "Do it?");
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
  // A second box, answered with Yes this time, checks the other answer; seen is simply
  // overwritten.
  InspectNextBox(seen, QMessageBox::Yes);
  EXPECT_TRUE(platform::ErrorQuestionBox("Do it?"));
}

// The dialog's only content is one button, far narrower than its long title, so only the caption
// can set its width.
TEST_F(QtHooksTest, ADialogOpensWideEnoughForItsCaption) {
  QDialog dialog;
  dialog.setWindowTitle("Lorvane - Save Viewer Contents to File, a caption longer than its dialog");
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QPushButton("OK"));
  dialog.show();
  // Lets the show-time handling and layout run before any size is read.
  QApplication::processEvents();
  EXPECT_GE(dialog.width(), platform::CaptionWidth(dialog));
  // CaptionWidth must exceed the bare text advance of the title, so it adds room beyond the title
  // text itself.
  EXPECT_GT(platform::CaptionWidth(dialog), QFontMetrics(dialog.font()).horizontalAdvance(dialog.windowTitle()));
}

// Three kinds of dialog: one sized by its layout, the about dialog, and one whose flags ask for a
// maximise button and which has only a minimum size; only that last one is expected to stay
// resizable.
TEST_F(QtHooksTest, DialogsShowWithoutMaximiseAtTheSizeTheyOpenWithUnlessBuiltToBeResized) {
  struct Row {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
    bool resizable;
  };
  const Row rows[] = {
      {"laid out", [] {
         auto dialog = std::make_unique<QDialog>();
         auto* layout = new QVBoxLayout(dialog.get());
         layout->addWidget(new QLabel("Short"));
         layout->addWidget(new QPushButton("OK"));
         return dialog;
       }, false},
      {"about", [] { return std::unique_ptr<QDialog>(new AboutDialog); }, false},
      {"asks for maximise", [] {
         auto dialog = std::make_unique<QDialog>();
         dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
         dialog->setMinimumSize(200, 100);
         return dialog;
       }, true},
  };
  // For every row: the maximise button only when resizable, never a minimise button, always title,
  // system menu and close, the same flags on the native window, and a held size exactly when not
  // resizable.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<QDialog> dialog = row.make();
    dialog->show();
    QApplication::processEvents();
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), row.resizable);
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    // The native window exists only once the dialog has been shown, so it is checked before its
    // flags are compared.
    ASSERT_NE(dialog->windowHandle(), nullptr);
    EXPECT_EQ(dialog->windowHandle()->flags(), flags);
    // A held size leaves the window manager nothing to resize, hence no handle for it.
    EXPECT_EQ(dialog->minimumSize() == dialog->maximumSize(), !row.resizable);
    if (!row.resizable) {
      // A held dialog is held at the size it opened with, so its size equals its minimum.
      EXPECT_EQ(dialog->size(), dialog->minimumSize());
    }
  }

  // A held dialog still grows when its contents need more room.
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel("Short");
  layout->addWidget(label);
  dialog.show();
  QApplication::processEvents();
  const QSize before = dialog.size();
  // Three lines of 40 W's make the label both wider and taller than "Short", so the held dialog
  // must grow in both directions and still be held, now at its new size.
  label->setText(QString(40, 'W') + "\n" + QString(40, 'W') + "\n" + QString(40, 'W'));
  QApplication::processEvents();
  EXPECT_GT(dialog.width(), before.width());
  EXPECT_GT(dialog.height(), before.height());
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
  EXPECT_GE(dialog.width(), label->sizeHint().width());
}

// The timer reads the box's width and its caption width while the box is up, then closes it with
// Ok so the blocking call can return.
TEST_F(QtHooksTest, AMessageBoxIsWideEnoughForItsCaption) {
  int width = 0, wanted = 0;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    width = box->width();
    wanted = platform::CaptionWidth(*box);
    box->button(QMessageBox::Ok)->click();
  });
  // A long caption over a short message, so only the caption can make the box wider than its text
  // needs.
  platform::ShowMessageBox({"ok", "Lorvane - a long caption over a very short message text",
                            platform::BoxIcon::None, platform::BoxButtons::Ok, platform::Beep::No});
  EXPECT_GE(width, wanted);
}

// Cancel and No come back as the matching BoxAnswer values; the box offers Yes, No and Cancel.
TEST_F(QtHooksTest, AYesNoCancelBoxAnswersTheButtonPressed) {
  SeenBox seen;
  InspectNextBox(seen, QMessageBox::Cancel);
  EXPECT_EQ(platform::QuestionCancelBox("Save?"), platform::BoxAnswer::Cancel);
  EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  InspectNextBox(seen, QMessageBox::No);
  EXPECT_EQ(platform::QuestionCancelBox("Save?"), platform::BoxAnswer::No);
}

// The question box uses the program's plain caption with no icon, and Yes answers true.
TEST_F(QtHooksTest, QuestionBoxHasNoIconAndTheProgramCaption) {
  SeenBox seen;
  InspectNextBox(seen, QMessageBox::Yes);
  EXPECT_TRUE(platform::QuestionBox("Overwrite?"));
  EXPECT_EQ(seen.caption, "Lorvane");
  EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
}

// The error box offers Ok alone and shows the critical icon.
TEST_F(QtHooksTest, ErrorBoxHasOnlyOk) {
  SeenBox seen;
  InspectNextBox(seen, QMessageBox::Ok);
  platform::ErrorBox("Broken");
  EXPECT_EQ(seen.buttons, QMessageBox::Ok);
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
}

// No override cursor may be left over from earlier tests, or the counts below would be off.
TEST_F(QtHooksTest, WaitCursorShowsUntilTheOutermostEnd) {
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  platform::BeginWait();
  platform::BeginWait();
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  platform::EndWait();
  // One EndWait after two BeginWait calls still leaves the wait cursor up; only the outermost
  // EndWait removes it.
  EXPECT_NE(QApplication::overrideCursor(), nullptr);
  platform::EndWait();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The worker asks for the wait cursor, an error question box and the end of the wait, while the
// GUI thread pumps its events and answers the box with Yes.
TEST_F(QtHooksTest, BoxesAndTheWaitCursorAskedForOnAWorkerThreadAreShownOnTheGuiThread) {
  SeenBox seen;
  bool shownOnGuiThread = false;
  bool cursorWhileWaiting = false;
  // The box comes whenever the worker gets to it; look for it until it is there.
  QTimer look;
  look.setInterval(5);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    look.stop();
    // Shown on the GUI thread means the box object belongs to the application's own thread.
    shownOnGuiThread = box->thread() == QApplication::instance()->thread();
    // The worker asked for the wait cursor before its box; both come in order.
    cursorWhileWaiting = QApplication::overrideCursor() != nullptr;
    seen = {box->windowTitle().toStdString(), box->text().toStdString(), box->icon(),
            box->standardButtons()};
    box->button(QMessageBox::Yes)->click();
  });
  look.start();
  // done is written by the worker and read by the pumping loop, so it is atomic; answer is read
  // only after join, which orders it.
  std::atomic<bool> done{false};
  bool answer = false;
  std::thread worker([&] {
    platform::BeginWait();
    answer = platform::ErrorQuestionBox("From a worker?");
    platform::EndWait();
    done = true;
  });
  QElapsedTimer waited;
  waited.start();
  // The GUI thread must keep handling events so that the worker's requests can be carried out
  // there; it gives up after 10 seconds so a hang fails the test instead of blocking it.
  while (!done && waited.elapsed() < 10000) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  worker.join();
  EXPECT_TRUE(answer);
  EXPECT_TRUE(shownOnGuiThread);
  EXPECT_EQ(seen.caption, "Lorvane Error");
  EXPECT_EQ(seen.text, "From a worker?");
  EXPECT_TRUE(cursorWhileWaiting);
  // The worker's EndWait may take effect only once the GUI thread handles its events, so pump once
  // more before checking that the cursor is gone.
  QApplication::processEvents();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// While the GUI thread handles no events, the worker's request for a box cannot be served; the
// stop predicate is the worker's only way out.
TEST_F(QtHooksTest, AWorkerAskedToStopGivesUpWaitingForItsBox) {
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
  bool answer = true;
  std::thread worker([&] {
    // The scope lasts for the worker's whole call, and its predicate reads the shared flag on
    // every check.
    const platform::StopScope scope([&stop] { return stop.load(); });
    answer = platform::ErrorQuestionBox("Never shown");
    done = true;
  });
  // The GUI thread does not run its events: it is busy (as when it waits for the worker).
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // After 50 ms the worker is still blocked, waiting on a box that cannot come up.
  EXPECT_FALSE(done);
  stop = true;
  worker.join();
  // A stopped request answers false, the same as No.
  EXPECT_FALSE(answer);
  // The dropped box is never shown.
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace lorvane::testing
