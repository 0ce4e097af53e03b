/*
 * Tests setup::Installer from typed directories to the final box. The installer checks the source
 * and target and makes the target. It copies the distribution files while reporting progress and
 * polling for cancel through an InstallView. It then writes settings into QUENTARO.INI in the
 * Windows directory, can add a menu group through a connected ProgramManager, and ends with a box.
 * Distribution builds the source files, and InstallFixture redirects the Windows directory to a
 * temp folder while recording boxes and view calls. Run does everything at once, while Prepare,
 * Work and Finish split it so the work reports only to the view it is given and only Finish shows
 * a box.
 */
#include "setup/installer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "expected_extensions.h"
#include "platform/profile.h"
#include "platform/progman.h"
#include "platform/ui.h"
#include "platform/windir.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::BoxAnswer;
using platform::BoxIcon;
using testing_support::BoxRecorder;
using testing_support::ReadFile;
using testing_support::ScopedWindowsDirectory;
using testing_support::TempDir;

// The status dialog and status line as the install drives them. Cancel is pressed
// after a given number of polls.
class RecordingView : public setup::InstallView {
 public:
  void OpenStatus() override { ++opened; }
  void UpdateStatus(double percent, const std::string& text) override {
    percents.push_back(percent);
    texts.push_back(text);
  }
  // Cancel is reported on the first poll after the count passes cancelAfterPolls; the default of 1
  // << 30 is never reached in these tests.
  bool PollCancel() override { return ++polls > cancelAfterPolls; }
  void CloseStatus() override { ++closed; }
  void SetStatusLine(const std::string& text) override { statusLines.push_back(text); }

  int opened = 0;
  int closed = 0;
  int polls = 0;
  int cancelAfterPolls = 1 << 30;
  std::vector<double> percents;
  std::vector<std::string> texts;
  std::vector<std::string> statusLines;
};

// A distribution directory with the seven files, each of its own size and an old date.
struct Distribution {
  // File sizes grow as size * 3 + 517: 1000, 3517, 11068, 33721 and so on. Each file therefore
  // spans a different number of 4096-byte blocks and has its own modification time, 1000000000
  // plus its size.
  Distribution() {
    int size = 1000;
    for (std::string_view name : setup::kInstallFiles) {
      std::string bytes;
      for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<char>((i * 7 + name.size()) & 0xff));
      const std::string path = dir.Write(name, bytes);
      ::chmod(path.c_str(), name == "lorvane" ? 0755 : 0644);
      // The first entry is the access time, the second the modification time that the copy test
      // compares.
      const timespec times[2] = {{1000000000, 0}, {1000000000 + size, 0}};
      ::utimensat(AT_FDCWD, path.c_str(), times, 0);
      size = size * 3 + 517;
    }
  }
  // The source is given with a trailing slash, as the installer's default source text ends in one.
  [[nodiscard]] std::string Source() const { return dir.Path().string() + "/"; }
  TempDir dir;
};

struct InstallFixture : ::testing::Test {
  // The Windows directory points at the temp folder for the fixture's whole life. This relies on
  // windowsDir being declared before windows, since members are built in declaration order.
  InstallFixture() : windows(windowsDir.Path()) {}
  [[nodiscard]] std::string Target() const { return targetRoot.File("quentaro"); }
  [[nodiscard]] std::string Settings() const { return ReadFile(windowsDir.File("QUENTARO.INI")); }
  setup::InstallOutcome Install(bool hexEditor = false) {
    setup::Installer installer(view, nullptr);
    const setup::InstallOutcome outcome = installer.Run({dist.Source(), Target(), hexEditor});
    // The names not copied are kept only after Run returns, for tests that check a failure.
    notCopied = installer.NotCopied();
    return outcome;
  }

  Distribution dist;
  TempDir windowsDir;
  TempDir targetRoot;
  ScopedWindowsDirectory windows;
  BoxRecorder boxes;
  RecordingView view;
  std::vector<std::string> notCopied;
};

