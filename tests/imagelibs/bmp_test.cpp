/*
 * Tests BMP loading through ImgLibrary().Load. The inputs are files that ImageMagick's convert
 * writes at each depth, handmade files from MakeBmp with unusual layouts, cut-short pixel data,
 * headers the loader must refuse, and files that are not BMP at all. A result of 1 means the file
 * was taken as a known format even when no bitmap comes back. A result of 0 with width and height
 * of -1 means it was taken as neither format. Decoded pixels are compared as RGB bytes, and
 * CompareRgb returns an empty string on a match.
 */
#include "fixtures.h"
#include "support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace imagetest {
namespace {

constexpr int kWidth = 37;  // odd, so every row needs padding
constexpr int kHeight = 23;

class BmpLoader : public testing::Test {
 protected:
  // A fatal assertion in SetUp keeps the test body from running when the library did not load.
  void SetUp() override { ASSERT_TRUE(ImgLibrary().Ready()) << "liblorvaimg.so not loaded from " LORVANE_BIN_DIR; }
  TempDir dir_;
};

// One convert output: its arguments, the output spec with its format prefix, and the depth and
// compression its header must carry.
struct ConvertedBmpRow {
  const char* name;
  std::vector<std::string> args;
  std::string output;
  uint32_t bitsPerPixel;
  uint32_t compression;
};

class BmpFromConvert : public BmpLoader, public testing::WithParamInterface<ConvertedBmpRow> {};

TEST_P(BmpFromConvert, DecodesEveryPixelAsImageMagickDoes) {
  const ConvertedBmpRow& row = GetParam();
  const auto file = ConvertPattern(dir_, kWidth, kHeight, row.args, row.output);
  const Bytes bytes = ReadFile(file);
  // Offsets 28 and 30 hold the bit count and compression of the BMP info header; checking them
  // makes sure each row really tests the layout it names.
  ASSERT_EQ(Le16(bytes, 28), row.bitsPerPixel) << "convert wrote another depth";
  ASSERT_EQ(Le32(bytes, 30), row.compression) << "convert wrote another compression";

  LoadedImage image = ImgLibrary().Load(file);
  EXPECT_EQ(image.result, 1);
  ASSERT_NE(image.bitmap, nullptr);
  EXPECT_EQ(image.width, kWidth);
  EXPECT_EQ(image.height, kHeight);
  // Depths up to 8 are decoded to an 8-bit indexed bitmap, deeper ones to 32 bits.
  EXPECT_EQ(image.bitmap->bitsPerPixel, row.bitsPerPixel <= 8 ? 8 : 32);
  if (row.bitsPerPixel <= 8) {
    ASSERT_NE(image.palette, nullptr);
    // The palette may hold fewer colours than the depth allows, e.g. at most 16 for FourBit.
    EXPECT_LE(image.palette->count, 1 << row.bitsPerPixel);
  } else {
    EXPECT_EQ(image.palette, nullptr);
  }
  EXPECT_EQ(CompareRgb(BitmapRgb(*image.bitmap, kWidth, kHeight), ReferenceRgb(file), kWidth), "");
}

// Compression 0 is none, 1 is 8-bit run length and 3 is bit fields; BMP3: asks convert for the
// 40-byte header, BMP: for a newer one.
INSTANTIATE_TEST_SUITE_P(
    Depths, BmpFromConvert,
    testing::Values(
        ConvertedBmpRow{"OneBit", {"-colors", "2", "-type", "palette"}, "BMP3:one.bmp", 1, 0},
        ConvertedBmpRow{"FourBit", {"-colors", "16", "-type", "palette"}, "BMP3:four.bmp", 4, 0},
        ConvertedBmpRow{"EightBit", {"-colors", "200", "-compress", "none"}, "BMP3:eight.bmp", 8, 0},
        ConvertedBmpRow{"EightBitRunLength", {"-colors", "200", "-compress", "RLE"}, "BMP3:rle8.bmp", 8, 1},
        ConvertedBmpRow{"TwentyFourBit", {"-type", "truecolor"}, "BMP3:rgb24.bmp", 24, 0},
        ConvertedBmpRow{"TwentyFourBitVersion5Header", {"-type", "truecolor"}, "BMP:v5.bmp", 24, 0},
        ConvertedBmpRow{"ThirtyTwoBitFields", {"-alpha", "on"}, "BMP:rgb32.bmp", 32, 3},
        ConvertedBmpRow{"SixteenBit565Fields", {"-define", "bmp:subtype=RGB565"}, "BMP:rgb565.bmp", 16, 3},
        ConvertedBmpRow{"SixteenBit555Fields", {"-define", "bmp:subtype=RGB555"}, "BMP:rgb555.bmp", 16, 3}),
    [](const testing::TestParamInfo<ConvertedBmpRow>& p) { return std::string(p.param.name); });

struct HandmadeBmpRow {
  const char* name;
  BmpOptions options;
  int colours;
  // False skips the comparison with the reference decode, for files it cannot read.
  bool imageMagickReadsIt = true;
};

class HandmadeBmp : public BmpLoader, public testing::WithParamInterface<HandmadeBmpRow> {};

TEST_P(HandmadeBmp, DecodesEveryPixelOfThePicture) {
  const HandmadeBmpRow& row = GetParam();
  // Seed 7 fixes the colours and the noise, so every run builds the same picture.
  const IndexedPicture picture = MakeIndexedPicture(kWidth, kHeight, row.colours, 7);
  const auto file = dir_.File("handmade.bmp");
  WriteFile(file, MakeBmp(picture, row.options));

  LoadedImage image = ImgLibrary().Load(file);
  EXPECT_EQ(image.result, 1);
  ASSERT_NE(image.bitmap, nullptr);
  EXPECT_EQ(image.width, kWidth);
  EXPECT_EQ(image.height, kHeight);
  const Bytes decoded = BitmapRgb(*image.bitmap, kWidth, kHeight);
  EXPECT_EQ(CompareRgb(decoded, PictureRgb(picture), kWidth), "");
  if (row.imageMagickReadsIt) {
    EXPECT_EQ(CompareRgb(decoded, ReferenceRgb(file), kWidth), "");
  }
}

// OffsetOfBitsPointingIntoTheHeaders writes 0 as the offset of the bits, yet the decode must still
// match the picture. OneBitOddWidth packs 37 one-bit pixels into 8-byte rows.
INSTANTIATE_TEST_SUITE_P(
    Layouts, HandmadeBmp,
    testing::Values(
        HandmadeBmpRow{"FourBitRunLength", {.bitsPerPixel = 4, .compression = 2}, 16},
        HandmadeBmpRow{"GapAfterTheColourTable", {.bitsPerPixel = 8, .gapAfterTable = 64}, 256},
        HandmadeBmpRow{"OffsetOfBitsPointingIntoTheHeaders", {.bitsPerPixel = 8, .offsetPointsAtBits = false}, 256, false},
        HandmadeBmpRow{"TopDownRows", {.bitsPerPixel = 8, .topDown = true}, 256},
        HandmadeBmpRow{"OneBitOddWidth", {.bitsPerPixel = 1}, 2}),
    [](const testing::TestParamInfo<HandmadeBmpRow>& p) { return std::string(p.param.name); });

TEST_F(BmpLoader, CutShortPixelDataShowsTheRowsThatAreThereAndIndexZeroBeyond) {
  const IndexedPicture picture = MakeIndexedPicture(kWidth, kHeight, 256, 3);
  const int stride = 40;  // 37 rounded up to 4
  const auto file = dir_.File("short.bmp");
  // Two full bottom rows and the first 20 bytes of the third.
  WriteFile(file, MakeBmp(picture, {.bitsPerPixel = 8, .truncateBitsTo = 2 * stride + 20}));

  LoadedImage image = ImgLibrary().Load(file);
  EXPECT_EQ(image.result, 1);
  ASSERT_NE(image.bitmap, nullptr);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Rows are stored bottom-up, so DIB row 0 is the last picture row. The 100 bytes kept cover
      // DIB rows 0 and 1 and the first 20 pixels of row 2.
      const bool there = y < 2 || (y == 2 && x < 20);
      const uint8_t want = there ? picture.At(x, kHeight - 1 - y) : 0;
      ASSERT_EQ(platform::DibRow(*image.bitmap, y)[x], want) << "x " << x << " y " << y;
    }
  }
}

