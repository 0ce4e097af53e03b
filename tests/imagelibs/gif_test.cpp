/*
 * Checks the GIF loading library against ImageMagick and against the fixture pictures. Files made
 * by convert or by MakeGif are loaded through GifLibrary, turned back into top-first RGB with
 * BitmapRgb and compared with CompareRgb, and the padding outside the image is checked for index
 * 0. Each test gets a fresh TempDir from the GifLoader fixture, whose SetUp stops the test when
 * the library entry is not ready. Parameterised suites cover convert output, handmade layouts and
 * files with no picture. Single tests cover screen padding, the caller's palette, cut data, a code
 * beyond the table and file permissions.
 */
#include "fixtures.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace imagetest {
namespace {

// Fixture shared by every suite in this file; the assertion in SetUp ends the test before its body
// when the library could not be loaded from the build directory.
class GifLoader : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(GifLibrary().Ready()) << "liblorvagif.so not loaded from " LORVANE_BIN_DIR; }
  TempDir dir_;
};

// Bitmap rows are padded to a multiple of four pixels, so a 37-wide image gives 40 and a 101-wide
// one gives 104.
int RoundedToFour(int width) { return (width + 3) / 4 * 4; }

// Every column right of the image and every row above it holds colour index 0.
std::string OutsideTheImage(const LorvaneDib& dib, int imageWidth, int imageHeight) {
  for (int y = 0; y < dib.height; ++y) {
    const uint8_t* row = platform::DibRow(dib, y);
    for (int x = 0; x < dib.width; ++x) {
      // Bitmap rows count from the bottom and the image sits in the bottom-left corner, so rows at
      // y >= imageHeight are the screen rows above it; the first stray index found is named.
      if ((x >= imageWidth || y >= imageHeight) && row[x] != 0) {
        return "index " + std::to_string(row[x]) + " at x " + std::to_string(x) + " y " + std::to_string(y);
      }
    }
  }
  return "";
}

// The first image's blocks as the file holds them: the labels of the extensions
// before it and its descriptor flags.
struct GifLayout {
  std::vector<uint8_t> extensions;
  uint8_t imageFlags = 0;
};

GifLayout ReadLayout(const Bytes& b) {
  GifLayout layout;
  // The 13 bytes skipped are the GIF signature and the logical screen descriptor, whose flags are
  // byte 10; b.at throws when the file ends early, so a short file fails the test instead of
  // reading on.
  size_t i = 13;
  // When the global-table flag 0x80 is set, the table follows with 3 bytes for each of 2^(N+1)
  // entries, N being the low three flag bits; N = 7 gives 3 << 8 = 768 bytes.
  if (b.at(10) & 0x80) i += size_t{3} << ((b[10] & 7) + 1);
  // Each 0x21 starts an extension: its label byte, then sub-blocks that each begin with their
  // length, ended by a zero-length block.
  while (b.at(i) == 0x21) {
    layout.extensions.push_back(b.at(i + 1));
    i += 2;
    while (b.at(i) != 0) i += size_t{b[i]} + 1;
    ++i;
  }
  // i now points at the image descriptor's separator; the packed flags come after the left, top,
  // width and height fields, 9 bytes in, and 0x40 there is the interlace flag.
  layout.imageFlags = b.at(i + 9);
  return layout;
}

// One convert-made picture: the arguments passed to convert after the pattern, and the interlace
// flag and extension labels the resulting file is expected to hold.
struct ConvertedGifRow {
  const char* name;
  int width;
  int height;
  std::vector<std::string> args;
  bool interlaced;
  std::vector<uint8_t> extensions;
};

class GifFromConvert : public GifLoader, public testing::WithParamInterface<ConvertedGifRow> {};