TEST_F(InstallFixture, CopiesEveryFileByteForByteWithItsDateAndModeAndSaysComplete) {
  ASSERT_EQ(Install(), setup::InstallOutcome::Complete);
  for (std::string_view name : setup::kInstallFiles) {
    const std::string from = dist.dir.File(name);
    const std::string to = Target() + "/" + std::string(name);
    EXPECT_EQ(ReadFile(to), ReadFile(from)) << name;
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat(from.c_str(), &a), 0);
    ASSERT_EQ(::stat(to.c_str(), &b), 0) << name;
    EXPECT_EQ(b.st_mtim.tv_sec, a.st_mtim.tv_sec) << name;
    EXPECT_EQ(b.st_mode & 0777, a.st_mode & 0777) << name;
  }
  // Nothing but the installed files is left in the directory.
  EXPECT_EQ(std::distance(fs::directory_iterator(Target()), fs::directory_iterator()),
            static_cast<std::ptrdiff_t>(setup::kInstallFiles.size()));
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].text, "Installation Complete!");
  EXPECT_EQ(boxes.Shown()[0].caption, "Lorvane Setup");
  EXPECT_EQ(boxes.Shown()[0].icon, BoxIcon::None);
  EXPECT_EQ(view.opened, 1);
  EXPECT_EQ(view.closed, 1);
}

TEST_F(InstallFixture, TheBarClimbsToOneHundredAsTheLastByteIsCopied) {
  ASSERT_EQ(Install(), setup::InstallOutcome::Complete);
  ASSERT_GE(view.percents.size(), 3u);
  for (std::size_t i = 1; i < view.percents.size(); ++i) {
    EXPECT_LE(view.percents[i - 1], view.percents[i]) << i;
  }
  // The last copy update, before "Updating Windows Parameters", is the full bar.
  EXPECT_EQ(view.percents[view.percents.size() - 2], 100);
  EXPECT_EQ(view.texts[view.texts.size() - 2],
            "Copying " + dist.dir.File("lorvane.png") + " to " + Target() + "/lorvane.png");
  EXPECT_EQ(view.percents.back(), 100);
  EXPECT_EQ(view.texts.back(), "Updating Windows Parameters");
  EXPECT_EQ(view.texts.front(),
            "Copying " + dist.dir.File("lorvane") + " to " + Target() + "/lorvane");
}

TEST_F(InstallFixture, WritesTheSeventyFiveExtensionRowsInOrderWithTheirExactSpelling) {
  // A bare file name resolves into the redirected Windows directory, the same file Settings()
  // reads.
  platform::WriteProfileString("QUENTARO.INI", "Extensions", "TXT", "my own text files");
  ASSERT_EQ(Install(), setup::InstallOutcome::Complete);
  const std::string settings = Settings();
  // The row the user had is rewritten in place; the others follow in their order.
  std::string expected = "[Extensions]\nTXT=DOS Text file\n";
  for (std::string_view row : setup_testing::kExpectedExtensionRows) {
    if (!row.starts_with("TXT=")) expected += std::string(row) + "\n";
  }
  const std::size_t at = settings.find("[Extensions]");
  ASSERT_NE(at, std::string::npos) << settings;
  // [Lorvane] comes after it, since the user's file began with [Extensions].
  const std::size_t next = settings.find("\n[", at);
  // The section is cut from its header up to and including the newline before the next header, or
  // to the end of the file.
  EXPECT_EQ(settings.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at),
            expected);
  // The status line is set while the settings are written and then cleared.
  EXPECT_EQ(view.statusLines,
            (std::vector<std::string>{"Adding Lorvane data to QUENTARO.INI", ""}));
}

