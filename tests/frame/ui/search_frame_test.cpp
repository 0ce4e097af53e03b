/*
 * Drives the search commands of a frame window through its real search dialog and checks where
 * each viewer's current line lands and which message boxes appear. The dialog is modal, so each
 * test queues its answer on a zero-delay timer before running the command, and the answer runs
 * inside the dialog's own event loop. Searches then run on the event loop, and WaitForSearches
 * polls until every viewer is idle. Test files hold lines numbered from 1, so a match on line k
 * shows up as current line k-1. A parameterised suite also checks how Exit treats unsaved hex
 * edits for each answer to the save question.
 */
#include "frame/search_commands.h"
#include "frame_fixture.h"
#include "viewer/lg_list_box.h"
#include "viewer/line_builder.h"
#include "viewer/line_store.h"
#include "viewer/search.h"
#include "viewer/view_window.h"
#include "pick_file.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace lorvane::testing {
namespace {

class SearchFrameTest : public FrameTest {
 protected:
  // Fills in the search dialog once it opens and presses OK.
  static void AnswerSearchDialog(const QString& text) {
    // The timer only fires once an event loop spins, which is inside the dialog that RunCommand
    // opens, so this must be queued before the command runs. A failing ASSERT here leaves only
    // this lambda.
    QTimer::singleShot(0, [text] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_NE(dialog, nullptr);
      dialog->findChild<QLineEdit*>("searchTextEdit")->setText(text);
      dialog->findChild<QPushButton*>("okButton")->click();
    });
  }

  // Fills in the search dialog with an expression (or a text) and the two choices, and
  // presses OK; a dialog still open after that (it refused the text) is cancelled.
  static void AnswerSearchDialog(const QString& text, bool regex, bool caseSensitive) {
    QTimer::singleShot(0, [text, regex, caseSensitive] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_NE(dialog, nullptr);
      dialog->findChild<QLineEdit*>("searchTextEdit")->setText(text);
      dialog->findChild<QCheckBox*>("regexCheck")->setChecked(regex);
      dialog->findChild<QCheckBox*>("caseSensitiveCheck")->setChecked(caseSensitive);
      dialog->findChild<QPushButton*>("okButton")->click();
      // After OK, a dialog still open means the text was refused. Cancelling it lets the blocked
      // RunCommand return, and the refusal message is left in boxes_.
      if (dialog->isVisible()) dialog->findChild<QPushButton*>("cancelButton")->click();
    });
  }

  // Lets the event loop run until no viewer searches any more (Search All searches them in
  // turn, one job after another).
  void WaitForSearches() {
    // qWaitFor keeps processing events between checks and gives up after 20 seconds, which fails
    // the test.
    ASSERT_TRUE(QTest::qWaitFor([this] {
      const std::vector<ViewWindow*> viewers = Viewers();
      return std::none_of(viewers.begin(), viewers.end(), [](ViewWindow* v) { return v->Searching(); });
    }, 20000));
  }

  std::vector<ViewWindow*> Viewers() {
    std::vector<ViewWindow*> viewers;
    // Creation order makes index 0 the first file opened. Subwindows holding anything other than a
    // ViewWindow are skipped.
    for (QMdiSubWindow* sub : frame_->MdiArea().subWindowList(QMdiArea::CreationOrder)) {
      if (auto* viewer = qobject_cast<ViewWindow*>(sub->widget())) viewers.push_back(viewer);
    }
    return viewers;
  }
};

TEST_F(SearchFrameTest, SearchCommandsComeAliveWithAViewerAndSaveFileStaysGreyed) {
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("a.txt", 3)));
  for (Command c : {Command::Search, Command::Repeat, Command::SearchAll, Command::RepeatSearchAll,
                    Command::ShowInformation}) {
    ASSERT_NE(frame.CommandAction(c), nullptr);
    // CommandNumber only labels which command failed.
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
  WaitForSearches();
  ASSERT_EQ(boxes_.size(), before + 1);
  EXPECT_EQ(boxes_.back().text, "Search: Text not found in file\r\n\r\n" + a);
  EXPECT_EQ(boxes_.back().icon, platform::BoxIcon::Information);
  const std::vector<ViewWindow*> viewers = Viewers();
  ASSERT_EQ(viewers.size(), 2u);
  EXPECT_EQ(viewers[1]->List().CurrentLine(), lorvane::LineNumber{29});
  EXPECT_TRUE(services_->Viewers().search.accepted);
}

