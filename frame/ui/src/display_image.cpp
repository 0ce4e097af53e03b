#include "frame/display_image.h"

#include "frame/image_window.h"
#include "library_binding.h"
#include "platform/ui.h"
#include "viewer/document.h"
#include "viewer/viewer_messages.h"

#include <fstream>
#include <optional>

namespace lorvane {
namespace {

// Set before asking, so that a window that does not answer leaves it; no type has this code.
constexpr FileTypeCode kNoAnswer = 99;
static_assert(!FileTypeFromCode(kNoAnswer));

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
  ViewExchange& exchange = SharedViewExchange();
  exchange.imageType = kNoAnswer;
  frame.SendToActive(ViewerMessage::QueryImage);
  // Opening a window may close the oldest one, which may use the exchange: take a copy.
  const std::string path = exchange.imagePath;
  // No answer: the active window is no viewer (or there is none).
  const std::optional<FileType> type = FileTypeFromCode(exchange.imageType);
  if (!type) return;
  if (*type == FileType::Unknown) {
    platform::ErrorBox("File in active window is not an Image file");
    return;
  }
  if (const std::optional<WindowKind> kind = PictureWindowFor(*type)) OpenThrough(frame, libraries, *kind, path);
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

void InstallImageWindows(const LibraryBinding& libraries) {
  RegisterFrameCommand(Command::DisplayImage,
                       [&libraries](FrameWindow& frame) { DisplayImage(frame, libraries); });
  SetImageWindowFactory([&libraries](WindowKind kind, const std::string& path) {
    return MakeImageWindow(libraries, kind, path);
  });
  SetPictureWindowMaker(
      [&libraries](const std::string& path) { return MakePictureWindow(libraries, path); });
}

}  // namespace lorvane
