/*
 * Builds the shared fixture for the image window tests: each test gets its own temporary
 * directory, a Windows directory named through LORVANE_WINDIR, started services, counted
 * wait-cursor calls and optional libraries bound from the build directory. Test pictures come from
 * a synthetic PPM pattern that ImageMagick's convert turns into the wanted format. The reference
 * pixels come from convert too, and are compared with the window's QImage as packed RGB bytes.
 * SetUp must run before MakePicture, WriteBytes or MakeFrame, since all of them use dir_ or
 * services_.
 */
#include "image_fixture.h"
#include "test_support.h"

#include "frame/display_image.h"

#include <QApplication>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>


namespace lorvane::testing {
namespace {

namespace fs = std::filesystem;

// A binary PPM whose colours change along both axes, so a flipped or shifted row shows.
Bytes PatternPpm(int width, int height) {
  // The header is plain text (magic, width, height, maximum 255), followed directly by three bytes
  // per pixel, top row first.
  const std::string head = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  Bytes ppm(head.begin(), head.end());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Red rises across the row and green down the column; max(1, …) keeps a one-pixel-wide or
      // one-pixel-high picture from dividing by zero. For width 37, x = 36 gives 255 and x = 18
      // gives 127.
      ppm.push_back(static_cast<uint8_t>(x * 255 / std::max(1, width - 1)));
      ppm.push_back(static_cast<uint8_t>(y * 255 / std::max(1, height - 1)));
      // Blue alternates in 8 x 8 squares: (0,0) gets 220, (8,0) gets 40 and (8,8) gets 220 again.
      ppm.push_back(static_cast<uint8_t>(((x / 8) + (y / 8)) % 2 ? 40 : 220));
    }
  }
  return ppm;
}

}  // namespace

LibraryBinding& TestLibraries() {
  // The static initialiser runs once, on first use, so every test and frame in the process shares
  // one binding.
  static LibraryBinding* libraries = [] {
    // Never destroyed: every frame's image windows keep a reference.
    return new LibraryBinding;
  }();
  return *libraries;
}

Bytes RunTool(const std::vector<std::string>& argv) {
  // EXPECT rather than ASSERT, so a failed run still returns whatever output there was and the
  // caller carries on. argv must not be empty, because its front names the program in the failure
  // message.
  std::string out;
  const int status = testing_support::RunTool(argv, &out);
  EXPECT_EQ(status, 0) << "running " << argv.front();
  return Bytes(out.begin(), out.end());
}

Bytes ReferenceRgb(const fs::path& file) {
  // The rgb:- output is raw 8-bit RGB with no header, the same layout that PictureRgb produces.
  return RunTool({kConvert, file.string(), "-depth", "8", "rgb:-"});
}

Bytes PictureRgb(const QImage& picture, int width, int height) {
  // RGB888 gives three bytes per pixel. Copying only width * 3 bytes of each scan line leaves out
  // the line padding.
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  Bytes out;
  out.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  // The copy is cropped to the smaller of the requested and the actual size. A GIF bitmap 40 wide
  // then still yields 37 * 3 bytes per row; a picture with too few rows yields fewer bytes, and
  // the comparison fails.
  for (int y = 0; y < height && y < rgb.height(); ++y) {
    const uchar* row = rgb.constScanLine(y);
    out.insert(out.end(), row, row + std::min(width, rgb.width()) * 3);
  }
  return out;
}

void ImageTest::SetUp() {
  (void)TestLibraries();
  // mkdtemp replaces the XXXXXX in this buffer, so dir_ is read from it only after the call has
  // succeeded.
  char pattern[] = "/tmp/lorvane-image-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir_ = pattern;
  fs::create_directory(dir_ / "windows");
  // Overwrite is 1, so each test's own directory replaces the one left by the previous test.
  setenv("LORVANE_WINDIR", (dir_ / "windows").c_str(), 1);
  services_.emplace(Services::StartedIn(dir_));
  // The handlers capture this, so TearDown must clear them before the fixture goes away.
  platform::SetWaitCursorHandler({[this] { ++waitBegins_; }, [this] { ++waitEnds_; }});
  // Both libraries are bound by default; a test can call Bind again to change that.
  Bind(true, true);
}

void ImageTest::TearDown() {
  // The frame is destroyed first, and pending events are processed so that deferred deletions run
  // while the wait-cursor handler and the directory still exist.
  frame_.reset();
  QApplication::processEvents();
  platform::SetWaitCursorHandler({});
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of TearDown.
  fs::remove_all(dir_, ec);
}

void ImageTest::Bind(bool image, bool gif) {
  LibraryBinding& libraries = TestLibraries();
  // Releasing first makes each call start from nothing, so a library left loaded by an earlier
  // test cannot satisfy the IsLoaded check.
  libraries.Release();
  // The third switch, the archive library, is always off here.
  libraries.Bind(LibrarySwitches{image, gif, false}, Edition::Full);
  // The copies just built, found beside this program as beside the viewer.
  for (const auto& [library, wanted] : {std::pair{OptionalLibrary::Image, image},
                                        std::pair{OptionalLibrary::Gif, gif}}) {
    ASSERT_EQ(libraries.IsLoaded(library), wanted);
    if (!wanted) continue;
    std::error_code ec;
    // The loaded path is only checked for libraries asked for; an unloaded one has no path to
    // compare.
    ASSERT_TRUE(fs::equivalent(fs::path(libraries.PathOf(library)).parent_path(),
                               fs::path(LORVANE_BIN_DIR), ec))
        << libraries.PathOf(library);
  }
}

fs::path ImageTest::WriteBytes(const std::string& name, const Bytes& bytes) {
  const fs::path path = dir_ / name;
  // Any file of the same name is truncated. The stream is not checked, so a failed write shows up
  // later, when the file is read.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

fs::path ImageTest::MakePicture(const std::string& name, int width, int height,
                                const std::vector<std::string>& options) {
  // The output name may carry a format prefix ("BMP3:picture.bmp").
  const std::string::size_type colon = name.find(':');
  // For "BMP3:four.bmp", colon is 4 and fileName is "four.bmp"; the source becomes
  // dir_/four.bmp.ppm, and the output argument is "BMP3:" followed by the full dir_/four.bmp path.
  const std::string fileName = colon == std::string::npos ? name : name.substr(colon + 1);
  const fs::path source = WriteBytes(fileName + ".ppm", PatternPpm(width, height));
  std::vector<std::string> argv = {kConvert, source.string()};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(colon == std::string::npos ? (dir_ / fileName).string()
                                             : name.substr(0, colon + 1) + (dir_ / fileName).string());
  (void)RunTool(argv);
  // The PPM source is deleted, so only the converted picture remains in dir_.
  fs::remove(source);
  return dir_ / fileName;
}

FrameWindow& ImageTest::MakeFrame() {
  // Dereferences services_, so SetUp must have run.
  frame_ = std::make_unique<FrameWindow>(*services_);
  InstallImageWindows(*frame_, TestLibraries());
  frame_->resize(800, 600);
  frame_->show();
  // Lets the show and resize take effect before the test looks at the frame.
  QApplication::processEvents();
  return *frame_;
}

}  // namespace lorvane::testing
