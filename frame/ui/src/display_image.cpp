#include "frame/display_image.h"

#include "frame/image_window.h"
#include "library_binding.h"
#include "platform/ui.h"
#include "viewer/document.h"
#include "viewer/view_window.h"

#include <fstream>
#include <optional>

namespace lorvane {
namespace {

// The window that shows a file of this type as a picture; none for a type that is no picture.
std::optional<WindowKind> PictureWindowFor(FileType type) {
  switch (type) {
    case FileType::Bitmap:
    case FileType::Pcx: return WindowKind::BmpPcxImage;
    case FileType::Gif: return WindowKind::GifImage;
    default: return std::nullopt;
  }
}

OptionalLibrary LibraryOf(WindowKind kind) {
  return kind == WindowKind::GifImage ? OptionalLibrary::Gif : OptionalLibrary::Image;
}

// The entry of the library behind `kind`, or null when that library is not loaded (or,
// loaded, lacks the entry: calling it would end the program).
LorvaneLoadImageEntry EntryFor(const LibraryBinding& libraries, WindowKind kind) {
  const OptionalLibrary library = LibraryOf(kind);
  if (!libraries.IsLoaded(library)) return nullptr;
  return library == OptionalLibrary::Gif ? libraries.LoadGIFImage() : libraries.LoadGraphicsImage();
}

void OpenThrough(FrameWindow& frame, const LibraryBinding& libraries, WindowKind kind,
                 const std::string& path) {
  if (!libraries.IsLoaded(LibraryOf(kind))) {
    platform::ErrorBox(std::string(NotLoadedMessage(LibraryOf(kind))));
    return;
  }
  frame.OpenWindow(kind, path);
}

// The image kind of a file by its first bytes, as a viewer of it would tell.
std::optional<WindowKind> PictureKindOf(const std::string& path) {
  // More than any signature needs.
  constexpr std::streamsize kHead = 16;
  unsigned char head[kHead] = {};
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  file.read(reinterpret_cast<char*>(head), kHead);
  return PictureWindowFor(DetectFileType(head, static_cast<std::size_t>(file.gcount())));
}

// Holds back every message box while it lives.
class QuietBoxes {
 public:
  QuietBoxes()
      : previous_(platform::SetMessageBoxHandler(
            [](const platform::MessageBoxRequest&) { return platform::BoxAnswer::Ok; })) {}
  ~QuietBoxes() { platform::SetMessageBoxHandler(std::move(previous_)); }
  QuietBoxes(const QuietBoxes&) = delete;
  QuietBoxes& operator=(const QuietBoxes&) = delete;

 private:
  platform::MessageBoxHandler previous_;
};

}  // namespace

void DisplayImage(FrameWindow& frame, const LibraryBinding& libraries) {
  ViewWindow* viewer = frame.ActiveViewer();
  if (viewer == nullptr) return;
  // Opening a window may close the oldest one, the asked viewer among them: take a copy.
  const std::optional<ViewWindow::Picture> picture = viewer->ShownPicture();
  if (!picture) {
    platform::ErrorBox("File in active window is not an Image file");
    return;
  }
  if (const std::optional<WindowKind> kind = PictureWindowFor(picture->type)) {
    OpenThrough(frame, libraries, *kind, picture->path);
  }
}

void DisplayActiveImage(FrameWindow& frame) {
  if (!frame.Images().displayImage) {
    platform::ErrorBox(std::string(NotLoadedMessage(OptionalLibrary::Image)));
    return;
  }
  frame.Images().displayImage(frame);
}

QWidget* MakeImageWindow(const LibraryBinding& libraries, WindowKind kind, const std::string& path) {
  const LorvaneLoadImageEntry entry = EntryFor(libraries, kind);
  if (entry == nullptr) {
    platform::ErrorBox(std::string(NotLoadedMessage(LibraryOf(kind))));
    return nullptr;
  }
  return ImageWindow::Create(entry, kind, path).release();
}

QWidget* MakePictureWindow(const LibraryBinding& libraries, const std::string& path) {
  const std::optional<WindowKind> kind = PictureKindOf(path);
  if (!kind) return nullptr;
  const LorvaneLoadImageEntry entry = EntryFor(libraries, *kind);
  if (entry == nullptr) return nullptr;
  // A picture the library cannot show opens as text instead, which says enough; a box
  // about it would stand in the way.
  const QuietBoxes quiet;
  return ImageWindow::Create(entry, *kind, path).release();
}

void InstallImageWindows(FrameWindow& frame, const LibraryBinding& libraries) {
  ImageSupport images;
  images.makeWindow = [&libraries](WindowKind kind, const std::string& path) {
    return MakeImageWindow(libraries, kind, path);
  };
  images.makePicture = [&libraries](const std::string& path) {
    return MakePictureWindow(libraries, path);
  };
  images.displayImage = [&libraries](FrameWindow& f) { DisplayImage(f, libraries); };
  frame.SetImageSupport(std::move(images));
}

}  // namespace lorvane
