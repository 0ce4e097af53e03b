/*
 * Tests how the frame places and limits its MDI windows and how it keeps its recent files. The
 * first window opens maximised, and a second is tiled or cascaded according to the AutoTile
 * setting. MaxViews caps the number of windows, either refusing with a Stop box or, with Recycle
 * on, closing the oldest; dropping more files than the cap allows asks whether to raise it in
 * memory. Closing viewers moves their files into the File menu and into the File1, File2 settings.
 * Each test writes its settings before calling MakeFrame; message boxes are recorded in boxes_ and
 * answered from answers_.
 */
#include "frame_fixture.h"

#include "viewer/view_window.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace lorvane::testing {
namespace {

TEST_F(FrameTest, FirstWindowOpensMaximised) {
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("a.txt", 5)));
  ASSERT_EQ(frame.OpenWindowCount(), 1);
  EXPECT_TRUE(frame.OpenWindows().first()->isMaximized());
  EXPECT_NE(frame.ActiveViewer(), nullptr);
}

// autoTile is written as the AutoTile setting; expected maps the viewport's width and height to
// the two windows' rectangles.
struct ArrangeRow {
  const char* name;
  const char* autoTile;
  // Expected geometry of the two windows relative to the MDI viewport (w, h).
  std::function<std::pair<QRect, QRect>(int w, int h)> expected;
};

const ArrangeRow kArrangeRows[] = {
    {"HorizontalPutsOneAboveTheOther", "1",
     [](int w, int h) {
       // With an odd height the second window gets the spare pixel: for h = 301 the heights are
       // 150 and 151.
       return std::pair{QRect(0, 0, w, h / 2), QRect(0, h / 2, w, h - h / 2)};
     }},
    {"VerticalPutsThemSideBySide", "2",
     [](int w, int h) {
       // Widths split the same way, with the spare pixel going to the right-hand window.
       return std::pair{QRect(0, 0, w / 2, h), QRect(w / 2, 0, w - w / 2, h)};
     }},
};

class ArrangeRows : public FrameTest, public ::testing::WithParamInterface<ArrangeRow> {};

TEST_P(ArrangeRows, SecondWindowTilesBothByAutoTile) {
  WriteSettings({{"AutoTile", GetParam().autoTile}});
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("a.txt", 5)));
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("b.txt", 5)));
  const QList<QMdiSubWindow*> windows = frame.OpenWindows();
  ASSERT_EQ(windows.size(), 2);
  const QSize area = frame.MdiArea().viewport()->size();
  // The rectangles come from the real viewport size, so the test holds whatever size the frame was
  // given.
  const auto [first, second] = GetParam().expected(area.width(), area.height());
  // The first window opened maximised; tiling must un-maximise it.
  EXPECT_FALSE(windows[0]->isMaximized());
  EXPECT_EQ(windows[0]->geometry(), first);
  EXPECT_EQ(windows[1]->geometry(), second);
}

INSTANTIATE_TEST_SUITE_P(Frame, ArrangeRows, ::testing::ValuesIn(kArrangeRows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(FrameTest, CascadeOffsetsTheSecondWindowFromTheFirst) {
  // "0" turns tiling off, so the second window is cascaded instead.
  WriteSettings({{"AutoTile", "0"}});
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("a.txt", 5)));
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("b.txt", 5)));
  const QList<QMdiSubWindow*> windows = frame.OpenWindows();
  ASSERT_EQ(windows.size(), 2);
  EXPECT_FALSE(windows[0]->isMaximized());
  EXPECT_GT(windows[1]->x(), windows[0]->x());
  EXPECT_GT(windows[1]->y(), windows[0]->y());
}

TEST_F(FrameTest, CascadeLeavesEveryWindowAtLeastTwoThirdsOfTheArea) {
  WriteSettings({{"AutoTile", "0"}});
  FrameWindow& frame = MakeFrame();
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
    ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile(name, 5)));
  }
  frame.RunCommand(Command::Cascade);
  const QSize area = frame.MdiArea().viewport()->size();
  const QRect all(QPoint(0, 0), area);
  const QList<QMdiSubWindow*> windows = frame.OpenWindows();
  for (QMdiSubWindow* window : windows) {
    // The bound uses integer division: a 700-wide area needs windows at least 466 wide.
    EXPECT_GE(window->width(), area.width() * 2 / 3);
    EXPECT_GE(window->height(), area.height() * 2 / 3);
    // Every window must lie wholly inside the viewport, not just overlap it.
    EXPECT_TRUE(all.contains(window->geometry())) << window->geometry().x();
  }
  EXPECT_GT(windows[1]->y(), windows[0]->y());
}

