#include "lorvaimg/bmp_decoder.h"

#include "base/little_endian.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

// Layout after the published Windows BMP format: a 14-byte file header
// ("BM", size, reserved, offset of the bits) and an info header from offset 14
// whose first 40 bytes are the same in every Windows version of it.

namespace lorvaimg {
namespace {

using lorvane::ByteSource;
using FileOffset = lorvane::ByteOffset;
using lorvane::Le16;
using lorvane::Le32;
using lorvane::SequentialReader;

constexpr FileOffset kInfoOffset = 14;
constexpr size_t kBaseInfoSize = 40;

enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

int32_t I32(const uint8_t* p) { return static_cast<int32_t>(Le32(p)); }

bool IsWindowsInfoSize(uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

struct Header {
  uint32_t bitsOffset = 0;
  uint32_t infoSize = 0;
  int32_t width = 0;
  int32_t height = 0;  // negative: rows stored top-down
  uint16_t bitsPerPixel = 0;
  uint32_t compression = 0;
  uint32_t colorsUsed = 0;
};

// One channel of a bit-field pixel, widened to 8 bits by repeating its bits
// (5 bits abcde give abcdeabc), so full intensity stays full and steps stay even.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  static Channel From(uint32_t mask) {
    Channel c;
    c.mask = mask;
    if (mask == 0) return c;
    c.shift = std::countr_zero(mask);
    c.bits = std::bit_width(mask >> c.shift);
    return c;
  }
  uint8_t Take(uint32_t pixel) const {
    if (bits == 0) return 0;
    const uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
    uint32_t wide = 0;
    int filled = 0;
    while (filled < 8) {
      wide = (wide << bits) | v;
      filled += bits;
    }
    return static_cast<uint8_t>(wide >> (filled - 8));
  }
};

struct Masks {
  Channel red, green, blue;
};

// Which bit depth and compression pairs are pictures we can make.
bool IsSupported(const Header& h) {
  switch (h.compression) {
    case kRgb:
      return h.bitsPerPixel == 1 || h.bitsPerPixel == 4 || h.bitsPerPixel == 8 ||
             h.bitsPerPixel == 16 || h.bitsPerPixel == 24 || h.bitsPerPixel == 32;
    case kRle8: return h.bitsPerPixel == 8 && h.height > 0;
    case kRle4: return h.bitsPerPixel == 4 && h.height > 0;
    case kBitFields: return h.bitsPerPixel == 16 || h.bitsPerPixel == 32;
    default: return false;
  }
}

// Where the colour table (or the masks) end, which is where the bits follow when
// the file header's offset cannot be trusted.
struct TableInfo {
  FileOffset tableOffset = 0;
  uint32_t entries = 0;
  FileOffset end = 0;
};

TableInfo LocateTable(const Header& h) {
  TableInfo t;
  FileOffset afterInfo = kInfoOffset + h.infoSize;
  // A 40-byte header keeps its three masks after it; larger ones hold them inside.
  if (h.compression == kBitFields && h.infoSize == kBaseInfoSize) afterInfo += 12;
  t.tableOffset = afterInfo;
  if (h.bitsPerPixel <= 8) {
    const uint32_t full = 1u << h.bitsPerPixel;
    t.entries = (h.colorsUsed > 0 && h.colorsUsed < full) ? h.colorsUsed : full;
  }
  t.end = afterInfo + FileOffset{t.entries} * 4;
  return t;
}

void PutIndexedRow(const uint8_t* src, size_t available, int bitsPerPixel, uint8_t* dst,
                   int32_t width) {
  const size_t pixelsThere = std::min<uint64_t>(
      static_cast<uint64_t>(width), uint64_t{available} * 8 / static_cast<unsigned>(bitsPerPixel));
  switch (bitsPerPixel) {
    case 8: std::memcpy(dst, src, pixelsThere); break;
    case 4:
      for (size_t x = 0; x < pixelsThere; ++x) {
        const uint8_t b = src[x / 2];
        dst[x] = (x & 1) ? (b & 0x0F) : (b >> 4);
      }
      break;
    case 1:
      for (size_t x = 0; x < pixelsThere; ++x) dst[x] = (src[x / 8] >> (7 - (x & 7))) & 1;
      break;
    default: break;
  }
}

void PutTrueColourRow(const uint8_t* src, size_t available, int bitsPerPixel, const Masks& masks,
                      uint8_t* dstBytes, int32_t width) {
  auto* dst = reinterpret_cast<uint32_t*>(dstBytes);
  const size_t bytesPerPixel = static_cast<size_t>(bitsPerPixel) / 8;
  const size_t pixelsThere = std::min<size_t>(static_cast<size_t>(width), available / bytesPerPixel);
  for (size_t x = 0; x < pixelsThere; ++x) {
    const uint8_t* p = src + x * bytesPerPixel;
    if (bitsPerPixel == 24) {
      dst[x] = OpaqueRgb(p[2], p[1], p[0]);
      continue;
    }
    const uint32_t v = bitsPerPixel == 16 ? Le16(p) : Le32(p);
    dst[x] = OpaqueRgb(masks.red.Take(v), masks.green.Take(v), masks.blue.Take(v));
  }
}

void DecodeUncompressed(ByteSource& file, FileOffset start, const Header& h, const Masks& masks,
                        LorvaneDib& dib) {
  const uint64_t rowBits = uint64_t{h.bitsPerPixel} * static_cast<uint64_t>(h.width);
  const uint64_t fileStride = (rowBits + 31) / 32 * 4;
  // The bitmap was made, so a file row is no larger than the 256 MiB budget allows.
  std::vector<uint8_t> row(static_cast<size_t>(fileStride));
  SequentialReader reader(file, start);
  const bool topDown = h.height < 0;
  for (int32_t i = 0; i < dib.height; ++i) {
    const size_t got = reader.Read(row.data(), row.size());
    const int32_t y = topDown ? dib.height - 1 - i : i;
    uint8_t* dst = platform::DibRow(dib, y);
    if (h.bitsPerPixel <= 8) {
      PutIndexedRow(row.data(), got, h.bitsPerPixel, dst, dib.width);
    } else {
      PutTrueColourRow(row.data(), got, h.bitsPerPixel, masks, dst, dib.width);
    }
    if (got < row.size()) return;  // cut short: the rest stays blank
  }
}

// RLE8 and RLE4 as the published layout defines them: pairs of (count, value),
// or an escape 0 followed by 0 (end of line), 1 (end of bitmap), 2 (move by dx, dy)
// or n >= 3 (n literal pixels, padded to a 16-bit boundary). Rows run bottom-up.
void DecodeRunLength(ByteSource& file, FileOffset start, const Header& h, LorvaneDib& dib) {
  SequentialReader reader(file, start);
  const bool four = h.bitsPerPixel == 4;
  int64_t x = 0;
  int64_t y = 0;
  auto put = [&](uint8_t index) {
    if (x < dib.width && y < dib.height) platform::DibRow(dib, static_cast<int32_t>(y))[x] = index;
    ++x;
  };
  uint8_t count = 0;
  uint8_t value = 0;
  while (y < dib.height && reader.ReadByte(count) && reader.ReadByte(value)) {
    if (count > 0) {
      for (unsigned i = 0; i < count; ++i) {
        put(four ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value);
      }
      continue;
    }
    switch (value) {
      case 0:
        x = 0;
        ++y;
        break;
      case 1: return;
      case 2: {
        uint8_t dx = 0;
        uint8_t dy = 0;
        if (!reader.ReadByte(dx) || !reader.ReadByte(dy)) return;
        x += dx;
        y += dy;
        break;
      }
      default: {
        const unsigned pixels = value;
        const unsigned bytes = four ? (pixels + 1) / 2 : pixels;
        uint8_t b = 0;
        for (unsigned i = 0; i < pixels; ++i) {
          if (!four || (i & 1) == 0) {
            if (!reader.ReadByte(b)) return;
          }
          put(four ? ((i & 1) ? (b & 0x0F) : (b >> 4)) : b);
        }
        if (bytes & 1) {
          uint8_t pad = 0;
          if (!reader.ReadByte(pad)) return;
        }
        break;
      }
    }
  }
}

}  // namespace