struct RefusedBmpRow {
  const char* name;
  int32_t width;
  int32_t height;
  uint16_t bitsPerPixel;
  uint32_t compression;
};

class RefusedBmp : public BmpLoader, public testing::WithParamInterface<RefusedBmpRow> {};

TEST_P(RefusedBmp, IsTakenAsBmpButGivesNoBitmap) {
  const RefusedBmpRow& row = GetParam();
  // 54 bytes of file and info header, a 256-entry colour table of 1024 bytes, and 64 zero bytes of
  // pixels; the bits start right after the table.
  Bytes file(54 + 1024 + 64, 0);
  file[0] = 'B';
  file[1] = 'M';
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(10, 54 + 1024);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(row.width));
  put32(22, static_cast<uint32_t>(row.height));
  file[26] = 1;
  file[28] = static_cast<uint8_t>(row.bitsPerPixel);
  put32(30, row.compression);
  const auto path = dir_.File("refused.bmp");
  WriteFile(path, file);

  LoadedImage image = ImgLibrary().Load(path);
  // Result 1: the file is recognised as BMP even though no bitmap is made.
  EXPECT_EQ(image.result, 1);
  EXPECT_EQ(image.bitmap, nullptr);
  EXPECT_EQ(image.palette, nullptr);
}

// IndexedOver256MiB needs 20000 x 20000 = 400,000,000 bytes. TrueColourOver256MiB decodes to four
// bytes per pixel: 9000 x 8000 x 4 = 288,000,000, beyond 268,435,456. RunLengthWithTwoBitsPerPixel
// pairs 8-bit run length with a 2-bit depth.
INSTANTIATE_TEST_SUITE_P(
    Headers, RefusedBmp,
    testing::Values(RefusedBmpRow{"IndexedOver256MiB", 20000, 20000, 8, 0},
                    RefusedBmpRow{"TrueColourOver256MiB", 9000, 8000, 24, 0},
                    RefusedBmpRow{"LargestDimensions", 0x7FFFFFFF, 0x7FFFFFFF, 32, 0},
                    RefusedBmpRow{"ZeroWidth", 0, 10, 8, 0},
                    RefusedBmpRow{"ZeroHeight", 10, 0, 8, 0},
                    RefusedBmpRow{"JpegCompression", 10, 10, 24, 4},
                    RefusedBmpRow{"RunLengthWithTwoBitsPerPixel", 10, 10, 2, 1}),
    [](const testing::TestParamInfo<RefusedBmpRow>& p) { return std::string(p.param.name); });

