/*
 * Builds test images in memory: a seeded random indexed picture, its expansion to RGB bytes, and
 * BMP, PCX and GIF encoders whose options produce unusual layouts for the loaders to read. MakeBmp
 * encodes the pixels first and then patches the file size and bits offset into its header. MakeGif
 * runs the pixels through an LZW encoder that packs codes least significant bit first. That
 * encoder resets and counts, in a file-scope variable, the codes written after a full table, which
 * CodesAfterFullTable reads after a MakeGif call.
 */
#include "fixtures.h"

#include <algorithm>
#include <map>
#include <random>

namespace imagetest {
namespace {

void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void Set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Holds the count from the most recent EncodeLzw call.
size_t codesAfterFull = 0;

}  // namespace

// colourCount must be at least 1 for the modulo and at most 256 so that indices fit a byte.
// Colours are drawn before pixels, so one seed always gives one picture.
IndexedPicture MakeIndexedPicture(int width, int height, int colourCount, unsigned seed) {
  IndexedPicture p;
  p.width = width;
  p.height = height;
  std::mt19937 random(seed);
  for (int i = 0; i < colourCount; ++i) {
    p.colours.push_back({static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                         static_cast<uint8_t>(random())});
  }
  // Left third: long runs; middle: slow gradients; right: noise.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int index = 0;
      if (x < width / 3) {
        // For width 37 the left third is x < 12 and the middle x < 24; e.g. x 5, y 7 gets (2 + 0)
        // % colourCount.
        index = (y / 3 + x / 9) % colourCount;
      } else if (x < 2 * width / 3) {
        index = (x + y) / 2 % colourCount;
      } else {
        index = static_cast<int>(random() % static_cast<unsigned>(colourCount));
      }
      p.pixels.push_back(static_cast<uint8_t>(index));
    }
  }
  return p;
}

Bytes PictureRgb(const IndexedPicture& picture) {
  Bytes rgb;
  for (uint8_t index : picture.pixels) {
    rgb.insert(rgb.end(), picture.colours[index].begin(), picture.colours[index].end());
  }
  return rgb;
}

Bytes MakeBmp(const IndexedPicture& picture, const BmpOptions& options) {
  const int bpp = options.bitsPerPixel;
  // The colour table gets 2^bpp entries, e.g. 16 at 4 bits.
  const size_t entries = size_t{1} << bpp;
  Bytes bits;
  if (options.compression == 2) {
    // RLE4: per row, six pixels in absolute mode (three bytes, padded to four), then
    // runs of equal pixels, then an end-of-line escape; end of bitmap at the close.
    for (int y = picture.height - 1; y >= 0; --y) {
      // Rows go bottom-up whatever topDown says, and every value must fit in four bits.
      int x = 0;
      if (picture.width >= 6) {
        bits.push_back(0);
        bits.push_back(6);
        for (int i = 0; i < 6; i += 2) {
          bits.push_back(static_cast<uint8_t>((picture.At(i, y) << 4) | picture.At(i + 1, y)));
        }
        bits.push_back(0);
        x = 6;
      }
      while (x < picture.width) {
        const uint8_t v = picture.At(x, y);
        int run = 1;
        while (x + run < picture.width && run < 255 && picture.At(x + run, y) == v) ++run;
        bits.push_back(static_cast<uint8_t>(run));
        // Both nibbles hold the same value because an encoded run alternates its two nibbles; runs
        // stop at 255, the largest count a byte holds.
        bits.push_back(static_cast<uint8_t>((v << 4) | v));
        x += run;
      }
      bits.push_back(0);
      bits.push_back(0);
    }
    bits.push_back(0);
    bits.push_back(1);
  } else {
    // Rows are padded to 32 bits: 37 pixels take (37 + 31) / 32 * 4 = 8 bytes at 1 bit and (296 +
    // 31) / 32 * 4 = 40 bytes at 8 bits.
    const size_t stride = (static_cast<size_t>(picture.width) * static_cast<size_t>(bpp) + 31) / 32 * 4;
    for (int i = 0; i < picture.height; ++i) {
      const int y = options.topDown ? i : picture.height - 1 - i;
      Bytes row(stride, 0);
      for (int x = 0; x < picture.width; ++x) {
        const size_t bit = static_cast<size_t>(x) * static_cast<size_t>(bpp);
        // Pixels are packed from the high bits down: at 4 bits, x 1 starts at bit 4 and shifts by
        // 8 - 4 - 4 = 0 into the low nibble.
        row[bit / 8] |= static_cast<uint8_t>(picture.At(x, y) << (8 - bpp - bit % 8));
      }
      bits.insert(bits.end(), row.begin(), row.end());
    }
  }
  // Only the pixel data is cut; the headers still describe the full picture.
  if (options.truncateBitsTo < bits.size()) bits.resize(options.truncateBitsTo);

  Bytes file;
  file.push_back('B');
  file.push_back('M');
  Put32(file, 0);  // file size, set below
  Put32(file, 0);
  Put32(file, 0);  // offset of the bits, set below
  Put32(file, 40);
  Put32(file, static_cast<uint32_t>(picture.width));
  Put32(file, static_cast<uint32_t>(options.topDown ? -picture.height : picture.height));
  Put16(file, 1);
  Put16(file, static_cast<uint32_t>(bpp));
  Put32(file, options.compression);
  Put32(file, options.compression == 0 ? 0 : static_cast<uint32_t>(bits.size()));
  Put32(file, 2835);
  Put32(file, 2835);
  Put32(file, static_cast<uint32_t>(entries));
  Put32(file, 0);
  for (size_t i = 0; i < entries; ++i) {
    // Colours missing from the picture are written as black, each entry stored as blue, green,
    // red, zero.
    const auto c = i < picture.colours.size() ? picture.colours[i] : std::array<uint8_t, 3>{};
    file.push_back(c[2]);
    file.push_back(c[1]);
    file.push_back(c[0]);
    file.push_back(0);
  }
  // A gap of bytes that would show as wrong pixels if read as the picture.
  file.insert(file.end(), options.gapAfterTable, 0xA5);
  // With offsetPointsAtBits false, the offset is written as 0 instead of the start of the bits.
  Set32(file, 10, options.offsetPointsAtBits ? static_cast<uint32_t>(file.size()) : 0);
  file.insert(file.end(), bits.begin(), bits.end());
  Set32(file, 2, static_cast<uint32_t>(file.size()));
  return file;
}

