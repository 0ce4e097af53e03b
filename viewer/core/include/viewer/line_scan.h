#pragma once

// Finding the line feeds of a stretch of bytes and measuring the lines they end, a batch
// at a time, with the widest instructions the processor offers. The loader's fast path:
// when no line of a batch is wider than it may be, the starts are all it keeps.

#include "viewer/types.h"

#include <cstddef>
#include <cstdint>

namespace lorvane {

// Whole 64-byte blocks; few enough that the working arrays of a batch stay in the
// first-level cache.
inline constexpr std::size_t kScanBatchBytes = 4096;

struct ScanRequest {
  const unsigned char* bytes = nullptr;
  std::size_t size = 0;         // a multiple of 64, at most kScanBatchBytes
  bool countTabs = false;       // whether a tab is wider than one cell
  std::size_t tabExtra = 0;     // the cells a tab adds beyond its own, at most 1023
  // The line that goes on into the batch: its bytes and tabs before it.
  std::uint64_t carriedBytes = 0;
  std::uint64_t carriedTabs = 0;
  // The line after the k-th line feed starts at startBase + its offset + 1, counted from
  // wherever the caller counts from (its buffer), written to nextStarts[k]. Room for one per
  // byte: entries past the last line feed may be written too, with values of no meaning.
  std::uint32_t startBase = 0;
  std::uint32_t* nextStarts = nullptr;
};

struct ScannedBatch {
  std::size_t lines = 0;     // line feeds in the batch
  std::size_t tailTabs = 0;  // tabs of the line that goes on past the batch, with those carried
  // The widest of the lines those line feeds end, as bytes plus tabs times tabExtra: their
  // width when every tab expands and no line wraps.
  std::uint64_t widest = 0;
};

enum class ScanLevel {
  Portable,  // any processor (SSE2 on x86-64)
  Wide,      // AVX2 with a population count; absent on older x86-64 and other processors
};

using ScanBatchFunction = void (*)(const ScanRequest& request, ScannedBatch& out);

// The scanner of one level, or nullptr when this processor lacks it.
[[nodiscard]] ScanBatchFunction ScanBatchFor(ScanLevel level);
// The fastest scanner this processor runs.
[[nodiscard]] ScanBatchFunction BestScanBatch();

}  // namespace lorvane