TEST_F(BmpLoader, HugeDimensionsStillReportTheHeaderSize) {
  Bytes file(54 + 1024, 0);
  file[0] = 'B';
  file[1] = 'M';
  file[14] = 40;
  file[18] = 0x20;  // width 20000
  file[19] = 0x4E;
  file[22] = 0x20;  // height 20000
  file[23] = 0x4E;
  file[26] = 1;
  file[28] = 8;
  const auto path = dir_.File("huge.bmp");
  WriteFile(path, file);
  LoadedImage image = ImgLibrary().Load(path);
  EXPECT_EQ(image.result, 1);
  EXPECT_EQ(image.bitmap, nullptr);
  // Width and height come from the header even though the bitmap is refused.
  EXPECT_EQ(image.width, 20000);
  EXPECT_EQ(image.height, 20000);
}

struct NeitherRow {
  const char* name;
  Bytes content;
};

class NeitherFormat : public BmpLoader, public testing::WithParamInterface<NeitherRow> {};

TEST_P(NeitherFormat, GivesResultZeroAndWritesOnlyEmptyHandles) {
  const auto path = dir_.File("neither.dat");
  WriteFile(path, GetParam().content);
  LoadedImage image = ImgLibrary().Load(path);
  EXPECT_EQ(image.result, 0);
  EXPECT_EQ(image.bitmap, nullptr);
  EXPECT_EQ(image.palette, nullptr);
  // -1 in both sizes marks a file taken as neither format.
  EXPECT_EQ(image.width, -1);
  EXPECT_EQ(image.height, -1);
}

