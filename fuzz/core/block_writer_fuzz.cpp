// Loads arbitrary bytes with options taken from the first three bytes, and checks that the
// block writer's text for a range of lines is exactly the lines of the line walk, each
// ended as the file says (tabs of hex lines as spaces).
#include "fuzz_file.h"
#include "fuzz_options.h"
#include "viewer/document.h"

#include <algorithm>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const lorvane::LineBuildOptions options = OptionsFromBytes(data[0], data[1]);
  WriteScratch(data + 3, size - 3);

  lorvane::LineStore store;
  if (!lorvane::LoadDocument(ScratchFile(), options, store).Ok()) std::abort();
  const lorvane::LineCount count = store.Count();
  const lorvane::LineNumber last = store.LastLine();
  // The range: all lines, or from a line picked by the third byte.
  const lorvane::LineNumber first{count == lorvane::LineCount{0} ? 0 : data[2] % count.value()};
  std::string expected;
  store.VisitLines(first, last, [&](lorvane::LineNumber, const lorvane::DisplayLine& line) {
    std::string text = line.text;
    if (options.mode == lorvane::ViewMode::Hex) std::replace(text.begin(), text.end(), '\t', ' ');
    expected += text + lorvane::LineEndText(store.SavedLineEnd());
    return true;
  });
  std::string written;
  const bool ok =
      lorvane::WriteDisplayLines(store, first, last, [&](const char* text, std::size_t n) {
        written.append(text, n);
        return true;
      });
  if (!ok || written != expected) std::abort();
  return 0;
}
