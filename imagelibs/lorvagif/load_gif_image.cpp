// liblorvagif.so: the one entry point the viewer takes from this library.

#include "lorvagif/gif_decoder.h"
#include "platform/dib.h"

namespace {

constexpr int16_t kNoPicture = LORVANE_IMAGE_NONE;
constexpr int16_t kGifPicture = LORVANE_IMAGE_GIF;

}  // namespace

// Result 3 with the bitmap, its width (the screen width rounded up to a multiple
// of 4) and the screen height; 0 with nothing written when no bitmap could be made.
// The bitmap carries its colours, so the palette argument is left as it is. The
// caller owns the bitmap and frees it with LorvaneFreeDib.
extern "C" __attribute__((visibility("default"))) int16_t LOADGIFIMAGE(
    const char* fileName, LorvaneDib** bitmap, LorvanePalette** /*palette*/, int32_t* width,
    int32_t* height) {
  auto file = lorvane::FileSource::Open(fileName, lorvane::FileReads::Direct);
  if (!file) return kNoPicture;
  lorvagif::GifPicture picture = lorvagif::DecodeGif(*file);
  if (!picture.bitmap) return kNoPicture;
  if (width != nullptr) *width = picture.width;
  if (height != nullptr) *height = picture.height;
  if (bitmap != nullptr) *bitmap = picture.bitmap.release();
  return kGifPicture;
}
