#include "lorvagif/gif_decoder.h"

#include "base/little_endian.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

// Layout after the published GIF87a/GIF89a format: a 6-byte signature, the 7-byte
// logical screen descriptor, an optional global colour table, then blocks: extensions
// ("!", a label and data sub-blocks) and the image descriptor (",", left, top,
// width, height, flags), an optional local colour table and the LZW image data in
// sub-blocks of at most 255 bytes.

namespace lorvagif {
namespace {

using lorvane::ByteSource;
using lorvane::Le16;
using lorvane::SequentialReader;

constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr unsigned kMaxCodeWidth = 12;
constexpr unsigned kTableSize = 1u << kMaxCodeWidth;


constexpr uint8_t kImageSeparator = 0x2C;  // ','

using Colours = std::array<uint32_t, 256>;

// Reads a colour table of 2^(sizeCode + 1) entries into the bitmap's colours.
// Entries the file does not hold stay opaque black.
void ReadColourTable(SequentialReader& reader, unsigned sizeCode, Colours& colors) {
  const unsigned entries = 2u << (sizeCode & 7);
  std::array<uint8_t, 3 * 256> rgb{};
  const size_t got = reader.Read(rgb.data(), 3 * entries);
  for (unsigned i = 0; i < 256; ++i) {
    colors[i] = 0xFF000000u;
    if (size_t{i} * 3 + 3 <= got) {
      colors[i] |= (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
    }
  }
}

// Skips data sub-blocks up to and including the empty one that ends them.
bool SkipSubBlocks(SequentialReader& reader) {
  for (;;) {
    uint8_t count = 0;
    if (!reader.ReadByte(count)) return false;
    if (count == 0) return true;
    if (!reader.Skip(count)) return false;
  }
}

// LZW codes, least significant bit first, taken across the data sub-blocks.
class CodeReader {
 public:
  explicit CodeReader(SequentialReader& reader) : reader_(reader) {}

  // False when the data ends: at the end of the file or at an empty sub-block.
  bool Next(unsigned width, unsigned& code) {
    while (count_ < width) {
      if (blockLeft_ == 0) {
        uint8_t size = 0;
        if (!reader_.ReadByte(size) || size == 0) return false;
        blockLeft_ = size;
      }
      uint8_t b = 0;
      if (!reader_.ReadByte(b)) return false;
      --blockLeft_;
      bits_ |= uint32_t{b} << count_;
      count_ += 8;
    }
    code = bits_ & ((1u << width) - 1);
    bits_ >>= width;
    count_ -= width;
    return true;
  }

 private:
  SequentialReader& reader_;
  unsigned blockLeft_ = 0;
  uint32_t bits_ = 0;
  unsigned count_ = 0;
};

// Collects decoded pixels into image rows and writes each finished row into the
// bitmap, bottom-aligned, in plain or interlaced order.
class RowWriter {
 public:
  RowWriter(LorvaneDib& dib, uint32_t imageWidth, uint32_t imageHeight, bool interlaced)
      : dib_(dib), row_(imageWidth), height_(imageHeight), interlaced_(interlaced) {}

  [[nodiscard]] bool Done() const { return done_; }

  void Put(const uint8_t* pixels, size_t count) {
    while (count > 0 && !done_) {
      const size_t n = std::min(count, row_.size() - filled_);
      std::memcpy(row_.data() + filled_, pixels, n);
      filled_ += n;
      pixels += n;
      count -= n;
      if (filled_ == row_.size()) Flush();
    }
  }

 private:
  // Interlaced images send rows 0, 8, 16, ... then 4, 12, ... then 2, 6, ... then
  // the odd rows. A pass that has no rows in a short image is skipped.
  static constexpr std::array<uint32_t, 4> kPassStart = {0, 4, 2, 1};
  static constexpr std::array<uint32_t, 4> kPassStep = {8, 8, 4, 2};

  void Flush() {
    filled_ = 0;
    // Image row r lands on bitmap row (image height - 1 - r): the image stands in
    // the bottom rows of the screen.
    const int64_t y = int64_t{height_} - 1 - int64_t{row_number_};
    if (y >= 0 && y < dib_.height) {
      const size_t n = std::min<size_t>(row_.size(), static_cast<size_t>(dib_.width));
      std::memcpy(platform::DibRow(dib_, static_cast<int32_t>(y)), row_.data(), n);
    }
    if (!interlaced_) {
      if (++row_number_ >= height_) done_ = true;
      return;
    }
    row_number_ += kPassStep[pass_];
    while (row_number_ >= height_) {
      if (++pass_ >= kPassStart.size()) {
        done_ = true;
        return;
      }
      row_number_ = kPassStart[pass_];
    }
  }

  LorvaneDib& dib_;
  std::vector<uint8_t> row_;
  size_t filled_ = 0;
  uint32_t height_;
  bool interlaced_;
  uint32_t row_number_ = 0;
  size_t pass_ = 0;
  bool done_ = false;
};

// The LZW decoder. Table entries 0..clear-1 are the single pixels; entries from
// end+1 on are made as codes arrive, each a known entry plus one pixel.
void DecodeLzw(SequentialReader& reader, unsigned minCodeSize, RowWriter& rows) {
  std::array<uint16_t, kTableSize> prefix{};
  std::array<uint8_t, kTableSize> suffix{};
  std::array<uint8_t, kTableSize> first{};  // first pixel of each entry's string
  std::array<uint8_t, kTableSize> stack{};

  const unsigned clear = 1u << minCodeSize;
  const unsigned end = clear + 1;
  for (unsigned c = 0; c < clear; ++c) {
    suffix[c] = first[c] = static_cast<uint8_t>(c);
  }
  unsigned width = minCodeSize + 1;
  unsigned nextFree = end + 1;
  unsigned limit = 1u << width;
  int prev = -1;

  // Writes the string of a code that exists. Chains only lead to smaller codes,
  // so a string is never longer than the table.
  auto emit = [&](unsigned code) {
    size_t top = stack.size();
    while (code > end) {
      stack[--top] = suffix[code];
      code = prefix[code];
    }
    stack[--top] = static_cast<uint8_t>(code);
    rows.Put(stack.data() + top, stack.size() - top);
  };
  auto add = [&](unsigned prefixCode, uint8_t pixel) {
    prefix[nextFree] = static_cast<uint16_t>(prefixCode);
    suffix[nextFree] = pixel;
    first[nextFree] = first[prefixCode];
    ++nextFree;
  };

  CodeReader codes(reader);
  unsigned code = 0;
  if (!codes.Next(width, code)) return;
  while (code != end) {
    if (code == clear) {
      width = minCodeSize + 1;
      nextFree = end + 1;
      limit = 1u << width;
      do {
        if (!codes.Next(width, code)) return;
      } while (code == clear);
      if (code == end) return;
      if (code >= nextFree) code = 0;
      emit(code);
      prev = static_cast<int>(code);
    } else if (code < nextFree) {
      emit(code);
      if (prev >= 0 && nextFree < kTableSize) add(static_cast<unsigned>(prev), first[code]);
      prev = static_cast<int>(code);
    } else if (code == nextFree && prev >= 0) {
      // The code being defined right now: the previous string plus its own first pixel.
      add(static_cast<unsigned>(prev), first[static_cast<unsigned>(prev)]);
      emit(code);
      prev = static_cast<int>(code);
    } else {
      return;  // a code beyond the table: never follow entries that were not made
    }
    if (nextFree >= limit && width < kMaxCodeWidth) {
      ++width;
      limit <<= 1;
    }
    if (rows.Done()) return;
    if (!codes.Next(width, code)) return;
  }
}

}  // namespace

GifPicture DecodeGif(ByteSource& file) {
  GifPicture picture;
  SequentialReader reader(file, 0);
  std::array<uint8_t, 13> screen{};
  if (reader.Read(screen.data(), screen.size()) != screen.size()) return picture;
  // Only a file that says it is a GIF is decoded; any other file would otherwise become a
  // blank bitmap as large as whatever its bytes 6 to 9 happen to say.
  if (std::memcmp(screen.data(), "GIF87a", 6) != 0 && std::memcmp(screen.data(), "GIF89a", 6) != 0) {
    return picture;
  }
  const uint32_t screenWidth = Le16(&screen[6]);
  const uint32_t screenHeight = Le16(&screen[8]);
  const uint8_t screenFlags = screen[10];

  Colours colors{};
  colors.fill(0xFF000000u);
  if (screenFlags & 0x80) ReadColourTable(reader, screenFlags & 7, colors);

  uint8_t separator = 0;
  bool haveImage = reader.ReadByte(separator);
  while (haveImage && separator == kExtensionIntroducer) {
    uint8_t label = 0;
    haveImage = reader.ReadByte(label) && SkipSubBlocks(reader) && reader.ReadByte(separator);
  }
  // A picture needs an image descriptor and the start of its data; a file without them
  // (only a header, a trailer, or bytes of something else) gives no picture at all.
  std::array<uint8_t, 9> descriptor{};
  if (!haveImage || separator != kImageSeparator ||
      reader.Read(descriptor.data(), descriptor.size()) != descriptor.size()) {
    return picture;
  }
  const uint32_t imageWidth = Le16(&descriptor[4]);
  const uint32_t imageHeight = Le16(&descriptor[6]);
  const uint8_t imageFlags = descriptor[8];
  if (imageFlags & 0x80) ReadColourTable(reader, imageFlags & 7, colors);
  uint8_t minCodeSize = 0;
  if (imageWidth == 0 || imageHeight == 0 || !reader.ReadByte(minCodeSize) || minCodeSize < 1 ||
      minCodeSize >= kMaxCodeWidth) {
    return picture;
  }

  // The bitmap is as wide as the screen rounded up to whole 32-bit units.
  const uint32_t rowLength = (screenWidth * 8 + 31) / 32 * 4;
  platform::DibPtr dib(
      LorvaneCreateDib(static_cast<int32_t>(rowLength), static_cast<int32_t>(screenHeight), 8));
  if (!dib) return picture;
  picture.width = dib->width;
  picture.height = dib->height;
  std::copy(colors.begin(), colors.end(), dib->colors);
  RowWriter rows(*dib, imageWidth, imageHeight, (imageFlags & 0x40) != 0);
  DecodeLzw(reader, minCodeSize, rows);
  picture.bitmap = std::move(dib);
  return picture;
}

}  // namespace lorvagif