// The layout checks come first so that each row describes the file convert really wrote; only then
// does the pixel comparison test what the row's name says.
TEST_P(GifFromConvert, DecodesEveryPixelAsImageMagickDoes) {
  const ConvertedGifRow& row = GetParam();
  const auto file = ConvertPattern(dir_, row.width, row.height, row.args, "picture.gif");
  const GifLayout layout = ReadLayout(ReadFile(file));
  ASSERT_EQ((layout.imageFlags & 0x40) != 0, row.interlaced);
  ASSERT_EQ(layout.extensions, row.extensions);

  LoadedImage image = GifLibrary().Load(file);
  EXPECT_EQ(image.result, 3);
  ASSERT_NE(image.bitmap, nullptr);
  // The bitmap is as wide as the screen rounded up to four pixels, while the RGB comparison and
  // the padding check use the image's own width.
  EXPECT_EQ(image.width, RoundedToFour(row.width));
  EXPECT_EQ(image.height, row.height);
  EXPECT_EQ(image.bitmap->width, image.width);
  EXPECT_EQ(image.bitmap->bitsPerPixel, 8);
  EXPECT_EQ(CompareRgb(BitmapRgb(*image.bitmap, row.width, row.height), ReferenceRgb(file), row.width), "");
  EXPECT_EQ(OutsideTheImage(*image.bitmap, row.width, row.height), "");
}

// Every convert file carries a graphic control extension (0xF9). The last row adds a negated
// second frame, a comment (0xFE) and a loop count in an application block (0xFF); ReadLayout sees
// only the blocks before the first image, and ReferenceRgb reads only frame 0.
INSTANTIATE_TEST_SUITE_P(
    Pictures, GifFromConvert,
    testing::Values(
        ConvertedGifRow{"Plain", 37, 23, {"-colors", "256"}, false, {0xF9}},
        ConvertedGifRow{"Interlaced", 37, 23, {"-colors", "256", "-interlace", "GIF"}, true, {0xF9}},
        ConvertedGifRow{"TwoColours", 101, 10, {"-colors", "2"}, false, {0xF9}},
        ConvertedGifRow{"LargeEnoughToClearTheTable", 300, 200, {"-colors", "256", "+dither"}, false, {0xF9}},
        ConvertedGifRow{"InterlacedThreeRows", 13, 3, {"-colors", "64", "-interlace", "GIF"}, true, {0xF9}},
        ConvertedGifRow{"ExtensionBlocksFirst", 37, 23,
                        {"(", "+clone", "-negate", ")", "-set", "comment", "made for tests", "-set", "delay",
                         "10", "-loop", "0", "-colors", "64"},
                        false, {0xF9, 0xFE, 0xFF}}),
    [](const testing::TestParamInfo<ConvertedGifRow>& p) { return std::string(p.param.name); });

// One handmade picture: its size, how many colours MakeIndexedPicture may use and the options
// given to MakeGif.
struct HandmadeGifRow {
  const char* name;
  int width;
  int height;
  int colours;
  GifOptions options;
};

class HandmadeGif : public GifLoader, public testing::WithParamInterface<HandmadeGifRow> {};

TEST_P(HandmadeGif, DecodesEveryPixelAsImageMagickDoes) {
  const HandmadeGifRow& row = GetParam();
  // The seed is fixed, so every run writes the same file.
  const IndexedPicture picture = MakeIndexedPicture(row.width, row.height, row.colours, 21);
  const auto file = dir_.File("handmade.gif");
  WriteFile(file, MakeGif(picture, row.options));
  // Without a clear code, the test means something only when the writer kept coding after the
  // table filled; more than 1000 such codes shows that the decoder ran for long in that state.
  if (!row.options.clearWhenFull) {
    ASSERT_GT(CodesAfterFullTable(), 1000u) << "the picture did not fill the table";
  }

  LoadedImage image = GifLibrary().Load(file);
  EXPECT_EQ(image.result, 3);
  ASSERT_NE(image.bitmap, nullptr);
  EXPECT_EQ(image.width, RoundedToFour(row.width));
  EXPECT_EQ(image.height, row.height);
  const Bytes decoded = BitmapRgb(*image.bitmap, row.width, row.height);
  // Two references: the indices the picture was built from, and ImageMagick's reading of the same
  // file.
  EXPECT_EQ(CompareRgb(decoded, PictureRgb(picture), row.width), "");
  EXPECT_EQ(CompareRgb(decoded, ReferenceRgb(file), row.width), "");
}