// A header size of 12 at offset 14 is the OS/2 core header, which the loader does not take as BMP.
Bytes Os2Header() {
  Bytes b(26 + 6, 0);
  b[0] = 'B';
  b[1] = 'M';
  b[14] = 12;
  return b;
}

// PcxMarkerInAShortFile starts with the 0x0A byte that MakePcx writes first, but it has only 69
// bytes, fewer than a 128-byte PCX header.
INSTANTIATE_TEST_SUITE_P(
    Files, NeitherFormat,
    testing::Values(NeitherRow{"Os2Bitmap", Os2Header()},
                    NeitherRow{"PlainText", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}},
                    NeitherRow{"EmptyFile", Bytes{}},
                    NeitherRow{"PcxMarkerInAShortFile", Bytes(69, 0x0A)}),
    [](const testing::TestParamInfo<NeitherRow>& p) { return std::string(p.param.name); });

TEST_F(BmpLoader, MissingFileIsNeitherFormat) {
  LoadedImage image = ImgLibrary().Load(dir_.File("absent.bmp"));
  EXPECT_EQ(image.result, 0);
  EXPECT_EQ(image.bitmap, nullptr);
}

TEST_F(BmpLoader, ReadOnlyBmpLoads) {
  // The superuser may open any file for writing, so only others can see the difference.
  if (geteuid() == 0) GTEST_SKIP() << "running as root";
  const IndexedPicture picture = MakeIndexedPicture(kWidth, kHeight, 16, 5);
  const auto path = dir_.File("readonly.bmp");
  WriteFile(path, MakeBmp(picture, {.bitsPerPixel = 4}));
  // Only read permission is left, so the loader must open the file without asking to write.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  LoadedImage image = ImgLibrary().Load(path);
  EXPECT_EQ(image.result, 1);
  ASSERT_NE(image.bitmap, nullptr);
  EXPECT_EQ(CompareRgb(BitmapRgb(*image.bitmap, kWidth, kHeight), PictureRgb(picture), kWidth), "");
}

TEST_F(BmpLoader, PaletteHoldsTheFileColourTable) {
  const IndexedPicture picture = MakeIndexedPicture(kWidth, kHeight, 16, 9);
  const auto path = dir_.File("palette.bmp");
  WriteFile(path, MakeBmp(picture, {.bitsPerPixel = 4}));
  LoadedImage image = ImgLibrary().Load(path);
  ASSERT_NE(image.palette, nullptr);
  ASSERT_EQ(image.palette->count, 16);
  for (int i = 0; i < 16; ++i) {
    const auto& c = picture.colours[static_cast<size_t>(i)];
    // MakeBmp stores each colour as blue, green, red and a zero byte; the loader returns it with
    // 0xFF in the top byte, then red, green and blue.
    EXPECT_EQ(image.palette->entries[i], 0xFF000000u | (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2]);
    // The bitmap's own colour table matches the palette handed back.
    EXPECT_EQ(image.bitmap->colors[i], image.palette->entries[i]);
  }
}

}  // namespace
}  // namespace imagetest
