/*
 * Tests the viewer's line list widget, reached through a ViewWindow that the fixture opens on a
 * temporary file. They cover how the vertical scroll range is scaled down, keyboard and scroll bar
 * movement, mouse selection, the status text and painting. ListWithRows sizes the window until the
 * list shows an exact number of rows. RowY turns a line into the pixel y of the middle of its row,
 * so mouse events land on known lines. Parameterised suites pair input rows with expected results,
 * and each row's name becomes the test name.
 */
#include "platform/profile.h"
#include "viewer/lg_list_box.h"
#include "viewer_fixture.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace lorvane::testing {
namespace {

class ListBoxTest : public ViewerTest {
 protected:
  // A viewer without status row whose list shows exactly `rows` line rows.
  LgListBox& ListWithRows(const std::string& path, int rows) {
    // Turned off in the settings file before the viewer is opened, so no status row takes space at
    // the top and RowY adds no offset.
    platform::WriteProfileString(settings_.settingsPath, "Lorvane", "StatusLine", "False");
    ViewWindow& viewer = OpenViewer(path);
    LgListBox& list = viewer.List();
    list.setMinimumSize(1, 1);  // small enough for a single row
    // Grows the window one pixel at a time and processes events so the layout settles after each
    // resize. It stops at the first height that shows exactly `rows`; if no height below 4000
    // does, the check below fails.
    for (int height = 1; height < 4000 && list.VisibleRows() != rows; ++height) {
      viewer.resize(400, height);
      QApplication::processEvents();
    }
    EXPECT_EQ(list.VisibleRows(), rows);
    return list;
  }

