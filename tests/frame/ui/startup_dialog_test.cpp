/*
 * Tests how the frame starts. With no arguments it shows a file-open dialog; pressing Cancel there
 * brings the start-up dialog, whose buttons load recent files, run a disk search, start empty or
 * close the program. With arguments it opens the named files, runs the disk search a switch
 * selects, or asks before going past the view limit. Each test registers handlers with WhenModal
 * before calling Start, because Start shows these dialogs modally and returns only after they
 * close. The disk search is handed in as a callable, so tests record which search was asked for
 * and what file it returns without a real search dialog.
 */
#include "dialogs_fixture.h"

#include "frame/startup_dialog.h"
#include "viewer/view_window.h"
#include "pick_file.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QMdiSubWindow>

#include <vector>

namespace lorvane::testing {
namespace {

// Adds to DialogTest a disk search to install in each frame it builds, a helper that drives Start
// into the start-up dialog, and a reader for the files that end up open.
class StartupTest : public DialogTest {
 protected:
  // The start-up's disk searches of the frames the test makes.
  void SetStartupDiskSearch(StartupDiskSearch search) { startupSearch_ = std::move(search); }

  // Starts the frame with `arguments`; with none, Cancel in the open dialog brings the
  // start-up dialog, on which `action` runs.
  void StartToStartupDialog(const std::function<void(StartupDialog&)>& action) {
    // The frame is built fresh on each call and given startupSearch_ before Start runs. The first
    // test expects the search buttons disabled while no test has set startupSearch_.
    frame_ = std::make_unique<FrameWindow>(*services_);
    frame_->SetStartupDiskSearch(startupSearch_);
    // The start-up handler is registered from inside the file dialog's handler, before that dialog
    // is rejected. Rejecting it is what brings the start-up dialog, so the handler must already be
    // waiting.
    const auto opened = WhenModal<QFileDialog>([this, action](QFileDialog& files) {
      EXPECT_EQ(files.windowTitle(), "Lorvane - Press <Cancel> for Startup Options");
      // Kept as a member because it is assigned during Start. It stays null if the file dialog
      // never appeared, which the ASSERT below catches before the pointer is dereferenced.
      startupShown_ = WhenModal<StartupDialog>(action);
      files.reject();
    });
    // An empty argument list is the case that shows the open dialog first.
    frame_->Start({});
    EXPECT_TRUE(*opened);
    ASSERT_TRUE(startupShown_);
    EXPECT_TRUE(*startupShown_);
  }

  // Collects file names in the order OpenWindows returns the sub-windows. The cast result is used
  // directly, so every open sub-window must hold a ViewWindow.
  [[nodiscard]] std::vector<std::string> OpenFileNames() const {
    std::vector<std::string> names;
    for (QMdiSubWindow* window : frame_->OpenWindows()) {
      names.push_back(qobject_cast<ViewWindow*>(window->widget())->FileName());
    }
    return names;
  }

