// Loads arbitrary bytes with options taken from the first two bytes, and checks every line
// the indexed store gives, and the scroll extent, against a plain byte-by-byte walk with
// the builder.
#include "fuzz_file.h"
#include "fuzz_options.h"
#include "viewer/document.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const lorvane::LineBuildOptions options = OptionsFromBytes(data[0], data[1]);
  WriteScratch(data + 2, size - 2);

  lorvane::LineStore store;
  // The reference below is the legacy table's builder: the file is read in that table
  // whatever its bytes would be taken for.
  const lorvane::LoadResult result =
      lorvane::LoadDocument(ScratchFile(), options, store, {}, lorvane::TextEncoding::Legacy);
  if (!result.Ok()) std::abort();
  if (options.mode == lorvane::ViewMode::Hex) {
    if (store.Count() != lorvane::LineCount{static_cast<std::int64_t>((size - 2 + 15) / 16)})
      std::abort();
    for (lorvane::LineNumber n{0}; n <= store.LastLine(); ++n) {
      if (store.LineAt(n)->text.size() != lorvane::kHexLineLength) std::abort();
    }
    return 0;
  }
  std::vector<std::string> expected;
  lorvane::TextLineBuilder builder(options.Normalized());
  int extent = 1;
  auto fold = [&] {
    if (static_cast<int>(builder.Length()) > extent) extent = static_cast<int>(builder.Length()) + 1;
  };
  for (std::size_t i = 2; i < size; ++i) {
    auto step = builder.Feed(data[i]);
    if (step == lorvane::TextLineBuilder::Step::EmitBefore) {
      fold();
      expected.push_back(builder.Text());
      builder.Reset();
      step = builder.Feed(data[i]);
    }
    if (step == lorvane::TextLineBuilder::Step::EmitAfter) {
      fold();
      expected.push_back(builder.Text());
      builder.Reset();
    }
  }
  if (builder.Length() > 0) {
    fold();
    expected.push_back(builder.Text());
  }
  if (store.Count() != lorvane::LineCount{static_cast<std::int64_t>(expected.size())}) std::abort();
  if (result.maxLineExtent != extent) std::abort();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto line = store.LineAt(lorvane::LineNumber{static_cast<std::int64_t>(i)});
    if (!line || line->text != expected[i] || line->text.size() > 1024) std::abort();
  }
  return 0;
}
