/*
 * Checks PCX loading in the image library with three kinds of file: 256-colour files made by
 * convert, handmade 16-colour planar and 256-colour files from MakePcx, and hand-written headers
 * with short run-length data. Decoded bitmaps become top-first RGB through BitmapRgb and are
 * compared with ImageMagick's reading and with the picture's own colours. The library gives result
 * 2 both for a decoded file and for a rejected layout; a rejected layout instead shows one error
 * box and gives no bitmap. Each test writes into the PcxLoader fixture's own TempDir.
 */
#include "fixtures.h"
#include "support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace imagetest {
namespace {

class PcxLoader : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ImgLibrary().Ready()) << "liblorvaimg.so not loaded from " LORVANE_BIN_DIR; }
  TempDir dir_;
};

struct ConvertedPcxRow {
  const char* name;
  int width;
  int height;
  std::vector<std::string> args;
};

class PcxFromConvert : public PcxLoader, public testing::WithParamInterface<ConvertedPcxRow> {};

TEST_P(PcxFromConvert, DecodesEveryPixelAsImageMagickDoes) {
  const ConvertedPcxRow& row = GetParam();
  const auto file = ConvertPattern(dir_, row.width, row.height, row.args, "picture.pcx");
  const Bytes bytes = ReadFile(file);
  // Header byte 3 is bits per pixel and byte 65 is the plane count; 8 and 1 confirm that convert
  // wrote the 256-colour layout the row intends.
  ASSERT_EQ(bytes.at(3), 8);
  ASSERT_EQ(bytes.at(65), 1);

  LoadedImage image = ImgLibrary().Load(file);
  EXPECT_EQ(image.result, 2);
  ASSERT_NE(image.bitmap, nullptr);
  EXPECT_EQ(image.width, row.width);
  EXPECT_EQ(image.height, row.height);
  ASSERT_NE(image.palette, nullptr);
  EXPECT_EQ(image.palette->count, 256);
  EXPECT_EQ(CompareRgb(BitmapRgb(*image.bitmap, row.width, row.height), ReferenceRgb(file), row.width), "");
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PcxFromConvert,
    testing::Values(ConvertedPcxRow{"TwoFiftySixColoursOddWidth", 37, 23, {"-colors", "256"}},
                    ConvertedPcxRow{"SixteenColoursOddWidth", 101, 7, {"-colors", "16"}},
                    ConvertedPcxRow{"OnePixelWide", 1, 9, {"-colors", "40"}}),
    [](const testing::TestParamInfo<ConvertedPcxRow>& p) { return std::string(p.param.name); });

struct HandmadePcxRow {
  const char* name;
  int width;
  int height;
  PcxOptions options;
};

class HandmadePcx : public PcxLoader, public testing::WithParamInterface<HandmadePcxRow> {};

TEST_P(HandmadePcx, DecodesEveryPixelAsImageMagickDoes) {
  const HandmadePcxRow& row = GetParam();
  const IndexedPicture picture =
      MakeIndexedPicture(row.width, row.height, row.options.sixteenColour ? 16 : 256, 11);
  const auto file = dir_.File("handmade.pcx");
  WriteFile(file, MakePcx(picture, row.options));

  LoadedImage image = ImgLibrary().Load(file);
  EXPECT_EQ(image.result, 2);
  ASSERT_NE(image.bitmap, nullptr);
  EXPECT_EQ(image.width, row.width);
  EXPECT_EQ(image.height, row.height);
  ASSERT_NE(image.palette, nullptr);
  // The palette has as many entries as the layout allows: 16 for planar files, 256 otherwise.
  EXPECT_EQ(image.palette->count, row.options.sixteenColour ? 16 : 256);
  const Bytes decoded = BitmapRgb(*image.bitmap, row.width, row.height);
  EXPECT_EQ(CompareRgb(decoded, PictureRgb(picture), row.width), "");
  EXPECT_EQ(CompareRgb(decoded, ReferenceRgb(file), row.width), "");
}