TEST_F(InstallFixture, HexEditAndTemporaryDirAreWrittenOnlyWhenTheRulesSaySo) {
  struct Row {
    const char* name;
    bool hexEditor;
    const char* before;  // the [Lorvane] section before the install
    const char* hexEdit;
    std::string temporaryDir;
  };
  // Without an existing non-empty TemporaryDir, the default is the Windows directory plus
  // "/Lorvane".
  const std::string defaultTemp = windowsDir.Path().string() + "/Lorvane";
  const Row rows[] = {
      {"checked box writes True", true, "", "True", defaultTemp},
      {"unchecked box writes nothing", false, "", "(none)", defaultTemp},
      {"unchecked box keeps an existing False", false, "HexEdit=False\n", "False", defaultTemp},
      {"an existing folder stays", false, "TemporaryDir=/var/tmp/mine\n", "(none)",
       "/var/tmp/mine"},
      {"an empty folder gets the default", true, "TemporaryDir=\n", "True", defaultTemp},
  };
  for (const Row& row : rows) {
    // The file is removed and rewritten for each row, so keys written by an earlier install cannot
    // leak into the next row.
    fs::remove(windowsDir.File("QUENTARO.INI"));
    windowsDir.Write("QUENTARO.INI", std::string("[Lorvane]\n") + row.before);
    ASSERT_EQ(Install(row.hexEditor), setup::InstallOutcome::Complete) << row.name;
    // "(none)" is returned only when the key is absent, which tells "not written" apart from an
    // empty value.
    EXPECT_EQ(platform::ReadProfileString("QUENTARO.INI", "Lorvane", "HexEdit", "(none)", 64),
              row.hexEdit)
        << row.name;
    EXPECT_EQ(platform::ReadProfileString("QUENTARO.INI", "Lorvane", "TemporaryDir", "", 512),
              row.temporaryDir)
        << row.name;
  }
}

TEST_F(InstallFixture, ChecksOfTheTwoDirectoriesStopWithOneErrorBoxEach) {
  struct Row {
    const char* name;
    std::string source;
    std::string target;
    const char* message;
  };
  const Row rows[] = {
      {"empty source", "", Target(), "You must enter a source directory"},
      {"missing source", dist.Source() + "missing/", Target(),
       "Invalid Source Directory entered, should be the directory that holds setup"},
      {"source is a file", dist.dir.File("lorvane"), Target(),
       "Invalid Source Directory entered, should be the directory that holds setup"},
      {"empty target", dist.Source(), "", "You must enter a Quentaro directory"},
  };
  // Each row gets its own recorder, so each sees exactly its own single Stop box with a beep.
  for (const Row& row : rows) {
    BoxRecorder recorder;
    setup::Installer installer(view, nullptr);
    EXPECT_EQ(installer.Run({row.source, row.target, true}), setup::InstallOutcome::Stopped)
        << row.name;
    ASSERT_EQ(recorder.Shown().size(), 1u) << row.name;
    EXPECT_EQ(recorder.Shown()[0].text, row.message) << row.name;
    EXPECT_EQ(recorder.Shown()[0].caption, "Lorvane Setup") << row.name;
    EXPECT_EQ(recorder.Shown()[0].icon, BoxIcon::Stop) << row.name;
    EXPECT_EQ(recorder.Shown()[0].beep, platform::Beep::Yes) << row.name;
  }
  // None of the checks got as far as the status dialog, the target folder or the settings file.
  EXPECT_EQ(view.opened, 0);
  EXPECT_FALSE(fs::exists(Target()));
  EXPECT_FALSE(fs::exists(windowsDir.File("QUENTARO.INI")));
}

TEST_F(InstallFixture, ATargetThatCannotBeMadeAsksAndNoStops) {
  // A plain file stands where a parent folder is needed, so making the target fails; answering No
  // stops before any copy and leaves the file as it was.
  const std::string blocker = targetRoot.Write("file", "mine");
  boxes.Answer(BoxAnswer::No);
  setup::Installer installer(view, nullptr);
  EXPECT_EQ(installer.Run({dist.Source(), blocker + "/quentaro", false}),
            setup::InstallOutcome::Stopped);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{
                               "Error Creating the Directory \r\n\r\nDo you want to continue with "
                               "the Install?"}));
  EXPECT_EQ(ReadFile(blocker), "mine");
  EXPECT_EQ(view.opened, 0);
}

TEST_F(InstallFixture, ATargetWithoutItsFinalSlashIsMadeAndFilled) {
  ASSERT_FALSE(fs::exists(Target()));
  // The target is typed without a final slash; the installer adds one, as the plan's targetDir
  // shows in a later test.
  ASSERT_EQ(Install(), setup::InstallOutcome::Complete);
  EXPECT_TRUE(fs::is_regular_file(Target() + "/lorvane"));
}

