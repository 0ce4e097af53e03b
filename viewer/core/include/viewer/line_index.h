#pragma once

#include "viewer/types.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

namespace lorvane {

// A growable array of plain values. Unlike std::vector it grows with realloc, which for
// large blocks remaps pages instead of copying them, so an index of hundreds of millions of
// lines is built without moving it again and again, and without a second copy at the peak.
template <typename T>
class PlainArray {
 public:
  PlainArray() = default;
  ~PlainArray() { std::free(data_); }
  PlainArray(PlainArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  PlainArray& operator=(PlainArray&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  PlainArray(const PlainArray&) = delete;
  PlainArray& operator=(const PlainArray&) = delete;

  // Makes room for `count` more values; throws std::bad_alloc when memory runs out, with
  // the array unchanged.
  void Reserve(std::size_t count) {
    if (size_ + count <= capacity_) return;
    std::size_t capacity = capacity_ == 0 ? 4096 : capacity_ * 2;
    while (capacity < size_ + count) capacity *= 2;
    Resize(capacity);
  }
  // Appends `count` values, which the caller then fills through Data().
  T* Extend(std::size_t count) {
    Reserve(count);
    T* at = data_ + size_;
    size_ += count;
    return at;
  }
  void PushBack(T value) { *Extend(1) = value; }
  // Keeps the first `size` values (all of them when there are fewer).
  void Truncate(std::size_t size) { size_ = std::min(size, size_); }
  void ShrinkToFit() {
    if (size_ < capacity_ && size_ > 0) Resize(size_);
  }
  [[nodiscard]] std::size_t Size() const { return size_; }
  [[nodiscard]] std::size_t CapacityBytes() const { return capacity_ * sizeof(T); }
  [[nodiscard]] const T* Data() const { return data_; }
  [[nodiscard]] const T& operator[](std::size_t i) const { return data_[i]; }

 private:
  void Resize(std::size_t capacity) {
    void* grown = std::realloc(data_, capacity * sizeof(T));
    if (grown == nullptr) throw std::bad_alloc();
    data_ = static_cast<T*>(grown);
    capacity_ = capacity;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Where the lines of one stretch of a file begin, in about one byte a line: the starts are
// kept in blocks of 64 lines, each block with the 64-bit start of its first line and the
// distances between its neighbouring lines in the narrowest width that holds them all (one
// byte for lines under 257 bytes, wider only in blocks with a longer line). Any start is
// found by summing at most 63 distances of one block.
class LineIndex {
 public:
  static constexpr std::size_t kBlockLines = 64;

  // Appends the start of the next line; starts must increase strictly.
  void Append(FileOffset start) {
    pending_[pendingCount_++] = start;
    if (pendingCount_ == kBlockLines) Flush();
  }
  // Appends the `count` starts origin + offsets[k] at once, same rules as Append; whole
  // blocks are packed straight from `offsets` without going through the pending block.
  void AppendRelative(FileOffset origin, const std::uint32_t* offsets, std::size_t count);
  // Packs the last partial block and gives back the spare room; call when appending ends.
  void Finish();
  // Keeps the first `count` starts and lets more be appended after them, even after
  // Finish: a grown file's lines go on in the same index, whatever its size.
  void Truncate(std::size_t count);

  [[nodiscard]] std::size_t Size() const { return size_ + pendingCount_; }
  [[nodiscard]] bool Empty() const { return Size() == 0; }
  // The start of line i (0-based) of this stretch.
  [[nodiscard]] FileOffset At(std::size_t i) const;
  // Fills out[0...count) with the starts of lines from...from + count - 1, which must exist;
  // far cheaper per line than At for a run of lines.
  void Starts(std::size_t from, std::size_t count, FileOffset* out) const;
  // How many starts lie at or before `offset`.
  [[nodiscard]] std::size_t CountAtOrBefore(FileOffset offset) const;
  // The heap bytes the index holds.
  [[nodiscard]] std::size_t MemoryBytes() const { return blocks_.CapacityBytes() + deltas_.CapacityBytes(); }

 private:
  struct Block {
    FileOffset base;     // the start of the block's first line
    std::uint64_t where;  // position of its distances in deltas_ << 2 | width code
  };
  void Flush();
  // Packs one block of the starts origin + starts[k].
  template <typename Start>
  void Pack(FileOffset origin, const Start* starts, std::size_t lines);
  [[nodiscard]] FileOffset InBlock(const Block& block, std::size_t k) const;

  PlainArray<Block> blocks_;
  PlainArray<unsigned char> deltas_;
  FileOffset pending_[kBlockLines] = {};
  std::size_t pendingCount_ = 0;
  std::size_t size_ = 0;  // starts packed into blocks
};

}  // namespace lorvane
