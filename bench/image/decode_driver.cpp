// Loads one image library by its module name, decodes one file through its entry
// point and frees the result: the smallest program around a decode, so its peak
// memory is the decoder's.
//   decode_driver MODULE ENTRY FILE   e.g. decode_driver LORVAGIF.DLL LoadGIFImage big.gif

#include "platform/dib.h"
#include "platform/library.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s MODULE ENTRY FILE\n", argv[0]);
    return 2;
  }
  platform::Library library = platform::Library::Load(argv[1]);
  auto entry = library.EntryAs<LorvaneLoadImageEntry>(argv[2]);
  if (entry == nullptr) {
    std::fprintf(stderr, "%s: cannot load %s or its entry %s\n", argv[0], argv[1], argv[2]);
    return 2;
  }
  LorvaneDib* bitmap = nullptr;
  LorvanePalette* palette = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  const auto start = std::chrono::steady_clock::now();
  const int16_t result = entry(argv[3], &bitmap, &palette, &width, &height);
  const auto end = std::chrono::steady_clock::now();
  std::printf("result %d width %d height %d decode_seconds %.3f library %s\n", result, width, height,
              std::chrono::duration<double>(end - start).count(), library.Path().c_str());
  LorvaneFreeDib(bitmap);
  LorvaneFreePalette(palette);
  return bitmap != nullptr ? 0 : 1;
}