// At one bit per plane, 2040 pixels fill 255 bytes, so 2100 needs more than 255 bytes per plane.
// The 101-wide row stores one padding byte past its pixels in each line.
INSTANTIATE_TEST_SUITE_P(
    Layouts, HandmadePcx,
    testing::Values(
        HandmadePcxRow{"SixteenColours100Wide", 100, 9, {.sixteenColour = true}},
        HandmadePcxRow{"SixteenColours105Wide", 105, 9, {.sixteenColour = true}},
        HandmadePcxRow{"SixteenColoursOddWidth", 37, 23, {.sixteenColour = true}},
        HandmadePcxRow{"SixteenColoursWiderThan2040", 2100, 3, {.sixteenColour = true}},
        HandmadePcxRow{"SixteenColoursRunsAcrossLines", 37, 23, {.sixteenColour = true, .runsAcrossLines = true}},
        HandmadePcxRow{"TwoFiftySixColours101WideIn102Bytes", 101, 5, {.sixteenColour = false, .bytesPerPlane = 102}},
        HandmadePcxRow{"TwoFiftySixColoursRunsAcrossLines", 37, 23, {.sixteenColour = false, .runsAcrossLines = true}}),
    [](const testing::TestParamInfo<HandmadePcxRow>& p) { return std::string(p.param.name); });

// A 256-colour header for `width` x `height` followed by the given run-length data.
Bytes PcxWithData(int width, int height, const Bytes& data) {
  // A 128-byte header, zero except for the fields set below, followed by the data.
  Bytes file(128 + data.size(), 0);
  std::copy(data.begin(), data.end(), file.begin() + 128);
  // Fields in order: 0x0A marker, version 5, encoding 1 (run-length) and 8 bits per pixel. Xmin
  // and Ymin stay 0, so Xmax and Ymax are width-1 and height-1, and there is one plane of `width`
  // bytes per line. Only the low byte of each 16-bit field is set, which limits width and height
  // to 256.
  file[0] = 0x0A;
  file[1] = 5;
  file[2] = 1;
  file[3] = 8;
  file[8] = static_cast<uint8_t>(width - 1);
  file[10] = static_cast<uint8_t>(height - 1);
  file[65] = 1;
  file[66] = static_cast<uint8_t>(width);
  return file;
}

// A byte with both top bits set is a count in its low six bits, followed by the value to repeat;
// any other byte is a single pixel.
TEST_F(PcxLoader, RunByteWritesItsCountAndARunOfZeroWritesNothing) {
  const auto path = dir_.File("runs.pcx");
  // 0xC0 0x55: nothing; 0xC3 0x07: three 7s; 0x09: one 9.
  WriteFile(path, PcxWithData(4, 1, {0xC0, 0x55, 0xC3, 0x07, 0x09}));
  LoadedImage image = ImgLibrary().Load(path);
  EXPECT_EQ(image.result, 2);
  ASSERT_NE(image.bitmap, nullptr);
  const uint8_t* row = platform::DibRow(*image.bitmap, 0);
  EXPECT_EQ((std::vector<uint8_t>(row, row + 4)), (std::vector<uint8_t>{7, 7, 7, 9}));
}

TEST_F(PcxLoader, DataThatEndsEarlyLeavesTheRestAtIndexZero) {
  const auto path = dir_.File("short.pcx");
  // Three lines of 4 pixels; the data holds the first line and half the second.
  WriteFile(path, PcxWithData(4, 3, {0xC4, 0x05, 0xC2, 0x06}));
  LoadedImage image = ImgLibrary().Load(path);
  EXPECT_EQ(image.result, 2);
  ASSERT_NE(image.bitmap, nullptr);
  // Returns the first 4 indices of bitmap row y; rows count from the bottom, so row 0 is the third
  // line, which got no data.
  auto row = [&](int y) {
    const uint8_t* r = platform::DibRow(*image.bitmap, y);
    return std::vector<uint8_t>(r, r + 4);
  };
  EXPECT_EQ(row(2), (std::vector<uint8_t>{5, 5, 5, 5}));  // the top line
  EXPECT_EQ(row(1), (std::vector<uint8_t>{6, 6, 0, 0}));
  EXPECT_EQ(row(0), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(PcxLoader, TwoFiftySixColoursWithoutTheTrailingBlockGetBlackEntries) {
  const IndexedPicture picture = MakeIndexedPicture(20, 6, 256, 13);
  const auto path = dir_.File("nopalette.pcx");
  WriteFile(path, MakePcx(picture, {.sixteenColour = false, .withVgaPalette = false}));
  LoadedImage image = ImgLibrary().Load(path);
  EXPECT_EQ(image.result, 2);
  ASSERT_NE(image.bitmap, nullptr);
  // With withVgaPalette false the file ends after the pixel data, and every colour entry is
  // 0xFF000000, which has zero RGB; the indices still come through, with picture row y in bitmap
  // row 5 - y.
  for (uint32_t c : image.bitmap->colors) EXPECT_EQ(c, 0xFF000000u);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 20; ++x) EXPECT_EQ(platform::DibRow(*image.bitmap, 5 - y)[x], picture.At(x, y));
  }
}

