/*
 * Table tests for TileRects, which splits an area into `count` strips: stacked top to bottom for
 * Horizontal, side by side for Vertical. Each row gives the area, count, direction and the exact
 * rectangles in order, and its name becomes the test name.
 */
#include "frame/tiling.h"

#include <gtest/gtest.h>

namespace lorvane {
namespace {

struct TileRow {
  const char* name;
  QSize area;
  int count;
  TileDirection direction;
  std::vector<QRect> expected;
};

// 601 pixels over 3 strips gives 601 / 3 = 200 each, and the last strip takes the leftover 1, so
// 201. A count of 0 gives no rectangles.
const TileRow kTileRows[] = {
    {"OneWindowFillsTheArea", {800, 600}, 1, TileDirection::Horizontal, {{0, 0, 800, 600}}},
    {"TwoHorizontalAreStacked", {800, 600}, 2, TileDirection::Horizontal,
     {{0, 0, 800, 300}, {0, 300, 800, 300}}},
    {"TwoVerticalAreSideBySide", {800, 600}, 2, TileDirection::Vertical,
     {{0, 0, 400, 600}, {400, 0, 400, 600}}},
    {"LastStripTakesTheRemainder", {800, 601}, 3, TileDirection::Horizontal,
     {{0, 0, 800, 200}, {0, 200, 800, 200}, {0, 400, 800, 201}}},
    {"NoWindowsNoRects", {800, 600}, 0, TileDirection::Vertical, {}},
};

class TileRows : public ::testing::TestWithParam<TileRow> {};

TEST_P(TileRows, StripsFillTheAreaInOrder) {
  const TileRow& row = GetParam();
  EXPECT_EQ(TileRects(row.area, row.count, row.direction), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Tiling, TileRows, ::testing::ValuesIn(kTileRows),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lorvane
