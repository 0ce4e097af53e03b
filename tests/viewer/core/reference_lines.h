#pragma once

#include "viewer/line_builder.h"
#include "viewer/types.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace core_tests {

// The lines a plain byte-by-byte walk with the builder gives, each with the offset it starts
// at, and the scroll extent a walk over them gives: what the indexer's fast paths and
// parallel stretches must reproduce exactly.
inline std::vector<std::pair<std::string, lorvane::FileOffset>> ReferenceLines(
    const std::string& bytes, const lorvane::LineBuildOptions& options, int* extent = nullptr) {
  std::vector<std::pair<std::string, lorvane::FileOffset>> lines;
  lorvane::TextLineBuilder builder(options);
  lorvane::FileOffset start{0};
  int widest = 1;
  auto emit = [&] {
    if (static_cast<int>(builder.Length()) > widest) widest = static_cast<int>(builder.Length()) + 1;
    lines.emplace_back(builder.Text(), start);
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const lorvane::FileOffset pos{static_cast<std::int64_t>(i)};
    auto step = builder.Feed(b);
    if (step == lorvane::TextLineBuilder::Step::EmitBefore) {
      emit();
      builder.Reset();
      start = pos;
      step = builder.Feed(b);
    }
    if (step == lorvane::TextLineBuilder::Step::EmitAfter) {
      emit();
      builder.Reset();
      start = pos + 1;
    }
  }
  if (builder.Length() > 0) emit();
  if (extent != nullptr) *extent = widest;
  return lines;
}

}  // namespace core_tests
