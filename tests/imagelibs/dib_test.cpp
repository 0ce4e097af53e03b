/*
 * Tests the bitmap and palette allocators. It checks which sizes and depths LorvaneCreateDib
 * accepts, how row strides are rounded, what new bitmaps and palettes hold, and that the free
 * functions accept null. DibPtr and PalettePtr take ownership of what is created.
 */
#include "platform/dib.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct DibSizeRow {
  const char* name;
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;
  bool made;
  int32_t stride;
};

class DibCreation : public testing::TestWithParam<DibSizeRow> {};

// Stride is the row's bytes rounded up to a multiple of four: a width of 101 becomes 104, and
// three 32-bit pixels make 12.
TEST_P(DibCreation, MakesOnlyPositiveSizesWithinTheBudgetAndRoundsRowsToFourBytes) {
  const DibSizeRow& row = GetParam();
  platform::DibPtr dib(LorvaneCreateDib(row.width, row.height, row.bitsPerPixel));
  ASSERT_EQ(dib != nullptr, row.made);
  if (!row.made) return;
  EXPECT_EQ(dib->width, row.width);
  EXPECT_EQ(dib->height, row.height);
  EXPECT_EQ(dib->bitsPerPixel, row.bitsPerPixel);
  EXPECT_EQ(dib->stride, row.stride);
  EXPECT_EQ(dib->stride % 4, 0);
}

// The budget is 16384 x 16384 = 268,435,456 bytes. One more 8-bit row is refused, and so is 8193 x
// 8192 x 4 = 268,468,224 bytes. Only 8 and 32 bits per pixel are made, and a width of 2147483647
// already passes the budget in a single 8-bit row.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DibCreation,
    testing::Values(DibSizeRow{"OneIndexedPixel", 1, 1, 8, true, 4},
                    DibSizeRow{"OddIndexedWidth", 101, 3, 8, true, 104},
                    DibSizeRow{"TrueColourRow", 3, 2, 32, true, 12},
                    DibSizeRow{"ExactlyTheBudget", 16384, 16384, 8, true, 16384},
                    DibSizeRow{"OneRowOverTheBudget", 16384, 16385, 8, false, 0},
                    DibSizeRow{"TrueColourOverTheBudget", 8193, 8192, 32, false, 0},
                    DibSizeRow{"WidthWhoseProductOverflows32Bits", 0x7FFFFFFF, 0x7FFFFFFF, 32, false, 0},
                    DibSizeRow{"WideSingleRowOverTheBudget", 0x7FFFFFFF, 1, 8, false, 0},
                    DibSizeRow{"ZeroWidth", 0, 10, 8, false, 0},
                    DibSizeRow{"NegativeHeight", 10, -1, 8, false, 0},
                    DibSizeRow{"FourBitsPerPixel", 10, 10, 4, false, 0},
                    DibSizeRow{"TwentyFourBitsPerPixel", 10, 10, 24, false, 0}),
    [](const testing::TestParamInfo<DibSizeRow>& p) { return std::string(p.param.name); });

TEST(Dib, IndexedBitmapStartsAtIndexZeroWithAllEntriesOpaqueBlack) {
  platform::DibPtr dib(LorvaneCreateDib(5, 3, 8));
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(dib->colorCount, 256);
  for (uint32_t c : dib->colors) EXPECT_EQ(c, 0xFF000000u);
  for (int32_t y = 0; y < dib->height; ++y) {
    // The whole stride is zero, padding included.
    for (int32_t x = 0; x < dib->stride; ++x) EXPECT_EQ(platform::DibRow(*dib, y)[x], 0);
  }
}

TEST(Dib, TrueColourBitmapStartsOpaqueBlack) {
  platform::DibPtr dib(LorvaneCreateDib(3, 2, 32));
  ASSERT_NE(dib, nullptr);
  // True-colour bitmaps carry no colour table.
  EXPECT_EQ(dib->colorCount, 0);
  for (int32_t y = 0; y < dib->height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(platform::DibRow(*dib, y));
    for (int32_t x = 0; x < dib->width; ++x) EXPECT_EQ(row[x], 0xFF000000u);
  }
}

TEST(Dib, PaletteHoldsOneTo256Entries) {
  EXPECT_EQ(LorvaneCreatePalette(0), nullptr);
  EXPECT_EQ(LorvaneCreatePalette(257), nullptr);
  platform::PalettePtr palette(LorvaneCreatePalette(16));
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->count, 16);
  for (uint32_t e : palette->entries) EXPECT_EQ(e, 0xFF000000u);
  // Both free functions are called with null to check that they accept it.
  LorvaneFreeDib(nullptr);
  LorvaneFreePalette(nullptr);
}

}  // namespace
