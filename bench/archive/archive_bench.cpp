// Driver for bench/archive/run.sh. Loads liblorvazip.so by path, as the viewer loads it
// by name, and times nothing itself: the script times whole runs against the peer tools.
//   archive_bench LIB list FILE          print the member lines, like `lorvane --list`
//   archive_bench LIB expand FILE        expand an SZDD file into TemporaryDir
//   archive_bench - szdd-encode IN OUT   write IN as an SZDD file (greedy LZSS, for
//                                        making inputs larger than mscompress can make
//                                        in a bench's time)
#include "lorvazip/lorvazip.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

template <typename Fn>
Fn Entry(void* lib, const char* name) {
  return reinterpret_cast<Fn>(dlsym(lib, name));
}

int List(void* lib, const char* file) {
  const auto kind = Entry<IsFileAZipFn>(lib, "ISFILEAZIP")(file);
  LineCollection* lines = nullptr;
  if (kind == LORVAZIP_KIND_ZIP) lines = Entry<ListZipFileFn>(lib, "LISTZIPFILE")(file);
  if (kind == LORVAZIP_KIND_LZH) lines = Entry<ListLzhFileFn>(lib, "LISTLZHFILE")(file);
  if (lines == nullptr) return 1;
  std::vector<char> buffer(1 << 16);
  std::setvbuf(stdout, buffer.data(), _IOFBF, buffer.size());
  for (int32_t i = 0; i < lines->count; ++i) {
    std::fputs(lines->items[i], stdout);
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
  Entry<FreeLineCollectionFn>(lib, "FREELINECOLLECTION")(lines);
  return 0;
}

int Expand(void* lib, const char* file) {
  const char* path = Entry<ExtractMSFileFn>(lib, "EXTRACTMSFILE")(file);
  if (path == nullptr) return 1;
  std::puts(path);
  return 0;
}

int Encode(const char* in, const char* out) {
  std::ifstream input(in, std::ios::binary);
  const std::vector<unsigned char> data((std::istreambuf_iterator<char>(input)), {});
  std::vector<unsigned char> z = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A', 0};
  for (int i = 0; i < 4; ++i) z.push_back(static_cast<unsigned char>(data.size() >> (8 * i)));
  std::vector<long> head(1 << 16, -1);
  std::size_t i = 0;
  while (i < data.size()) {
    const std::size_t flagAt = z.size();
    z.push_back(0);
    for (int bit = 0; bit < 8 && i < data.size(); ++bit) {
      std::size_t best = 0;
      long from = -1;
      if (i + 3 <= data.size()) {
        const unsigned key = (data[i] << 8 ^ data[i + 1] << 4 ^ data[i + 2]) & 0xFFFF;
        const long j = head[key];
        head[key] = static_cast<long>(i);
        if (j >= 0 && i - j < 4096 - 18) {
          while (best < 18 && i + best < data.size() && data[j + best] == data[i + best]) ++best;
          from = j;
        }
      }
      if (best >= 3) {
        const unsigned pos = (4080 + from) & 4095;
        z.push_back(pos & 0xFF);
        z.push_back(static_cast<unsigned char>(((pos >> 4) & 0xF0) | (best - 3)));
        i += best;
      } else {
        z[flagAt] |= 1 << bit;
        z.push_back(data[i++]);
      }
    }
  }
  std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(z.data()), z.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[2], "szdd-encode") == 0) return Encode(argv[3], argv[4]);
  if (argc != 4) return 2;
  void* lib = dlopen(argv[1], RTLD_NOW);
  if (lib == nullptr) return 3;
  if (std::strcmp(argv[2], "list") == 0) return List(lib, argv[3]);
  if (std::strcmp(argv[2], "expand") == 0) return Expand(lib, argv[3]);
  return 2;
}