  // The y of the middle of the row that shows `line`.
  static int RowY(const LgListBox& list, LineNumber line) {
    int statusHeight = list.StatusRow() ? list.StatusRowHeight() : 0;
    return statusHeight + static_cast<int>((line - list.TopLine()).value()) * list.RowHeight() +
           list.RowHeight() / 2;
  }
};

// `lines` is the file's line count; `divisor` and `maximum` are the scaling and range expected for
// a 20-row list. Above 32767 lines the maximum is the line count divided by the divisor and
// rounded down: 40000 / 2 = 20000 and 100000 / 6 = 16666.
struct ScrollRangeRow {
  const char* name;
  int lines;
  std::int64_t divisor;
  int maximum;
};

class ScrollRangeTest : public ListBoxTest,
                        public ::testing::WithParamInterface<ScrollRangeRow> {};

// Checks both the list's own maximum and the Qt scroll bar's, so the computed range must also
// reach the bar.
TEST_P(ScrollRangeTest, VerticalRangeDividesLineNumbersToFitSixteenBits) {
  const ScrollRangeRow& row = GetParam();
  LgListBox& list = ListWithRows(NumberedLines("f.txt", row.lines), 20);
  EXPECT_EQ(list.ShownLineCount(), lorvane::LineCount{row.lines});
  EXPECT_EQ(list.VScrollDivisor(), row.divisor);
  EXPECT_EQ(list.VScrollMaximum(), row.maximum);
  EXPECT_EQ(list.verticalScrollBar()->maximum(), row.maximum);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScrollRangeTest,
    ::testing::Values(ScrollRangeRow{"FewerThanRows", 5, 1, 1},
                      ScrollRangeRow{"Small", 1000, 1, 1000},
                      ScrollRangeRow{"Largest16Bit", 32767, 1, 32767},
                      ScrollRangeRow{"FortyThousand", 40000, 2, 20000},
                      ScrollRangeRow{"HundredThousand", 100000, 6, 16666}),
    [](const auto& rowInfo) { return std::string(rowInfo.param.name); });

TEST_F(ListBoxTest, MovingDownKeepsTheCurrentLineOffTheLastRow) {
  LgListBox& list = ListWithRows(NumberedLines("f.txt", 100), 20);
  for (int i = 0; i < 18; ++i) QTest::keyClick(&list, Qt::Key_Down);
  EXPECT_EQ(list.CurrentLine(), lorvane::LineNumber{18});
  EXPECT_EQ(list.TopLine(), lorvane::LineNumber{0});
  QTest::keyClick(&list, Qt::Key_Down);
  EXPECT_EQ(list.CurrentLine(), lorvane::LineNumber{19});
  EXPECT_EQ(list.TopLine(), lorvane::LineNumber{1});
}

// A page is all rows but one, which is zero rows here, yet each key still moves one line: 9 goes
// to 8, then two PageDowns take 8 to 10.
TEST_F(ListBoxTest, PageKeysMoveOneLineWhenOneRowIsVisible) {
  LgListBox& list = ListWithRows(NumberedLines("f.txt", 50), 1);
  list.SetCurrentLine(lorvane::LineNumber{9}, Selection::Drop);
  QTest::keyClick(&list, Qt::Key_PageUp);
  EXPECT_EQ(list.CurrentLine(), lorvane::LineNumber{8});
  QTest::keyClick(&list, Qt::Key_PageDown);
  QTest::keyClick(&list, Qt::Key_PageDown);
  EXPECT_EQ(list.CurrentLine(), lorvane::LineNumber{10});
}

struct OneRowKeyRow {
  const char* name;
  int key;
  LineNumber start;
  LineNumber current;
};

class OneRowKeyTest : public ListBoxTest, public ::testing::WithParamInterface<OneRowKeyRow> {};

// With one visible row, every key leaves the top line equal to the current line.
TEST_P(OneRowKeyTest, WithOneVisibleRowTheCurrentLineIsTheLineShown) {
  const OneRowKeyRow& row = GetParam();
  LgListBox& list = ListWithRows(NumberedLines("f.txt", 50), 1);
  list.SetCurrentLine(row.start, Selection::Drop);
  QTest::keyClick(&list, static_cast<Qt::Key>(row.key));
  EXPECT_EQ(list.CurrentLine(), row.current);
  EXPECT_EQ(list.TopLine(), row.current);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, OneRowKeyTest,
    ::testing::Values(OneRowKeyRow{"DownFromTheFirstLine", Qt::Key_Down, lorvane::LineNumber{0}, lorvane::LineNumber{1}},
                      OneRowKeyRow{"UpFromTheTenth", Qt::Key_Up, lorvane::LineNumber{9}, lorvane::LineNumber{8}},
                      OneRowKeyRow{"End", Qt::Key_End, lorvane::LineNumber{0}, lorvane::LineNumber{49}},
                      OneRowKeyRow{"PageDown", Qt::Key_PageDown, lorvane::LineNumber{4}, lorvane::LineNumber{5}},
                      OneRowKeyRow{"Home", Qt::Key_Home, lorvane::LineNumber{29}, lorvane::LineNumber{0}}),
    [](const auto& rowInfo) { return std::string(rowInfo.param.name); });

// A page is 19 lines with 20 rows, so PageDown goes 0 to 19, then 38, then stops at 49, the last
// of 50 lines. PageUp goes 49 to 30, then 11, then stops at 0.
TEST_F(ListBoxTest, PageKeysMoveByAllButOneRowAndStopAtTheEnds) {
  LgListBox& list = ListWithRows(NumberedLines("f.txt", 50), 20);
  QTest::keyClick(&list, Qt::Key_PageDown);
  EXPECT_EQ(list.CurrentLine(), lorvane::LineNumber{19});
  QTest::keyClick(&list, Qt::Key_PageDown);
  QTest::keyClick(&list, Qt::Key_PageDown);
  EXPECT_EQ(list.CurrentLine(), lorvane::LineNumber{49});
  QTest::keyClick(&list, Qt::Key_PageUp);
  EXPECT_EQ(list.CurrentLine(), lorvane::LineNumber{30});
  QTest::keyClick(&list, Qt::Key_PageUp);
  QTest::keyClick(&list, Qt::Key_PageUp);
  EXPECT_EQ(list.CurrentLine(), lorvane::LineNumber{0});
}

// Tab moves the horizontal offset off 0 before Home, so Home's return to the first character can
// be seen. The scroll bar value is checked as well as the offset.
TEST_F(ListBoxTest, HomeAndEndAlsoScrollBackToTheFirstCharacter) {
  LgListBox& list = ListWithRows(NumberedLines("f.txt", 30), 10);
  QTest::keyClick(&list, Qt::Key_Right);
  QTest::keyClick(&list, Qt::Key_Right);
  EXPECT_EQ(list.HorizontalOffset(), 2);
  QTest::keyClick(&list, Qt::Key_End);
  EXPECT_EQ(list.CurrentLine(), lorvane::LineNumber{29});
  EXPECT_EQ(list.HorizontalOffset(), 0);
  QTest::keyClick(&list, Qt::Key_Tab);
  QTest::keyClick(&list, Qt::Key_Home);
  EXPECT_EQ(list.CurrentLine(), lorvane::LineNumber{0});
  EXPECT_EQ(list.HorizontalOffset(), 0);
  EXPECT_EQ(list.horizontalScrollBar()->value(), 0);
}

// A ten-character Tab is limited to the extent of 7, and Right at the extent stays there.
// Backspace is limited at 0, and so is Left.
TEST_F(ListBoxTest, TabAndBackspaceScrollTenCharactersWithinTheExtent) {
  LgListBox& list = ListWithRows(NumberedLines("f.txt", 30), 10);
  // "line 1" made the extent 7; the longer "line 10" does not pass it, so it stays.
  const int extent = list.MaxLineExtent();
  EXPECT_EQ(extent, 7);
  QTest::keyClick(&list, Qt::Key_Tab);
  EXPECT_EQ(list.HorizontalOffset(), extent);
  QTest::keyClick(&list, Qt::Key_Right);
  EXPECT_EQ(list.HorizontalOffset(), extent);
  QTest::keyClick(&list, Qt::Key_Backspace);
  EXPECT_EQ(list.HorizontalOffset(), 0);
  QTest::keyClick(&list, Qt::Key_Left);
  EXPECT_EQ(list.HorizontalOffset(), 0);
}

TEST_F(ListBoxTest, ClickingALineMakesItCurrentAndNotifies) {
  LgListBox& list = ListWithRows(NumberedLines("f.txt", 30), 20);
  list.SetSelection(lorvane::LineNumber{1}, lorvane::LineNumber{5});
  QSignalSpy spy(&list, &LgListBox::notify);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, RowY(list, lorvane::LineNumber{6})));
  EXPECT_EQ(list.CurrentLine(), lorvane::LineNumber{6});
  EXPECT_EQ(list.SelectionStart(), lorvane::LineNumber{6});
  EXPECT_EQ(list.SelectionEnd(), lorvane::LineNumber{6});
  ASSERT_FALSE(spy.isEmpty());
  EXPECT_EQ(spy.front().front().value<ListNotification>(), ListNotification::SelChange);
}

