// Differential target: FindInLines (raw-byte scans plus exact passes) must give exactly
// what the plain line-by-line walk gives, for any file, view options and request; the hex
// editor's conversions must take any text without failing.
//
// Input layout: byte 0 mode and options, byte 1 line length, byte 2 kind, case and
// whether the text is a regular expression (bit 3), byte 3
// start line, byte 4 text length, byte 5 pattern length, then the text, the pattern and
// the file's bytes.
#include "viewer/document.h"
#include "viewer/hex_edit.h"
#include "viewer/search.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const std::uint8_t flags = data[0];
  lorvane::LineBuildOptions options;
  options.mode = static_cast<lorvane::ViewMode>(flags & 3);
  options.showEdit = (flags & 4) != 0;
  options.replace = (flags & 8) != 0;
  options.expandTabs = (flags & 16) != 0;
  options.tabLength = 1 + ((flags >> 5) & 3);
  options.lineLength = 20 + data[1] % 40;
  const auto kind = static_cast<lorvane::SearchKind>(data[2] & 3);
  lorvane::SearchRequest request;
  request.caseSensitivity = (data[2] & 4) != 0 ? lorvane::CaseSensitivity::Sensitive
                                               : lorvane::CaseSensitivity::Insensitive;
  request.regex = (data[2] & 8) != 0;
  // Line numbers from one before the first.
  const lorvane::LineNumber start{data[3] % 32 - 1};
  std::size_t textLength = data[4] % 41;
  std::size_t patternLength = data[5] % 13;
  std::size_t at = 6;
  textLength = std::min(textLength, size - at);
  request.searchText.assign(reinterpret_cast<const char*>(data + at), textLength);
  at += textLength;
  patternLength = std::min(patternLength, size - at);
  request.hexPattern.assign(reinterpret_cast<const char*>(data + at), patternLength);
  at += patternLength;

  const int fd = memfd_create("search-fuzz", 0);
  if (fd < 0) return 0;
  const std::size_t body = size - at;
  if (body > 0 && write(fd, data + at, body) != static_cast<ssize_t>(body)) {
    close(fd);
    return 0;
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  lorvane::LineStore store;
  if (lorvane::LoadDocument(path, options, store).Ok()) {
    if (options.mode == lorvane::ViewMode::Hex && store.Count() > lorvane::LineCount{0}) {
      // Put an edited line in the overlay, made by the editor's own rules.
      const lorvane::LineNumber line{data[3] % store.Count().value()};
      const std::string text = store.TextAt(line).value_or(std::string());
      std::string hex = lorvane::HexFieldOf(text);
      if (hex.size() == lorvane::kHexFieldLength && textLength > 0) {
        hex.replace(0, std::min<std::size_t>(textLength, 5), request.searchText.substr(0, 5));
        const auto outcome = lorvane::AcceptHexEdit(hex, lorvane::CharFieldOf(text), lorvane::HexFieldOf(text));
        if (outcome.changed) {
          store.SetEditedLine(line, lorvane::ReplaceHexFields(text, outcome.hexField, outcome.charField));
        }
      }
    }
    const auto fast = lorvane::FindInLines(store, request, start, kind);
    const auto plain = lorvane::FindInLinesOneByOne(store, request, start, kind);
    if (fast != plain) {
      std::fprintf(stderr, "FindInLines %lld, line walk %lld\n",
                   fast ? static_cast<long long>(lorvane::ShownNumber(*fast)) : 0LL,
                   plain ? static_cast<long long>(lorvane::ShownNumber(*plain)) : 0LL);
      __builtin_trap();
    }
  }
  close(fd);
  (void)lorvane::CharsFromHex(request.searchText);
  return 0;
}
