// Loads a file into a line store the way a viewer does and prints the time it took, the
// number of lines and the resident memory afterwards.
#include "viewer/document.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes the file's pages out of the page cache, so that the next read comes from the disk.
bool DropFromCache(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool dropped = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
  ::close(fd);
  return dropped;
}

// The viewer's open of a file in Ascii: the time to its first screen (the load returned
// and 60 lines fetched), the page cache dropped first with --cold, and the time until the
// background index is whole.
int OpenInBackground(const char* path, bool cold) {
  if (cold && !DropFromCache(path)) {
    std::fprintf(stderr, "cannot drop %s from the page cache\n", path);
    return 1;
  }
  lorvane::Document document(path);
  const auto start = std::chrono::steady_clock::now();
  const lorvane::LoadResult result = document.Open(lorvane::LineBuildOptions{});
  std::size_t shown = 0;
  for (lorvane::LineNumber n{0}; n < lorvane::LineNumber{60}; ++n) shown += document.Lines().TextAt(n).value_or("").size();
  const double firstScreen = Since(start);
  if (!result.Ok()) {
    std::fprintf(stderr, "%s\n", lorvane::LoadErrorMessage(result, path).c_str());
    return 1;
  }
  while (document.Indexing()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  const double whole = Since(start);
  std::printf("first_screen_seconds=%.6f whole_seconds=%.6f lines=%lld shown_chars=%zu peak_kib=%ld index_bytes=%zu\n",
              firstScreen, whole, static_cast<long long>(document.Lines().Count().value()), shown, ResidentKiB(),
              document.Lines().IndexMemoryBytes());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && (std::strcmp(argv[1], "background") == 0 || std::strcmp(argv[1], "cold") == 0)) {
    return OpenInBackground(argv[2], std::strcmp(argv[1], "cold") == 0);
  }
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: load_bench ascii|raw|hex|text FILE [--back-from-hex]\n"
                         "       load_bench background|cold FILE\n");
    return 2;
  }
  lorvane::LineBuildOptions options;
  const std::string mode = argv[1];
  options.mode = mode == "hex" ? lorvane::ViewMode::Hex
               : mode == "raw" ? lorvane::ViewMode::RawAscii
               : mode == "text" ? lorvane::ViewMode::TextOnly
                                : lorvane::ViewMode::Ascii;
  const long before = ResidentKiB();
  lorvane::LineStore store;
  const auto start = std::chrono::steady_clock::now();
  const lorvane::LoadResult result = lorvane::LoadDocument(argv[2], options, store);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!result.Ok()) {
    std::fprintf(stderr, "%s\n", lorvane::LoadErrorMessage(result, argv[2]).c_str());
    return 1;
  }
  // Touch the last line so a lazy store cannot hide work.
  const auto last = store.LineAt(lorvane::LineAfter(store.Count()) - lorvane::LineCount{1});
  std::printf("seconds=%.6f lines=%lld peak_kib=%ld base_kib=%ld last_len=%zu index_bytes=%zu\n",
              seconds, static_cast<long long>(store.Count().value()), ResidentKiB(), before,
              last ? last->text.size() : 0, store.IndexMemoryBytes());
  if (argc == 4 && std::strcmp(argv[3], "--back-from-hex") == 0) {
    // The viewer's switch to Hex and back: the second text load should find its index kept.
    lorvane::LineBuildOptions hex = options;
    hex.mode = lorvane::ViewMode::Hex;
    auto timed = [&](const lorvane::LineBuildOptions& o) {
      const auto t0 = std::chrono::steady_clock::now();
      const bool ok = lorvane::LoadDocument(argv[2], o, store).Ok() &&
                      store.LineAt(lorvane::LineAfter(store.Count()) - lorvane::LineCount{1});
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      return ok ? s : -1.0;
    };
    const double toHex = timed(hex);
    const double back = timed(options);
    std::printf("to_hex_seconds=%.6f back_seconds=%.6f lines=%lld\n", toHex, back,
                static_cast<long long>(store.Count().value()));
  }
  return 0;
}
