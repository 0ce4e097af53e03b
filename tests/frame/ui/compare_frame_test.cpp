/*
 * UI tests for comparing the open text viewers line by line, started by command, by shortcut keys
 * and by command-line switches. The fixture writes files and opens them. WaitUntilIndexed holds a
 * test until big files are fully indexed, and WaitForCompare waits for the comparison job to end
 * and then hands activation back to the frame. Results are read from the recorded message boxes,
 * from the status notes and current lines of the viewers' lists, and from whether the status
 * dialog has closed and the frame is enabled again. The tests that stop a comparison build 48 MiB
 * files so the job runs long enough to interrupt.
 */
#include "dialogs_fixture.h"

#include "frame/compare_commands.h"
#include "progress/status_dialog.h"
#include "viewer/lg_list_box.h"
#include "viewer/view_window.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <fstream>
#include <functional>
#include <regex>

namespace lorvane::testing {
namespace {

class CompareFrameTest : public DialogTest {
 protected:
  // Binary mode with "\n" after every line, so each file holds exactly these lines; returns the
  // path under dir_.
  std::string WriteLines(const std::string& name, const std::vector<std::string>& lines) {
    const std::string path = (dir_ / name).string();
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) out << line << "\n";
    return path;
  }
  static std::vector<std::string> Numbered(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
    return lines;
  }
  ViewWindow& Viewer(int index) {
    // Casts and dereferences without checking, so the window at `index` must be a viewer.
    return *qobject_cast<ViewWindow*>(frame_->OpenWindows()[index]->widget());
  }
  // The comparison runs as a job: lets it end and show its box. The status dialog held the
  // activation while it stood; the window manager would hand it back to the frame.
  void WaitForCompare() {
    // Allows the job up to 60 s; a hidden frame cannot become active, so the activation step is
    // skipped.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Comparing(*frame_); }, 60000));
    if (!frame_->isVisible()) return;
    // setActiveWindow runs inside the wait and repeats until the frame reports itself active, for
    // at most 5 s.
    ASSERT_TRUE(QTest::qWaitFor([this] {
      QApplication::setActiveWindow(frame_.get());
      return frame_->isActiveWindow();
    }, 5000));
  }
  // Makes the first window the active one, the reference of the comparison.
  // Large files are indexed in the background, and a comparison waits for their whole index.
  void WaitUntilIndexed() {
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
          for (QMdiSubWindow* window : frame_->OpenWindows()) {
            const auto* viewer = qobject_cast<ViewWindow*>(window->widget());
            // Any viewer still indexing keeps the wait going, for up to 60 s.
            if (viewer != nullptr && viewer->Indexing()) return false;
          }
          return true;
        },
        60000));
  }
  // The window opened first becomes the active subwindow and so the reference.
  void ActivateFirst() { frame_->MdiArea().setActiveSubWindow(frame_->OpenWindows()[0]); }
};

// Two files of 300 identical lines must give exactly one information box, no open status dialog
// and an enabled frame.
TEST_F(CompareFrameTest, IdenticalFilesReportNoDifferencesAndTheStatusDialogCloses) {
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, WriteLines("a.txt", Numbered(300))));
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, WriteLines("b.txt", Numbered(300))));
  frame.RunCommand(Command::CompareAllViews);
  WaitForCompare();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Compare - No differences found between all open files"});
  for (const auto& box : boxes_) {
    EXPECT_EQ(box.icon, platform::BoxIcon::Information) << box.text;
    EXPECT_EQ(box.caption, "Lorvane") << box.text;
  }
  EXPECT_EQ(StatusDialog::OpenDialog(), nullptr);
  EXPECT_TRUE(frame.isEnabled());
}

TEST_F(CompareFrameTest, AShorterWindowStopsTheComparisonAndOnlyTheReferenceGetsANote) {
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, WriteLines("ten.txt", Numbered(10))));
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, WriteLines("eight.txt", Numbered(8))));
  ActivateFirst();
  frame.RunCommand(Command::CompareAllViews);
  WaitForCompare();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Compare Failed on line 9"});
  for (const auto& box : boxes_) {
    EXPECT_EQ(box.icon, platform::BoxIcon::Information) << box.text;
    EXPECT_EQ(box.caption, "Lorvane") << box.text;
  }
  EXPECT_EQ(Viewer(0).List().StatusOverride(), " Compare: Original File line: 9");
  EXPECT_EQ(Viewer(1).List().StatusOverride(), "");
  EXPECT_EQ(Viewer(0).List().CurrentLine(), lorvane::LineNumber{8});
}