namespace {

// PCX run-length coding: runs of up to 63 equal bytes as 0xC0 + count and the byte;
// single bytes below 0xC0 as themselves.
void EncodePcxRuns(const Bytes& raw, Bytes& out) {
  size_t i = 0;
  while (i < raw.size()) {
    const uint8_t v = raw[i];
    size_t run = 1;
    while (i + run < raw.size() && run < 63 && raw[i + run] == v) ++run;
    // A single byte of 0xC0 or above would be read as a count, so it is written as a run of one,
    // e.g. 0xC5 becomes 0xC1 0xC5; the limit of 63 keeps 0xC0 + run within a byte.
    if (run > 1 || v >= 0xC0) {
      out.push_back(static_cast<uint8_t>(0xC0 + run));
    }
    out.push_back(v);
    i += run;
  }
}

}  // namespace

Bytes MakePcx(const IndexedPicture& picture, const PcxOptions& options) {
  const int planes = options.sixteenColour ? 4 : 1;
  int bpl = options.bytesPerPlane;
  if (bpl == 0) {
    // Default bytes per line fit the width and are made even: 37 pixels give (37 + 7) / 8 = 5,
    // rounded to 6, at 16 colours, and 38 at 8 bits.
    bpl = options.sixteenColour ? (picture.width + 7) / 8 : picture.width;
    bpl += bpl & 1;
  }
  Bytes header(128, 0);
  header[0] = 0x0A;
  header[1] = 5;
  header[2] = 1;
  header[3] = options.sixteenColour ? 1 : 8;
  auto set16 = [&](size_t at, int v) {
    header[at] = static_cast<uint8_t>(v);
    header[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  set16(4, 10);  // a window that does not start at 0
  set16(6, 20);
  // The window's end is inclusive, so the picture spans width by height pixels starting at (10,
  // 20).
  set16(8, 10 + picture.width - 1);
  set16(10, 20 + picture.height - 1);
  set16(12, 72);
  set16(14, 72);
  if (options.sixteenColour) {
    for (size_t i = 0; i < 16 && i < picture.colours.size(); ++i) {
      std::copy(picture.colours[i].begin(), picture.colours[i].end(), header.begin() + 16 + 3 * static_cast<long>(i));
    }
  }
  header[65] = static_cast<uint8_t>(planes);
  set16(66, bpl);
  set16(68, 1);

  Bytes file = header;
  Bytes stream;
  for (int y = 0; y < picture.height; ++y) {
    Bytes line(static_cast<size_t>(bpl) * static_cast<size_t>(planes), 0);
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t index = picture.At(x, y);
      if (options.sixteenColour) {
        for (int p = 0; p < 4; ++p) {
          // Bit p of the index goes to plane p, most significant pixel first within each byte.
          if ((index >> p) & 1) line[static_cast<size_t>(p * bpl + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
      } else if (x < bpl) {
        line[static_cast<size_t>(x)] = index;
      }
    }
    // runsAcrossLines codes the whole image as one stream so that runs may span line ends;
    // otherwise each line is coded on its own.
    if (options.runsAcrossLines) {
      stream.insert(stream.end(), line.begin(), line.end());
    } else {
      EncodePcxRuns(line, file);
    }
  }
  if (options.runsAcrossLines) EncodePcxRuns(stream, file);
  if (!options.sixteenColour && options.withVgaPalette) {
    file.push_back(0x0C);
    for (size_t i = 0; i < 256; ++i) {
      const auto c = i < picture.colours.size() ? picture.colours[i] : std::array<uint8_t, 3>{};
      file.insert(file.end(), c.begin(), c.end());
    }
  }
  return file;
}

namespace {

class BitWriter {
 public:
  void Code(unsigned code, unsigned width) {
    // Codes are packed least significant bit first; with the widths of at most 12 that EncodeLzw
    // passes, the accumulator never holds more than 19 bits.
    acc_ |= uint64_t{code} << bits_;
    bits_ += width;
    while (bits_ >= 8) {
      data_.push_back(static_cast<uint8_t>(acc_));
      acc_ >>= 8;
      bits_ -= 8;
    }
  }
  Bytes Finish() {
    if (bits_ > 0) data_.push_back(static_cast<uint8_t>(acc_));
    return data_;
  }

 private:
  uint64_t acc_ = 0;
  unsigned bits_ = 0;
  Bytes data_;
};

// GIF's LZW: the decoder makes each entry one code after the encoder, so the code
// width grows once the encoder's next code has passed 2^width.
Bytes EncodeLzw(const std::vector<uint8_t>& pixels, int minCodeSize, bool clearWhenFull) {
  // For minCodeSize 2: clear is 4, end is 5, the first free code is 6 and the width is 3.
  const unsigned clear = 1u << minCodeSize;
  const unsigned end = clear + 1;
  BitWriter out;
  std::map<std::pair<unsigned, uint8_t>, unsigned> table;
  unsigned width = static_cast<unsigned>(minCodeSize) + 1;
  unsigned next = end + 1;
  codesAfterFull = 0;
  out.Code(clear, width);
  if (pixels.empty()) {
    out.Code(end, width);
    return out.Finish();
  }
  unsigned prefix = pixels[0];
  for (size_t i = 1; i < pixels.size(); ++i) {
    const uint8_t p = pixels[i];
    auto found = table.find({prefix, p});
    if (found != table.end()) {
      prefix = found->second;
      continue;
    }
    out.Code(prefix, width);
    if (next < 4096) {
      table[{prefix, p}] = next++;
      // E.g. with minCodeSize 2, adding code 8 leaves next at 9 > 8, so the width grows to 4; it
      // never passes 12.
      if (next > (1u << width) && width < 12) ++width;
    } else if (clearWhenFull) {
      out.Code(clear, width);
      table.clear();
      next = end + 1;
      width = static_cast<unsigned>(minCodeSize) + 1;
    } else {
      ++codesAfterFull;
    }
    prefix = p;
  }
  out.Code(prefix, width);
  out.Code(end, width);
  return out.Finish();
}

void PutTable(Bytes& file, const std::vector<std::array<uint8_t, 3>>& colours, int sizeCode) {
  // A size code n means 2^(n+1) entries, padded with black.
  const size_t entries = size_t{2} << sizeCode;
  for (size_t i = 0; i < entries; ++i) {
    const auto c = i < colours.size() ? colours[i] : std::array<uint8_t, 3>{};
    file.insert(file.end(), c.begin(), c.end());
  }
}

void PutSubBlocks(Bytes& file, const Bytes& data) {
  // Length-prefixed blocks of at most 255 bytes, ending with a zero block: 600 bytes become 255,
  // 255 and 90, then 0.
  for (size_t i = 0; i < data.size(); i += 255) {
    const size_t n = std::min<size_t>(255, data.size() - i);
    file.push_back(static_cast<uint8_t>(n));
    file.insert(file.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
  }
  file.push_back(0);
}

}  // namespace

size_t CodesAfterFullTable() { return codesAfterFull; }

Bytes MakeGif(const IndexedPicture& picture, const GifOptions& options) {
  int sizeCode = 0;
  while ((size_t{2} << sizeCode) < picture.colours.size()) ++sizeCode;
  const int screenWidth = options.screenWidth ? options.screenWidth : picture.width;
  const int screenHeight = options.screenHeight ? options.screenHeight : picture.height;

  Bytes file = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(file, static_cast<uint32_t>(screenWidth));
  Put16(file, static_cast<uint32_t>(screenHeight));
  // 0x80 flags a global table, 0x70 sets the colour resolution bits, and the low bits give the
  // table size.
  file.push_back(static_cast<uint8_t>((options.globalTable ? 0x80 : 0) | 0x70 | sizeCode));
  file.push_back(0);
  file.push_back(0);
  if (options.globalTable) {
    if (options.localTable) {
      // A global table of other colours, which must not be used.
      std::vector<std::array<uint8_t, 3>> other(picture.colours.size(), {200, 10, 10});
      PutTable(file, other, sizeCode);
    } else {
      PutTable(file, picture.colours, sizeCode);
    }
  }
  if (options.extensionBlocks) {
    // A graphic control extension, then a comment extension, then the NETSCAPE2.0 application
    // block, whose loop sub-block carries its own zero terminator.
    const Bytes control = {0x21, 0xF9, 4, 0x04, 10, 0, 0, 0};
    file.insert(file.end(), control.begin(), control.end());
    file.push_back(0x21);
    file.push_back(0xFE);
    PutSubBlocks(file, Bytes{'m', 'a', 'd', 'e', ' ', 'f', 'o', 'r', ' ', 't', 'e', 's', 't', 's'});
    file.push_back(0x21);
    file.push_back(0xFF);
    file.push_back(11);
    for (char c : std::string("NETSCAPE2.0")) file.push_back(static_cast<uint8_t>(c));
    const Bytes loop = {3, 1, 0, 0, 0};
    file.insert(file.end(), loop.begin(), loop.end());
  }
  file.push_back(',');
  Put16(file, 0);
  Put16(file, 0);
  Put16(file, static_cast<uint32_t>(picture.width));
  Put16(file, static_cast<uint32_t>(picture.height));
  // The local table flag carries its own size code; 0x40 marks the rows as interlaced.
  file.push_back(static_cast<uint8_t>((options.localTable ? 0x80 | sizeCode : 0) |
                                      (options.interlaced ? 0x40 : 0)));
  if (options.localTable) PutTable(file, picture.colours, sizeCode);

  std::vector<uint8_t> ordered;
  std::vector<int> rows;
  if (options.interlaced) {
    for (int start : {0, 4, 2, 1}) {
      // GIF interlace passes: rows from 0 and from 4 every 8, from 2 every 4, and from 1 every 2.
      // For 23 rows that is 0, 8, 16, 4, 12, 20, 2, 6, ... and then the odd rows.
      const int step = start == 0 ? 8 : start == 4 ? 8 : start == 2 ? 4 : 2;
      for (int y = start; y < picture.height; y += step) rows.push_back(y);
    }
  } else {
    for (int y = 0; y < picture.height; ++y) rows.push_back(y);
  }
  for (int y : rows) {
    for (int x = 0; x < picture.width; ++x) ordered.push_back(picture.At(x, y));
  }
  // The minimum code size byte precedes the LZW sub-blocks, and ';' ends the file.
  file.push_back(static_cast<uint8_t>(options.minCodeSize));
  PutSubBlocks(file, EncodeLzw(ordered, options.minCodeSize, options.clearWhenFull));
  file.push_back(';');
  return file;
}

}  // namespace imagetest
