/*
 * Tests writing viewer lines to a file, mostly through the modal save dialog that
 * ViewWindow::SaveContents and CopyToFile open. SaveThroughDialog queues a callback with WhenModal
 * and then runs the command; the callback fills the dialog, presses Save, and records what the
 * dialog showed and whether it stayed open. Tests read those members after the command returns,
 * together with the message boxes the fixture collects in boxes_ and the replies it takes from
 * answers_. Other checks call WriteLinesFile directly, including a forked child with a file size
 * limit.
 */
#include "viewer/lg_list_box.h"
#include "viewer/save_file.h"
#include "viewer_fixture.h"

#include <QLineEdit>
#include <QPushButton>

#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

namespace lorvane::testing {
namespace {

using ::testing::ElementsAre;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SaveLinesTest : public ViewerTest {
 protected:
  // Fills the save dialog, presses Save, and then presses Cancel when the dialog is still
  // open (an error kept it open).
  void SaveThroughDialog(ViewWindow& viewer, void (ViewWindow::*command)(), const std::string& name,
                         const std::string& heading, const std::string& from = {},
                         const std::string& to = {}) {
    // Queued before the command runs, because the command blocks while the dialog is modal. The
    // strings are captured by copy, and From and To are only typed when given, so otherwise the
    // dialog's own range is kept.
    WhenModal([=, this](QWidget* dialog) {
      dialogTitle_ = dialog->windowTitle().toStdString();
      shownFrom_ = Control<QLineEdit>(dialog, "fromLineEdit")->text().toStdString();
      shownTo_ = Control<QLineEdit>(dialog, "toLineEdit")->text().toStdString();
      Control<QLineEdit>(dialog, "fileNameEdit")->setText(QString::fromStdString(name));
      Control<QLineEdit>(dialog, "headingEdit")->setText(QString::fromStdString(heading));
      if (!from.empty()) {
        Control<QLineEdit>(dialog, "fromLineEdit")->setText(QString::fromStdString(from));
      }
      if (!to.empty()) Control<QLineEdit>(dialog, "toLineEdit")->setText(QString::fromStdString(to));
      Control<QPushButton>(dialog, "saveButton")->click();
      // Read right after Save: a dialog that is still visible means the save was refused.
      stayedOpen_ = dialog->isVisible();
      if (stayedOpen_) Control<QPushButton>(dialog, "cancelButton")->click();
    });
    (viewer.*command)();
  }

  // Filled by the modal callback and read by the test after the command returns.
  std::string dialogTitle_, shownFrom_, shownTo_;
  bool stayedOpen_ = false;
};

TEST_F(SaveLinesTest, SavingAllLinesWithAHeadingWritesTheHeadingFirst) {
  // The input mixes LF and CR LF and has no final line feed. The saved lines each end with LF, the
  // CR is dropped, and the heading comes first.
  ViewWindow& viewer = OpenViewer(WriteFile("in.txt", "one\ntwo\r\nthree"));
  const std::string out = (dir_ / "out.txt").string();
  SaveThroughDialog(viewer, &ViewWindow::SaveContents, out, "Report");
  EXPECT_EQ(dialogTitle_, "Lorvane - Save Viewer Contents to File");
  EXPECT_EQ(shownFrom_, "1");
  EXPECT_EQ(shownTo_, "3");
  EXPECT_FALSE(stayedOpen_);
  EXPECT_EQ(Slurp(out), "Report\none\ntwo\nthree\n");
  ASSERT_THAT(BoxTexts(), ElementsAre("Viewer contents saved to File"));
  EXPECT_EQ(boxes_[0].caption, "Lorvane Message");
  EXPECT_EQ(boxes_[0].icon, platform::BoxIcon::Information);
  EXPECT_EQ(boxes_[0].beep, platform::Beep::Yes);
}

TEST_F(SaveLinesTest, CopyToFileOffersTheSelectedLines) {
  ViewWindow& viewer = OpenViewer(NumberedLines("in.txt", 20));
  viewer.List().SetSelection(lorvane::LineNumber{3}, lorvane::LineNumber{5});
  const std::string out = (dir_ / "out.txt").string();
  SaveThroughDialog(viewer, &ViewWindow::CopyToFile, out, "");
  EXPECT_EQ(shownFrom_, "4");
  EXPECT_EQ(shownTo_, "6");
  EXPECT_EQ(Slurp(out), "line 4\nline 5\nline 6\n");
}

// One hex line: the offset, three used byte columns, 13 blank three-character columns, then the
// character column with a dot for byte 01 and padding for the 13 unused places.
TEST_F(SaveLinesTest, HexLinesAreSavedWithSpacesForTabs) {
  settings_.viewType = ViewMode::Hex;
  ViewWindow& viewer = OpenViewer(WriteFile("in.bin", "AB\x01"));
  const std::string out = (dir_ / "out.txt").string();
  SaveThroughDialog(viewer, &ViewWindow::SaveContents, out, "");
  EXPECT_EQ(Slurp(out), "0000:0000  41 42 01 " + std::string(13 * 3, ' ') + "| AB." +
                            std::string(13, ' ') + "\n");
}

TEST_F(SaveLinesTest, ALastLinePastTheEndSavesUpToTheLastLine) {
  ViewWindow& viewer = OpenViewer(NumberedLines("in.txt", 3));
  const std::string out = (dir_ / "out.txt").string();
  SaveThroughDialog(viewer, &ViewWindow::SaveContents, out, "", "2", "99");
  EXPECT_EQ(Slurp(out), "line 2\nline 3\n");
}

// `from` and `to` are typed into the dialog as given, and `message` is the single error box
// expected.
struct RefusalRow {
  const char* name;
  const char* fileName;  // relative to the temp dir; empty for none
  const char* heading;
  const char* from;
  const char* to;
  const char* message;
};

class SaveRefusalTest : public SaveLinesTest, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(SaveRefusalTest, RefusesTheRequestAndKeepsTheDialogOpen) {
  const RefusalRow& row = GetParam();
  ViewWindow& viewer = OpenViewer(NumberedLines("in.txt", 5));
  // An empty file name types nothing, and the check that no file was written is skipped.
  const std::string name = *row.fileName ? (dir_ / row.fileName).string() : "";
  SaveThroughDialog(viewer, &ViewWindow::SaveContents, name, row.heading, row.from, row.to);
  EXPECT_TRUE(stayedOpen_);
  EXPECT_THAT(BoxTexts(), ElementsAre(row.message));
  EXPECT_EQ(boxes_[0].caption, "Lorvane Error");
  if (!name.empty()) {
    EXPECT_FALSE(std::filesystem::exists(name));
  }
}

// A zero, negative or non-numeric line, an end before the start, and a start past the 5 lines all
// give the same message.
INSTANTIATE_TEST_SUITE_P(
    Inputs, SaveRefusalTest,
    ::testing::Values(
        RefusalRow{"NoName", "", "", "1", "5", "No File name entered, enter a name or press Cancel"},
        RefusalRow{"EndBeforeStart", "o.txt", "", "4", "2", "Start or End Line Number is Invalid"},
        RefusalRow{"StartZero", "o.txt", "", "0", "2", "Start or End Line Number is Invalid"},
        RefusalRow{"EndNotANumber", "o.txt", "", "1", "abc", "Start or End Line Number is Invalid"},
        RefusalRow{"Negative", "o.txt", "", "-3", "2", "Start or End Line Number is Invalid"},
        RefusalRow{"PastTheLastLine", "o.txt", "", "6", "9", "Start or End Line Number is Invalid"}),
    [](const auto& rowInfo) { return std::string(rowInfo.param.name); });

// The full path is over 100 characters, and it must be used unshortened.
TEST_F(SaveLinesTest, ALongTargetNameIsTakenWhole) {
  ViewWindow& viewer = OpenViewer(NumberedLines("in.txt", 2));
  std::filesystem::create_directories(dir_ / std::string(40, 'd'));
  const std::string out = (dir_ / std::string(40, 'd') / (std::string(60, 'n') + ".txt")).string();
  ASSERT_GT(out.size(), 100u);
  SaveThroughDialog(viewer, &ViewWindow::SaveContents, out, "");
  EXPECT_FALSE(stayedOpen_);
  EXPECT_EQ(Slurp(out), "line 1\nline 2\n");
  EXPECT_THAT(BoxTexts(), ElementsAre("Viewer contents saved to File"));
}

// The file is made read-only with 0444. The save must be refused and its contents left as they
// were.
TEST_F(SaveLinesTest, AReadOnlyTargetIsRefused) {
  ViewWindow& viewer = OpenViewer(NumberedLines("in.txt", 5));
  const std::string out = WriteFile("ro.txt", "keep");
  chmod(out.c_str(), 0444);
  SaveThroughDialog(viewer, &ViewWindow::SaveContents, out, "");
  EXPECT_TRUE(stayedOpen_);
  EXPECT_THAT(BoxTexts(), ElementsAre("File is read only, can not update it!"));
  EXPECT_EQ(Slurp(out), "keep");
}

// No keeps the old contents and the dialog open. boxes_ is cleared so the second run's boxes are
// checked on their own, and Yes then lets the overwrite happen.
TEST_F(SaveLinesTest, AnExistingTargetIsOverwrittenOnlyAfterYes) {
  ViewWindow& viewer = OpenViewer(NumberedLines("in.txt", 2));
  const std::string out = WriteFile("old.txt", "keep");
  answers_ = {platform::BoxAnswer::No};
  SaveThroughDialog(viewer, &ViewWindow::SaveContents, out, "");
  EXPECT_TRUE(stayedOpen_);
  EXPECT_EQ(Slurp(out), "keep");
  EXPECT_THAT(BoxTexts(), ElementsAre("File exists, do you want to overwrite it?"));
  EXPECT_EQ(boxes_[0].caption, "Lorvane");

  boxes_.clear();
  answers_ = {platform::BoxAnswer::Yes};
  SaveThroughDialog(viewer, &ViewWindow::SaveContents, out, "");
  EXPECT_FALSE(stayedOpen_);
  EXPECT_EQ(Slurp(out), "line 1\nline 2\n");
}

// The missing directory must not be created by the attempt.
TEST_F(SaveLinesTest, ATargetInAMissingDirectoryCannotBeOpened) {
  ViewWindow& viewer = OpenViewer(NumberedLines("in.txt", 2));
  const std::string out = (dir_ / "missing" / "out.txt").string();
  SaveThroughDialog(viewer, &ViewWindow::SaveContents, out, "");
  EXPECT_THAT(BoxTexts(), ElementsAre("Error opening the file"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

TEST_F(SaveLinesTest, AWriteThatFailsPartWayLeavesTheTargetUntouched) {
  ViewWindow& viewer = OpenViewer(NumberedLines("in.txt", 5000));
  const std::string out = WriteFile("target.txt", "previous contents");
  // A child process with a file size limit below the output, so the writes fail there.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    SaveOutcome outcome = WriteLinesFile(out, "", viewer.Lines(), lorvane::LineNumber{0}, lorvane::LineNumber{4999});
    _exit(outcome == SaveOutcome::WriteFailed ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The target keeps its old contents when the write fails.
  EXPECT_EQ(Slurp(out), "previous contents");
  // No half-written temporary file is left beside the target.
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().find("lorvane-"), std::string::npos);
  }
}

}  // namespace
}  // namespace lorvane::testing