  // Null until StartToStartupDialog registers its start-up handler; after that it holds the flag
  // WhenModal hands back.
  std::shared_ptr<bool> startupShown_;
  // Left default-constructed unless a test calls SetStartupDiskSearch, and the first test expects
  // the search buttons disabled in that state.
  StartupDiskSearch startupSearch_;
};

TEST_F(StartupTest, CancelInTheOpenDialogBringsTheStartupDialogAndAnEmptyStartLeavesNoWindow) {
  StartToStartupDialog([](StartupDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Lorvane - Startup options");
    // Fresh settings: no recent file, so no Load button; no disk search in this frame.
    for (const char* name : {"loadFile1Button", "loadFile2Button", "loadFile3Button",
                             "fileFindButton", "wordFindButton"}) {
      // Streaming the name makes a failure report which button was wrongly enabled.
      EXPECT_FALSE(Button(dialog, name).isEnabled()) << name;
    }
    for (const char* name : {"startEmptyButton", "closeButton"}) {
      EXPECT_TRUE(Button(dialog, name).isEnabled()) << name;
    }
    Button(dialog, "startEmptyButton").click();
  });
  // Start empty returns to a visible frame with no view window and no message box recorded in
  // boxes_.
  EXPECT_EQ(frame_->OpenWindowCount(), 0);
  EXPECT_TRUE(frame_->isVisible());
  EXPECT_TRUE(boxes_.empty());
}

// The recent files' rows: the Load button and the label with the file's name.
constexpr const char* kLoadButtons[3] = {"loadFile1Button", "loadFile2Button", "loadFile3Button"};
// Entry i pairs with kLoadButtons[i] and with the settings key File(i+1).
constexpr const char* kFileLabels[3] = {"file1Label", "file2Label", "file3Label"};

// The parameter is the row index, 0 to 2, into kLoadButtons and kFileLabels.
class LoadButtonTest : public StartupTest, public ::testing::WithParamInterface<int> {};

TEST_P(LoadButtonTest, OpensItsRecentFile) {
  const int row = GetParam();
  const std::vector<std::string> files = {MakeTextFile("one.txt", 2), MakeTextFile("two.txt", 2),
                                          MakeTextFile("three.txt", 2)};
  // Keys File1 to File3 feed rows 0 to 2, so with row 1 the Load button should open two.txt.
  WriteSettings({{"File1", files[0]}, {"File2", files[1]}, {"File3", files[2]}});
  StartToStartupDialog([row, &files](StartupDialog& dialog) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(Button(dialog, kLoadButtons[i]).isEnabled());
      // Each label shows the full path that MakeTextFile returned for that row.
      EXPECT_EQ(dialog.findChild<QLabel*>(kFileLabels[i])->text().toStdString(),
                files[static_cast<std::size_t>(i)]);
    }
    Button(dialog, kLoadButtons[row]).click();
  });
  // Exactly one window opens, holding the clicked row's file; with row 2 the list is just the path
  // of three.txt.
  EXPECT_EQ(OpenFileNames(), std::vector<std::string>{files[static_cast<std::size_t>(row)]});
}

INSTANTIATE_TEST_SUITE_P(Rows, LoadButtonTest, ::testing::Values(0, 1, 2));

TEST_F(StartupTest, OnlyTheFirstRecentFileMakesTheOtherRowsDisabled) {
  // Only File1 is written, so rows 2 and 3 have nothing to load.
  WriteSettings({{"File1", MakeTextFile("one.txt", 2)}});
  StartToStartupDialog([](StartupDialog& dialog) {
    EXPECT_TRUE(Button(dialog, "loadFile1Button").isEnabled());
    EXPECT_FALSE(Button(dialog, "loadFile2Button").isEnabled());
    EXPECT_FALSE(Button(dialog, "loadFile3Button").isEnabled());
    // Rejecting the dialog is checked here only for opening no file.
    dialog.reject();
  });
  EXPECT_EQ(frame_->OpenWindowCount(), 0);
}

TEST_F(StartupTest, CloseLorvaneEndsTheProgram) {
  StartToStartupDialog([](StartupDialog& dialog) { Button(dialog, "closeButton").click(); });
  // A hidden frame is how these tests observe that the program has ended.
  EXPECT_FALSE(frame_->isVisible());
}

// A file picked in the open dialog goes straight to a viewer, so no start-up handler is
// registered.
TEST_F(StartupTest, AFileChosenInTheOpenDialogOpens) {
  const std::string path = MakeTextFile("chosen.txt", 4);
  frame_ = std::make_unique<FrameWindow>(*services_);
  frame_->SetStartupDiskSearch(startupSearch_);
  const auto opened = WhenModal<QFileDialog>([&path](QFileDialog& files) {
    testing_support::PickFile(files, path);
  });
  frame_->Start({});
  EXPECT_TRUE(*opened);
  EXPECT_EQ(OpenFileNames(), std::vector<std::string>{path});
}

