/*
 * Tests the frame's start from the command line: named files open in viewers, --follow puts every
 * named file into follow mode, a disk-search switch is not read as a file name, and with the
 * start-up screen setting off no dialog appears. A Ctrl shortcut typed on the frame is checked
 * against the settings and the message boxes. RunWithoutDisplay runs the built program as a child
 * process with no display, to show that dump, list, help and usage errors print their text without
 * needing a window.
 */
#include "frame_fixture.h"

#include "viewer/lg_list_box.h"
#include "viewer/view_window.h"

#include <QAction>

#include <QApplication>
#include <QMdiSubWindow>
#include <QTest>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/stat.h>

namespace lorvane::testing {
namespace {

// A single named file opens maximised, and the frame becomes visible.
TEST_F(FrameTest, CommandLineFileOpensMaximised) {
  const std::string path = MakeTextFile("a.txt", 3);
  frame_ = std::make_unique<FrameWindow>(*services_);
  frame_->Start({QString::fromStdString(path)});
  ASSERT_EQ(frame_->OpenWindowCount(), 1);
  EXPECT_EQ(frame_->ActiveViewer()->FileName(), path);
  EXPECT_TRUE(frame_->OpenWindows().first()->isMaximized());
  EXPECT_TRUE(frame_->isVisible());
}

TEST_F(FrameTest, EverySeveralCommandLineFileOpens) {
  const std::string a = MakeTextFile("a.txt", 3);
  const std::string b = MakeTextFile("b.txt", 3);
  frame_ = std::make_unique<FrameWindow>(*services_);
  frame_->Start({QString::fromStdString(a), QString::fromStdString(b)});
  ASSERT_EQ(frame_->OpenWindowCount(), 2);
  // The last file named becomes the active viewer.
  EXPECT_EQ(frame_->ActiveViewer()->FileName(), b);
}

TEST_F(FrameTest, FollowSwitchFollowsEveryNamedFileAndFOrTheMenuTogglesIt) {
  const std::string a = MakeTextFile("a.log", 300);
  const std::string b = MakeTextFile("b.log", 3);
  frame_ = std::make_unique<FrameWindow>(*services_);
  // --follow comes before both files, and both viewers must follow.
  frame_->Start({"--follow", QString::fromStdString(a), QString::fromStdString(b)});
  ASSERT_EQ(frame_->OpenWindowCount(), 2);
  QList<ViewWindow*> viewers;
  frame_->ForEachViewer([&viewers](ViewWindow& viewer) { viewers.append(&viewer); });
  ASSERT_EQ(viewers.size(), 2);
  for (ViewWindow* viewer : viewers) EXPECT_TRUE(viewer->Following()) << viewer->FileName();
  ViewWindow* active = frame_->ActiveViewer();
  ASSERT_NE(active, nullptr);
  // The action is found by its object name, and its checked state must track the active viewer's
  // following.
  auto* follow = frame_->findChild<QAction*>("cmd_160");
  ASSERT_NE(follow, nullptr);
  EXPECT_EQ(follow->text().toStdString(), "&Follow End\t F");
  EXPECT_TRUE(follow->isChecked());

  // Key clicks reach the list only once the frame is the active window, so the test waits for that
  // before typing F.
  QApplication::setActiveWindow(frame_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
  // F on the list turns following off, and triggering the action turns it back on.
  QTest::keyClick(&active->List(), Qt::Key_F);
  EXPECT_FALSE(active->Following());
  EXPECT_FALSE(follow->isChecked());
  follow->trigger();
  EXPECT_TRUE(active->Following());
  EXPECT_TRUE(follow->isChecked());
  // Lines written to the followed file come into view.
  {
    std::ofstream out(b, std::ios::binary | std::ios::app);
    for (int i = 4; i <= 400; ++i) out << "line " << i << " of b.log\r\n";
  }
  const LgListBox& list = active->List();
  // Polls for up to 5 seconds until the viewer shows all 400 lines.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list.ShownLineCount() == LineCount{400}; }, 5000));
  // Line numbers count from 0, so the last of 400 lines is 399. Following must scroll so that the
  // top line plus the visible rows reaches it.
  EXPECT_GE(list.TopLine() + LineCount{list.VisibleRows()}, LineNumber{399});
}

TEST_F(FrameTest, DiskSearchSwitchIsNotTakenForAFileName) {
  const std::string a = MakeTextFile("a.txt", 3);
  frame_ = std::make_unique<FrameWindow>(*services_);
  // With no disk search installed, \ff is still taken as a switch: a.txt beside it does not open
  // and no message box appears.
  frame_->Start({"\\ff", QString::fromStdString(a)});
  EXPECT_EQ(frame_->OpenWindowCount(), 0);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(FrameTest, NoArgumentsWithStartUpScreenOffLeavesTheFrameEmpty) {
  WriteSettings({{"StartUpScreen", "False"}});
  frame_ = std::make_unique<FrameWindow>(*services_);
  frame_->Start({});
  // No modal widget is left up once Start returns.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(frame_->OpenWindowCount(), 0);
}

TEST_F(FrameTest, CtrlHTypedOnTheFrameSwitchesToTheHexView) {
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("a.txt", 3)));
  QApplication::setActiveWindow(&frame);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  QTest::keyClick(&frame, Qt::Key_H, Qt::ControlModifier);
  // The view-type change is written to the settings at once.
  EXPECT_EQ(frame.CurrentSettings().viewType, ViewMode::Hex);
  EXPECT_EQ(ReadSetting("ViewType"), "Hex");
  // Ctrl+C stands for the comparison, which one window is not enough for.
  QTest::keyClick(&frame, Qt::Key_C, Qt::ControlModifier);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "You must have at least 2 files being viewed!");
}

// Runs the real program with no display at all and returns what it printed.
std::string RunWithoutDisplay(const std::string& arguments, int& status) {
  // DISPLAY and WAYLAND_DISPLAY are unset while the xcb platform is requested, so any attempt to
  // open a window fails. 2>&1 folds error text into the captured output. `arguments` goes into the
  // shell line as it stands, so callers quote their own paths.
  const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb '") +
                              LORVANE_BIN_DIR + "/lorvane' " + arguments + " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  // If popen fails the output is empty and `status` keeps the value the caller gave it.
  if (!pipe) return output;
  std::array<char, 4096> buffer{};
  // Reads to end of stream in 4096-byte chunks, appending exactly n bytes each time.
  for (std::size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
    output.append(buffer.data(), n);
  }
  // pclose returns the wait status, so 0 means a normal exit with code 0.
  status = pclose(pipe);
  return output;
}

TEST_F(FrameTest, DumpCommandPrintsTheLinesWithoutADisplay) {
  const std::string path = (dir_ / "two.txt").string();
  FILE* out = fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  // Only LF line endings are written, so the ASCII dump must echo exactly these bytes.
  fputs("one\ntwo\n", out);
  fclose(out);
  int status = -1;
  EXPECT_EQ(RunWithoutDisplay("--dump ascii '" + path + "'", status), "one\ntwo\n");
  EXPECT_EQ(status, 0);
  const std::string hex = RunWithoutDisplay("--dump hex '" + path + "'", status);
  EXPECT_EQ(status, 0);
  // rfind at position 0 checks that the hex dump begins with 0000:0000.
  EXPECT_EQ(hex.rfind("0000:0000", 0), 0u) << hex;
}

TEST_F(FrameTest, ListCommandPrintsTheMembersOfAZipWithoutADisplay) {
  const std::string member = (dir_ / "member.txt").string();
  FILE* out = fopen(member.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  fputs("hello\n", out);
  fclose(out);
  const std::string zip = (dir_ / "a.zip").string();
  // Needs zip on PATH; the cd stores the member without a directory part, so its bare name can be
  // looked for in the listing.
  ASSERT_EQ(std::system(("cd '" + dir_.string() + "' && zip -q a.zip member.txt").c_str()), 0);
  int status = -1;
  const std::string listing = RunWithoutDisplay("--list '" + zip + "'", status);
  EXPECT_EQ(status, 0) << listing;
  EXPECT_NE(listing.find("member.txt"), std::string::npos) << listing;
}

TEST_F(FrameTest, DumpRefusesWhatIsNotARegularFileInsteadOfWaiting) {
  const std::string fifo = (dir_ / "pipe").string();
  // Opening a FIFO for reading waits for a writer, so the dump must check the file type first and
  // fail with this exact message and a trailing newline.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int status = -1;
  const std::string output = RunWithoutDisplay("--dump ascii '" + fifo + "'", status);
  EXPECT_NE(status, 0);
  EXPECT_EQ(output, "Error loading " + fifo + ": not a regular file\n");
}

TEST_F(FrameTest, HelpPrintsEveryCommandLineFormWithoutADisplay) {
  // Both spellings must exit with code 0, start with the usage line and contain every form.
  for (const char* option : {"--help", "-h"}) {
    int status = -1;
    const std::string output = RunWithoutDisplay(option, status);
    EXPECT_EQ(status, 0) << option;
    EXPECT_EQ(output.rfind("usage: lorvane", 0), 0u) << output;
    for (const char* form : {"lorvane [FILE...]", "lorvane --follow FILE", "--compare", "--find-files", "--find-words",
                             "lorvane --compare-lines", "lorvane --dump", "lorvane --list",
                             "lorvane --print", "lorvane --disk-search", "lorvane --help"}) {
      EXPECT_NE(output.find(form), std::string::npos) << form << " missing from:\n" << output;
    }
  }
}

TEST_F(FrameTest, CommandLineWithAWrongNumberOfArgumentsPrintsUsage) {
  int status = -1;
  // --dump given only its mode and no file must fail and print the usage.
  const std::string output = RunWithoutDisplay("--dump ascii", status);
  EXPECT_NE(status, 0);
  EXPECT_NE(output.find("usage: lorvane"), std::string::npos) << output;
}

}  // namespace
}  // namespace lorvane::testing