TEST_F(PcxLoader, OtherBitAndPlaneLayoutsNameTheFileAndTheirKindInOneBoxAndGiveNoBitmap) {
  // For truecolor, convert writes 8 bits in 3 planes; that header is the base patched below.
  const auto truecolor = ConvertPattern(dir_, 12, 5, {"-type", "truecolor"}, "rgb.pcx");
  const Bytes bytes = ReadFile(truecolor);
  ASSERT_EQ(bytes.at(3), 8);
  ASSERT_EQ(bytes.at(65), 3);
  // The same header with other layouts patched in; decoding stops at the header.
  struct Row {
    const char* name;
    uint8_t bits;
    uint8_t planes;
    std::string kind;
  };
  // Each row sets bits per pixel and plane count to a layout the library rejects, together with
  // the wording its box must use.
  const Row rows[] = {
      {"24-bit", 8, 3, "24-bit PCX images"},
      {"32-bit", 8, 4, "32-bit PCX images"},
      {"monochrome", 1, 1, "PCX images of 1 bit per pixel in 1 plane"},
      {"packed 16 colours", 4, 1, "PCX images of 4 bits per pixel in 1 plane"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Bytes patched = bytes;
    patched[3] = row.bits;
    patched[65] = row.planes;
    const std::string path = dir_.File(std::string(row.name) + ".pcx").string();
    WriteFile(path, patched);
    RecordedBoxes boxes;
    LoadedImage image = ImgLibrary().Load(path);
    EXPECT_EQ(image.result, 2);
    EXPECT_EQ(image.bitmap, nullptr);
    EXPECT_EQ(image.palette, nullptr);
    EXPECT_EQ(image.width, -1);
    // Exactly one box per file, whose text is the path followed by the kind; the result is still
    // 2, with no bitmap, no palette and width -1.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, path + ": " + row.kind + " are not supported");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Lorvane Error");
    EXPECT_EQ(boxes.Boxes()[0].buttons, platform::BoxButtons::Ok);
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::BoxIcon::Stop);
  }
}

TEST_F(PcxLoader, WindowWhosePixelBufferExceeds256MiBGivesNoBitmapAndNoBox) {
  Bytes file(128 + 16, 0);
  file[0] = 0x0A;
  file[3] = 8;
  file[4] = 0x00;  // Xmin -32768
  file[5] = 0x80;
  file[6] = 0x00;  // Ymin -32768
  file[7] = 0x80;
  file[8] = 0xFF;  // Xmax 32767
  file[9] = 0x7F;
  file[10] = 0xFF;  // Ymax 32767
  file[11] = 0x7F;
  file[65] = 1;
  file[66] = 0xFF;
  file[67] = 0x7F;
  const auto path = dir_.File("huge.pcx");
  WriteFile(path, file);
  RecordedBoxes boxes;
  LoadedImage image = ImgLibrary().Load(path);
  EXPECT_EQ(image.result, 2);
  EXPECT_EQ(image.bitmap, nullptr);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(PcxLoader, ReadOnlyPcxLoads) {
  const IndexedPicture picture = MakeIndexedPicture(9, 4, 16, 17);
  const auto path = dir_.File("readonly.pcx");
  WriteFile(path, MakePcx(picture, {.sixteenColour = true}));
  // The file can only be read, so the loader must open it for reading alone.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  LoadedImage image = ImgLibrary().Load(path);
  EXPECT_EQ(image.result, 2);
  ASSERT_NE(image.bitmap, nullptr);
  EXPECT_EQ(CompareRgb(BitmapRgb(*image.bitmap, 9, 4), PictureRgb(picture), 9), "");
}

}  // namespace
}  // namespace imagetest
