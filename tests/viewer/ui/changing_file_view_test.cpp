// A viewer on a file that other programs keep changing: opening, reloading and painting it
// never ends the program; a load that met a change says so in a box; a viewer on another
// file goes on as it was.

#include "racing_writer.h"
#include "viewer/document.h"
#include "viewer/lg_list_box.h"
#include "viewer_fixture.h"

#include <QApplication>

#include <chrono>
#include <random>

namespace lorvane::testing {
namespace {

using testing_support::RaceKind;

class ChangingFileViewTest : public ViewerTest, public ::testing::WithParamInterface<RaceKind> {};

TEST_P(ChangingFileViewTest, ReloadingAndPaintingAChangingFileNeverHarmsAnyViewer) {
  const std::string text = testing_support::RaceText(2u << 20);
  const std::string path = WriteFile("race.txt", text);
  const std::string other = NumberedLines("other.txt", 50);
  ViewWindow& steady = OpenViewer(other);
  ViewWindow& viewer = OpenViewer(path);
  testing_support::RacingWriter writer(GetParam(), path, text);
  std::mt19937 rng(5);
  int rounds = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
  while (rounds < 3 || std::chrono::steady_clock::now() < until) {
    answers_.push_back(platform::BoxAnswer::Yes);  // to a reload offer, if one comes
    viewer.CheckDisk();
    viewer.ReloadFromDisk();
    (void)viewer.grab();
    const LineCount lines = viewer.List().ShownLineCount();
    for (int k = 0; k < 50 && lines > LineCount{0}; ++k) {
      (void)viewer.List().GetLineText(LineNumber{static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(lines.value()))});
    }
    QApplication::processEvents();
    answers_.clear();
    ++rounds;
  }
  // Every box was a reload offer or the change seen by a load, nothing else.
  for (const std::string& box : BoxTexts()) {
    const bool offer = box.find("Do you want to reload it?") != std::string::npos;
    EXPECT_TRUE(offer || box == ChangedWhileReadMessage(path)) << box;
  }
  EXPECT_EQ(steady.List().ShownLineCount(), lorvane::LineCount{50});
  EXPECT_EQ(steady.List().GetLineText(lorvane::LineNumber{49}), "line 50");
}

INSTANTIATE_TEST_SUITE_P(Writers, ChangingFileViewTest,
                         ::testing::Values(RaceKind::Rewrite, RaceKind::FlipLineFeeds,
                                           RaceKind::TruncateAndRestore, RaceKind::Grow),
                         [](const auto& row) { return testing_support::RaceKindName(row.param); });

}  // namespace
}  // namespace lorvane::testing
