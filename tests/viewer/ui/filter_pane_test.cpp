// The filter pane of a viewer, offscreen: typing a text lists every matching line with its
// number as the hits come, choosing a hit moves the viewer there, an invalid expression
// says why under the field and lists nothing, lines appended to a growing file are
// filtered as they come, and closing the pane stops its work.
#include "filter_pane.h"
#include "viewer/lg_list_box.h"
#include "viewer_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace lorvane::testing {
namespace {

// Adds nothing to ViewerTest, which provides OpenViewer, WriteFile, Control and the collected
// message boxes in boxes_.
class FilterPaneTest : public ViewerTest {};

// Polls, processing events meanwhile, until `done` returns true or the time (10 s by default) runs
// out.
bool Waits(const std::function<bool()>& done, int milliseconds = 10000) {
  return QTest::qWaitFor(done, milliseconds);
}

void Append(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
  // An ASSERT inside a void helper returns only from the helper, so the calling test goes on after
  // a failure here.
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// Line n (from 1) says "ERROR" when n is a multiple of 7, "note" otherwise.
std::string LogLines(int from, int to) {
  std::string text;
  for (int n = from; n <= to; ++n) {
    // Example: n = 14 gives "ERROR request 14 took a while\n"; n = 15 gives "note request 15 took
    // a while\n".
    text += (n % 7 == 0 ? "ERROR request " : "note request ") + std::to_string(n) + " took a while\n";
  }
  return text;
}

// Collects the hit lines in the order the pane reports them.
std::vector<LineNumber> Hits(const FilterPane& pane) {
  std::vector<LineNumber> hits;
  for (std::size_t k = 0; k < pane.HitCount(); ++k) hits.push_back(pane.HitLine(k));
  return hits;
}

std::vector<LineNumber> Multiples(int of, int upTo) {
  std::vector<LineNumber> lines;
  for (int n = of; n <= upTo; n += of) lines.push_back(LineNumber{n - 1});
  return lines;
}

FilterPane& ShowPane(ViewWindow& viewer) {
  // Showing the pane creates it; once hidden, Filter() returns nullptr, as the close test checks.
  viewer.SetFilterShown(true);
  EXPECT_TRUE(viewer.FilterShown());
  return *viewer.Filter();
}

void Type(FilterPane& pane, const QString& text) {
  auto* field = Control<QLineEdit>(&pane, "filterText");
  field->setText(text);
  // Return in the "filterText" field starts the filter on the new text.
  QTest::keyClick(field, Qt::Key_Return);
}

TEST_F(FilterPaneTest, TypingATextListsEveryMatchingLineWithItsNumberAndCount) {
  ViewWindow& viewer = OpenViewer(WriteFile("app.log", LogLines(1, 5000)));
  FilterPane& pane = ShowPane(viewer);
  Type(pane, "error");
  // The filter matches regardless of case by default, so "error" finds each "ERROR" line: 5000 / 7
  // rounded down gives 714.
  ASSERT_TRUE(Waits([&] { return !pane.Running() && pane.HitCount() == 714; }));
  EXPECT_EQ(Hits(pane), Multiples(7, 5000));
  EXPECT_EQ(Control<QLabel>(&pane, "filterCount")->text(), "714 matching lines");
  auto* list = Control<QListView>(&pane, "filterHits");
  // Each hit shows the one-based number: index 6 is shown as "7: ".
  EXPECT_EQ(list->model()->index(0, 0).data().toString(), "7: ERROR request 7 took a while");

  // Case counts once asked to: no line says "error" in small letters.
  Control<QCheckBox>(&pane, "filterCase")->setChecked(true);
  // Ticking the box restarts the filter, so the test waits for it to finish again before counting.
  ASSERT_TRUE(Waits([&] { return !pane.Running(); }));
  EXPECT_EQ(pane.HitCount(), 0u);
  EXPECT_EQ(Control<QLabel>(&pane, "filterCount")->text(), "0 matching lines");
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(FilterPaneTest, ClickingOrEnteringAHitMovesTheViewerToItsLine) {
  ViewWindow& viewer = OpenViewer(WriteFile("app.log", LogLines(1, 5000)));
  FilterPane& pane = ShowPane(viewer);
  Type(pane, "ERROR request 4900");
  ASSERT_TRUE(Waits([&] { return !pane.Running() && pane.HitCount() == 1; }));
  auto* list = Control<QListView>(&pane, "filterHits");
  const QRect first = list->visualRect(list->model()->index(0, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
  EXPECT_EQ(viewer.CurrentLine(), LineNumber{4899});
  EXPECT_LE(viewer.List().TopLine(), LineNumber{4899});
  EXPECT_GT(viewer.List().TopLine() + LineCount{viewer.List().VisibleRows()}, LineNumber{4899});

  Type(pane, "request 14 ");
  ASSERT_TRUE(Waits([&] { return !pane.Running() && pane.HitCount() == 1; }));
  list->setFocus();
  list->setCurrentIndex(list->model()->index(0, 0));
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(viewer.CurrentLine(), LineNumber{13});
}

TEST_F(FilterPaneTest, AnInvalidExpressionSaysWhyUnderTheFieldAndListsNothing) {
  ViewWindow& viewer = OpenViewer(WriteFile("app.log", LogLines(1, 200)));
  FilterPane& pane = ShowPane(viewer);
  Control<QCheckBox>(&pane, "filterRegex")->setChecked(true);
  // The parenthesis is left open, so the expression is invalid and the message below names the
  // error and the text.
  Type(pane, "ERROR (request");
  auto* message = Control<QLabel>(&pane, "filterMessage");
  EXPECT_TRUE(message->isVisible());
  EXPECT_EQ(message->text(), "missing ): ERROR (request");
  EXPECT_EQ(pane.HitCount(), 0u);
  EXPECT_TRUE(boxes_.empty());

  // Put right, the expression finds its lines and the message goes.
  Type(pane, "^ERROR (request) 1[0-9]+ ");
  ASSERT_TRUE(Waits([&] { return !pane.Running() && pane.HitCount() > 0; }));
  EXPECT_FALSE(message->isVisible());
  EXPECT_EQ(Hits(pane), (std::vector<LineNumber>{LineNumber{13}, LineNumber{104}, LineNumber{111}, LineNumber{118},
                                                LineNumber{125}, LineNumber{132}, LineNumber{139}, LineNumber{146},
                                                LineNumber{153}, LineNumber{160}, LineNumber{167}, LineNumber{174},
                                                LineNumber{181}, LineNumber{188}, LineNumber{195}}));
}

TEST_F(FilterPaneTest, LinesAppendedToAGrowingFileAreFilteredAsTheyCome) {
  // The file ends in "ERR" without a line break: an open last line that does not yet read "ERROR".
  // 1000 / 7 gives 142 hits.
  const std::string path = WriteFile("app.log", LogLines(1, 1000) + "ERR");
  ViewWindow& viewer = OpenViewer(path);
  FilterPane& pane = ShowPane(viewer);
  Type(pane, "ERROR");
  ASSERT_TRUE(Waits([&] { return !pane.Running() && pane.HitCount() == 142; }));
  // The open last line becomes a hit once it is written out, and the new lines follow.
  Append(path, "OR at the end\n" + LogLines(1001, 3000));
  // "OR at the end\n" completes file index 1000 as "ERROR at the end", the one extra hit. The
  // multiples of 7 up to 3000 number 428, of which 142 were already counted, so 286 are new: 429
  // hits in all.
  const std::size_t want = 1 + 142 + (428 - 142);
  ASSERT_TRUE(Waits([&] { return !pane.Running() && pane.HitCount() == want; })) << pane.HitCount();
  std::vector<LineNumber> expected = Multiples(7, 1000);
  expected.push_back(LineNumber{1000});
  for (LineNumber line : Multiples(7, 3000)) {
    // The completed line shifts each appended LogLines number n to index n, while Multiples gives
    // n - 1, hence the added one; the condition keeps only n above 1000.
    if (line > LineNumber{999}) expected.push_back(line + LineCount{1});
  }
  EXPECT_EQ(Hits(pane), expected);
}

TEST_F(FilterPaneTest, TheMatchesStandOutInTheViewersText) {
  ViewWindow& viewer = OpenViewer(WriteFile("app.log", LogLines(1, 50)));
  // Taken before the pane exists, so no pixel can carry the match colour yet.
  const QImage before = viewer.List().viewport()->grab().toImage();
  FilterPane& pane = ShowPane(viewer);
  Type(pane, "ERROR");
  ASSERT_TRUE(Waits([&] { return !pane.Running() && pane.HitCount() == 7; }));
  QApplication::processEvents();
  const QImage after = viewer.List().viewport()->grab().toImage();
  // "ERROR" opens its lines: the match colour stands in the first five cells only.
  const QColor match(255, 226, 120);
  // Returns the leftmost and rightmost pixel columns in the match colour over the whole image,
  // with right staying -1 when there are none.
  auto columnsOf = [&](const QImage& image) {
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y) != match) continue;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    return std::make_pair(left, right);
  };
  const int cell = viewer.List().CellWidth();
  EXPECT_EQ(columnsOf(before).second, -1);
  const auto [left, right] = columnsOf(after);
  EXPECT_EQ(left, 0);
  // Five cells of "ERROR" starting at x 0 end at pixel 5 * cell - 1.
  EXPECT_EQ(right, 5 * cell - 1);
  // The hit list shows them too.
  const QImage hits = Control<QListView>(&pane, "filterHits")->viewport()->grab().toImage();
  EXPECT_GE(columnsOf(hits).second, 0);

  // The cells are start and end-past-last: "err" in "an error" starts at cell 3 and ends before 6.
  // "ERR" at cell 18 matches too, because the default options ignore case; false counts the line's
  // bytes as cells.
  const std::vector<std::pair<int, int>> cells = MatchCells(
      Pattern("err", PatternOptions{}), "an error, another ERROR", false);
  EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{3, 6}, {18, 21}}));
  // Decoded lines: a character a cell, a wide one two.
  const std::vector<std::pair<int, int>> characters = MatchCells(
      Pattern("err", PatternOptions{PatternSyntax::Literal, CaseSensitivity::Insensitive, true}),
      "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5 error", true);
  EXPECT_EQ(characters, (std::vector<std::pair<int, int>>{{7, 10}}));
}

TEST_F(FilterPaneTest, ClosingThePaneOrTheWindowStopsTheFilter) {
  // 400000 lines keep the filter running while the pane and then the window close under it.
  ViewWindow& viewer = OpenViewer(WriteFile("app.log", LogLines(1, 400000)));
  FilterPane& pane = ShowPane(viewer);
  Type(pane, "took");
  viewer.SetFilterShown(false);
  EXPECT_FALSE(viewer.FilterShown());
  EXPECT_EQ(viewer.Filter(), nullptr);

  FilterPane& again = ShowPane(viewer);
  Type(again, "took");
  // QPointer turns null once the window is deleted; CloseView does not delete it at once, so the
  // test waits for that.
  QPointer<ViewWindow> closing(&viewer);
  viewer.CloseView();
  ASSERT_TRUE(Waits([&] { return closing.isNull(); }));
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace lorvane::testing