TEST_F(SearchFrameTest, RepeatSearchesTheActiveViewerAfterItsCurrentLine) {
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("a.txt", 40)));
  AnswerSearchDialog("3");
  frame.RunCommand(Command::Search);
  WaitForSearches();
  ViewWindow* viewer = frame.ActiveViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->List().CurrentLine(), lorvane::LineNumber{2});
  frame.RunCommand(Command::Repeat);
  WaitForSearches();
  EXPECT_EQ(viewer->List().CurrentLine(), lorvane::LineNumber{12});
}

TEST_F(SearchFrameTest, ExpressionSearchFindsTheLineAndRepeatKeepsTheChoice) {
  FrameWindow& frame = MakeFrame();
  // "line 1[0-9] " matches line 10 to 19 as an expression; as a literal it matches nothing.
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("a.txt", 40)));
  AnswerSearchDialog("^LINE 1[0-9] ", true, false);
  frame.RunCommand(Command::Search);
  WaitForSearches();
  ViewWindow* viewer = frame.ActiveViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->List().CurrentLine(), lorvane::LineNumber{9});
  EXPECT_TRUE(services_->Viewers().search.regex);
  frame.RunCommand(Command::Repeat);
  WaitForSearches();
  EXPECT_EQ(viewer->List().CurrentLine(), lorvane::LineNumber{10});
  EXPECT_TRUE(boxes_.empty());

  // With case, the capitals match nothing, and the place stays.
  AnswerSearchDialog("^LINE 1[0-9] ", true, true);
  frame.RunCommand(Command::Search);
  WaitForSearches();
  EXPECT_EQ(viewer->List().CurrentLine(), lorvane::LineNumber{10});
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Search: Text not found in file\r\n\r\n" + viewer->FileName());
}

TEST_F(SearchFrameTest, InvalidExpressionShowsTheEnginesMessageAndMovesNothing) {
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("a.txt", 40)));
  ViewWindow* viewer = frame.ActiveViewer();
  ASSERT_NE(viewer, nullptr);
  // A line is selected first so that the check below can show the refused search left it alone.
  viewer->SelectLine(lorvane::LineNumber{4});
  AnswerSearchDialog("line (1", true, false);
  frame.RunCommand(Command::Search);
  WaitForSearches();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Invalid regular expression: missing ): line (1");
  EXPECT_EQ(viewer->List().CurrentLine(), lorvane::LineNumber{4});
  // A refused expression does not count as an accepted dialog.
  EXPECT_FALSE(services_->Viewers().search.accepted);

  // Search All refuses it the same way and searches no viewer.
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("b.txt", 40)));
  AnswerSearchDialog("[z-a]", true, false);
  frame.RunCommand(Command::SearchAll);
  WaitForSearches();
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1].text, "Invalid regular expression: invalid character class range: z-a");
  EXPECT_EQ(viewer->List().CurrentLine(), lorvane::LineNumber{4});
  // b became the active viewer when it was opened and stays on its first line because Search All
  // searched nothing.
  EXPECT_EQ(frame.ActiveViewer()->List().CurrentLine(), lorvane::LineNumber{0});
}

TEST_F(SearchFrameTest, SearchAllWithAnExpressionSearchesEveryViewer) {
  FrameWindow& frame = MakeFrame();
  const std::string a = MakeTextFile("a.txt", 5);
  const std::string b = MakeTextFile("b.txt", 40);
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, a));
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, b));
  AnswerSearchDialog("^line 3[3-5] of b", true, true);
  frame.RunCommand(Command::SearchAll);
  WaitForSearches();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Search: Text not found in file\r\n\r\n" + a);
  const std::vector<ViewWindow*> viewers = Viewers();
  ASSERT_EQ(viewers.size(), 2u);
  EXPECT_EQ(viewers[1]->List().CurrentLine(), lorvane::LineNumber{32});
  frame.RunCommand(Command::RepeatSearchAll);
  WaitForSearches();
  EXPECT_EQ(viewers[1]->List().CurrentLine(), lorvane::LineNumber{33});
}

