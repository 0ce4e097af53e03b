#include "lorvaimg/pcx_decoder.h"

#include "base/little_endian.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

// Layout after the published PCX format: a 128-byte header (manufacturer 0x0A,
// bits per pixel per plane at 3, the window Xmin, Ymin, Xmax, Ymax at 4..11, a
// 16-colour palette at 16, the number of planes at 65, bytes per plane line at 66),
// run-length coded scan lines from offset 128, each holding every plane in turn,
// and for 256 colours a trailing block of 0x0C and 768 red, green, blue bytes.

namespace lorvaimg {
namespace {

using lorvane::ByteSource;
using FileOffset = lorvane::ByteOffset;
using lorvane::LeS16;
using lorvane::SequentialReader;

constexpr size_t kHeaderBytes = 70;
constexpr FileOffset kDataOffset = 128;
constexpr FileOffset kVgaBlockSize = 769;
constexpr uint8_t kVgaMarker = 0x0C;


// The run-length stream, continued from one scan line into the next: a run that
// crosses the end of a line carries on into the following one, as encoders that
// code the picture as one stream produce.
class RunLengthStream {
 public:
  explicit RunLengthStream(ByteSource& file) : reader_(file, kDataOffset) {}

  // Fills `line`; returns how many bytes were decoded before the data ended.
  size_t Decode(std::vector<uint8_t>& line) {
    size_t filled = 0;
    while (filled < line.size()) {
      if (pending_ == 0) {
        uint8_t b = 0;
        if (!reader_.ReadByte(b)) break;
        if (b >= 0xC0) {
          pending_ = b - 0xC0u;
          if (!reader_.ReadByte(value_)) {
            pending_ = 0;
            break;
          }
          continue;  // a count of zero writes nothing
        }
        value_ = b;
        pending_ = 1;
      }
      const size_t n = std::min<size_t>(pending_, line.size() - filled);
      std::memset(line.data() + filled, value_, n);
      filled += n;
      pending_ -= static_cast<unsigned>(n);
    }
    return filled;
  }

 private:
  SequentialReader reader_;
  unsigned pending_ = 0;
  uint8_t value_ = 0;
};

PcxLayout LayoutOf(uint8_t bitsPerPixel, uint8_t planes) {
  if (bitsPerPixel == 8 && planes == 1) return PcxLayout::TwoFiftySixColour;
  if (bitsPerPixel == 1 && planes == 4) return PcxLayout::SixteenColour;
  return PcxLayout::Other;
}

// The trailing VGA palette, when the file ends in one.
bool ReadVgaPalette(ByteSource& file, std::array<uint8_t, 768>& rgb) {
  if (file.Size() < kVgaBlockSize) return false;
  const FileOffset at = file.Size() - kVgaBlockSize;
  uint8_t marker = 0;
  return file.ReadExactAt(at, std::span<uint8_t>(&marker, 1)) && marker == kVgaMarker &&
         file.ReadExactAt(at + 1, rgb);
}

// Four planes of one bit per pixel: plane p gives bit p of the colour index.
void MergePlanes(const uint8_t* line, size_t bytesPerPlane, uint8_t* dst, int32_t width) {
  const size_t pixels = std::min<size_t>(static_cast<size_t>(width), bytesPerPlane * 8);
  for (size_t x = 0; x < pixels; ++x) {
    const size_t byte = x / 8;
    const unsigned bit = 7 - (x & 7);
    uint8_t index = 0;
    for (unsigned p = 0; p < 4; ++p) {
      index |= static_cast<uint8_t>(((line[p * bytesPerPlane + byte] >> bit) & 1) << p);
    }
    dst[x] = index;
  }
}

}  // namespace

std::string UnsupportedPcxKind(uint8_t bitsPerPixel, uint8_t planes) {
  if (bitsPerPixel == 8 && (planes == 3 || planes == 4)) return std::to_string(8 * planes) + "-bit PCX images";
  return "PCX images of " + std::to_string(bitsPerPixel) + (bitsPerPixel == 1 ? " bit" : " bits") +
         " per pixel in " + std::to_string(planes) + (planes == 1 ? " plane" : " planes");
}

bool IsPcx(ByteSource& file) {
  std::array<uint8_t, kHeaderBytes> header{};
  return file.ReadExactAt(0, header) && header[0] == 0x0A;
}

PcxImage DecodePcx(ByteSource& file) {
  PcxImage out;
  std::array<uint8_t, kHeaderBytes> h{};
  if (!file.ReadExactAt(0, h) || h[0] != 0x0A) return out;
  out.bitsPerPixel = h[3];
  out.planes = h[65];
  out.layout = LayoutOf(h[3], h[65]);
  if (out.layout == PcxLayout::Other) return out;

  const int32_t width = int32_t{LeS16(&h[8])} - LeS16(&h[4]) + 1;
  const int32_t height = int32_t{LeS16(&h[10])} - LeS16(&h[6]) + 1;
  const int32_t bytesPerPlane = LeS16(&h[66]);
  if (width <= 0 || height <= 0 || bytesPerPlane <= 0) return out;
  out.image.sizeKnown = true;
  out.image.width = width;
  out.image.height = height;

  platform::DibPtr dib(LorvaneCreateDib(width, height, 8));
  const bool sixteen = out.layout == PcxLayout::SixteenColour;
  platform::PalettePtr palette(LorvaneCreatePalette(sixteen ? 16 : 256));
  if (!dib || !palette) return out;

  if (sixteen) {
    for (int i = 0; i < 16; ++i) {
      const uint8_t* e = &h[16 + 3 * i];
      palette->entries[i] = OpaqueRgb(e[0], e[1], e[2]);
    }
  } else if (std::array<uint8_t, 768> rgb{}; ReadVgaPalette(file, rgb)) {
    for (int i = 0; i < 256; ++i) {
      palette->entries[i] = OpaqueRgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    }
  }
  std::copy(std::begin(palette->entries), std::end(palette->entries), std::begin(dib->colors));

  const size_t planeBytes = static_cast<size_t>(bytesPerPlane);
  std::vector<uint8_t> line(planeBytes * (sixteen ? 4 : 1));
  RunLengthStream stream(file);
  // The file's first line is the top of the picture; bitmap rows go bottom-up.
  for (int32_t y = height - 1; y >= 0; --y) {
    std::fill(line.begin(), line.end(), 0);
    const size_t got = stream.Decode(line);
    if (got == 0) break;
    uint8_t* dst = platform::DibRow(*dib, y);
    if (sixteen) {
      MergePlanes(line.data(), planeBytes, dst, width);
    } else {
      std::memcpy(dst, line.data(), std::min<size_t>(planeBytes, static_cast<size_t>(width)));
    }
    if (got < line.size()) break;
  }
  out.image.bitmap = std::move(dib);
  out.image.palette = std::move(palette);
  return out;
}

}  // namespace lorvaimg
