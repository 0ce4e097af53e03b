#pragma once

#include "base/byte_source.h"
#include "lorvaimg/decoded_image.h"

#include <cstdint>
#include <string>

namespace lorvaimg {

// A PCX file: at least the 70 header bytes that are read, the first one 0x0A.
[[nodiscard]] bool IsPcx(lorvane::ByteSource& file);

enum class PcxLayout {
  SixteenColour,       // 1 bit per pixel in each of 4 planes, colours from the header
  TwoFiftySixColour,   // 8 bits per pixel in 1 plane, colours from the trailing VGA block
  Other,               // any other bit and plane combination: not decoded
};

struct PcxImage {
  PcxLayout layout = PcxLayout::Other;
  uint8_t bitsPerPixel = 0;  // per plane, from the header
  uint8_t planes = 0;
  DecodedImage image;
};

// What a PCX of a layout this library does not decode is called: "24-bit PCX images"
// (8 bits in 3 planes), "32-bit PCX images" (8 in 4), otherwise by its bits and planes.
[[nodiscard]] std::string UnsupportedPcxKind(uint8_t bitsPerPixel, uint8_t planes);

// Decodes a 16- or 256-colour picture into an 8-bit bitmap with a palette of 16 or
// 256 entries. Run-length data that ends early leaves the rest of the picture at
// colour index 0; a 256-colour file without its palette block gets black entries.
[[nodiscard]] PcxImage DecodePcx(lorvane::ByteSource& file);

}  // namespace lorvaimg