TEST_F(CompareFrameTest, ContinueCompareGoesOnAfterTheDifferenceWithAltC) {
  std::vector<std::string> changed = Numbered(100);
  changed[39] = "forty";
  changed[69] = "seventy";
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, WriteLines("a.txt", Numbered(100))));
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, WriteLines("b.txt", changed)));
  ActivateFirst();
  // The frame must be the active window for the key clicks to reach its shortcuts.
  QApplication::setActiveWindow(&frame);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  QTest::keyClick(&frame, Qt::Key_C, Qt::ControlModifier);
  WaitForCompare();
  QTest::keyClick(&frame, Qt::Key_C, Qt::AltModifier);
  WaitForCompare();
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Compare Failed on line 40", "Compare Failed on line 70"}));
  for (const auto& box : boxes_) {
    EXPECT_EQ(box.icon, platform::BoxIcon::Information) << box.text;
    EXPECT_EQ(box.caption, "Lorvane") << box.text;
  }
  EXPECT_EQ(Viewer(1).List().StatusOverride(), " Compare: Failed on this file, line: 70");
  EXPECT_EQ(Viewer(1).List().CurrentLine(), lorvane::LineNumber{69});
}

// With only one viewer, a message comes instead of a comparison.
TEST_F(CompareFrameTest, OneViewerIsNotEnough) {
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, WriteLines("a.txt", Numbered(3))));
  frame.RunCommand(Command::CompareAllViews);
  WaitForCompare();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"You must have at least 2 files being viewed!"});
}

TEST_F(CompareFrameTest, CancelMovesTheViewersBackAndDoesNotClaimTheFilesAgree) {
  // Large enough that the comparison looks for Cancel many times.
  const std::string content = [] {
    std::string text;
    // 48u << 20 is 50331648 bytes; whole numbered lines are appended until the text reaches that
    // size.
    for (int i = 0; text.size() < (48u << 20); ++i) text += "a line of some length, number " + std::to_string(i) + "\n";
    return text;
  }();
  const std::string a = (dir_ / "a.txt").string();
  const std::string b = (dir_ / "b.txt").string();
  std::ofstream(a, std::ios::binary) << content;
  std::ofstream(b, std::ios::binary) << content;
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, a));
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, b));
  WaitUntilIndexed();
  frame.RunCommand(Command::CompareAllViews);
  // The comparison runs on its worker under the status dialog; Cancel comes at once.
  QWidget* status = StatusDialog::OpenDialog();
  ASSERT_NE(status, nullptr);
  status->findChild<QAbstractButton*>("cancel")->click();
  WaitForCompare();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text.rfind("Compare cancelled at line ", 0), 0u) << boxes_[0].text;
  EXPECT_EQ(boxes_[0].icon, platform::BoxIcon::Information);
  EXPECT_EQ(Viewer(0).List().CurrentLine(), lorvane::LineNumber{0});
  EXPECT_EQ(Viewer(1).List().CurrentLine(), lorvane::LineNumber{0});
}

// One way of stopping a comparison: its trace label, the action, and whether it closes a viewer,
// which changes what the test expects afterwards.
struct StopCompareRow {
  const char* name;
  std::function<void(FrameWindow&)> stop;
  bool closesAViewer;
};

