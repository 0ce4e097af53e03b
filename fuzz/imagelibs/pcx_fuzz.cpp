#include "base/byte_source.h"
#include "base/little_endian.h"
#include "lorvaimg/pcx_decoder.h"
#include "touch_bitmap.h"

// Decodes inputs as PCX, skipping those whose header window covers more than 2^18 pixels, and
// reads through the decoded bitmap.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The window Xmin, Ymin, Xmax, Ymax at offset 4, signed 16-bit.
  if (size >= 12) {
    auto s16 = [&](size_t at) { return int64_t{lorvane::LeS16(data + at)}; };
    const int64_t w = s16(8) - s16(4) + 1;
    const int64_t h = s16(10) - s16(6) + 1;
    // For example, a window from 0,0 to 1023,511 is 1024 by 512, or 524288 pixels, so the input is
    // skipped.
    if (w > 0 && h > 0 && w * h > (int64_t{1} << 18)) return 0;
  }
  lorvane::MemorySource source({data, size});
  if (!lorvaimg::IsPcx(source)) return 0;
  lorvaimg::PcxImage pcx = lorvaimg::DecodePcx(source);
  TouchBitmap(pcx.image.bitmap.get());
  return 0;
}
