// A viewer on a large file: its first screen shows at once while the rest is indexed in
// the background, the status row tells how far, End and Go To Line past the indexed lines
// wait for the index without holding the event loop, Esc stops it, and closing the window
// while it runs is safe.
#include "viewer/lg_list_box.h"
#include "viewer_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <functional>
#include <string>

namespace lorvane::testing {
namespace {

// Numbered lines, so that any line's text is known: the number is the one shown for it.
std::string LineText(LineNumber n) {
  char text[96];
  std::snprintf(text, sizeof text, "line %09lld of a large log, with some words after it",
                static_cast<long long>(ShownNumber(n)));
  return text;
}

class BackgroundIndexViewTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    std::string text;
    text.reserve(kBytes + 128);
    for (LineNumber n{0}; text.size() < kBytes; ++n) {
      text += LineText(n);
      text += '\n';
      last_ = n;
    }
    total_ = last_ - LineNumber{0} + LineCount{1};
    path_ = WriteFile("big.log", text);
  }

  static bool Waits(const std::function<bool()>& done) { return QTest::qWaitFor(done, 60000); }

  static constexpr std::size_t kBytes = std::size_t{300} << 20;
  std::string path_;
  LineNumber last_;
  LineCount total_;
};

TEST_F(BackgroundIndexViewTest, ShowsTheFirstScreenAtOnceAndTheProgressUntilEveryLineIsThere) {
  ViewWindow& viewer = OpenViewer(path_);
  LgListBox& list = viewer.List();
  // Before the index is whole: the first screen, and the progress in the status row.
  ASSERT_TRUE(viewer.Indexing());
  EXPECT_GT(list.ShownLineCount(), LineCount{0});
  EXPECT_LT(list.ShownLineCount(), total_);
  EXPECT_EQ(list.GetLineText(LineNumber{0}), LineText(LineNumber{0}));
  EXPECT_EQ(list.GetLineText(LineNumber{20}), LineText(LineNumber{20}));
  EXPECT_EQ(list.GetStatusText().rfind("Indexing ", 0), 0u) << list.GetStatusText();
  EXPECT_EQ(viewer.windowTitle().left(14).toStdString(), "Reading file: ");
  // Paging works on what is there.
  QTest::keyClick(&list, Qt::Key_PageDown);
  EXPECT_GT(list.CurrentLine(), LineNumber{0});

  // End waits for the index, the event loop running meanwhile, and lands on the last line.
  QTest::keyClick(&list, Qt::Key_End);
  ASSERT_TRUE(Waits([&] { return !viewer.Indexing() && list.CurrentLine() == last_; }));
  EXPECT_EQ(list.ShownLineCount(), total_);
  EXPECT_EQ(list.GetLineText(last_), LineText(last_));
  const LineNumber middle{total_.value() / 2};
  EXPECT_EQ(list.GetLineText(middle), LineText(middle));
  EXPECT_EQ(list.GetStatusText().find("Indexing"), std::string::npos) << list.GetStatusText();
  EXPECT_EQ(viewer.windowTitle().toStdString(), path_);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(BackgroundIndexViewTest, GoToLinePastTheIndexedLinesWaitsForThem) {
  ViewWindow& viewer = OpenViewer(path_);
  ASSERT_TRUE(viewer.Indexing());
  const LineNumber target = last_ - LineCount{10};
  WhenModal([&](QWidget* dialog) {
    Control<QLineEdit>(dialog, "answerEdit")->setText(QString::number(ShownNumber(target)));
    Control<QPushButton>(dialog, "okButton")->click();
  });
  viewer.GotoLine();
  ASSERT_TRUE(Waits([&] { return viewer.List().CurrentLine() == target; }));
  EXPECT_EQ(viewer.List().GetLineText(target), LineText(target));
}

TEST_F(BackgroundIndexViewTest, EscStopsTheIndexAndTheLinesSoFarStay) {
  ViewWindow& viewer = OpenViewer(path_);
  LgListBox& list = viewer.List();
  ASSERT_TRUE(viewer.Indexing());
  QTest::keyClick(&list, Qt::Key_Escape);
  EXPECT_FALSE(viewer.Indexing());
  const LineCount shown = list.ShownLineCount();
  const LineNumber lastShown = LineAfter(shown) - LineCount{1};
  EXPECT_GT(shown, LineCount{0});
  EXPECT_LT(shown, total_);
  EXPECT_EQ(list.GetLineText(lastShown), LineText(lastShown));
  EXPECT_EQ(list.GetStatusText().find("Indexing"), std::string::npos);
  EXPECT_EQ(viewer.windowTitle().toStdString(), path_);
  // End now goes to the last line there is.
  QTest::keyClick(&list, Qt::Key_End);
  EXPECT_EQ(list.CurrentLine(), lastShown);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(BackgroundIndexViewTest, ClosingOrDestroyingTheWindowWhileItIndexesIsSafe) {
  const std::function<void(ViewWindow&)> ends[] = {
      [](ViewWindow& viewer) { viewer.close(); },
      [](ViewWindow& viewer) { delete &viewer; },
      [](ViewWindow& viewer) {
        // A reload mid-way starts the index again.
        viewer.Reload(false);
        ASSERT_TRUE(viewer.Indexing());
        viewer.close();
      },
  };
  for (const auto& end : ends) {
    QPointer<ViewWindow> viewer = &OpenViewer(path_);
    ASSERT_TRUE(viewer->Indexing());
    end(*viewer);
    QTest::qWait(150);
    EXPECT_TRUE(viewer.isNull() || !viewer->isVisible());
  }
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace lorvane::testing
