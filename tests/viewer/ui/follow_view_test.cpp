// A viewer on a file that grows: appended lines show without a reload, in every mode, the
// place and the selection staying; a followed viewer keeps its last line in view, leaves
// follow mode when scrolled away and takes it up again with End; a followed log that is
// rotated or truncated is reopened by its name, while an unfollowed one is offered a reload.
#include "viewer/document.h"
#include "viewer/lg_list_box.h"
#include "viewer/line_builder.h"
#include "viewer_fixture.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lorvane::testing {
namespace {

// Appends `bytes` to `path` as a logging program does: through O_APPEND, without
// replacing the file.
void Append(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

std::string Lines(int from, int to, const std::string& tag = "line") {
  std::string text;
  for (int i = from; i <= to; ++i) text += tag + " " + std::to_string(i) + " of the log\n";
  return text;
}

std::vector<std::string> AllLines(const LineStore& store) {
  std::vector<std::string> lines;
  if (store.Count() == LineCount{0}) return lines;
  store.VisitLines(LineNumber{0}, LineAfter(store.Count()) - LineCount{1}, [&](LineNumber, const DisplayLine& line) {
    lines.push_back(line.text);
    return true;
  });
  return lines;
}

std::vector<std::string> ShownLines(ViewWindow& viewer) {
  std::vector<std::string> lines;
  const LineCount count = viewer.List().ShownLineCount();
  for (LineNumber n{0}; n < LineAfter(count); ++n) lines.push_back(viewer.List().GetLineText(n));
  return lines;
}

bool Waits(const std::function<bool()>& done, int milliseconds = 10000) {
  return QTest::qWaitFor(done, milliseconds);
}

class FollowViewTest : public ViewerTest {
 protected:
  // The lines a fresh load of the file gives in the viewer's mode.
  std::vector<std::string> FreshLines(const std::string& path) {
    Document fresh(path);
    EXPECT_TRUE(fresh.Load(settings_.BuildOptions()).Ok());
    return AllLines(fresh.Lines());
  }
};

struct GrowthCase {
  const char* name;
  ViewMode mode;
  // Appended in pieces; the first may end inside a line that a later one completes.
  std::vector<std::string> appends;
  // How soon each piece must show.
  int withinMs = 1500;
};

class GrowthTest : public FollowViewTest, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(GrowthTest, AppendedBytesShowAsAFreshLoadWouldShowThemAndThePlaceStays) {
  const GrowthCase& row = GetParam();
  settings_.viewType = row.mode;
  const std::string path = WriteFile("app.log", Lines(1, 2000));
  ViewWindow& viewer = OpenViewer(path);
  LgListBox& list = viewer.List();
  list.SetCurrentLine(LineNumber{30}, Selection::Drop);
  list.SetSelection(LineNumber{25}, LineNumber{30});
  const LineNumber top = list.TopLine();
  for (const std::string& bytes : row.appends) {
    const LineCount before = list.ShownLineCount();
    const std::vector<std::string> want = [&] {
      Append(path, bytes);
      return FreshLines(path);
    }();
    // Told by the file system: well before the timed look would come (a long append is
    // indexed in the background and may take longer on a busy machine).
    ASSERT_TRUE(Waits(
        [&] {
          return !viewer.Indexing() && list.ShownLineCount() == LineCount{static_cast<std::int64_t>(want.size())} &&
                 list.GetLineText(LineAfter(list.ShownLineCount()) - LineCount{1}) == want.back();
        },
        row.withinMs))
        << row.name << ": " << before.value() << " lines before, " << want.size() << " wanted, "
        << list.ShownLineCount().value() << " shown";
    EXPECT_EQ(ShownLines(viewer), want) << row.name;
  }
  EXPECT_EQ(list.CurrentLine(), LineNumber{30});
  EXPECT_EQ(list.SelectionStart(), LineNumber{25});
  EXPECT_EQ(list.TopLine(), top);
  EXPECT_FALSE(viewer.Following());
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(list.StatusNotice(), "");
  EXPECT_EQ(viewer.Size(), static_cast<FileSize>(std::filesystem::file_size(path)));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, GrowthTest,
    ::testing::Values(GrowthCase{"Ascii", ViewMode::Ascii, {Lines(2001, 2060), "line 2061 half", " and its end\n"}},
                      GrowthCase{"RawAscii", ViewMode::RawAscii, {Lines(2001, 2030), "partial", " line\n"}},
                      GrowthCase{"TextOnly", ViewMode::TextOnly, {Lines(2001, 2030), "\x01\x02tail\n"}},
                      GrowthCase{"Hex", ViewMode::Hex, {"abc", Lines(2001, 2040)}},
                      // Longer than a window takes in one go: the rest is indexed in the
                      // background, the lines shown all along.
                      GrowthCase{"LongAppend", ViewMode::Ascii, {Lines(2001, 300000)}, 20000}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(FollowViewTest, AFollowedViewerKeepsTheLastLineInViewUntilScrolledAwayAndEndFollowsAgain) {
  const std::string path = WriteFile("app.log", Lines(1, 500));
  ViewWindow& viewer = OpenViewer(path);
  LgListBox& list = viewer.List();
  QSignalSpy changes(&viewer, &ViewWindow::followingChanged);
  viewer.SetFollowing(true);
  ASSERT_TRUE(viewer.Following());
  EXPECT_EQ(list.StatusNotice(), "Following");
  auto lastInView = [&] {
    const LineNumber last = LineAfter(list.ShownLineCount()) - LineCount{1};
    return list.TopLine() <= last && last < list.TopLine() + LineCount{list.VisibleRows()};
  };
  EXPECT_TRUE(lastInView());

  for (int round = 0; round < 3; ++round) {
    const int first = 501 + round * 40;
    Append(path, Lines(first, first + 39));
    ASSERT_TRUE(Waits([&] { return list.ShownLineCount() == LineCount{first + 39}; }));
    EXPECT_TRUE(lastInView()) << round;
    EXPECT_EQ(list.GetLineText(LineAfter(list.ShownLineCount()) - LineCount{1}),
              "line " + std::to_string(first + 39) + " of the log");
  }

  // Paging up leaves follow mode: new lines come, the view stays where the user put it.
  QTest::keyClick(&list, Qt::Key_PageUp);
  QTest::keyClick(&list, Qt::Key_PageUp);
  ASSERT_TRUE(Waits([&] { return !viewer.Following(); }));
  const LineNumber top = list.TopLine();
  Append(path, Lines(621, 640));
  ASSERT_TRUE(Waits([&] { return list.ShownLineCount() == LineCount{640}; }));
  EXPECT_EQ(list.TopLine(), top);
  EXPECT_FALSE(lastInView());
  EXPECT_EQ(list.StatusNotice(), "");

  // End takes follow mode up again.
  QTest::keyClick(&list, Qt::Key_End);
  EXPECT_TRUE(viewer.Following());
  Append(path, Lines(641, 700));
  ASSERT_TRUE(Waits([&] { return list.ShownLineCount() == LineCount{700}; }));
  EXPECT_TRUE(lastInView());

  // The scroll bar, dragged to the top, leaves it too.
  list.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
  ASSERT_TRUE(Waits([&] { return !viewer.Following(); }));
  EXPECT_EQ(list.TopLine(), LineNumber{0});
  ASSERT_EQ(changes.size(), 4);
  EXPECT_EQ(changes.at(0).at(0).toBool(), true);
  EXPECT_EQ(changes.at(1).at(0).toBool(), false);
  EXPECT_EQ(changes.at(2).at(0).toBool(), true);
  EXPECT_EQ(changes.at(3).at(0).toBool(), false);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(FollowViewTest, EndDoesNotStartFollowingAViewerThatNeverFollowed) {
  const std::string path = WriteFile("app.log", Lines(1, 500));
  ViewWindow& viewer = OpenViewer(path);
  QTest::keyClick(&viewer.List(), Qt::Key_End);
  EXPECT_FALSE(viewer.Following());
}

TEST_F(FollowViewTest, AFollowedLogThatIsRotatedOrTruncatedIsReopenedByItsName) {
  const std::string path = WriteFile("app.log", Lines(1, 300, "old"));
  ViewWindow& viewer = OpenViewer(path);
  LgListBox& list = viewer.List();
  viewer.SetFollowing(true);

  // Rotation: the log is renamed and a new one made under its name, a little later.
  std::filesystem::rename(path, path + ".1");
  ASSERT_TRUE(Waits([&] { return list.StatusNotice() == "File removed from disk"; }, 3000));
  WriteFile("app.log", Lines(1, 20, "new"));
  ASSERT_TRUE(Waits([&] { return list.ShownLineCount() == LineCount{20}; }, 1500));
  EXPECT_EQ(list.GetLineText(LineNumber{0}), "new 1 of the log");
  EXPECT_EQ(list.StatusNotice(), "File replaced on disk, reopened");
  EXPECT_TRUE(viewer.Following());
  // The new file is the one followed now.
  Append(path, Lines(21, 30, "new"));
  ASSERT_TRUE(Waits([&] { return list.ShownLineCount() == LineCount{30}; }, 1500));
  EXPECT_EQ(list.GetLineText(LineNumber{29}), "new 30 of the log");

  // Truncation, then new lines.
  ::truncate(path.c_str(), 0);
  Append(path, Lines(1, 5, "cut"));
  ASSERT_TRUE(Waits([&] { return list.GetLineText(LineNumber{0}) == "cut 1 of the log"; }, 3000));
  ASSERT_TRUE(Waits([&] { return list.ShownLineCount() == LineCount{5}; }));
  EXPECT_TRUE(viewer.Following());
  EXPECT_NE(list.StatusNotice().find(", reopened"), std::string::npos) << list.StatusNotice();
  EXPECT_TRUE(boxes_.empty()) << BoxTexts().front();
}

TEST_F(FollowViewTest, AnUnfollowedViewerIsOfferedAReloadWhenItsFileIsTruncatedOrRewritten) {
  const std::string path = WriteFile("app.log", Lines(1, 300));
  ViewWindow& viewer = OpenViewer(path);
  LgListBox& list = viewer.List();
  ::truncate(path.c_str(), 100);
  ASSERT_TRUE(Waits([&] { return !boxes_.empty(); }, 3000));
  EXPECT_EQ(BoxTexts().front(), "File truncated on disk: " + path + "\nDo you want to reload it?");
  EXPECT_EQ(list.ShownLineCount(), LineCount{300});  // answered No: nothing changed

  // A rewrite that leaves the file longer is no append: its old end no longer holds what it did.
  const std::string other = WriteFile("other.log", Lines(1, 50));
  ViewWindow& second = OpenViewer(other);
  WriteFile("other.log", Lines(1, 60, "LINE"));
  ASSERT_TRUE(Waits([&] { return boxes_.size() == 2; }, 3000));
  EXPECT_EQ(BoxTexts().back(), "File changed on disk: " + other + "\nDo you want to reload it?");
  EXPECT_EQ(second.List().ShownLineCount(), LineCount{50});
  EXPECT_EQ(second.List().GetLineText(LineNumber{0}), "LINE 1 of the log");  // read as it is now
}

TEST_F(FollowViewTest, AFollowedViewerWithUnsavedHexEditsAsksBeforeReopening) {
  settings_.viewType = ViewMode::Hex;
  const std::string path = WriteFile("app.log", Lines(1, 30));
  ViewWindow& viewer = OpenViewer(path);
  // An accepted edit of the first byte, as the hex editor's OK leaves it.
  std::string line = viewer.List().GetLineText(LineNumber{0});
  line.replace(HexFieldStartIn(line.size()), 2, "42");
  ASSERT_TRUE(viewer.Lines().SetEditedLine(LineNumber{0}, line));
  viewer.SetHexModified(true);
  ASSERT_TRUE(viewer.HasUnsavedEdits());
  viewer.SetFollowing(true);
  ::truncate(path.c_str(), 10);
  ASSERT_TRUE(Waits([&] { return !boxes_.empty(); }, 3000));
  EXPECT_EQ(BoxTexts().front(), "File truncated on disk: " + path + "\nDo you want to reload it?");
  EXPECT_TRUE(viewer.HasUnsavedEdits());
}

}  // namespace
}  // namespace lorvane::testing
