/*
 * Keeps the start offset of every line compactly. Starts are gathered in a pending array, and a
 * block's worth is packed as a base offset plus each distance to the next start less one, stored
 * in the narrowest of one, two, four or eight bytes that fits every distance of that block.
 * Lookups find a line's block by dividing its number by kBlockLines, and lines past the packed
 * blocks are read from pending. Truncate unpacks the first dropped block back into pending, so a
 * partial last block packed by Finish can be appended to again.
 */
#include "viewer/line_index.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace lorvane {

namespace {

// Sums the first `count` stored distances of one width.
template <typename T>
std::uint64_t SumDistances(const unsigned char* at, std::size_t count) {
  // Each value is read with memcpy, since a stored distance may sit at any byte offset and need
  // not be aligned for T.
  std::uint64_t sum = 0;
  for (std::size_t k = 0; k < count; ++k) {
    T value;
    std::memcpy(&value, at + k * sizeof(T), sizeof(T));
    sum += value;
  }
  return sum;
}

// How far a start handed to Pack lies past its origin.
FileSize PastOrigin(std::uint32_t offset) { return offset; }
// Pack takes either 32-bit starts relative to an origin, from AppendRelative, or absolute starts,
// from Flush with a zero origin; this gives what to add to the origin for the block's base.
FileSize PastOrigin(FileOffset start) { return start.value(); }

}  // namespace

// Packs whatever is pending, even less than a full block. With nothing pending no block is made,
// which Pack could not take, since it stores one distance fewer than its lines.
void LineIndex::Flush() {
  if (pendingCount_ == 0) return;
  Pack(FileOffset{}, pending_, pendingCount_);
  pendingCount_ = 0;
}

// A full block with nothing pending is packed straight from the caller's array. Otherwise starts
// are made absolute and copied into pending, which is packed the moment it fills, so every block
// packed here holds exactly kBlockLines starts.
void LineIndex::AppendRelative(FileOffset origin, const std::uint32_t* offsets, std::size_t count) {
  while (count > 0) {
    if (pendingCount_ == 0 && count >= kBlockLines) {
      Pack(origin, offsets, kBlockLines);
      offsets += kBlockLines;
      count -= kBlockLines;
      continue;
    }
    const std::size_t take = std::min(count, kBlockLines - pendingCount_);
    for (std::size_t k = 0; k < take; ++k) pending_[pendingCount_ + k] = origin + offsets[k];
    pendingCount_ += take;
    offsets += take;
    count -= take;
    if (pendingCount_ == kBlockLines) Flush();
  }
}

// The pending block is left as it is.
template <typename Start>
void LineIndex::Pack(FileOffset origin, const Start* starts, std::size_t lines) {
  // Neighbouring starts differ by at least one byte, so the distance less one is stored.
  // Distances as wide as the starts, so that the loop takes as many at once as it can.
  using Distance = std::conditional_t<sizeof(Start) <= 4, std::uint32_t, std::uint64_t>;
  // A one-line block stores no distances; lines must be at least one, as zero would wrap count.
  const std::size_t count = lines - 1;
  Distance distances[kBlockLines];
  Distance all = 0;
  for (std::size_t k = 0; k < count; ++k) {
    // Starts must strictly increase within a block for the distance less one to hold.
    distances[k] = static_cast<Distance>(starts[k + 1] - starts[k] - 1);
    all |= distances[k];
  }
  // The OR of all distances has the same highest bit as their maximum, so it picks the same width:
  // distances 3 and 300 OR to 303, above 0xFF, giving code 1 and two bytes each.
  const unsigned code = all <= 0xFF ? 0 : all <= 0xFFFF ? 1 : all <= 0xFFFFFFFFu ? 2 : 3;
  const std::size_t width = std::size_t{1} << code;
  // Both arrays grow before either changes, so running out of memory leaves the index whole.
  blocks_.Reserve(1);
  deltas_.Reserve(count * width);
  const FileOffset base = origin + PastOrigin(starts[0]);
  // where holds the block's byte offset into deltas_ above two low bits for the width code;
  // InBlock and Starts split it back with >> 2 and & 3.
  blocks_.PushBack(Block{base, static_cast<std::uint64_t>(deltas_.Size()) << 2 | code});
  unsigned char* out = deltas_.Extend(count * width);
  switch (code) {
    case 0:
      for (std::size_t k = 0; k < count; ++k) out[k] = static_cast<unsigned char>(distances[k]);
      break;
    case 1:
      for (std::size_t k = 0; k < count; ++k) {
        const auto v = static_cast<std::uint16_t>(distances[k]);
        std::memcpy(out + k * 2, &v, 2);
      }
      break;
    case 2:
      for (std::size_t k = 0; k < count; ++k) {
        const auto v = static_cast<std::uint32_t>(distances[k]);
        std::memcpy(out + k * 4, &v, 4);
      }
      break;
    default:
      for (std::size_t k = 0; k < count; ++k) {
        const auto v = static_cast<std::uint64_t>(distances[k]);
        std::memcpy(out + k * 8, &v, 8);
      }
      break;
  }
  size_ += lines;
}