// minCodeSize follows the colour count where it is below 256 (5 for 32, 6 for 64, 4 for 16, 2 for
// 4). With 1 or 2 rows, some of the four interlace passes have no rows at all.
INSTANTIATE_TEST_SUITE_P(
    Layouts, HandmadeGif,
    testing::Values(
        HandmadeGifRow{"LocalTableOverGlobal", 37, 23, 256, {.localTable = true}},
        HandmadeGifRow{"LocalTableOnly", 37, 23, 32, {.globalTable = false, .localTable = true, .minCodeSize = 5}},
        HandmadeGifRow{"FullTableWithoutClearCode", 160, 120, 256, {.clearWhenFull = false}},
        HandmadeGifRow{"FullTableWithoutClearCodeInterlaced", 160, 121, 256,
                       {.interlaced = true, .clearWhenFull = false}},
        HandmadeGifRow{"ExtensionBlocksFirst", 37, 23, 64, {.extensionBlocks = true, .minCodeSize = 6}},
        HandmadeGifRow{"InterlacedTenRows", 16, 10, 16, {.interlaced = true, .minCodeSize = 4}},
        HandmadeGifRow{"InterlacedOneRow", 9, 1, 4, {.interlaced = true, .minCodeSize = 2}},
        HandmadeGifRow{"InterlacedTwoRows", 9, 2, 4, {.interlaced = true, .minCodeSize = 2}}),
    [](const testing::TestParamInfo<HandmadeGifRow>& p) { return std::string(p.param.name); });

// A 30 x 20 image on a 50 x 40 screen: the bitmap takes the screen's size, 50 rounded up to 52
// wide and 40 high.
TEST_F(GifLoader, ImageSmallerThanTheScreenStandsInTheBottomLeftCorner) {
  const IndexedPicture picture = MakeIndexedPicture(30, 20, 64, 23);
  const auto file = dir_.File("small.gif");
  WriteFile(file, MakeGif(picture, {.screenWidth = 50, .screenHeight = 40, .minCodeSize = 6}));

  LoadedImage image = GifLibrary().Load(file);
  EXPECT_EQ(image.result, 3);
  ASSERT_NE(image.bitmap, nullptr);
  EXPECT_EQ(image.width, 52);
  EXPECT_EQ(image.height, 40);
  // With height 20, BitmapRgb reads bitmap rows 19 down to 0, the bottom 20 rows, and only their
  // first 30 columns, which is where the image must sit.
  EXPECT_EQ(CompareRgb(BitmapRgb(*image.bitmap, 30, 20), PictureRgb(picture), 30), "");
  EXPECT_EQ(OutsideTheImage(*image.bitmap, 30, 20), "");
}

// Default options make the screen the image's size, 101 x 6; rounding to four adds three columns,
// which OutsideTheImage checks hold 0.
TEST_F(GifLoader, ScreenWidth101GivesABitmap104WideWithIndexZeroInTheExtraColumns) {
  const IndexedPicture picture = MakeIndexedPicture(101, 6, 256, 29);
  const auto file = dir_.File("wide.gif");
  WriteFile(file, MakeGif(picture, {}));
  LoadedImage image = GifLibrary().Load(file);
  EXPECT_EQ(image.result, 3);
  ASSERT_NE(image.bitmap, nullptr);
  EXPECT_EQ(image.width, 104);
  EXPECT_EQ(image.bitmap->width, 104);
  EXPECT_EQ(OutsideTheImage(*image.bitmap, 101, 6), "");
}