TEST_F(InstallFixture, AMissingFileAsksAndYesGoesOnToAFailureThatNamesIt) {
  fs::remove(dist.dir.File("lorvane.hlp"));
  boxes.Answer(BoxAnswer::Yes);
  // Answering Yes goes on past the missing file; the outcome is Failed and the final Stop box
  // lists the file that was not copied.
  ASSERT_EQ(Install(), setup::InstallOutcome::Failed);
  EXPECT_EQ(notCopied, (std::vector<std::string>{"lorvane.hlp"}));
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(boxes.Shown()[0].text,
            "Error Copying a file...\r\n\r\nDo you want to continue with the Install?");
  EXPECT_EQ(boxes.Shown()[0].buttons, platform::BoxButtons::YesNo);
  EXPECT_EQ(boxes.Shown()[1].text, "Installation Failed!\r\n\r\nNot copied: lorvane.hlp");
  EXPECT_EQ(boxes.Shown()[1].icon, BoxIcon::Stop);
  // The files after it were still copied, and the settings written.
  EXPECT_TRUE(fs::is_regular_file(Target() + "/lorvane.png"));
  EXPECT_NE(Settings().find("ZIP=ZIP Type Compressed Data Set"), std::string::npos);
}

// The third file is missing and the answer is No. The second file is already copied, the fourth is
// never started, and no settings are written, yet the status window is still closed.
TEST_F(InstallFixture, AMissingFileAnsweredNoStopsBeforeTheNextFileAndTheSettings) {
  fs::remove(dist.dir.File("liblorvaimg.so"));
  boxes.Answer(BoxAnswer::No);
  ASSERT_EQ(Install(), setup::InstallOutcome::Stopped);
  EXPECT_EQ(boxes.Shown().size(), 1u);
  EXPECT_TRUE(fs::is_regular_file(Target() + "/lorvane.hlp"));
  EXPECT_FALSE(fs::exists(Target() + "/liblorvagif.so"));
  EXPECT_FALSE(fs::exists(windowsDir.File("QUENTARO.INI")));
  EXPECT_EQ(view.closed, 1);
}

TEST_F(InstallFixture, CancelDuringACopyLeavesTheOldFileWholeAndNoPartialCopy) {
  fs::create_directories(Target());
  const std::string old = Target() + "/liblorvaimg.so";
  {
    TempDir scratch;
    fs::copy_file(scratch.Write("old", "the working library"), old);
  }
  // Poll counts: the program file takes one per block plus one after it; cancel in the
  // middle of the third file, the first library.
  const auto blocks = [](std::uintmax_t size) {
    // One poll per 4096-byte block, rounded up, plus one. For example, 1000 bytes gives 1 + 1 = 2.
    return static_cast<int>((size + 4095) / 4096) + 1;
  };
  // With sizes 1000 and 3517 this is 2 + 1 + 2 + 1 + 2 = 8, so cancel first comes on the ninth
  // poll, inside the 11068-byte third file.
  view.cancelAfterPolls = blocks(fs::file_size(dist.dir.File("lorvane"))) + 1 +
                          blocks(fs::file_size(dist.dir.File("lorvane.hlp"))) + 1 + 2;
  // The third file must span more than two blocks, so the cancel falls before its last block
  // rather than after the copy has finished.
  ASSERT_GT(fs::file_size(dist.dir.File("liblorvaimg.so")), 2u * 4096u);
  ASSERT_EQ(Install(), setup::InstallOutcome::Stopped);
  EXPECT_TRUE(boxes.Shown().empty()) << boxes.Texts()[0];
  // The old library is still whole, so the copy did not write over it in place before cancel.
  EXPECT_EQ(ReadFile(old), "the working library");
  // The three entries are the two finished copies and the old library; no partial copy remains.
  // Cancel shows no box.
  EXPECT_EQ(std::distance(fs::directory_iterator(Target()), fs::directory_iterator()), 3);
  EXPECT_EQ(view.closed, 1);
}

