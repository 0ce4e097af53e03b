/*
 * Tests the frame window's search commands end to end. Each test builds a frame and opens
 * text-file viewers. It then scripts the modal search dialog with a zero-delay timer, so the
 * dialog is answered once the command's own event loop is running. Finally it checks the message
 * boxes, each viewer's current line and the shared search request. SetUp registers the search
 * commands before any frame is made and clears the shared request. Viewers lists the viewer
 * children in the order they were opened, so index 0 is the first file.
 */
#include "frame/search_commands.h"
#include "frame_fixture.h"
#include "viewer/lg_list_box.h"
#include "viewer/search.h"
#include "viewer/view_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

namespace lorvane::testing {
namespace {

class SearchFrameTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    RegisterSearchCommands();
    // The shared request is a single object that outlives each test, so an accepted search from
    // one test would otherwise carry into the next.
    SharedSearchRequest() = SearchRequest{};
  }

  // Fills in the search dialog once it opens and presses OK.
  static void AnswerSearchDialog(const QString& text) {
    // The lambda only runs once events are processed, which happens inside the dialog's modal loop
    // started by RunCommand; a failed ASSERT here returns from the lambda, not from the test.
    QTimer::singleShot(0, [text] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_NE(dialog, nullptr);
      // The controls are found by object name: the edit gets the text, then the button accepts the
      // dialog.
      dialog->findChild<QLineEdit*>("ctl_201")->setText(text);
      dialog->findChild<QPushButton*>("ctl_101")->click();
    });
  }

  std::vector<ViewWindow*> Viewers() {
    std::vector<ViewWindow*> viewers;
    // Creation order matches the order of OpenWindow calls; subwindows that are not viewers are
    // skipped.
    for (QMdiSubWindow* sub : frame_->MdiArea().subWindowList(QMdiArea::CreationOrder)) {
      if (auto* viewer = qobject_cast<ViewWindow*>(sub->widget())) viewers.push_back(viewer);
    }
    return viewers;
  }
};

TEST_F(SearchFrameTest, SearchCommandsComeAliveAndSaveFileStaysGreyed) {
  FrameWindow& frame = MakeFrame();
  for (Command c : {Command::Search, Command::Repeat, Command::SearchAll, Command::RepeatSearchAll,
                    Command::ShowInformation}) {
    ASSERT_NE(frame.CommandAction(c), nullptr);
    EXPECT_TRUE(frame.CommandAction(c)->isEnabled()) << CommandNumber(c);
  }
  EXPECT_FALSE(frame.CommandAction(Command::SaveFile)->isEnabled());
}

TEST_F(SearchFrameTest, SearchAllRunsTheDialogThenSearchesEveryViewer) {
  FrameWindow& frame = MakeFrame();
  const std::string a = MakeTextFile("a.txt", 5);
  const std::string b = MakeTextFile("b.txt", 40);
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, a));
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, b));
  const size_t before = boxes_.size();
  AnswerSearchDialog("30");
  frame.RunCommand(Command::SearchAll);
  ASSERT_EQ(boxes_.size(), before + 1);
  EXPECT_EQ(boxes_.back().text, "Search: Text not found in file\r\n\r\n" + a);
  const std::vector<ViewWindow*> viewers = Viewers();
  ASSERT_EQ(viewers.size(), 2u);
  EXPECT_EQ(viewers[1]->List().CurrentLine(), 30);
  EXPECT_TRUE(SharedSearchRequest().accepted);
}

// Repeat starts after the current line, so after landing on 3 it moves on to the next match, 13,
// instead of finding 3 again.
TEST_F(SearchFrameTest, RepeatSearchesTheActiveViewerAfterItsCurrentLine) {
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("a.txt", 40)));
  AnswerSearchDialog("3");
  frame.RunCommand(Command::Search);
  ViewWindow* viewer = frame.ActiveViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->List().CurrentLine(), 3);
  frame.RunCommand(Command::Repeat);
  EXPECT_EQ(viewer->List().CurrentLine(), 13);
}

}  // namespace
}  // namespace lorvane::testing
