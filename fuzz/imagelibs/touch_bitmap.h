#pragma once

#include "base/little_endian.h"
#include "platform/dib.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Reads every byte of a bitmap handed out, so a buffer shorter than its record
// claims shows up under AddressSanitizer.
inline void TouchBitmap(const LorvaneDib* dib) {
  if (dib == nullptr) return;
  volatile uint8_t sink = 0;
  for (int32_t y = 0; y < dib->height; ++y) {
    const uint8_t* row = platform::DibRow(*dib, y);
    for (int32_t x = 0; x < dib->stride; ++x) sink = static_cast<uint8_t>(sink ^ row[x]);
  }
  (void)sink;
}

// Keeps the fuzzer on small pictures: a header that declares more than 262144
// pixels would spend each run filling a large bitmap. The size limit itself is
// covered by the tests.
inline bool DeclaresSmallPicture(const uint8_t* data, size_t size, size_t offset, bool sixteenBitFields) {
  if (size < offset + (sixteenBitFields ? 4 : 8)) return true;
  uint64_t w = 0;
  uint64_t h = 0;
  if (sixteenBitFields) {
    w = lorvane::Le16(data + offset);
    h = lorvane::Le16(data + offset + 2);
  } else {
    w = static_cast<uint64_t>(std::abs(static_cast<int64_t>(static_cast<int32_t>(lorvane::Le32(data + offset)))));
    h = static_cast<uint64_t>(std::abs(static_cast<int64_t>(static_cast<int32_t>(lorvane::Le32(data + offset + 4)))));
  }
  return w * h <= (uint64_t{1} << 18);
}