TEST_F(InstallFixture, TypedPathsAreTakenLiterallyWithoutExpansion) {
  const fs::path before = fs::current_path();
  fs::current_path(targetRoot.Path());
  setup::Installer installer(view, nullptr);
  // The target contains a tilde, a variable and a command substitution; it must become a literal
  // relative folder under the current directory.
  const auto outcome = installer.Run({dist.Source(), "~/$HOME $(touch pwned)", false});
  // The current directory is restored before the ASSERT, so a failure cannot leave it changed for
  // later tests.
  fs::current_path(before);
  ASSERT_EQ(outcome, setup::InstallOutcome::Complete);
  EXPECT_TRUE(fs::is_regular_file(targetRoot.Path() / "~" / "$HOME $(touch pwned)" / "lorvane"));
  // No file appears from the substitution, so the text was never run by a shell.
  EXPECT_FALSE(fs::exists(targetRoot.Path() / "pwned"));
}

TEST_F(InstallFixture, AConnectedProgramManagerGetsTheGroupAndTheInstalledProgram) {
  TempDir menus;
  platform::ProgramManager progman({menus.Path() / "data", menus.Path() / "config"});
  ASSERT_TRUE(progman.Connect());
  setup::Installer installer(view, &progman);
  ASSERT_EQ(installer.Run({dist.Source(), Target(), false}), setup::InstallOutcome::Complete);
  const std::string entry = ReadFile(progman.LastEntry().string());
  // The Exec path is quoted, so a target with spaces still runs as one program.
  EXPECT_EQ(entry, "[Desktop Entry]\nType=Application\nVersion=1.4\nName=Lorvane File Viewer\n"
                   "Comment=View any file as text lines, raw text or a hex dump\n"
                   "Exec=\"" + Target() + "/lorvane\" %F\nIcon=" + Target() +
                   "/lorvane.png\nTerminal=false\n"
                   "MimeType=text/plain;application/octet-stream;\n"
                   "Categories=Utility;Viewer;X-quentaro-pim-v1-0;\n");
  // Hints name categories a menu could add; errors and warnings are what must not come.
  std::string validation;
  EXPECT_EQ(testing_support::RunTool(
                {"desktop-file-validate", "--no-hints", progman.LastEntry().string()},
                &validation),
            0);
  // The validator must exit 0 and print nothing, since hints are turned off.
  EXPECT_EQ(validation, "");
}

TEST_F(InstallFixture, TheStatusWindowIsClosedBeforeTheFinalBoxShows) {
  std::vector<int> closedAtBox;
  platform::MessageBoxHandler recorder;
  // SetMessageBoxHandler returns the handler it replaces, which is stored into recorder. The
  // wrapper then forwards each box to the BoxRecorder's handler after noting the close count.
  recorder = platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest& box) {
    closedAtBox.push_back(view.closed);
    return recorder(box);
  });
  const auto outcome = Install();
  // The BoxRecorder's handler is put back, so the wrapper and its references to locals do not
  // outlive the test.
  platform::SetMessageBoxHandler(std::move(recorder));
  ASSERT_EQ(outcome, setup::InstallOutcome::Complete);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Installation Complete!"}));
  // The only box saw a close count of 1, so the status window closed before the box showed.
  EXPECT_EQ(closedAtBox, (std::vector<int>{1}));
  EXPECT_EQ(view.opened, 1);
  EXPECT_EQ(view.closed, 1);
}

TEST_F(InstallFixture, AMenuEntryThatCannotBeWrittenIsNamedButTheInstallIsComplete) {
  TempDir menus;
  platform::ProgramManager progman({menus.Path() / "data", menus.Path() / "config"});
  ASSERT_TRUE(progman.Connect());
  // The folder vanishes between the start and the install; a file takes its place.
  fs::remove_all(menus.Path() / "data" / "applications");
  menus.Write("data/applications", "in the way");
  setup::Installer installer(view, &progman);
  ASSERT_EQ(installer.Run({dist.Source(), Target(), false}), setup::InstallOutcome::Complete);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{
                               "Installation Complete!\r\n\r\nThe menu entry could not be made."}));
}

TEST(InstallTexts, TheProgramManagerCommandIsTheOldOneWithTheLinuxPath) {
  EXPECT_EQ(setup::ProgmanCommandText("/home/u/quentaro/"),
            "[CreateGroup(Quentaro - PIM v1.0)][AddItem(/home/u/quentaro/lorvane, Lorvane File "
            "Viewer,)]");
  // A path containing a comma is quoted, since a comma separates the AddItem fields.
  EXPECT_EQ(setup::ProgmanCommandText("/home/u/a,b/"),
            "[CreateGroup(Quentaro - PIM v1.0)][AddItem(\"/home/u/a,b/lorvane\", Lorvane File "
            "Viewer,)]");
}

