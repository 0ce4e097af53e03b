#pragma once

#include "platform/dib.h"
#include "platform/library.h"
#include "platform/ui.h"
#include "test_support.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace imagetest {

using Bytes = std::vector<uint8_t>;

// The real ImageMagick; /usr/local/bin/convert may be something else.
inline constexpr const char* kConvert = "/usr/bin/convert";

// A fresh directory under the system's temporary directory, removed afterwards; its
// files are named as paths.
class TempDir : public testing_support::TempDir {
 public:
  [[nodiscard]] std::filesystem::path File(const std::string& name) const { return Path() / name; }
};

void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
[[nodiscard]] Bytes ReadFile(const std::filesystem::path& path);

// Runs a program with its arguments (no shell) and returns what it wrote to its
// standard output; fails the test when it does not exit with 0.
[[nodiscard]] Bytes RunTool(const std::vector<std::string>& argv);

// `convert FILE -depth 8 rgb:-`: the picture's pixels, top row first, 3 bytes each.
[[nodiscard]] Bytes ReferenceRgb(const std::filesystem::path& file);

// A colourful test picture as a binary PPM, for convert to turn into other formats.
[[nodiscard]] Bytes PatternPpm(int width, int height);

// The bitmap's pixels in the same order and form as ReferenceRgb, for the region
// `width` columns wide and `height` rows high in its bottom-left corner.
[[nodiscard]] Bytes BitmapRgb(const LorvaneDib& dib, int width, int height);

// Compares two RGB pictures of the same size; the message names the first pixels that differ.
[[nodiscard]] std::string CompareRgb(const Bytes& actual, const Bytes& expected, int width);

// One of the two image libraries, loaded by its old module name from the build's
// bin folder, and its entry point.
struct LoadedImage {
  int16_t result = -1;
  platform::DibPtr bitmap;
  platform::PalettePtr palette;
  int32_t width = -1;
  int32_t height = -1;
};

class ImageLibrary {
 public:
  ImageLibrary(const char* moduleName, const char* entryName);
  [[nodiscard]] bool Ready() const { return entry_ != nullptr; }
  [[nodiscard]] LoadedImage Load(const std::filesystem::path& file) const;
  // Calls the entry with a palette argument that already holds `palette`.
  [[nodiscard]] LoadedImage LoadKeepingPalette(const std::filesystem::path& file,
                                               LorvanePalette* palette,
                                               LorvanePalette** after) const;

 private:
  platform::Library library_;
  LorvaneLoadImageEntry entry_ = nullptr;
};

const ImageLibrary& ImgLibrary();  // LORVAIMG.DLL, LoadGraphicsImage
const ImageLibrary& GifLibrary();  // LORVAGIF.DLL, LoadGIFImage

}  // namespace imagetest

namespace imagetest {

// Writes the pattern picture and runs `convert pattern.ppm ARGS... OUTPUT`; returns OUTPUT.
[[nodiscard]] std::filesystem::path ConvertPattern(const TempDir& dir, int width, int height,
                                                   const std::vector<std::string>& args,
                                                   const std::string& output);

// Little-endian fields of a file, for checking that a fixture is what a row says.
[[nodiscard]] uint32_t Le16(const Bytes& b, size_t at);
[[nodiscard]] uint32_t Le32(const Bytes& b, size_t at);

// Records every message box shown while it lives.
using RecordedBoxes = testing_support::BoxRecorder;

}  // namespace imagetest
