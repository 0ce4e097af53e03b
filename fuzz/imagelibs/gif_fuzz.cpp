#include "base/byte_source.h"
#include "lorvagif/gif_decoder.h"
#include "touch_bitmap.h"

// Decodes any input that DeclaresSmallPicture accepts as GIF, with no signature check first, and
// reads through the resulting bitmap.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!DeclaresSmallPicture(data, size, 6, true)) return 0;
  lorvane::MemorySource source({data, size});
  lorvagif::GifPicture picture = lorvagif::DecodeGif(source);
  TouchBitmap(picture.bitmap.get());
  return 0;
}
