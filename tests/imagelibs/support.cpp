/*
 * Shared helpers for the image library tests: binary file I/O, running convert for reference RGB
 * and source patterns, turning a loaded bitmap into top-first RGB, comparing RGB buffers, and
 * wrapping each library's load entry. ImageLibrary is built once in a function-local static and
 * binds its entry only when the module came from LORVANE_BIN_DIR. Load and LoadKeepingPalette wrap
 * the results so that LoadedImage owns the bitmap and any palette the library made.
 */
#include "support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>


namespace imagetest {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // ASSERT inside a void helper only returns from the helper; the failure is still recorded for
  // the calling test.
  ASSERT_TRUE(out.good()) << path;
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file gives an empty buffer.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes RunTool(const std::vector<std::string>& argv) {
  std::string out;
  const int status = testing_support::RunTool(argv, &out);
  // A nonzero exit is recorded as a failure, but whatever the tool printed is still returned.
  EXPECT_EQ(status, 0) << "running " << argv.front();
  return Bytes(out.begin(), out.end());
}

Bytes ReferenceRgb(const fs::path& file) {
  // "[0]": the first image, which is the one the GIF library shows.
  return RunTool({kConvert, file.string() + "[0]", "-depth", "8", "rgb:-"});
}

Bytes PatternPpm(int width, int height) {
  const std::string head = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  Bytes ppm(head.begin(), head.end());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Red ramps from 0 to 255 across and green from 0 to 255 down, and max(1, ...) keeps a
      // pattern 1 pixel wide or high from dividing by zero; for width 37, x = 36 gives 36*255/36 =
      // 255. Blue changes in 3 x 2 blocks: x 9, y 4 gives (3^2)*37 = 37.
      ppm.push_back(static_cast<uint8_t>(x * 255 / std::max(1, width - 1)));
      ppm.push_back(static_cast<uint8_t>(y * 255 / std::max(1, height - 1)));
      ppm.push_back(static_cast<uint8_t>(((x / 3) ^ (y / 2)) * 37));
    }
  }
  return ppm;
}

Bytes BitmapRgb(const LorvaneDib& dib, int width, int height) {
  Bytes rgb;
  rgb.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int r = 0; r < height; ++r) {
    // Bitmap rows are stored bottom first, so output row r, counted from the top, is bitmap row
    // height-1-r. Because height is the caller's, a smaller image is read from the bottom-left
    // corner.
    const uint8_t* row = platform::DibRow(dib, height - 1 - r);
    for (int x = 0; x < width; ++x) {
      uint32_t c = 0;
      if (dib.bitsPerPixel == 8) {
        // 8-bit pixels are indices into colors, and other depths are read as 32-bit pixels. Both
        // keep red in bits 16-23, green in 8-15 and blue in 0-7, and the top byte is dropped.
        c = dib.colors[row[x]];
      } else {
        c = reinterpret_cast<const uint32_t*>(row)[x];
      }
      rgb.push_back(static_cast<uint8_t>(c >> 16));
      rgb.push_back(static_cast<uint8_t>(c >> 8));
      rgb.push_back(static_cast<uint8_t>(c));
    }
  }
  return rgb;
}

std::string CompareRgb(const Bytes& actual, const Bytes& expected, int width) {
  std::ostringstream out;
  if (actual.size() != expected.size()) {
    out << "size " << actual.size() << " bytes, expected " << expected.size();
    return out.str();
  }
  int reported = 0;
  size_t differing = 0;
  // Compares whole pixels and describes up to five, with x and y taken from the pixel index and
  // the given width; the total count ends the message, and an empty string means the buffers
  // match.
  for (size_t i = 0; i + 2 < actual.size(); i += 3) {
    if (actual[i] == expected[i] && actual[i + 1] == expected[i + 1] && actual[i + 2] == expected[i + 2]) {
      continue;
    }
    ++differing;
    if (reported++ < 5) {
      const size_t pixel = i / 3;
      out << "(" << pixel % static_cast<size_t>(width) << "," << pixel / static_cast<size_t>(width)
          << ") got " << int{actual[i]} << "/" << int{actual[i + 1]} << "/" << int{actual[i + 2]}
          << " want " << int{expected[i]} << "/" << int{expected[i + 1]} << "/"
          << int{expected[i + 2]} << "; ";
    }
  }
  if (differing > 0) out << differing << " pixels differ";
  return out.str();
}

ImageLibrary::ImageLibrary(const char* moduleName, const char* entryName)
    : library_(platform::Library::Load(moduleName)) {
  // entry_ stays unset when the module cannot be loaded or lives somewhere else.
  if (!library_.IsLoaded()) return;
  // The copy just built, not one installed elsewhere.
  std::error_code ec;
  // Passing ec keeps a failing path check from throwing; equivalent then returns false and the
  // entry is not bound.
  if (!fs::equivalent(fs::path(library_.Path()).parent_path(), fs::path(LORVANE_BIN_DIR), ec)) return;
  entry_ = library_.EntryAs<LorvaneLoadImageEntry>(entryName);
}

LoadedImage ImageLibrary::Load(const fs::path& file) const {
  LorvanePalette* palette = nullptr;
  return LoadKeepingPalette(file, nullptr, &palette);
}

LoadedImage ImageLibrary::LoadKeepingPalette(const fs::path& file, LorvanePalette* palette,
                                             LorvanePalette** after) const {
  LoadedImage image;
  LorvaneDib* bitmap = nullptr;
  *after = palette;
  image.result = entry_(file.c_str(), &bitmap, after, &image.width, &image.height);
  image.bitmap.reset(bitmap);
  if (*after != palette) image.palette.reset(*after);
  return image;
}

const ImageLibrary& ImgLibrary() {
  // Loaded on first use and kept for the rest of the test program.
  static const ImageLibrary lib("LORVAIMG.DLL", "LoadGraphicsImage");
  return lib;
}

const ImageLibrary& GifLibrary() {
  static const ImageLibrary lib("LORVAGIF.DLL", "LoadGIFImage");
  return lib;
}

}  // namespace imagetest

namespace imagetest {

std::filesystem::path ConvertPattern(const TempDir& dir, int width, int height,
                                     const std::vector<std::string>& args,
                                     const std::string& output) {
  const auto source = dir.File("pattern-" + std::to_string(width) + "x" + std::to_string(height) + ".ppm");
  WriteFile(source, PatternPpm(width, height));
  std::vector<std::string> argv = {kConvert, source.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto target = dir.File(output);
  // A format prefix ("BMP3:") goes in front of the file name.
  const auto colon = output.find(':');
  argv.push_back(colon == std::string::npos ? target.string()
                                            : output.substr(0, colon + 1) + dir.File(output.substr(colon + 1)).string());
  (void)RunTool(argv);
  return colon == std::string::npos ? target : dir.File(output.substr(colon + 1));
}

uint32_t Le16(const Bytes& b, size_t at) {
  // Little-endian reads that return 0xFFFFFFFF when the bytes would run past the end; Le32 checks
  // its four bytes first and then joins two Le16 reads.
  return at + 2 <= b.size() ? uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) : 0xFFFFFFFFu;
}

uint32_t Le32(const Bytes& b, size_t at) {
  return at + 4 <= b.size() ? Le16(b, at) | (Le16(b, at + 2) << 16) : 0xFFFFFFFFu;
}

}  // namespace imagetest
