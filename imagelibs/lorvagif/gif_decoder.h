#pragma once

#include "base/byte_source.h"
#include "platform/dib.h"

#include <cstdint>

namespace lorvagif {

// The first image of a GIF file as an 8-bit bitmap as wide as the logical screen
// rounded up to a multiple of 4 and as high as the screen. The image stands in
// the bottom-left corner (its left and top positions are not used); everything
// else, the extra columns included, is colour index 0. The bitmap's colours come
// from the local colour table when the image has one, else from the global one.
// Extension blocks before the image descriptor are skipped.
struct GifPicture {
  platform::DibPtr bitmap;  // null when the screen is empty or too large
  int32_t width = 0;        // the bitmap's width (the rounded row length)
  int32_t height = 0;       // the screen height
};

[[nodiscard]] GifPicture DecodeGif(lorvane::ByteSource& file);

}  // namespace lorvagif
