#pragma once

// Device-independent bitmaps and palettes as the image libraries hand them to the
// viewer. The records cross a shared-library boundary, so their layout is a fixed
// C ABI: plain fixed-width fields, allocated and freed only by the functions below
// (both sides link the platform library, so one allocator owns every record).
//
// Pixels: rows run bottom-up (row 0 is the bottom line of the picture), each row
// `stride` bytes, `stride` a multiple of 4 and at least width * bitsPerPixel / 8.
//   bitsPerPixel 8:  one colour index per pixel; `colors` holds all 256 entries
//                    (those past the file's own table are opaque black), so every
//                    byte value is a valid index. Fits QImage::Format_Indexed8.
//   bitsPerPixel 32: one 32-bit value 0xFFRRGGBB per pixel in host byte order
//                    (bytes B, G, R, 0xFF on little-endian). Fits QImage::Format_RGB32.
// Colour entries are 0xFFRRGGBB values, the same as Qt's QRgb.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { LORVANE_DIB_MAX_BYTES = 256 * 1024 * 1024 };

typedef struct LorvaneDib {
  int32_t width;         // pixels, > 0
  int32_t height;        // pixels, > 0
  int32_t bitsPerPixel;  // 8 or 32
  int32_t stride;        // bytes per row, a multiple of 4
  int32_t colorCount;    // 256 for 8 bits per pixel, 0 for 32
  uint32_t colors[256];  // 0xFFRRGGBB
  uint8_t* bits;         // height * stride bytes, bottom row first
} LorvaneDib;

typedef struct LorvanePalette {
  int32_t count;          // 1..256 entries taken from the file
  uint32_t entries[256];  // 0xFFRRGGBB; entries past `count` are opaque black
} LorvanePalette;

// Returns a zero-filled 8-bit bitmap (all indices 0, colours opaque black) or an
// opaque black 32-bit one; NULL for a size that is not positive, a depth other
// than 8 or 32, a pixel buffer above LORVANE_DIB_MAX_BYTES, or no memory.
LorvaneDib* LorvaneCreateDib(int32_t width, int32_t height, int32_t bitsPerPixel);
void LorvaneFreeDib(LorvaneDib* dib);

// Returns a palette of `count` opaque black entries, NULL unless 1 <= count <= 256.
LorvanePalette* LorvaneCreatePalette(int32_t count);
void LorvaneFreePalette(LorvanePalette* palette);

// Results of the entry points: what the file was taken for. With BMP or PCX the
// bitmap may still be NULL (a picture that could not be made); with GIF a result
// other than LORVANE_IMAGE_NONE always comes with a bitmap.
enum {
  LORVANE_IMAGE_NONE = 0,
  LORVANE_IMAGE_BMP = 1,
  LORVANE_IMAGE_PCX = 2,
  LORVANE_IMAGE_GIF = 3
};

// The entry point both image libraries export (LOADGRAPHICSIMAGE, LOADGIFIMAGE):
// file name, then by reference the bitmap, the palette, the width and the height.
// The caller owns what it gets back and frees it with the functions above.
typedef int16_t (*LorvaneLoadImageEntry)(const char* fileName, LorvaneDib** bitmap,
                                          LorvanePalette** palette, int32_t* width,
                                          int32_t* height);

#ifdef __cplusplus
}  // extern "C"

#include <memory>

namespace platform {

struct DibDeleter {
  void operator()(LorvaneDib* dib) const { LorvaneFreeDib(dib); }
};
struct PaletteDeleter {
  void operator()(LorvanePalette* palette) const { LorvaneFreePalette(palette); }
};
using DibPtr = std::unique_ptr<LorvaneDib, DibDeleter>;
using PalettePtr = std::unique_ptr<LorvanePalette, PaletteDeleter>;

// Row y counted from the bottom; the caller keeps 0 <= y < height.
inline uint8_t* DibRow(LorvaneDib& dib, int32_t y) {
  return dib.bits + static_cast<size_t>(y) * static_cast<size_t>(dib.stride);
}
inline const uint8_t* DibRow(const LorvaneDib& dib, int32_t y) {
  return dib.bits + static_cast<size_t>(y) * static_cast<size_t>(dib.stride);
}

}  // namespace platform
#endif
