// liblorvaimg.so: the one entry point the viewer takes from this library.

#include "lorvaimg/bmp_decoder.h"
#include "lorvaimg/pcx_decoder.h"
#include "platform/dib.h"
#include "platform/ui.h"

#include <string>

namespace {

enum LoadResult : int16_t {
  kNeither = LORVANE_IMAGE_NONE,
  kBmp = LORVANE_IMAGE_BMP,
  kPcx = LORVANE_IMAGE_PCX,
};

void HandOut(lorvaimg::DecodedImage& image, LorvaneDib** bitmap, LorvanePalette** palette,
             int32_t* width, int32_t* height) {
  if (image.sizeKnown) {
    if (width != nullptr) *width = image.width;
    if (height != nullptr) *height = image.height;
  }
  if (bitmap != nullptr) *bitmap = image.bitmap.release();
  if (palette != nullptr) *palette = image.palette.release();
}

}  // namespace

// Result 1 for a file taken as BMP, 2 for PCX, 0 for neither. The result says what
// the file was taken for: with 1 or 2 the bitmap is null when none could be made.
// The caller owns the bitmap and the palette (LorvaneFreeDib, LorvaneFreePalette).
extern "C" __attribute__((visibility("default"))) int16_t LOADGRAPHICSIMAGE(
    const char* fileName, LorvaneDib** bitmap, LorvanePalette** palette, int32_t* width,
    int32_t* height) {
  if (bitmap != nullptr) *bitmap = nullptr;
  if (palette != nullptr) *palette = nullptr;
  auto file = lorvane::FileSource::Open(fileName, lorvane::FileReads::Direct);
  if (!file) return kNeither;

  if (lorvaimg::IsBmp(*file)) {
    lorvaimg::DecodedImage image = lorvaimg::DecodeBmp(*file);
    HandOut(image, bitmap, palette, width, height);
    return kBmp;
  }
  if (lorvaimg::IsPcx(*file)) {
    lorvaimg::PcxImage pcx = lorvaimg::DecodePcx(*file);
    if (pcx.layout == lorvaimg::PcxLayout::Other) {
      // The one box the user sees about this file: which file, and what it cannot show.
      platform::ErrorBox(std::string(fileName) + ": " + lorvaimg::UnsupportedPcxKind(pcx.bitsPerPixel, pcx.planes) +
                         " are not supported");
    }
    // The size handed out is that of the bitmap made; without one it is not written.
    if (!pcx.image.bitmap) pcx.image.sizeKnown = false;
    HandOut(pcx.image, bitmap, palette, width, height);
    return kPcx;
  }
  return kNeither;
}