// `from` is the pressed line and `to` the released one. `start` and `end` are the expected
// selection bounds, which are ordered the same way whichever direction the drag goes.
struct DragRow {
  const char* name;
  LineNumber from;
  LineNumber to;
  LineNumber start;
  LineNumber end;
};

class DragTest : public ListBoxTest, public ::testing::WithParamInterface<DragRow> {};

TEST_P(DragTest, DraggingSelectsTheLinesBetweenPressAndPointer) {
  const DragRow& row = GetParam();
  LgListBox& list = ListWithRows(NumberedLines("f.txt", 30), 20);
  QWidget* vp = list.viewport();
  QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(10, RowY(list, row.from)));
  // Steps one row at a time so every row between press and release gets a move event, as in a real
  // drag.
  for (LineNumber line = row.from; line != row.to;) {
    line += lorvane::LineCount{row.to > row.from ? 1 : -1};
    QTest::mouseMove(vp, QPoint(10, RowY(list, line)));
  }
  QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(10, RowY(list, row.to)));
  EXPECT_EQ(list.SelectionStart(), row.start);
  EXPECT_EQ(list.SelectionEnd(), row.end);
  EXPECT_EQ(list.CurrentLine(), row.to);
}

INSTANTIATE_TEST_SUITE_P(Directions, DragTest,
                         ::testing::Values(DragRow{"Downwards", lorvane::LineNumber{9}, lorvane::LineNumber{13}, lorvane::LineNumber{9}, lorvane::LineNumber{13}},
                                           DragRow{"Upwards", lorvane::LineNumber{9}, lorvane::LineNumber{5}, lorvane::LineNumber{5}, lorvane::LineNumber{9}}),
                         [](const auto& rowInfo) { return std::string(rowInfo.param.name); });

// Without ListWithRows the status row stays on, and y 2 lies at the top of the viewport where that
// row is drawn. The current line set just before must survive the click.
TEST_F(ListBoxTest, AClickOnTheStatusRowOrInAnEmptyListDoesNothing) {
  ViewWindow& viewer = OpenViewer(NumberedLines("f.txt", 30));
  LgListBox& list = viewer.List();
  ASSERT_TRUE(list.StatusRow());  // the setting defaults to on
  list.SetCurrentLine(lorvane::LineNumber{4}, Selection::Drop);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, 2));
  EXPECT_EQ(list.CurrentLine(), lorvane::LineNumber{4});

  // In an empty file the current line stays 0 and the click emits no signal.
  ViewWindow& empty = OpenViewer(WriteFile("empty.txt", ""));
  QSignalSpy spy(&empty.List(), &LgListBox::notify);
  QTest::mouseClick(empty.List().viewport(), Qt::LeftButton, {}, QPoint(10, 60));
  EXPECT_EQ(empty.List().CurrentLine(), lorvane::LineNumber{0});
  EXPECT_TRUE(spy.isEmpty());
}

