/*
 * Creates and frees bitmaps and palettes behind a C interface, each Create paired with its Free.
 * Sizes are checked before anything is allocated, rows are padded to a multiple of four bytes, and
 * every pixel, colour table entry and palette entry starts as opaque black.
 */
#include "platform/dib.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// Bytes of one row rounded up to 4, or 0 when the width is out of reach.
uint64_t StrideFor(int32_t width, int32_t bitsPerPixel) {
  // Width 3 at 8 bits gives 24 bits, which rounds up to 32, so the row is 4 bytes; at 32 bits it
  // gives 96 bits and 12 bytes.
  const uint64_t bits = static_cast<uint64_t>(width) * static_cast<uint64_t>(bitsPerPixel);
  return ((bits + 31) / 32) * 4;
}

}  // namespace

extern "C" {

LorvaneDib* LorvaneCreateDib(int32_t width, int32_t height, int32_t bitsPerPixel) {
  if (width <= 0 || height <= 0) return nullptr;
  if (bitsPerPixel != 8 && bitsPerPixel != 32) return nullptr;
  // Both factors are below 2^31 and 2^34, so the products fit 64 bits.
  const uint64_t stride = StrideFor(width, bitsPerPixel);
  if (stride > LORVANE_DIB_MAX_BYTES) return nullptr;
  const uint64_t total = stride * static_cast<uint64_t>(height);
  if (total > LORVANE_DIB_MAX_BYTES) return nullptr;

  auto* dib = new (std::nothrow) LorvaneDib{};
  if (dib == nullptr) return nullptr;
  // Zeroed memory leaves every 8-bit pixel at index 0, which the colour table below makes opaque
  // black.
  dib->bits = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(total), 1));
  if (dib->bits == nullptr) {
    delete dib;
    return nullptr;
  }
  dib->width = width;
  dib->height = height;
  dib->bitsPerPixel = bitsPerPixel;
  dib->stride = static_cast<int32_t>(stride);
  if (bitsPerPixel == 8) {
    dib->colorCount = 256;
    for (uint32_t& c : dib->colors) c = kOpaqueBlack;
  } else {
    dib->colorCount = 0;
    auto* pixels = reinterpret_cast<uint32_t*>(dib->bits);
    // The stride is a multiple of four, so the buffer holds a whole number of 32-bit pixels.
    const size_t count = static_cast<size_t>(total / 4);
    for (size_t i = 0; i < count; ++i) pixels[i] = kOpaqueBlack;
  }
  return dib;
}

void LorvaneFreeDib(LorvaneDib* dib) {
  if (dib == nullptr) return;
  std::free(dib->bits);
  delete dib;
}

LorvanePalette* LorvaneCreatePalette(int32_t count) {
  if (count < 1 || count > 256) return nullptr;
  auto* palette = new (std::nothrow) LorvanePalette{};
  if (palette == nullptr) return nullptr;
  palette->count = count;
  for (uint32_t& e : palette->entries) e = kOpaqueBlack;
  return palette;
}

void LorvaneFreePalette(LorvanePalette* palette) { delete palette; }

}  // extern "C"
