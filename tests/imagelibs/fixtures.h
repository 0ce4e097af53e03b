#pragma once

// Builders for picture files that convert does not write: 4-bit run-length BMPs,
// BMPs with a gap before the bits, 16-colour planar PCX files, and GIF files with
// a local colour table, extension blocks, a table filled to 4096 entries without a
// clear code, or an image smaller than its screen. ImageMagick reads them back as
// the reference.

#include "support.h"

#include <array>
#include <cstdint>
#include <vector>

namespace imagetest {

// Colour indices of a picture, top row first.
struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  std::vector<std::array<uint8_t, 3>> colours;  // red, green, blue
  [[nodiscard]] uint8_t At(int x, int y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

// A picture whose indices vary in runs and in noise, using `colourCount` colours.
[[nodiscard]] IndexedPicture MakeIndexedPicture(int width, int height, int colourCount,
                                                unsigned seed);

// The picture's own RGB, top row first, as ReferenceRgb gives it.
[[nodiscard]] Bytes PictureRgb(const IndexedPicture& picture);

struct BmpOptions {
  int bitsPerPixel = 8;                // 1, 4 or 8
  uint32_t compression = 0;            // 0 none, 2 RLE4 (bitsPerPixel 4)
  size_t gapAfterTable = 0;            // bytes between the colour table and the bits
  bool offsetPointsAtBits = true;      // false: the file header's offset of the bits is 0
  size_t truncateBitsTo = SIZE_MAX;    // keep only this many bytes of pixel data
  bool topDown = false;                // rows stored top first, with a negative height
};
[[nodiscard]] Bytes MakeBmp(const IndexedPicture& picture, const BmpOptions& options);

struct PcxOptions {
  bool sixteenColour = true;      // 1 bit x 4 planes; false: 8 bits x 1 plane
  int bytesPerPlane = 0;          // 0: the usual even count
  bool runsAcrossLines = false;   // code the whole picture as one stream
  bool withVgaPalette = true;     // 256 colours only
};
[[nodiscard]] Bytes MakePcx(const IndexedPicture& picture, const PcxOptions& options);

struct GifOptions {
  int screenWidth = 0;   // 0: the image's width
  int screenHeight = 0;  // 0: the image's height
  bool globalTable = true;
  bool localTable = false;             // the image gets its own table (global one then differs)
  bool interlaced = false;
  bool extensionBlocks = false;        // graphic control, comment and application blocks first
  bool clearWhenFull = true;           // false: keep coding with 12 bits once 4096 entries exist
  int minCodeSize = 8;
};
[[nodiscard]] Bytes MakeGif(const IndexedPicture& picture, const GifOptions& options);

// How many codes the GIF writer coded after its table was full, for the last MakeGif.
[[nodiscard]] size_t CodesAfterFullTable();

}  // namespace imagetest
