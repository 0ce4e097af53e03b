#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace lorvane {

// A growable array of 32-bit line starts. Unlike std::vector it grows with realloc, which
// for large blocks remaps pages instead of copying them, so an index of tens of millions
// of lines is built without moving it again and again.
class OffsetArray {
 public:
  OffsetArray() = default;
  ~OffsetArray() { std::free(data_); }
  OffsetArray(OffsetArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  OffsetArray& operator=(OffsetArray&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  OffsetArray(const OffsetArray&) = delete;
  OffsetArray& operator=(const OffsetArray&) = delete;

  void push_back(std::uint32_t value) {
    if (size_ == capacity_) Grow();
    data_[size_++] = value;
  }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] std::uint32_t operator[](std::size_t i) const { return data_[i]; }
  [[nodiscard]] const std::uint32_t* begin() const { return data_; }
  [[nodiscard]] const std::uint32_t* end() const { return data_ + size_; }
  void clear() {
    std::free(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
  }

 private:
  void Grow() {
    const std::size_t capacity = capacity_ == 0 ? 4096 : capacity_ * 2;
    void* grown = std::realloc(data_, capacity * sizeof(std::uint32_t));
    if (grown == nullptr) throw std::bad_alloc();
    data_ = static_cast<std::uint32_t*>(grown);
    capacity_ = capacity;
  }

  std::uint32_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace lorvane