TEST(InstallTexts, TheFieldsStartFromTheProgramsFolderAndRootDir) {
  // The program's own name is dropped and the trailing slash kept; "/setup" leaves just "/".
  EXPECT_EQ(setup::DefaultSourceText("/media/disk/dist/setup"), "/media/disk/dist/");
  EXPECT_EQ(setup::DefaultSourceText("/setup"), "/");
  EXPECT_EQ(setup::DefaultTemporaryDir("/home/u/.config/quentaro"),
            "/home/u/.config/quentaro/Lorvane");
  // A folder that already ends in a slash gets no second one.
  EXPECT_EQ(setup::DefaultTemporaryDir("/w/"), "/w/Lorvane");

  TempDir windowsDir;
  ScopedWindowsDirectory windows(windowsDir.Path());
  EXPECT_EQ(setup::DefaultTargetText(), (platform::HomeDirectory() / "quentaro").string());
  platform::WriteSystemProfileString("Quentaro", "RootDir", "/opt/quentaro");
  // Once the system profile holds a RootDir, it replaces the home-folder default.
  EXPECT_EQ(setup::DefaultTargetText(), "/opt/quentaro");
}

}  // namespace

namespace {

// A view for the work's steps that answers the question after a failed copy itself, as a
// job's view asks it on the GUI thread instead of showing a box where the work runs.
class AnsweringView : public RecordingView {
 public:
  // Each question is recorded and answered with the preset value instead of showing a box.
  bool AskToContinue(const std::string& what) override {
    questions.push_back(what);
    return answer;
  }
  bool answer = true;
  std::vector<std::string> questions;
};

TEST_F(InstallFixture, InStepsTheWorkReportsToTheViewItIsGivenAndOnlyFinishShowsABox) {
  // A directory stands where the program file should: its copy fails, and the question
  // goes to the view.
  fs::remove(dist.dir.File("lorvane"));
  // A directory in place of the program file makes its copy fail, and the question goes to the
  // work's view.
  fs::create_directory(dist.dir.File("lorvane"));
  struct Row {
    const char* name;
    bool answer;
    bool stopped;
    const char* finalBox;
  };
  for (const Row& row : {Row{"Yes goes on", true, false, "Installation Failed!\r\n\r\nNot copied: lorvane"},
                         Row{"No stops", false, true, ""}}) {
    SCOPED_TRACE(row.name);
    const std::size_t before = boxes.Shown().size();
    setup::Installer installer(view, nullptr);
    // Prepare does the checks and returns the plan; its targetDir gains the final slash.
    const std::optional<setup::InstallPlan> plan = installer.Prepare({dist.Source(), Target(), true});
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->targetDir, Target() + "/");
    AnsweringView work;
    work.answer = row.answer;
    const setup::InstallWork done = installer.Work(*plan, work);
    EXPECT_EQ(done.stopped, row.stopped);
    EXPECT_EQ(work.questions, std::vector<std::string>{"Error Copying a file..."});
    // Everything the work said went to the view it was given; no box came up meanwhile.
    EXPECT_EQ(boxes.Shown().size(), before);
    // The installer's own view got no copy texts or status lines, so Work reported only to the
    // view passed to it.
    EXPECT_TRUE(view.texts.empty());
    EXPECT_TRUE(view.statusLines.empty());
    // After No the work stops, and the rest of the loop, including Finish, is skipped.
    if (row.stopped) continue;
    ASSERT_FALSE(work.texts.empty());
    EXPECT_EQ(work.texts.back(), "Updating Windows Parameters");
    EXPECT_EQ(work.statusLines, (std::vector<std::string>{"Adding Lorvane data to QUENTARO.INI", ""}));
    // Finish closes the installer's own status window and shows the single final box.
    EXPECT_EQ(installer.Finish(done), setup::InstallOutcome::Failed);
    EXPECT_EQ(view.closed, 1);
    ASSERT_EQ(boxes.Shown().size(), before + 1);
    EXPECT_EQ(boxes.Shown().back().text, row.finalBox);
  }
}

}  // namespace
