// Times the in-file search and the hex save on a loaded file, the way a viewer runs them.
//   search_bench ascii FILE TEXT      case-sensitive text search from line 1 in Ascii mode
//   search_bench nocase FILE TEXT     the same without case sensitivity (the default)
//   search_bench walk FILE TEXT       the same walked line by line, without the fast paths
//   search_bench regex FILE EXPR      case-sensitive regular expression search in Ascii mode
//   search_bench hex FILE PATTERN     hex pattern search from line 1 in Hex mode
//   search_bench save FILE TARGET     one edited hex line, then the whole file saved
// Prints the load time apart from the timed work, so the ratio is the search's or save's.
#include "viewer/document.h"
#include "viewer/hex_edit.h"
#include "viewer/search.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int Usage() {
  std::fprintf(stderr, "usage: search_bench ascii|nocase|walk|regex|hex FILE TEXT | save FILE TARGET\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  const std::string what = argv[1];
  if (what != "ascii" && what != "nocase" && what != "walk" && what != "regex" && what != "hex" && what != "save") {
    return Usage();
  }
  lorvane::LineBuildOptions options;
  options.mode = what == "hex" || what == "save" ? lorvane::ViewMode::Hex : lorvane::ViewMode::Ascii;
  lorvane::LineStore store;
  auto start = std::chrono::steady_clock::now();
  if (!lorvane::LoadDocument(argv[2], options, store).Ok()) {
    std::fprintf(stderr, "search_bench: cannot load %s\n", argv[2]);
    return 1;
  }
  const double load = Since(start);

  if (what == "save") {
    // One edited line in the middle of the file, as after one accepted edit.
    const lorvane::LineNumber line{store.Count().value() / 2};
    std::string text = store.TextAt(line).value_or(std::string());
    if (text.size() != lorvane::kHexLineLength) return 1;
    text.replace(lorvane::kHexFieldStart, 2, "A5");
    store.SetEditedLine(line, text);
    start = std::chrono::steady_clock::now();
    const bool ok = lorvane::WriteHexLines(store, argv[3]).Complete();
    std::printf("load_seconds=%.3f save_seconds=%.3f ok=%d\n", load, Since(start), ok ? 1 : 0);
    return ok ? 0 : 1;
  }

  lorvane::SearchRequest request;
  request.caseSensitivity = lorvane::CaseSensitivity::Sensitive;
  lorvane::SearchKind kind = lorvane::SearchKind::PlainText;
  if (what == "nocase" || what == "walk") request.caseSensitivity = lorvane::CaseSensitivity::Insensitive;
  request.regex = what == "regex";
  if (what != "hex") {
    request.searchText = argv[3];
  } else {
    request.hexPattern = argv[3];
    kind = lorvane::SearchKind::HexPairs;
  }
  start = std::chrono::steady_clock::now();
  const auto hit = what == "walk"
                       ? lorvane::FindInLinesOneByOne(store, request, lorvane::LineNumber{0}, kind)
                       : lorvane::FindInLines(store, request, lorvane::LineNumber{0}, kind);
  std::printf("load_seconds=%.3f search_seconds=%.3f lines=%lld found=%lld\n", load, Since(start),
              static_cast<long long>(store.Count().value()),
              hit ? static_cast<long long>(lorvane::ShownNumber(*hit)) : 0LL);
  return 0;
}