// Releases spare capacity once the last starts are packed, a partial final block included.
void LineIndex::Finish() {
  Flush();
  blocks_.ShrinkToFit();
  deltas_.ShrinkToFit();
}

void LineIndex::Truncate(std::size_t count) {
  count = std::min(count, Size());
  // Blocks wholly below count are kept; when that covers every packed block, only the pending tail
  // shrinks, to count less the packed lines.
  const std::size_t keptBlocks = count / kBlockLines;
  if (keptBlocks >= blocks_.Size()) {
    pendingCount_ = count - size_;
    return;
  }
  // The kept starts of the first block that goes are pending again, to be packed anew.
  const std::size_t from = keptBlocks * kBlockLines;
  FileOffset starts[kBlockLines];
  // Decoded before deltas_ is cut, because the block being dropped is still read here.
  Starts(from, count - from, starts);
  // deltas_ ends where the first dropped block's distances began.
  deltas_.Truncate(static_cast<std::size_t>(blocks_[keptBlocks].where >> 2));
  blocks_.Truncate(keptBlocks);
  size_ = from;
  std::copy(starts, starts + (count - from), pending_);
  pendingCount_ = count - from;
}

FileOffset LineIndex::InBlock(const Block& block, std::size_t k) const {
  // The k-th start is the base plus the first k stored distances plus k for the ones taken off:
  // base 100 with stored 4 and 9 gives 100, 105 and 115.
  if (k == 0) return block.base;
  const unsigned char* at = deltas_.Data() + (block.where >> 2);
  std::uint64_t sum = 0;
  switch (block.where & 3) {
    case 0: sum = SumDistances<std::uint8_t>(at, k); break;
    case 1: sum = SumDistances<std::uint16_t>(at, k); break;
    case 2: sum = SumDistances<std::uint32_t>(at, k); break;
    default: sum = SumDistances<std::uint64_t>(at, k); break;
  }
  return block.base + static_cast<FileSize>(sum + k);
}

FileOffset LineIndex::At(std::size_t i) const {
  const std::size_t block = i / kBlockLines;
  // Pending starts follow right after the packed blocks.
  if (block < blocks_.Size()) return InBlock(blocks_[block], i % kBlockLines);
  return pending_[i - blocks_.Size() * kBlockLines];
}

// Each block's first asked start comes from InBlock; the rest step on by each distance plus one,
// so a run costs one pass rather than one sum per line.
void LineIndex::Starts(std::size_t from, std::size_t count, FileOffset* out) const {
  std::size_t i = from;
  const std::size_t end = from + count;
  while (i < end) {
    const std::size_t block = i / kBlockLines;
    if (block >= blocks_.Size()) {
      for (; i < end; ++i) *out++ = pending_[i - blocks_.Size() * kBlockLines];
      return;
    }
    const Block& b = blocks_[block];
    const std::size_t blockEnd = std::min(end, (block + 1) * kBlockLines);
    FileOffset start = InBlock(b, i % kBlockLines);
    *out++ = start;
    const unsigned char* at = deltas_.Data() + (b.where >> 2);
    const unsigned code = static_cast<unsigned>(b.where & 3);
    for (std::size_t k = i % kBlockLines; i + 1 < blockEnd; ++k) {
      std::uint64_t d = 0;
      switch (code) {
        case 0: d = at[k]; break;
        case 1: { std::uint16_t v; std::memcpy(&v, at + k * 2, 2); d = v; break; }
        case 2: { std::uint32_t v; std::memcpy(&v, at + k * 4, 4); d = v; break; }
        default: std::memcpy(&d, at + k * 8, 8); break;
      }
      start += static_cast<FileSize>(d + 1);
      *out++ = start;
      ++i;
    }
    // Steps past the last start the inner loop wrote, which is the first one when the run ends
    // there.
    ++i;
  }
}

std::size_t LineIndex::CountAtOrBefore(FileOffset offset) const {
  // The last packed block that begins at or before the offset, then a walk inside it.
  const Block* first = blocks_.Data();
  const Block* last = first + blocks_.Size();
  const Block* after = std::upper_bound(first, last, offset,
                                        [](FileOffset value, const Block& b) { return value < b.base; });
  std::size_t count = 0;
  // Pending starts are counted only when the offset lies at or past the last packed base; the
  // result is every packed line plus the pending starts at or before it.
  if (after == last && pendingCount_ > 0 && pending_[0] <= offset) {
    count = blocks_.Size() * kBlockLines;
    for (std::size_t k = 0; k < pendingCount_ && pending_[k] <= offset; ++k) ++count;
    return count;
  }
  // An offset before the first packed base has no start at or before it.
  if (after == first) return 0;
  const auto block = static_cast<std::size_t>(after - first - 1);
  // The last block may hold fewer than kBlockLines lines.
  const std::size_t lines = std::min(kBlockLines, Size() - block * kBlockLines);
  count = block * kBlockLines + 1;
  for (std::size_t k = 1; k < lines && InBlock(blocks_[block], k) <= offset; ++k) ++count;
  return count;
}

}  // namespace lorvane