// LoadKeepingPalette hands in the caller's palette and reports the pointer the library left. Equal
// pointers mean the library kept that palette; LoadedImage then does not take it, and `mine` still
// owns and frees it.
TEST_F(GifLoader, PaletteArgumentKeepsWhatTheCallerPutInIt) {
  const IndexedPicture picture = MakeIndexedPicture(8, 8, 4, 31);
  const auto file = dir_.File("keep.gif");
  WriteFile(file, MakeGif(picture, {.minCodeSize = 2}));
  platform::PalettePtr mine(LorvaneCreatePalette(3));
  LorvanePalette* after = nullptr;
  LoadedImage image = GifLibrary().LoadKeepingPalette(file, mine.get(), &after);
  EXPECT_EQ(image.result, 3);
  EXPECT_EQ(after, mine.get());
}

TEST_F(GifLoader, DataThatEndsBeforeTheEndCodeShowsWhatWasDecoded) {
  const IndexedPicture picture = MakeIndexedPicture(40, 30, 256, 37);
  Bytes bytes = MakeGif(picture, {});
  // Keeping two thirds of the bytes drops the end of the file, trailer included.
  bytes.resize(bytes.size() * 2 / 3);
  const auto file = dir_.File("cut.gif");
  WriteFile(file, bytes);
  LoadedImage image = GifLibrary().Load(file);
  EXPECT_EQ(image.result, 3);
  ASSERT_NE(image.bitmap, nullptr);
  // The top image row (bitmap row 29) arrived; the bottom one did not.
  const Bytes decoded = BitmapRgb(*image.bitmap, 40, 30);
  const Bytes expected = PictureRgb(picture);
  // Only the first 40 pixels, the top image row, are compared with the picture; the later rows may
  // or may not have arrived.
  EXPECT_TRUE(std::equal(decoded.begin(), decoded.begin() + 40 * 3, expected.begin()));
  const uint8_t* bottom = platform::DibRow(*image.bitmap, 0);
  // Bitmap row 0 is the bottom image row, which the cut data never reached, so all 40 of its
  // indices stay 0.
  EXPECT_TRUE(std::all_of(bottom, bottom + 40, [](uint8_t v) { return v == 0; }));
}

TEST_F(GifLoader, CodeBeyondTheTableEndsDecodingWithoutFollowingUnmadeEntries) {
  // An image 1 pixel wide and 2 high with 2-bit pixels (3-bit codes): clear, the
  // pixel 1 (the top row), then code 7 while the next entry to be made is 6.
  Bytes bytes = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 2, 0, 0x81, 0, 0,
                 0, 0, 0, 255, 255, 255, 10, 20, 30, 40, 50, 60,
                 ',', 0, 0, 0, 0, 1, 0, 2, 0, 0, 2};
  // The three 3-bit codes are packed low bits first: 4 in bits 0-2, 1 in bits 3-5 and 7 in bits
  // 6-8. These nine bits fill two bytes, hence the sub-block length 2 pushed next.
  const uint32_t packed = 4u | (1u << 3) | (7u << 6);
  bytes.push_back(2);
  bytes.push_back(static_cast<uint8_t>(packed));
  bytes.push_back(static_cast<uint8_t>(packed >> 8));
  // A zero-length sub-block ends the image data, and ';' is the trailer.
  bytes.push_back(0);
  bytes.push_back(';');
  const auto file = dir_.File("beyond.gif");
  WriteFile(file, bytes);
  LoadedImage image = GifLibrary().Load(file);
  EXPECT_EQ(image.result, 3);
  ASSERT_NE(image.bitmap, nullptr);
  // Bitmap row 1 is the top image row, which holds the one pixel decoded before code 7; row 0, the
  // second image row, keeps index 0 because decoding stopped there.
  EXPECT_EQ(platform::DibRow(*image.bitmap, 1)[0], 1);
  EXPECT_EQ(platform::DibRow(*image.bitmap, 0)[0], 0);
  EXPECT_EQ(image.bitmap->colors[1], 0xFFFFFFFFu);
}

