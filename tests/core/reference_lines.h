#pragma once

#include "viewer/line_builder.h"
#include "viewer/types.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace core_tests {

// The lines a plain byte-by-byte walk with the builder gives, each with the offset it starts
// at: what the indexer's fast paths and parallel stretches must reproduce exactly.
inline std::vector<std::pair<std::string, lorvane::FileOffset>> ReferenceLines(
    const std::string& bytes, const lorvane::LineBuildOptions& options) {
  std::vector<std::pair<std::string, lorvane::FileOffset>> lines;
  lorvane::TextLineBuilder builder(options);
  lorvane::FileOffset start = 1;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const auto pos = static_cast<lorvane::FileOffset>(i + 1);
    auto step = builder.Feed(b);
    if (step == lorvane::TextLineBuilder::Step::EmitBefore) {
      lines.emplace_back(builder.Text(), start);
      builder.Reset();
      start = pos;
      step = builder.Feed(b);
    }
    if (step == lorvane::TextLineBuilder::Step::EmitAfter) {
      lines.emplace_back(builder.Text(), start);
      builder.Reset();
      start = pos + 1;
    }
  }
  if (builder.Length() > 0) lines.emplace_back(builder.Text(), start);
  return lines;
}

}  // namespace core_tests
