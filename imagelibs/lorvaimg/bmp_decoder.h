#pragma once

#include "base/byte_source.h"
#include "lorvaimg/decoded_image.h"

namespace lorvaimg {

// A Windows BMP: the info header at offset 14 declares one of the Windows header
// sizes (40, 52, 56, 108 or 124). OS/2 files (size 12) are not taken.
[[nodiscard]] bool IsBmp(lorvane::ByteSource& file);

// Decodes 1-, 4- and 8-bit colour-indexed pictures (uncompressed, RLE8, RLE4) into
// an 8-bit bitmap with the file's colour table and a palette of the same entries,
// and 16-, 24- and 32-bit ones (uncompressed or with bit fields) into a 32-bit
// bitmap without a palette. Pixel data that is cut short leaves the rest of the
// picture at colour index 0 (black for true colour).
[[nodiscard]] DecodedImage DecodeBmp(lorvane::ByteSource& file);

}  // namespace lorvaimg
