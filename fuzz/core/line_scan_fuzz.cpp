// Scans arbitrary bytes as one batch with every scanner this processor runs, with the
// request's numbers taken from the first bytes, and checks that they all give the same.
#include "viewer/line_scan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  lorvane::ScanRequest request;
  request.countTabs = (data[0] & 1) != 0;
  request.tabExtra = static_cast<std::size_t>(data[1]) * 4;  // up to 1020, near the widest tab
  request.carriedBytes = static_cast<std::uint64_t>(data[2]) << (data[0] >> 2);
  request.carriedTabs = data[3];
  data += 4;
  size -= 4;
  request.size = std::min(size, lorvane::kScanBatchBytes) / 64 * 64;
  if (request.size == 0) return 0;
  request.bytes = data;
  request.startBase = 12345;

  const lorvane::ScanBatchFunction wide = lorvane::ScanBatchFor(lorvane::ScanLevel::Wide);
  if (wide == nullptr) return 0;
  std::vector<std::uint32_t> portableStarts(request.size);
  std::vector<std::uint32_t> wideStarts(request.size);
  lorvane::ScannedBatch portable;
  lorvane::ScannedBatch widened;
  request.nextStarts = portableStarts.data();
  lorvane::ScanBatchFor(lorvane::ScanLevel::Portable)(request, portable);
  request.nextStarts = wideStarts.data();
  wide(request, widened);
  if (portable.lines != widened.lines || portable.tailTabs != widened.tailTabs ||
      portable.widest != widened.widest) {
    std::abort();
  }
  if (std::memcmp(portableStarts.data(), wideStarts.data(), portable.lines * sizeof(std::uint32_t)) != 0) {
    std::abort();
  }
  return 0;
}