TEST_F(FrameTest, WindowLimitWithoutRecycleRefusesWithTheLimitMessage) {
  WriteSettings({{"MaxViews", "1"}});
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("a.txt", 5)));
  // With a limit of 1 the second open returns false and adds no window.
  EXPECT_FALSE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("b.txt", 5)));
  EXPECT_EQ(frame.OpenWindowCount(), 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Maximum number of windows open, close a window then try again");
  EXPECT_EQ(boxes_[0].caption, "Lorvane Error");
  EXPECT_EQ(boxes_[0].icon, platform::BoxIcon::Stop);
}

TEST_F(FrameTest, WindowLimitWithRecycleClosesTheOldestAndMaximisesTheNewOne) {
  WriteSettings({{"MaxViews", "1"}, {"Recycle", "True"}});
  FrameWindow& frame = MakeFrame();
  const std::string a = MakeTextFile("a.txt", 5);
  const std::string b = MakeTextFile("b.txt", 5);
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, a));
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, b));
  // The oldest window's removal is left to the event loop before the windows are counted.
  QApplication::processEvents();
  ASSERT_EQ(frame.OpenWindowCount(), 1);
  ASSERT_NE(frame.ActiveViewer(), nullptr);
  EXPECT_EQ(frame.ActiveViewer()->FileName(), b);
  EXPECT_TRUE(frame.OpenWindows().first()->isMaximized());
  EXPECT_TRUE(boxes_.empty());
}

// Each of these commands acts on the active window; with no window open they must do nothing and
// raise no box.
TEST_F(FrameTest, CommandsForTheActiveWindowDoNothingWithNoWindowOpen) {
  FrameWindow& frame = MakeFrame();
  frame.RunCommand(Command::CloseWindow);
  frame.RunCommand(Command::KeyDown);
  frame.RunCommand(Command::ScrollAllDown);
  EXPECT_EQ(frame.OpenWindowCount(), 0);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(FrameTest, CloseWindowClosesOnlyTheActiveViewer) {
  FrameWindow& frame = MakeFrame();
  const std::string a = MakeTextFile("a.txt", 5);
  const std::string b = MakeTextFile("b.txt", 5);
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, a));
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, b));
  // The active window is b, the last one opened, so a is the window that remains.
  frame.RunCommand(Command::CloseWindow);
  QApplication::processEvents();
  ASSERT_EQ(frame.OpenWindowCount(), 1);
  EXPECT_EQ(frame.ActiveViewer()->FileName(), a);
}

TEST_F(FrameTest, DroppingMoreFilesThanTheLimitAsksAndNoOpensOnlyTheLimit) {
  WriteSettings({{"MaxViews", "2"}});
  FrameWindow& frame = MakeFrame();
  // The one reply queued for the limit question.
  answers_ = {platform::BoxAnswer::No};
  frame.OpenFiles({QString::fromStdString(MakeTextFile("a.txt", 3)),
                   QString::fromStdString(MakeTextFile("b.txt", 3)),
                   QString::fromStdString(MakeTextFile("c.txt", 3))});
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text,
            "You have dragged more files than Lorvane can display at once. Do you want to "
            "temporarily increase the Lorvane maximum file limit?");
  EXPECT_EQ(boxes_[0].buttons, platform::BoxButtons::YesNo);
  // Answering No keeps MaxViews at 2, so only the first two of the three files open.
  EXPECT_EQ(frame.OpenWindowCount(), 2);
}

TEST_F(FrameTest, DroppingMoreFilesAndAnsweringYesRaisesTheLimitInMemoryOnly) {
  WriteSettings({{"MaxViews", "2"}});
  FrameWindow& frame = MakeFrame();
  answers_ = {platform::BoxAnswer::Yes};
  frame.OpenFiles({QString::fromStdString(MakeTextFile("a.txt", 3)),
                   QString::fromStdString(MakeTextFile("b.txt", 3)),
                   QString::fromStdString(MakeTextFile("c.txt", 3))});
  EXPECT_EQ(frame.OpenWindowCount(), 3);
  // Yes raises the running limit to the number of files dropped, 3, while the settings file keeps
  // the stored 2.
  EXPECT_EQ(frame.CurrentSettings().maxViews, 3);
  EXPECT_EQ(ReadSetting("MaxViews"), "2");
}

// The File menu is the menu bar's first action; value() returns null for an index out of range,
// which lets tests check where the list ends.
QAction* FileItem(FrameWindow& frame, int index) {
  return frame.menuBar()->actions().value(0)->menu()->actions().value(index);
}

