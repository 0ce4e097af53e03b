#pragma once

#include "frame/frame_window.h"
#include "frame/services.h"
#include "library_binding.h"
#include "platform/ui.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lorvane::testing {

using Bytes = std::vector<uint8_t>;

// ImageMagick itself; /usr/local/bin/convert may be something else.
inline constexpr const char* kConvert = "/usr/bin/convert";

// The libraries every test of this program uses; Display Image and OpenWindow's image
// kinds are installed on it once.
[[nodiscard]] LibraryBinding& TestLibraries();

// Runs a program (no shell) and returns its standard output; fails the test unless it
// exits with 0.
[[nodiscard]] Bytes RunTool(const std::vector<std::string>& argv);

// `convert FILE -depth 8 rgb:-`: the picture's pixels, top row first, 3 bytes each.
[[nodiscard]] Bytes ReferenceRgb(const std::filesystem::path& file);

// The top-left `width` x `height` pixels of `picture` in the same form.
[[nodiscard]] Bytes PictureRgb(const QImage& picture, int width, int height);

// Each test: a fresh temporary, working and Windows directory, every message box recorded
// (answered with its default), the wait cursor counted, and the libraries bound as the
// test asks.
class ImageTest : public ::testing::Test {
 public:
  // Binds the BMP/PCX and the GIF library (the archive library never).
  void Bind(bool image, bool gif);

  // A colourful picture made by convert from a pattern: `options` go between the input
  // and the output name, whose extension (or prefix such as "BMP3:") picks the format.
  [[nodiscard]] std::filesystem::path MakePicture(const std::string& name, int width, int height,
                                                  const std::vector<std::string>& options);
  [[nodiscard]] std::filesystem::path WriteBytes(const std::string& name, const Bytes& bytes);

 protected:
  void SetUp() override;
  void TearDown() override;

  // The frame, built on the settings written so far and shown at 800x600.
  FrameWindow& MakeFrame();

  std::filesystem::path dir_;
  std::optional<Services> services_;
  std::unique_ptr<FrameWindow> frame_;
  // Every message box, answered No or OK.
  testing_support::BoxRecorder recorder_{platform::BoxAnswer::No};
  std::vector<platform::MessageBoxRequest>& boxes_ = recorder_.Shown();
  int waitBegins_ = 0;
  int waitEnds_ = 0;
};

}  // namespace lorvane::testing
