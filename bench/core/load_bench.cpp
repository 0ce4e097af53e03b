// Loads a file into a line store the way a viewer does and prints the time it took, the
// number of lines and the resident memory afterwards.
#include "viewer/document.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: load_bench ascii|raw|hex|text FILE [--back-from-hex]\n");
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
