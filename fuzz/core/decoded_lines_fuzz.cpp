// Loads arbitrary bytes in an encoding and with options taken from the first three bytes,
// and checks every line the indexed store gives against a plain byte-by-byte walk with the
// builder: the fast paths that read many bytes at once (and may read past a line's end)
// must break lines where the builder does.
#include "fuzz_file.h"
#include "fuzz_options.h"
#include "viewer/document.h"

#include <cstdlib>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  lorvane::LineBuildOptions options = OptionsFromBytes(data[0], data[1]);
  if (options.mode == lorvane::ViewMode::Hex) options.mode = lorvane::ViewMode::Ascii;
  // Long lines as well as short ones: the width reaches the default and past it.
  options.lineLength = 20 + data[1] * 4;
  const lorvane::TextEncoding encoding =
      lorvane::kAllTextEncodings[data[2] % std::size(lorvane::kAllTextEncodings)];
  options.encoding = encoding;
  data += 3;
  size -= 3;
  WriteScratch(data, size);

  lorvane::LineStore store;
  const lorvane::LoadResult result = lorvane::LoadDocument(ScratchFile(), options, store, {}, encoding);
  if (!result.Ok() || result.encoding != encoding) std::abort();

  std::vector<std::string> expected;
  lorvane::TextLineBuilder builder(options.Normalized());
  std::size_t i = 0;
  while (i < size) {
    const lorvane::TextLineBuilder::Step step = builder.Feed(data[i]);
    if (step == lorvane::TextLineBuilder::Step::EmitBefore) {
      // The next line starts at the character that did not fit, read again from its start.
      const std::size_t carried = builder.CarriedBytes();
      expected.push_back(builder.Text());
      builder.Reset();
      i = i + 1 - carried;
      continue;
    }
    if (step == lorvane::TextLineBuilder::Step::EmitAfter) {
      expected.push_back(builder.Text());
      builder.Reset();
    }
    ++i;
  }
  builder.FinishPending();
  if (builder.Length() > 0) expected.push_back(builder.Text());

  if (store.Count() != lorvane::LineCount{static_cast<std::int64_t>(expected.size())}) std::abort();
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const auto line = store.LineAt(lorvane::LineNumber{static_cast<std::int64_t>(k)});
    if (!line || line->text != expected[k]) std::abort();
  }
  return 0;
}