TEST_F(StartupTest, DiskSearchButtonsOpenWhatTheSearchHandsBack) {
  const std::string found = MakeTextFile("found.txt", 2);
  std::vector<StartupSearch> asked;
  // The callable gets the owning widget and the kind of search, and returns the path to open. The
  // owner must be the start-up dialog.
  SetStartupDiskSearch([&](QWidget* owner, StartupSearch search) {
    EXPECT_NE(qobject_cast<StartupDialog*>(owner), nullptr);
    asked.push_back(search);
    return found;
  });
  StartToStartupDialog([](StartupDialog& dialog) {
    EXPECT_TRUE(Button(dialog, "wordFindButton").isEnabled());
    Button(dialog, "wordFindButton").click();
  });
  // One call, for Words, since only the word-find button was pressed.
  EXPECT_EQ(asked, std::vector<StartupSearch>{StartupSearch::Words});
  EXPECT_EQ(OpenFileNames(), std::vector<std::string>{found});
}

// name becomes the test-name suffix, arguments is the command line with each literal "FILE"
// replaced by a real path, and search is the kind that must be requested.
struct SwitchCase {
  const char* name;
  std::vector<const char*> arguments;
  StartupSearch search;
};

class SearchSwitchTest : public StartupTest, public ::testing::WithParamInterface<SwitchCase> {
 protected:
  // Swapping `file` in for each literal "FILE" lets one table row place the file before or after
  // the switch, or leave it out.
  QStringList Arguments(const std::string& file) const {
    QStringList list;
    for (const char* argument : GetParam().arguments) {
      list.append(std::string(argument) == "FILE" ? QString::fromStdString(file) : argument);
    }
    return list;
  }
};

// Start here hands the frame a search switch together with other.txt.
TEST_P(SearchSwitchTest, RunsOnlyTheSearchAndOpensItsChoice) {
  const std::string found = MakeTextFile("found.txt", 2);
  const std::string other = MakeTextFile("other.txt", 2);
  std::vector<StartupSearch> asked;
  SetStartupDiskSearch([&](QWidget*, StartupSearch search) {
    asked.push_back(search);
    return found;
  });
  frame_ = std::make_unique<FrameWindow>(*services_);
  frame_->SetStartupDiskSearch(startupSearch_);
  // With a switch present, only the search's result opens and other.txt is ignored.
  frame_->Start(Arguments(other));
  EXPECT_EQ(asked, std::vector<StartupSearch>{GetParam().search});
  EXPECT_EQ(OpenFileNames(), std::vector<std::string>{found});
  EXPECT_TRUE(frame_->isVisible());
}

TEST_P(SearchSwitchTest, EndsTheProgramWhenTheSearchHandsBackNothing) {
  // An empty path from the search counts as nothing chosen, and the frame ends up hidden as it
  // does after the Close button.
  SetStartupDiskSearch([](QWidget*, StartupSearch) { return std::string(); });
  frame_ = std::make_unique<FrameWindow>(*services_);
  frame_->SetStartupDiskSearch(startupSearch_);
  frame_->Start(Arguments(MakeTextFile("other.txt", 2)));
  EXPECT_EQ(frame_->OpenWindowCount(), 0);
  EXPECT_FALSE(frame_->isVisible());
}

// With startupSearch_ left empty, the switch is still taken: neither the named file nor anything
// else opens, and no message box appears.
TEST_P(SearchSwitchTest, WithoutADiskSearchOpensNothing) {
  frame_ = std::make_unique<FrameWindow>(*services_);
  frame_->SetStartupDiskSearch(startupSearch_);
  frame_->Start(Arguments(MakeTextFile("other.txt", 2)));
  EXPECT_EQ(frame_->OpenWindowCount(), 0);
  EXPECT_TRUE(boxes_.empty());
}