// The double click can emit other signals first, so only the last one is expected to be DblClk.
TEST_F(ListBoxTest, DoubleClickNotifiesAfterSelectingTheLine) {
  LgListBox& list = ListWithRows(NumberedLines("f.txt", 30), 20);
  QSignalSpy spy(&list, &LgListBox::notify);
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, RowY(list, lorvane::LineNumber{3})));
  EXPECT_EQ(list.CurrentLine(), lorvane::LineNumber{3});
  ASSERT_FALSE(spy.isEmpty());
  EXPECT_EQ(spy.back().front().value<ListNotification>(), ListNotification::DblClk);
}

// 9 lines of 7 bytes plus 21 of 8 make 231, which is the same size as 00E7 in the hex form that
// SetHexTabStops adds.
TEST_F(ListBoxTest, StatusTextShowsLineOffsetAndSize) {
  ViewWindow& viewer = OpenViewer(NumberedLines("f.txt", 30));  // 9 lines of 7 bytes, then 8
  LgListBox& list = viewer.List();
  EXPECT_EQ(list.GetStatusText(), "Line:       1  Offset:       0  Size:      231 chars");
  list.SetCurrentLine(lorvane::LineNumber{2}, Selection::Drop);
  EXPECT_EQ(list.GetStatusText(), "Line:       3  Offset:      15  Size:      231 chars");
  list.SetHexTabStops(true);
  EXPECT_EQ(list.GetStatusText(),
            "Line:       3  Offset:      15  Size:      231 chars / 0000:00E7 hex");
}

TEST_F(ListBoxTest, AStatusOverrideLastsUntilTheNextKey) {
  ViewWindow& viewer = OpenViewer(NumberedLines("f.txt", 30));
  viewer.ShowStatusText("Files differ at line 3");
  EXPECT_EQ(viewer.List().GetStatusText(), "Files differ at line 3");
  QTest::keyClick(&viewer.List(), Qt::Key_Down);
  EXPECT_EQ(viewer.List().GetStatusText().substr(0, 13), "Line:       2");
}

// 100000 lines give a divisor of 6, as in ScrollRangeTest. A page step moves the top by 19, one
// row less than the 20 shown. The maximum position shows the last 20 lines, with top 100000 - 20 =
// 99980. The current line stays 0 throughout.
TEST_F(ListBoxTest, ScrollBarsMoveTheViewButNotTheCurrentLine) {
  LgListBox& list = ListWithRows(NumberedLines("f.txt", 100000), 20);
  QScrollBar* bar = list.verticalScrollBar();
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(list.TopLine(), lorvane::LineNumber{19});
  bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(list.TopLine(), lorvane::LineNumber{18});
  bar->setSliderPosition(1000);  // a thumb move: position times the divisor of 6
  EXPECT_EQ(list.TopLine(), lorvane::LineNumber{5999});
  bar->setSliderPosition(bar->maximum());
  EXPECT_EQ(list.TopLine(), lorvane::LineNumber{100000 - 19 - 1});
  bar->setSliderPosition(1);
  EXPECT_EQ(list.TopLine(), lorvane::LineNumber{0});
  EXPECT_EQ(list.CurrentLine(), lorvane::LineNumber{0});
}

// Rows 1 and 2 are selected. Each row is sampled 3 pixels from the right edge, and the colour
// indexes select entries of kViewPalette. With the status row off, RowY needs no offset.
TEST_F(ListBoxTest, PaintingDrawsSelectedRowsInTheSelectionColours) {
  platform::WriteProfileString(settings_.settingsPath, "Lorvane", "StatusLine", "False");
  settings_.backColor = 1;  // blue
  settings_.selColor = 4;   // red
  ViewWindow& viewer = OpenViewer(NumberedLines("f.txt", 30));
  LgListBox& list = viewer.List();
  list.SetSelection(lorvane::LineNumber{1}, lorvane::LineNumber{2});
  list.Repaint();
  QImage image = list.viewport()->grab().toImage();
  const int x = list.viewport()->width() - 3;  // right of any text
  EXPECT_EQ(image.pixelColor(x, RowY(list, lorvane::LineNumber{0})), kViewPalette[1]);
  EXPECT_EQ(image.pixelColor(x, RowY(list, lorvane::LineNumber{1})), kViewPalette[4]);
  EXPECT_EQ(image.pixelColor(x, RowY(list, lorvane::LineNumber{2})), kViewPalette[4]);
  EXPECT_EQ(image.pixelColor(x, RowY(list, lorvane::LineNumber{3})), kViewPalette[1]);
}

}  // namespace
}  // namespace lorvane::testing