bool IsBmp(ByteSource& file) {
  std::array<uint8_t, 4> size{};
  return file.ReadExactAt(kInfoOffset, size) && IsWindowsInfoSize(Le32(size.data()));
}

DecodedImage DecodeBmp(ByteSource& file) {
  DecodedImage result;
  std::array<uint8_t, kInfoOffset + kBaseInfoSize> raw{};
  if (!file.ReadExactAt(0, raw)) return result;
  const uint8_t* info = raw.data() + kInfoOffset;
  Header h;
  h.bitsOffset = Le32(raw.data() + 10);
  h.infoSize = Le32(info);
  h.width = I32(info + 4);
  h.height = I32(info + 8);
  h.bitsPerPixel = Le16(info + 14);
  h.compression = Le32(info + 16);
  h.colorsUsed = Le32(info + 32);
  if (!IsWindowsInfoSize(h.infoSize)) return result;
  if (h.height == std::numeric_limits<int32_t>::min()) return result;

  result.sizeKnown = true;
  result.width = h.width;
  result.height = h.height < 0 ? -h.height : h.height;
  if (h.width <= 0 || h.height == 0 || !IsSupported(h)) return result;

  const TableInfo table = LocateTable(h);
  Masks masks;
  if (h.compression == kBitFields) {
    std::array<uint8_t, 12> m{};
    if (!file.ReadExactAt(kInfoOffset + kBaseInfoSize, m)) return result;
    masks = {Channel::From(Le32(m.data())), Channel::From(Le32(m.data() + 4)),
             Channel::From(Le32(m.data() + 8))};
  } else if (h.bitsPerPixel == 16) {
    masks = {Channel::From(0x7C00), Channel::From(0x03E0), Channel::From(0x001F)};
  } else if (h.bitsPerPixel == 32) {
    masks = {Channel::From(0x00FF0000), Channel::From(0x0000FF00), Channel::From(0x000000FF)};
  }

  std::vector<uint8_t> colours(size_t{table.entries} * 4);
  if (!colours.empty() && !file.ReadExactAt(table.tableOffset, colours)) {
    return result;
  }

  platform::DibPtr dib(LorvaneCreateDib(result.width, result.height, h.bitsPerPixel <= 8 ? 8 : 32));
  if (!dib) return result;
  if (table.entries > 0) {
    platform::PalettePtr palette(LorvaneCreatePalette(static_cast<int32_t>(table.entries)));
    if (!palette) return result;
    for (uint32_t i = 0; i < table.entries; ++i) {
      const uint8_t* e = colours.data() + size_t{i} * 4;  // blue, green, red, reserved
      palette->entries[i] = dib->colors[i] = OpaqueRgb(e[2], e[1], e[0]);
    }
    result.palette = std::move(palette);
  }

  // Many writers leave a gap after the colour table; the file header's offset of the
  // bits finds the data then. An offset that points into the headers or past the end
  // is not believed.
  FileOffset start = table.end;
  if (h.bitsOffset >= table.end && h.bitsOffset < file.Size()) start = h.bitsOffset;

  if (h.compression == kRle8 || h.compression == kRle4) {
    DecodeRunLength(file, start, h, *dib);
  } else {
    DecodeUncompressed(file, start, h, masks, *dib);
  }
  result.bitmap = std::move(dib);
  return result;
}

}  // namespace lorvaimg