TEST_F(FrameTest, ClosingViewersRotatesTheRecentFilesIntoTheMenuAndTheSettingsFile) {
  FrameWindow& frame = MakeFrame();
  const std::string a = MakeTextFile("a.txt", 3);
  const std::string b = MakeTextFile("b.txt", 3);
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, a));
  frame.RunCommand(Command::CloseWindow);
  QApplication::processEvents();
  ASSERT_NE(FileItem(frame, 10), nullptr);
  // Recent-file entries begin at index 10 of the File menu.
  EXPECT_EQ(FileItem(frame, 10)->text().toStdString(), "&1." + a);
  // The item's data is 130 for the first recent entry and 131 for the second.
  EXPECT_EQ(FileItem(frame, 10)->data().toInt(), 130);
  EXPECT_EQ(ReadSetting("File1"), a);

  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, b));
  frame.RunCommand(Command::CloseWindow);
  QApplication::processEvents();
  EXPECT_EQ(FileItem(frame, 10)->text().toStdString(), "&1." + b);
  EXPECT_EQ(FileItem(frame, 11)->text().toStdString(), "&2." + a);
  EXPECT_EQ(FileItem(frame, 11)->data().toInt(), 131);
  // Only two files were ever closed, so there is no third entry.
  EXPECT_EQ(FileItem(frame, 12), nullptr);
  EXPECT_EQ(ReadSetting("File1"), b);
  EXPECT_EQ(ReadSetting("File2"), a);
  // "<absent>" is what ReadSetting returns for a key that was never written.
  EXPECT_EQ(ReadSetting("File3"), "<absent>");

  // The menu item opens its file again.
  frame.RunCommand(Command::RecentFile2);
  ASSERT_NE(frame.ActiveViewer(), nullptr);
  EXPECT_EQ(frame.ActiveViewer()->FileName(), a);
}

// Entries loaded from the settings at start-up show a blank after the mark, as in "&1.
// /tmp/one.txt".
TEST_F(FrameTest, RecentFilesAtStartUpCarryTheMarkWithABlank) {
  WriteSettings({{"File1", "/tmp/one.txt"}, {"File2", "/tmp/two.txt"}});
  FrameWindow& frame = MakeFrame();
  EXPECT_EQ(FileItem(frame, 10)->text().toStdString(), "&1. /tmp/one.txt");
  EXPECT_EQ(FileItem(frame, 11)->text().toStdString(), "&2. /tmp/two.txt");
  EXPECT_EQ(FileItem(frame, 12), nullptr);
}

TEST_F(FrameTest, AWindowClosedWhileAnotherViewerAsksIsPassedOver) {
  FrameWindow& frame = MakeFrame();
  // Files without an extension: Execute answers each with one message box.
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("first", 3)));
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("second", 3)));
  QPointer<QMdiSubWindow> second = frame.OpenWindows().at(1);
  // Counts the message boxes raised across both viewers.
  int asked = 0;
  const platform::MessageBoxHandler previous =
      platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest&) {
        // While the first viewer's box is up, the second window is closed and deleted.
        if (++asked == 1 && second) {
          second->close();
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return platform::BoxAnswer::Ok;
      });
  frame.ForEachViewer([](ViewWindow& viewer) { viewer.Execute(); });
  // Puts back the fixture's handler so later boxes are recorded again.
  platform::SetMessageBoxHandler(previous);
  EXPECT_TRUE(second.isNull());
  EXPECT_EQ(asked, 1);
}

TEST_F(FrameTest, AFileThatCannotLoadLeavesNoEmptyViewerBehind) {
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("a.txt", 5)));
  // This file is never created.
  const std::string missing = (dir_ / "missing.txt").string();
  EXPECT_FALSE(frame.OpenWindow(WindowKind::TextFile, missing));
  QApplication::processEvents();
  EXPECT_EQ(frame.OpenWindowCount(), 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Error loading " + missing + ": not found");
  // A file that never showed is not a recent file either.
  EXPECT_EQ(ReadSetting("File1"), "<absent>");
}

TEST_F(FrameTest, AnUnreadableMaxViewsStillAllowsAWindow) {
  // "12a" is not a number; the frame must still open a window and show no box.
  WriteSettings({{"MaxViews", "12a"}});
  FrameWindow& frame = MakeFrame();
  EXPECT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("a.txt", 5)));
  EXPECT_EQ(frame.OpenWindowCount(), 1);
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace lorvane::testing
