// The start-up's disk searches through the real disk search dialog.

#include "dialogs_fixture.h"

#include "disksearch/criteria.h"
#include "disksearch/disk_search_dialog.h"
#include "frame/disk_search_commands.h"
#include "frame/startup_dialog.h"
#include "viewer/view_window.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSignalSpy>

namespace lorvane::testing {
namespace {

class StartupSearchTest : public DialogTest {
 protected:
  // A frame with the disk search installed, as main makes it.
  void MakeSearchingFrame() {
    frame_ = std::make_unique<FrameWindow>(*services_);
    // Unlike StartupTest, the disk search here comes from InstallDiskSearchCommands, so searches
    // go through FileManSearchDialog.
    InstallDiskSearchCommands(*frame_, {});
  }
};

// argument is the single command-line switch; mode and field are what the search dialog must show
// when it opens.
struct SearchSwitch {
  const char* name;
  const char* argument;
  SearchMode mode;
  const char* field;
};

class SearchSwitchDialogTest : public StartupSearchTest,
                               public ::testing::WithParamInterface<SearchSwitch> {};

TEST_P(SearchSwitchDialogTest, ShowsTheDiskSearchAndClosingItEndsTheProgram) {
  const SearchSwitch& row = GetParam();
  MakeSearchingFrame();
  // CloseSearch without running a search leaves nothing to open, so Start ends with the frame
  // hidden.
  const auto shown = WhenModal<FileManSearchDialog>([&row](FileManSearchDialog& dialog) {
    EXPECT_EQ(dialog.Mode(), row.mode);
    EXPECT_EQ(dialog.FieldText(), row.field);
    EXPECT_EQ(dialog.PathText(), DefaultSearchPath());
    dialog.CloseSearch();
  });
  frame_->Start({row.argument});
  EXPECT_TRUE(*shown);
  EXPECT_FALSE(frame_->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SearchSwitchDialogTest,
    ::testing::Values(SearchSwitch{"Files", "\\ff", SearchMode::Files, "*.*"},
                      SearchSwitch{"FilesLongForm", "--find-files", SearchMode::Files, "*.*"},
                      SearchSwitch{"Words", "\\wf", SearchMode::Words, ""},
                      SearchSwitch{"WordsLongForm", "--find-words", SearchMode::Words, ""}),
    [](const ::testing::TestParamInfo<SearchSwitch>& p) { return p.param.name; });

TEST_F(StartupSearchTest, TheStartupDialogsFileFindLoadsTheFileTheSearchFound) {
  const std::string found = MakeTextFile("needle.txt", 3);
  MakeSearchingFrame();
  std::shared_ptr<bool> searched;
  // Three handlers nest as the dialogs stack: open dialog, then start-up dialog, then search
  // dialog. Each is registered before the action that opens the next, and the open dialog is
  // rejected last, after the start-up dialog and its search have returned.
  const auto opened = WhenModal<QFileDialog>([&](QFileDialog& files) {
    WhenModal<StartupDialog>([&](StartupDialog& startup) {
      searched = WhenModal<FileManSearchDialog>([&](FileManSearchDialog& dialog) {
        EXPECT_EQ(dialog.parentWidget(), &startup);
        dialog.findChild<QLineEdit*>("field")->setText("needle*");
        // The search is limited to dir_, where needle.txt is the only match for needle*.
        dialog.findChild<QLineEdit*>("path")->setText(QString::fromStdString(dir_.string()));
        dialog.StartSearch();
        // The search runs as a job; its hits are listed once it has ended.
        QSignalSpy ended(&dialog, &FileManSearchDialog::searchEnded);
        // If the search has already finished, Searching() is false and no wait is needed. This
        // also covers an end signal sent before the spy existed; otherwise the wait lasts up to 30
        // seconds.
        ASSERT_TRUE(!dialog.Searching() || ended.wait(30000));
        ASSERT_EQ(dialog.Lines().size(), 1u);
        // Opening the single hit loads it into the frame, where it becomes the active viewer.
        dialog.OpenLine(0);
      });
      Button(startup, "fileFindButton").click();
    });
    files.reject();
  });
  frame_->Start({});
  EXPECT_TRUE(*opened);
  ASSERT_TRUE(searched);
  EXPECT_TRUE(*searched);
  ASSERT_EQ(frame_->OpenWindowCount(), 1);
  EXPECT_EQ(frame_->ActiveViewer()->FileName(), found);
}

}  // namespace
}  // namespace lorvane::testing
