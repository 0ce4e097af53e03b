/*
 * Loads every file in the test data's image/malformed directory in two ways: through both
 * libraries, and from memory through the BMP, PCX and GIF decoders directly. Any bitmap handed out
 * must pass Whole. No pixel values are compared; only result codes, whether a bitmap exists and
 * whether it is consistent are checked.
 */
#include "support.h"

#include "base/byte_source.h"
#include "lorvagif/gif_decoder.h"
#include "lorvaimg/bmp_decoder.h"
#include "lorvaimg/pcx_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace imagetest {
namespace {

namespace fs = std::filesystem;

// A bitmap handed out must be whole: its rows and stride agree with its size.
std::string Whole(const LorvaneDib& dib) {
  // Each check returns its own message, and the byte reads below only run once size, depth, stride
  // and pointer have passed.
  if (dib.width <= 0 || dib.height <= 0) return "empty size";
  if (dib.bitsPerPixel != 8 && dib.bitsPerPixel != 32) return "depth " + std::to_string(dib.bitsPerPixel);
  if (dib.stride % 4 != 0 || dib.stride < dib.width * (dib.bitsPerPixel / 8)) return "stride";
  if (dib.bits == nullptr) return "no pixels";
  // Touch every byte so AddressSanitizer sees a short buffer.
  unsigned sum = 0;
  for (int32_t y = 0; y < dib.height; ++y) {
    const uint8_t* row = platform::DibRow(dib, y);
    sum += static_cast<unsigned>(std::count(row, row + dib.stride, uint8_t{0x5A}));
  }
  return sum == ~0u ? "impossible" : "";
}

std::vector<fs::path> MalformedFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(LORVANE_TEST_DATA) / "image" / "malformed")) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // directory_iterator gives no fixed order; sorting makes failures name the files in the same
  // order on every run.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(MalformedImages, EveryKeptFileGivesAWholeBitmapOrNoneThroughBothLibraries) {
  ASSERT_TRUE(ImgLibrary().Ready());
  ASSERT_TRUE(GifLibrary().Ready());
  const std::vector<fs::path> files = MalformedFiles();
  // At least five files must be present, so an empty or misplaced directory fails the test.
  ASSERT_GE(files.size(), 5u);
  // Boxes the loads raise are recorded here and not checked.
  RecordedBoxes quiet;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    LoadedImage img = ImgLibrary().Load(file);
    EXPECT_TRUE(img.result == 0 || img.result == 1 || img.result == 2);
    if (img.bitmap) {
      EXPECT_EQ(Whole(*img.bitmap), "");
    }
    LoadedImage gif = GifLibrary().Load(file);
    // The GIF library must give 0 or 3, with a bitmap exactly when it gives 3.
    EXPECT_TRUE(gif.result == 0 || gif.result == 3);
    EXPECT_EQ(gif.result == 3, gif.bitmap != nullptr);
    if (gif.bitmap) {
      EXPECT_EQ(Whole(*gif.bitmap), "");
    }
  }
}

TEST(MalformedImages, EveryKeptFileDecodesFromMemoryWithEachDecoder) {
  for (const fs::path& file : MalformedFiles()) {
    SCOPED_TRACE(file.filename().string());
    const Bytes bytes = ReadFile(file);
    // One MemorySource over the file's bytes is given to each decoder in turn.
    lorvane::MemorySource source(bytes);
    lorvaimg::DecodedImage bmp = lorvaimg::DecodeBmp(source);
    if (bmp.bitmap) {
      EXPECT_EQ(Whole(*bmp.bitmap), "");
    }
    lorvaimg::PcxImage pcx = lorvaimg::DecodePcx(source);
    if (pcx.image.bitmap) {
      EXPECT_EQ(Whole(*pcx.image.bitmap), "");
    }
    lorvagif::GifPicture gif = lorvagif::DecodeGif(source);
    if (gif.bitmap) {
      EXPECT_EQ(Whole(*gif.bitmap), "");
    }
  }
}

}  // namespace
}  // namespace imagetest