// name becomes the instance's test name, answer is the reply to the save question, and quits and
// fileEdited are the expected outcomes.
struct QuitRow {
  const char* name;
  platform::BoxAnswer answer;
  bool quits;
  bool fileEdited;
};

class QuitWithEditsTest : public SearchFrameTest, public ::testing::WithParamInterface<QuitRow> {
 protected:
  // Picks `path` in the save dialog once the save has opened it.
  static void PickInSaveDialog(const std::string& path, int triesLeft = 2000) {
    // The file dialog is a real modal dialog that opens only partway through Exit. This polls
    // every 5 ms, rescheduling itself up to 2000 times, until the dialog is the active modal
    // widget and then picks path in it.
    QTimer::singleShot(5, [path, triesLeft] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) {
        if (triesLeft > 0) PickInSaveDialog(path, triesLeft - 1);
        return;
      }
      testing_support::PickFile(*dialog, path);
    });
  }
};

TEST_P(QuitWithEditsTest, ExitWithUnsavedHexEditsAsksSaveDiscardOrCancel) {
  const QuitRow& row = GetParam();
  // The setting makes the viewer open in hex view, 16 bytes a line.
  WriteSettings({{"ViewType", "Hex"}});
  FrameWindow& frame = MakeFrame();
  const std::string original(40, 'a');
  const std::string path = (dir_ / "edited.bin").string();
  std::ofstream(path, std::ios::binary) << original;
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, path));
  QPointer<ViewWindow> viewer = frame.ActiveViewer();
  ASSERT_TRUE(viewer);
  // An accepted edit of the first byte, as the hex editor's OK leaves it.
  std::string line = viewer->List().GetLineText(lorvane::LineNumber{0});
  // 42 is the hex code of 'B'. The last 16 characters of the line are the ASCII column, so its
  // first character is changed to match, giving a consistent edit of byte 0.
  line.replace(HexFieldStartIn(line.size()), 2, "42");
  line.replace(line.size() - 16, 1, "B");
  viewer->Lines().SetEditedLine(lorvane::LineNumber{0}, line);
  viewer->SetHexModified(true);
  ASSERT_TRUE(viewer->HasUnsavedEdits());

  // The first answer replies to the save question. On Yes a second Yes confirms overwriting the
  // existing file, and the save dialog is answered with the same path.
  answers_ = {row.answer};
  if (row.answer == platform::BoxAnswer::Yes) {
    answers_.push_back(platform::BoxAnswer::Yes);  // overwrite
    PickInSaveDialog(path);
  }
  frame.RunCommand(Command::Exit);
  QApplication::processEvents();
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_[0].text, "File in Hex View Mode has been modified, do you want to save the changes?");
  EXPECT_EQ(boxes_[0].buttons, platform::BoxButtons::YesNoCancel);
  EXPECT_EQ(frame.isVisible(), !row.quits);
  // viewer is a QPointer, so it reads as null once the quit has deleted the window.
  EXPECT_EQ(viewer && viewer->isVisible(), !row.quits);
  if (!row.quits) {
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->HasUnsavedEdits());
    EXPECT_EQ(frame.OpenWindowCount(), 1);
  }
  std::ifstream in(path, std::ios::binary);
  const std::string now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A save replaces only byte 0, so the file becomes "B" followed by 39 'a' bytes. Otherwise it is
  // unchanged.
  EXPECT_EQ(now, row.fileEdited ? "B" + original.substr(1) : original);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, QuitWithEditsTest,
    ::testing::Values(QuitRow{"CancelKeepsTheProgramAndTheEdits", platform::BoxAnswer::Cancel, false, false},
                      QuitRow{"DiscardQuitsWithoutWriting", platform::BoxAnswer::No, true, false},
                      QuitRow{"SaveWritesThenQuits", platform::BoxAnswer::Yes, true, true}),
    [](const auto& rowInfo) { return std::string(rowInfo.param.name); });

}  // namespace
}  // namespace lorvane::testing