TEST_F(CompareFrameTest, EscOrClosingACompareViewerStopsTheComparisonBeforeTheEnd) {
  // Two large files that differ only on their last line: a comparison that ran to the end
  // would fail there.
  std::string content;
  std::int64_t lines = 0;  // the number shown for the last line
  while (content.size() < (48u << 20)) content += "a line of some length, number " + std::to_string(++lines) + "\n";
  const std::string a = (dir_ / "a.txt").string();
  const std::string b = (dir_ / "b.txt").string();
  std::ofstream(a, std::ios::binary) << content;
  // size() - 2 is the last digit of the last line's number, just before the final "\n". Replacing
  // it with "#" makes the files differ only there, e.g. "number 1234\n" becomes "number 123#\n".
  content.replace(content.size() - 2, 1, "#");
  std::ofstream(b, std::ios::binary) << content;
  // The text is not used again, so clearing it frees the memory.
  content.clear();

  const StopCompareRow rows[] = {
      {"Esc key", [](FrameWindow&) { QTest::keyClick(StatusDialog::OpenDialog(), Qt::Key_Escape); }, false},
      {"compared viewer closed", [](FrameWindow& frame) { frame.OpenWindows()[1]->close(); }, true},
  };
  for (const StopCompareRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts over with no recorded boxes and a new frame, so one row's outcome cannot
    // carry into the next.
    boxes_.clear();
    frame_.reset();
    FrameWindow& frame = MakeFrame();
    ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, a));
    ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, b));
    WaitUntilIndexed();
    ActivateFirst();
    frame.RunCommand(Command::CompareAllViews);
    // Checked right after RunCommand: the job is still running, its status dialog is open, and the
    // frame is disabled.
    ASSERT_TRUE(Comparing(frame));
    ASSERT_NE(StatusDialog::OpenDialog(), nullptr);
    EXPECT_EQ(StatusDialog::OpenDialog()->windowTitle(), "Lorvane - Comparing Files");
    EXPECT_FALSE(frame.isEnabled());
    row.stop(frame);
    WaitForCompare();
    // Gives the event loop a short time to close the status dialog before it is checked.
    QTest::qWait(20);
    EXPECT_EQ(StatusDialog::OpenDialog(), nullptr);
    EXPECT_TRUE(frame.isEnabled());
    if (row.closesAViewer) {
      // The comparison is dropped with the window it read: nothing is said.
      EXPECT_TRUE(boxes_.empty()) << BoxTexts().front();
      EXPECT_EQ(frame.OpenWindowCount(), 1);
      continue;
    }
    ASSERT_EQ(boxes_.size(), 1u);
    std::smatch at;
    ASSERT_TRUE(std::regex_match(boxes_[0].text, at, std::regex("Compare cancelled at line (\\d+)"))) << boxes_[0].text;
    // The line reported must lie before the last line, proving the stop came before the one
    // difference.
    EXPECT_LT(std::stoll(at[1].str()), lines);
    EXPECT_EQ(Viewer(0).List().CurrentLine(), lorvane::LineNumber{0});
    EXPECT_EQ(Viewer(1).List().CurrentLine(), lorvane::LineNumber{0});
  }
}

// A name used as the test suffix, and the switch passed after the file paths.
struct SwitchCase {
  const char* name;
  const char* compareSwitch;
};

class CompareSwitchTest : public CompareFrameTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(CompareSwitchTest, OpensTheFilesThenComparesThem) {
  const std::string a = WriteLines("a.txt", Numbered(20));
  std::vector<std::string> changed = Numbered(20);
  changed[4] = "five";
  const std::string b = WriteLines("b.txt", changed);
  // The frame is built directly and not through MakeFrame, so Start gets the two paths followed by
  // the switch.
  frame_ = std::make_unique<FrameWindow>(*services_);
  frame_->Start({QString::fromStdString(a), QString::fromStdString(b), GetParam().compareSwitch});
  WaitForCompare();
  EXPECT_EQ(frame_->OpenWindowCount(), 2);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Compare Failed on line 5"});
}

// The first file named is the reference, as with --compare-lines: a shorter second file
// is the one that fails, and the first gets the reference's note.
TEST_P(CompareSwitchTest, TakesTheFirstFileNamedAsTheReference) {
  const std::string ten = WriteLines("ten.txt", Numbered(10));
  const std::string eight = WriteLines("eight.txt", Numbered(8));
  frame_ = std::make_unique<FrameWindow>(*services_);
  frame_->Start({QString::fromStdString(ten), QString::fromStdString(eight), GetParam().compareSwitch});
  WaitForCompare();
  ASSERT_EQ(frame_->OpenWindowCount(), 2);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Compare Failed on line 9"});
  EXPECT_EQ(Viewer(0).FileName(), ten);
  EXPECT_EQ(Viewer(0).List().StatusOverride(), " Compare: Original File line: 9");
  // The reference window stays the active subwindow after the comparison.
  EXPECT_EQ(frame_->MdiArea().activeSubWindow(), frame_->OpenWindows()[0]);
}

TEST_P(CompareSwitchTest, AloneReportsTooFewFiles) {
  frame_ = std::make_unique<FrameWindow>(*services_);
  // The switch alone, with no files, must report too few viewers.
  frame_->Start({GetParam().compareSwitch});
  WaitForCompare();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"You must have at least 2 files being viewed!"});
}

// Three spellings of the switch, with their names as the test suffixes.
INSTANTIATE_TEST_SUITE_P(Forms, CompareSwitchTest,
                         ::testing::Values(SwitchCase{"Backslash", "\\c"}, SwitchCase{"UpperCase", "\\C"},
                                           SwitchCase{"LongForm", "--compare"}),
                         [](const ::testing::TestParamInfo<SwitchCase>& p) { return p.param.name; });

}  // namespace
}  // namespace lorvane::testing
