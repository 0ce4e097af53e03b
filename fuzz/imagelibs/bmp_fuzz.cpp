/*
 * Decodes inputs as BMP when DeclaresSmallPicture accepts them and IsBmp recognises them, then
 * reads through the decoded bitmap.
 */
#include "base/byte_source.h"
#include "lorvaimg/bmp_decoder.h"
#include "touch_bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!DeclaresSmallPicture(data, size, 18, false)) return 0;
  lorvane::MemorySource source({data, size});
  if (!lorvaimg::IsBmp(source)) return 0;
  lorvaimg::DecodedImage image = lorvaimg::DecodeBmp(source);
  TouchBitmap(image.bitmap.get());
  return 0;
}