// The rows show that switches match with either letter case, with a leading backslash or in long
// form, and before or after a file name. The name lambda turns each row's name into the test
// suffix.
INSTANTIATE_TEST_SUITE_P(
    Forms, SearchSwitchTest,
    ::testing::Values(SwitchCase{"FilesFirst", {"\\ff", "FILE"}, StartupSearch::Files},
                      SwitchCase{"FilesUpperCaseLast", {"FILE", "\\FF"}, StartupSearch::Files},
                      SwitchCase{"FilesLongForm", {"FILE", "--find-files"}, StartupSearch::Files},
                      SwitchCase{"WordsLast", {"FILE", "\\wf"}, StartupSearch::Words},
                      SwitchCase{"WordsUpperCase", {"\\WF"}, StartupSearch::Words},
                      SwitchCase{"WordsLongForm", {"--find-words"}, StartupSearch::Words}),
    [](const ::testing::TestParamInfo<SwitchCase>& p) { return p.param.name; });

TEST_F(StartupTest, SeveralFileArgumentsOpenInOrder) {
  const std::string a = MakeTextFile("a.txt", 2);
  const std::string b = MakeTextFile("b.txt", 2);
  const std::string c = MakeTextFile("c.txt", 2);
  frame_ = std::make_unique<FrameWindow>(*services_);
  frame_->SetStartupDiskSearch(startupSearch_);
  // Windows appear in argument order, and three files bring no limit question.
  frame_->Start({QString::fromStdString(a), QString::fromStdString(b), QString::fromStdString(c)});
  EXPECT_EQ(OpenFileNames(), (std::vector<std::string>{a, b, c}));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(StartupTest, RelativeFileArgumentsOpenUnderTheirFullNames) {
  const std::string a = MakeTextFile("a.txt", 2);
  std::filesystem::create_directory(dir_ / "sub");
  frame_ = std::make_unique<FrameWindow>(*services_);
  frame_->SetStartupDiskSearch(startupSearch_);
  // Relative names are relative to the directory the program was started from.
  const std::filesystem::path started = std::filesystem::current_path();
  // The working directory is process-wide, so it is changed only around Start and restored
  // straight after. A failing ASSERT between these lines would return early and skip the restore.
  std::filesystem::current_path(dir_);
  // Both names lead to dir_/a.txt, so the same full path is expected twice. The sub directory made
  // above exists, so the name resolves whether it is normalised by text or through the file
  // system.
  frame_->Start({"a.txt", "./sub/../a.txt"});
  std::filesystem::current_path(started);
  EXPECT_EQ(OpenFileNames(), (std::vector<std::string>{a, a}));
}

// answer is the reply given to the limit question; opened is how many of the three files must
// open.
struct LimitCase {
  const char* name;
  platform::BoxAnswer answer;
  std::size_t opened;
};

class ArgumentLimitTest : public StartupTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ArgumentLimitTest, MoreFileArgumentsThanMaxViewsAskInWordsForNamedFiles) {
  // A MaxViews of 2 against three named files triggers the single question.
  WriteSettings({{"MaxViews", "2"}});
  // answers_ supplies the replies to the message boxes in order.
  answers_ = {GetParam().answer};
  const std::vector<std::string> files = {MakeTextFile("a.txt", 2), MakeTextFile("b.txt", 2),
                                          MakeTextFile("c.txt", 2)};
  frame_ = std::make_unique<FrameWindow>(*services_);
  frame_->SetStartupDiskSearch(startupSearch_);
  frame_->Start({QString::fromStdString(files[0]), QString::fromStdString(files[1]),
                 QString::fromStdString(files[2])});
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text,
            "You have named more files than Lorvane can display at once. "
            "Do you want to temporarily increase the Lorvane maximum file limit?");
  // No opens the first two, up to the limit; Yes opens all three.
  EXPECT_EQ(OpenFileNames(),
            std::vector<std::string>(files.begin(),
                                     files.begin() + static_cast<std::ptrdiff_t>(GetParam().opened)));
  // Under either answer the stored limit stays 2, so any increase lasts only for this run.
  EXPECT_EQ(ReadSetting("MaxViews"), "2");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ArgumentLimitTest,
    ::testing::Values(LimitCase{"NoOpensTheLimit", platform::BoxAnswer::No, 2},
                      LimitCase{"YesOpensThemAll", platform::BoxAnswer::Yes, 3}),
    [](const ::testing::TestParamInfo<LimitCase>& p) { return p.param.name; });

}  // namespace
}  // namespace lorvane::testing
