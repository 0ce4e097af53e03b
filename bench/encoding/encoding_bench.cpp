// Opens a file as a viewer does in Ascii (the encoding detected) and prints the time until
// its index is whole, its lines, the encoding found and the index bytes a line.
#include "viewer/document.h"

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: encoding_bench FILE\n");
    return 2;
  }
  lorvane::Document document(argv[1]);
  const auto start = std::chrono::steady_clock::now();
  const lorvane::LoadResult result = document.Open(lorvane::LineBuildOptions{});
  if (!result.Ok()) {
    std::fprintf(stderr, "%s\n", lorvane::LoadErrorMessage(result, argv[1]).c_str());
    return 1;
  }
  while (document.Indexing()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto lines = document.Lines().Count().value();
  std::printf("seconds=%.6f lines=%lld encoding=%s index_bytes_per_line=%.3f\n", seconds,
              static_cast<long long>(lines), std::string(lorvane::EncodingName(document.Encoding())).c_str(),
              lines > 0 ? static_cast<double>(document.Lines().IndexMemoryBytes()) / static_cast<double>(lines) : 0.0);
  return 0;
}
