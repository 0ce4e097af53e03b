/*
 * Tests the Encoding submenu of the View menu. A UTF-8 file is opened in a viewer, encoding
 * commands are run through the frame, and the first line, the document's encoding and the checked
 * menu entries are compared after each.
 */
#include "frame_fixture.h"

#include "frame/commands.h"
#include "viewer/view_window.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <fstream>

namespace lorvane::testing {
namespace {

class EncodingMenu : public FrameTest {
 protected:
  ViewWindow& OpenUtf8File() {
    const std::string path = (dir_ / "word.txt").string();
    // Two LF-ended lines, each holding one two-byte UTF-8 sequence, so detection settles on UTF-8.
    std::ofstream(path, std::ios::binary) << "caf\xC3\xA9\nna\xC3\xAFve\n";
    FrameWindow& frame = MakeFrame();
    EXPECT_TRUE(frame.OpenFileWindow(path));
    ViewWindow* viewer = frame.ActiveViewer();
    EXPECT_NE(viewer, nullptr);
    return *viewer;
  }
  QMenu* Submenu() {
    // kViewPopup indexes the View popup in the menu bar; the submenu is then matched by its exact
    // text, accelerator mark included.
    QMenu* view = frame_->menuBar()->actions().value(kViewPopup)->menu();
    for (QAction* action : view->actions()) {
      if (action->menu() != nullptr && action->text() == "E&ncoding") return action->menu();
    }
    return nullptr;
  }
  // The checks as an opened menu shows them.
  std::vector<int> Checked() {
    QMenu* menu = Submenu();
    // Emitting aboutToShow runs whatever updates the checks when the menu opens, so the result
    // matches what a user would see.
    emit menu->aboutToShow();
    std::vector<int> checked;
    for (QAction* action : menu->actions()) {
      if (action->isChecked()) checked.push_back(action->data().toInt());
    }
    return checked;
  }
  static std::string FirstLine(ViewWindow& viewer) {
    return viewer.Doc().Lines().TextAt(LineNumber{0}).value_or("none");
  }
};

TEST_F(EncodingMenu, ListsTheChoicesInTheViewMenu) {
  OpenUtf8File();
  QMenu* menu = Submenu();
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> texts;
  for (QAction* action : menu->actions()) texts.push_back(action->text().toStdString());
  EXPECT_EQ(texts, (std::vector<std::string>{"&Detected", "UTF-&8", "UTF-16 &LE", "UTF-16 &BE", "La&tin-1",
                                             "&Windows-1252", "Le&gacy table"}));
  // The first and last entries carry data 170 and 176, the same values Checked reports.
  EXPECT_EQ(menu->actions().front()->data().toInt(), 170);
  EXPECT_EQ(menu->actions().back()->data().toInt(), 176);
}

TEST_F(EncodingMenu, AChoiceRereadsTheActiveViewerAndIsChecked) {
  ViewWindow& viewer = OpenUtf8File();
  EXPECT_EQ(viewer.Doc().Encoding(), TextEncoding::Utf8);
  EXPECT_EQ(FirstLine(viewer), "caf\xC3\xA9");
  EXPECT_EQ(Checked(), std::vector<int>{170});

  frame_->RunCommand(Command::EncodingLatin1);
  EXPECT_EQ(viewer.Doc().Encoding(), TextEncoding::Latin1);
  // Read as Latin-1, each of the two bytes becomes its own character stored as two UTF-8 bytes, so
  // the line grows by two bytes.
  EXPECT_EQ(FirstLine(viewer), "caf\xC3\x83\xC2\xA9");
  EXPECT_EQ(Checked(), std::vector<int>{174});

  frame_->RunCommand(Command::EncodingLegacy);
  EXPECT_EQ(FirstLine(viewer), "caf\xC3\xA9");
  // The legacy table gives back the original text; its choice is checked through the line options.
  EXPECT_EQ(viewer.Doc().Lines().Options().encoding, TextEncoding::Legacy);
  EXPECT_EQ(Checked(), std::vector<int>{176});

  frame_->RunCommand(Command::EncodingDetected);
  EXPECT_EQ(viewer.Doc().Encoding(), TextEncoding::Utf8);
  EXPECT_EQ(Checked(), std::vector<int>{170});
}

TEST_F(EncodingMenu, KeepsThePlaceWhenTheFileIsRereadAndTheReportNamesTheEncoding) {
  ViewWindow& viewer = OpenUtf8File();
  // One Key_Down moves the current line from 0 to 1, which must survive the reread.
  viewer.ForwardKey(Qt::Key_Down);
  frame_->RunCommand(Command::EncodingWindows1252);
  EXPECT_EQ(viewer.CurrentLine(), LineNumber{1});
  // Earlier boxes are dropped so boxes_[0] is the information report.
  boxes_.clear();
  frame_->RunCommand(Command::ShowInformation);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].text.find("Encoding         : windows-1252 (chosen)"), std::string::npos) << boxes_[0].text;
}

TEST_F(EncodingMenu, IsGreyedWithoutAViewer) {
  MakeFrame();
  QMenu* menu = Submenu();
  ASSERT_NE(menu, nullptr);
  emit menu->aboutToShow();
  for (QAction* action : menu->actions()) EXPECT_FALSE(action->isEnabled());
}

}  // namespace
}  // namespace lorvane::testing
