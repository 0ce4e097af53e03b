// The frame's Print command (110): greyed until a viewer is open, then it prints the
// active viewer.

#include "frame/commands.h"
#include "frame/services.h"
#include "frame_fixture.h"
#include "pdf_support.h"
#include "platform/profile.h"
#include "printing/print_commands.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace lorvane::testing {
namespace {

// Presses Print on the print request once it is shown.
void PressPrintWhenShown(int triesLeft = 2000) {
  QTimer::singleShot(5, [triesLeft] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      if (auto* print = modal->findChild<QPushButton*>(QStringLiteral("printButton"))) {
        print->click();
      }
    } else if (triesLeft > 0) {
      PressPrintWhenShown(triesLeft - 1);
    }
  });
}

TEST_F(FrameTest, PrintComesAliveWithAViewerAndPrintsTheActiveViewer) {
  const std::string pdf = (dir_ / "frame.pdf").string();
  platform::WriteSystemProfileString("windows", "device", "PDF File,PDF," + pdf);
  setenv("CUPS_SERVER", (dir_ / "no-scheduler.sock").c_str(), 1);
  const std::string file = MakeTextFile("four.txt", 4);
  FrameWindow& frame = MakeFrame();
  QAction* print = frame.CommandAction(Command::Print);
  ASSERT_NE(print, nullptr);
  // Printing needs a viewer to print.
  EXPECT_FALSE(print->isEnabled());
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, file));
  EXPECT_TRUE(print->isEnabled());
  PressPrintWhenShown();
  frame.RunCommand(Command::Print);
  // The pages are drawn after the command has returned; the box comes when the job ends.
  ASSERT_TRUE(QTest::qWaitFor([&frame] { return !frame.Shared().Printing().Active(); }, 60'000));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Printed to the PDF file " + pdf);
  const std::vector<std::string> pages = PdfPages(pdf);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(FirstWords(pages).at(0), "line 1 of four.txt");
}

}  // namespace
}  // namespace lorvane::testing
