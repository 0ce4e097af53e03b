// View > Filter in the frame: a checkable command of the active viewer that opens and
// closes the viewer's filter pane, greyed with no viewer.
#include "frame/commands.h"
#include "frame/frame_window.h"
#include "frame_fixture.h"
#include "viewer/view_window.h"

#include <QAction>

namespace lorvane::testing {
namespace {

class FilterFrameTest : public FrameTest {};

TEST_F(FilterFrameTest, ViewFilterOpensAndClosesThePaneOfTheActiveViewerAndShowsItChecked) {
  FrameWindow& frame = MakeFrame();
  frame.RefreshEnabledCommands();
  QAction* action = frame.CommandAction(Command::FilterView);
  ASSERT_NE(action, nullptr);
  EXPECT_TRUE(action->isCheckable());
  EXPECT_FALSE(action->isEnabled());

  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("a.txt", 50)));
  ViewWindow* viewer = frame.ActiveViewer();
  ASSERT_NE(viewer, nullptr);
  frame.RunCommand(Command::FilterView);
  EXPECT_TRUE(viewer->FilterShown());
  frame.RefreshEnabledCommands();
  EXPECT_TRUE(action->isChecked());

  frame.RunCommand(Command::FilterView);
  EXPECT_FALSE(viewer->FilterShown());
  frame.RefreshEnabledCommands();
  EXPECT_FALSE(action->isChecked());
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace lorvane::testing
