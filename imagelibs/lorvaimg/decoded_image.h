#pragma once

#include "platform/dib.h"

#include <cstdint>

namespace lorvaimg {

// What a decoder made of a file it took: the bitmap (null when none could be made),
// its palette (null for true-colour pictures) and the size the header announced.
struct DecodedImage {
  platform::DibPtr bitmap;
  platform::PalettePtr palette;
  bool sizeKnown = false;
  int32_t width = 0;
  int32_t height = 0;
};

// Colour entries as the bitmap record keeps them.
constexpr uint32_t OpaqueRgb(uint8_t red, uint8_t green, uint8_t blue) {
  return 0xFF000000u | (uint32_t{red} << 16) | (uint32_t{green} << 8) | uint32_t{blue};
}

}  // namespace lorvaimg