// A file that holds no decodable picture, with the name used for its test.
struct NoPictureRow {
  const char* name;
  Bytes content;
};

class GifWithoutPicture : public GifLoader, public testing::WithParamInterface<NoPictureRow> {};

// The loader must give result 0, hand back no bitmap and leave width and height at -1.
TEST_P(GifWithoutPicture, GivesResultZeroAndWritesNothing) {
  const auto file = dir_.File("nothing.gif");
  WriteFile(file, GetParam().content);
  LoadedImage image = GifLibrary().Load(file);
  EXPECT_EQ(image.result, 0);
  EXPECT_EQ(image.bitmap, nullptr);
  EXPECT_EQ(image.width, -1);
  EXPECT_EQ(image.height, -1);
}

// A 14-byte GIF: the signature, little-endian screen width and height, flags 0 (no global table),
// background index and aspect byte, then at once the ';' trailer.
Bytes Screen(uint16_t width, uint16_t height) {
  return {'G', 'I', 'F', '8', '9', 'a', static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
          static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8), 0, 0, 0, ';'};
}

// EmptyScreen has zero area, and ScreenOver256MiB asks for 65535 x 65535 pixels, about 4 GiB at
// one byte each. The others lack the signature, end early or hold no image descriptor.
INSTANTIATE_TEST_SUITE_P(
    Files, GifWithoutPicture,
    testing::Values(NoPictureRow{"EmptyScreen", Screen(0, 0)},
                    NoPictureRow{"ScreenOver256MiB", Screen(65535, 65535)},
                    NoPictureRow{"HeaderCutShort", Bytes{'G', 'I', 'F', '8', '9', 'a', 10, 0}},
                    NoPictureRow{"EmptyFile", Bytes{}},
                    // 57 bytes of something else whose bytes 6 to 9 read as a 12288 x 4864 screen.
                    NoPictureRow{"FileWithoutSignature",
                                 [] {
                                   Bytes b(57, 'x');
                                   b[6] = 0x00;
                                   b[7] = 0x30;
                                   b[8] = 0x00;
                                   b[9] = 0x13;
                                   return b;
                                 }()},
                    NoPictureRow{"SignatureButNoImage", Screen(40, 30)},
                    NoPictureRow{"ExtensionThenTrailer",
                                 [] {
                                   Bytes b = Screen(40, 30);
                                   // The trailer is removed so that the comment extension goes
                                   // before it; the extension carries one 2-byte sub-block and its
                                   // zero terminator.
                                   b.pop_back();
                                   b.insert(b.end(), {0x21, 0xFE, 2, 'h', 'i', 0, ';'});
                                   return b;
                                 }()}),
    [](const testing::TestParamInfo<NoPictureRow>& p) { return std::string(p.param.name); });

TEST_F(GifLoader, ReadOnlyGifLoads) {
  // The superuser may open any file for writing, so only others can see the difference.
  if (geteuid() == 0) GTEST_SKIP() << "running as root";
  const IndexedPicture picture = MakeIndexedPicture(12, 5, 16, 41);
  const auto file = dir_.File("readonly.gif");
  WriteFile(file, MakeGif(picture, {.minCodeSize = 4}));
  // Only the owner may read the file, so a loader that asked for write access could not open it.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  LoadedImage image = GifLibrary().Load(file);
  EXPECT_EQ(image.result, 3);
  ASSERT_NE(image.bitmap, nullptr);
  EXPECT_EQ(CompareRgb(BitmapRgb(*image.bitmap, 12, 5), PictureRgb(picture), 12), "");
}

// A path that does not exist gives the same result 0 and no bitmap as a file with no picture.
TEST_F(GifLoader, MissingFileGivesResultZero) {
  LoadedImage image = GifLibrary().Load(dir_.File("absent.gif"));
  EXPECT_EQ(image.result, 0);
  EXPECT_EQ(image.bitmap, nullptr);
}

}  // namespace
}  // namespace imagetest
