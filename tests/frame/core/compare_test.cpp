/*
 * Tests of Comparison::Run. They drive it with FakeWindow viewers, whose lines come from vectors
 * or from functions, and with a FakeProgress that records every status dialog call. Each test
 * builds its windows, picks a reference and runs in FromStart or Continue mode. It then checks the
 * outcome's result, line and message, and the notes, current lines, selections and fetch counts
 * the run left on the windows. A Comparison carries state from one run to the next: a Continue run
 * after a found difference starts on the line after it. The tests that depend on this reuse one
 * Comparison object for both calls.
 */
#include "compare_fakes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lorvane::testing {
namespace {

// Lines run from "tag 1" to "tag count", so two calls with the same count and tag give equal
// windows.
std::vector<std::string> Numbered(int count, const std::string& tag = "line") {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back(tag + " " + std::to_string(i));
  return lines;
}

// A braced list of window pointers at the call site becomes the vector that Run takes.
CompareOutcome RunComparison(Comparison& comparison, CompareMode mode, std::vector<CompareWindow*> windows,
                   CompareWindow* reference, FakeProgress& progress) {
  return comparison.Run(mode, windows, reference, progress);
}

TEST(Compare, IdenticalWindowsReportNoDifferencesAfterEveryLine) {
  FakeWindow a(Numbered(50));
  FakeWindow b(Numbered(50));
  FakeProgress progress;
  Comparison comparison;
  const CompareOutcome outcome = RunComparison(comparison, CompareMode::FromStart, {&a, &b}, &a, progress);
  EXPECT_EQ(outcome.result, CompareResult::NoDifference);
  EXPECT_EQ(outcome.Message(), "Compare - No differences found between all open files");
  // Each of b's 50 lines is read exactly once, with no second pass over identical text.
  EXPECT_EQ(b.fetched, LineCount{50});
  EXPECT_EQ(progress.opened, 1);
  EXPECT_EQ(progress.closed, 1);
  EXPECT_EQ(progress.percents.back(), 100);
  // The notes of an earlier comparison are gone.
  EXPECT_EQ(a.note, "");
  EXPECT_EQ(b.note, "");
}

TEST(Compare, AShorterWindowStopsTheComparisonAtItsFirstMissingLineWithoutANote) {
  FakeWindow reference(Numbered(10));
  FakeWindow shorter(Numbered(8));
  FakeProgress progress;
  Comparison comparison;
  const CompareOutcome outcome =
      RunComparison(comparison, CompareMode::FromStart, {&reference, &shorter}, &reference, progress);
  EXPECT_EQ(outcome.result, CompareResult::Difference);
  EXPECT_EQ(outcome.Message(), "Compare Failed on line 9");
  ASSERT_EQ(outcome.failures.size(), 1u);
  EXPECT_TRUE(outcome.failures[0].missing);
  // The window that ran out gets no note, although the run fails on it; only the reference says
  // where it stopped.
  EXPECT_EQ(shorter.note, "");
  EXPECT_EQ(reference.note, " Compare: Original File line: 9");
  EXPECT_EQ(reference.current, LineNumber{8});
  EXPECT_EQ(comparison.LastDifferenceLine(), LineNumber{8});
}

TEST(Compare, EveryDifferingWindowGetsANoteAndEveryWindowMovesToTheLine) {
  std::vector<std::string> second = Numbered(30);
  std::vector<std::string> third = Numbered(30);
  second[11] = "changed";
  third[11] = "also changed";
  FakeWindow reference(Numbered(30));
  FakeWindow a(second);
  FakeWindow same(Numbered(30));
  FakeWindow b(third);
  FakeProgress progress;
  Comparison comparison;
  const CompareOutcome outcome =
      RunComparison(comparison, CompareMode::FromStart, {&a, &reference, &same, &b}, &reference, progress);
  EXPECT_EQ(outcome.line, LineNumber{11});
  EXPECT_EQ(a.note, " Compare: Failed on this file, line: 12");
  EXPECT_EQ(b.note, " Compare: Failed on this file, line: 12");
  // A window that matches the reference gets an empty note, and the reference is not counted among
  // the failures, so only a and b make up the two.
  EXPECT_EQ(same.note, "");
  for (FakeWindow* window : {&reference, &a, &same, &b}) EXPECT_EQ(window->current, LineNumber{11});
  EXPECT_EQ(outcome.failures.size(), 2u);
}

TEST(Compare, ContinuingRightAfterADifferenceStartsOnTheNextLineInEveryWindow) {
  std::vector<std::string> other = Numbered(100);
  other[39] = "forty";
  other[69] = "seventy";
  FakeWindow reference(Numbered(100));
  FakeWindow changed(other);
  FakeProgress progress;
  Comparison comparison;
  ASSERT_EQ(RunComparison(comparison, CompareMode::FromStart, {&reference, &changed}, &reference, progress).line, LineNumber{39});
  // Cleared so that only the Continue run's selections remain to be checked.
  changed.selected.clear();
  const CompareOutcome next =
      RunComparison(comparison, CompareMode::Continue, {&reference, &changed}, &reference, progress);
  ASSERT_FALSE(changed.selected.empty());
  // The difference was at index 39, so the Continue run selects index 40 first.
  EXPECT_EQ(changed.selected.front(), LineNumber{40});
  EXPECT_EQ(next.line, LineNumber{69});
  EXPECT_EQ(changed.note, " Compare: Failed on this file, line: 70");
}

TEST(Compare, ContinuingFromPlacesTheUserChoseAlignsEachWindowFromItsOwnLine) {
  // The other file has three extra lines before line 100 of the reference.
  FakeWindow reference(LineCount{200}, [](LineNumber n) { return "row " + std::to_string(ShownNumber(n)); });
  // Shifted holds "row k" at index k+2 and 203 lines in all. Its index 102 matches the reference's
  // index 99, an offset of 3, so its edited index 107 pairs with reference index 104.
  FakeWindow shifted(LineCount{203}, [](LineNumber n) {
    if (n == LineNumber{107}) return std::string("row 104 edited");
    return "row " + std::to_string(ShownNumber(n) - 3);
  });
  reference.current = LineNumber{99};
  shifted.current = LineNumber{102};
  FakeProgress progress;
  Comparison comparison;
  const CompareOutcome outcome =
      RunComparison(comparison, CompareMode::Continue, {&reference, &shifted}, &reference, progress);
  EXPECT_EQ(outcome.line, LineNumber{104});
  EXPECT_EQ(shifted.note, " Compare: Failed on this file, line: 108");
  EXPECT_EQ(shifted.current, LineNumber{107});
  EXPECT_EQ(reference.current, LineNumber{104});
}

TEST(Compare, FewerThanTwoViewersIsRefusedAndAnImageWindowDoesNotCount) {
  FakeWindow viewer(Numbered(5));
  // Passing false for viewer makes this window report IsViewer() false.
  FakeWindow image(LineCount{0}, [](LineNumber) { return std::string(); }, false);
  FakeProgress progress;
  Comparison comparison;
  const CompareOutcome outcome =
      RunComparison(comparison, CompareMode::FromStart, {&viewer, &image}, &viewer, progress);
  EXPECT_EQ(outcome.result, CompareResult::TooFewViewers);
  EXPECT_EQ(outcome.Message(), "You must have at least 2 files being viewed!");
  // The refusal comes before the progress dialog is opened.
  EXPECT_EQ(progress.opened, 0);
}

TEST(Compare, AnActiveImageWindowIsReportedAndNothingIsCompared) {
  FakeWindow a(Numbered(5));
  FakeWindow b(Numbered(5));
  FakeWindow image(LineCount{0}, [](LineNumber) { return std::string(); }, false);
  FakeProgress progress;
  Comparison comparison;
  const CompareOutcome outcome =
      RunComparison(comparison, CompareMode::FromStart, {&a, &image, &b}, &image, progress);
  EXPECT_EQ(outcome.result, CompareResult::ReferenceIsImage);
  EXPECT_EQ(outcome.Message(),
            "The active window shows an image: make a file viewer window active to compare");
  // No line of either viewer is fetched when the active window is an image.
  EXPECT_EQ(a.fetched + b.fetched, LineCount{0});
  EXPECT_EQ(progress.opened, 0);
}

TEST(Compare, CancelMovesEveryViewerBackToTheStartAndSaysWhereItStopped) {
  FakeWindow a(LineCount{5000}, [](LineNumber n) { return std::to_string(ShownNumber(n)); });
  // B's text lags a's by 10 lines, so b's index 309 matches a's index 299.
  FakeWindow b(LineCount{5000}, [](LineNumber n) { return std::to_string(ShownNumber(n) - 10); });
  a.current = LineNumber{299};
  b.current = LineNumber{309};
  // This FakeProgress asks to cancel on its second poll.
  FakeProgress progress(2);
  Comparison comparison;
  const CompareOutcome outcome = RunComparison(comparison, CompareMode::Continue, {&a, &b}, &a, progress);
  EXPECT_EQ(outcome.result, CompareResult::Cancelled);
  EXPECT_EQ(progress.polls, 2);
  EXPECT_EQ(a.current, LineNumber{299});
  // Both viewers end at a's starting index 299, not at b's own 309.
  EXPECT_EQ(b.current, LineNumber{299});
  EXPECT_GT(outcome.line, LineNumber{299});
  // The cancel lands somewhere strictly inside the range; 4999 is the last index of 5000 lines.
  EXPECT_LT(outcome.line, LineNumber{4999});
  // It has not shown that the files agree.
  EXPECT_EQ(outcome.Message(), "Compare cancelled at line " + std::to_string(ShownNumber(outcome.line)));
  EXPECT_EQ(progress.closed, 1);
}

TEST(Compare, LineNumbersBeyondThirtyOneBitsCompareAndReportExactly) {
  static constexpr LineNumber kStart{(std::int64_t{1} << 31) + 4};  // past the signed 32-bit range
  // 3·2^31 lines, served by functions, so no line is ever stored.
  constexpr LineCount kCount{std::int64_t{3} << 31};
  FakeWindow a(kCount, [](LineNumber n) { return std::to_string(ShownNumber(n)); });
  FakeWindow b(kCount, [](LineNumber n) {
    return n == kStart + LineCount{2} ? std::string("different") : std::to_string(ShownNumber(n));
  });
  a.current = kStart;
  b.current = kStart;
  FakeProgress progress;
  Comparison comparison;
  const CompareOutcome outcome = RunComparison(comparison, CompareMode::Continue, {&a, &b}, &a, progress);
  EXPECT_EQ(outcome.line, kStart + LineCount{2});
  EXPECT_EQ(outcome.Message(), "Compare Failed on line 2147483655");
  EXPECT_EQ(b.note, " Compare: Failed on this file, line: 2147483655");
  EXPECT_EQ(b.current, kStart + LineCount{2});
}

TEST(Compare, AnEmptyRangeFindsNoDifference) {
  FakeWindow a(Numbered(3));
  FakeWindow b(Numbered(3));
  a.current = LineNumber{2};
  FakeProgress progress;
  Comparison comparison;
  // Continue after a difference on the reference's last line: nothing is left to compare.
  std::vector<std::string> lastDiffers = Numbered(3);
  lastDiffers[2] = "x";
  FakeWindow c(lastDiffers);
  // The difference is on index 2, the reference's last line, so the Continue run below has nothing
  // left to compare. That run uses b in c's place, and the remembered line still applies.
  ASSERT_EQ(RunComparison(comparison, CompareMode::FromStart, {&a, &c}, &a, progress).line, LineNumber{2});
  EXPECT_EQ(RunComparison(comparison, CompareMode::Continue, {&a, &b}, &a, progress).result,
            CompareResult::NoDifference);
}

}  // namespace
}  // namespace lorvane::testing
