#pragma once

// Line numbers, counts of lines and byte offsets as distinct types: none of them converts
// to an integer or to another without saying so, so a count is never passed where a
// position is meant. Each holds one 64-bit integer and compiles to plain integer code.

// Qt's moc cannot parse the concepts <compare> brings in, and needs nothing of it.
#ifndef Q_MOC_RUN
#include <compare>
#endif
#include <cstddef>
#include <cstdint>
#include <functional>

namespace lorvane {

// A size of a file, or a number of bytes.
using FileSize = std::int64_t;

// A count of display lines. A 4 GiB file of empty lines has more lines than a signed 32-bit
// number holds, hence 64 bits.
class LineCount {
 public:
  constexpr LineCount() = default;
  constexpr explicit LineCount(std::int64_t count) : value_(count) {}
  [[nodiscard]] constexpr std::int64_t value() const { return value_; }

  constexpr auto operator<=>(const LineCount&) const = default;

  constexpr LineCount& operator+=(LineCount other) {
    value_ += other.value_;
    return *this;
  }
  constexpr LineCount& operator-=(LineCount other) {
    value_ -= other.value_;
    return *this;
  }
  constexpr LineCount& operator++() {
    ++value_;
    return *this;
  }
  constexpr LineCount& operator--() {
    --value_;
    return *this;
  }
  constexpr LineCount operator++(int) {
    const LineCount was = *this;
    ++value_;
    return was;
  }
  constexpr LineCount operator--(int) {
    const LineCount was = *this;
    --value_;
    return was;
  }
  [[nodiscard]] friend constexpr LineCount operator+(LineCount a, LineCount b) { return a += b; }
  [[nodiscard]] friend constexpr LineCount operator-(LineCount a, LineCount b) { return a -= b; }

 private:
  std::int64_t value_ = 0;
};

// The 0-based position of a display line: the first line is LineNumber{0}. A line number
// moves by a count of lines, and two of them are a count of lines apart.
class LineNumber {
 public:
  constexpr LineNumber() = default;
  constexpr explicit LineNumber(std::int64_t index) : value_(index) {}
  [[nodiscard]] constexpr std::int64_t value() const { return value_; }

  constexpr auto operator<=>(const LineNumber&) const = default;

  constexpr LineNumber& operator+=(LineCount count) {
    value_ += count.value();
    return *this;
  }
  constexpr LineNumber& operator-=(LineCount count) {
    value_ -= count.value();
    return *this;
  }
  constexpr LineNumber& operator++() {
    ++value_;
    return *this;
  }
  constexpr LineNumber& operator--() {
    --value_;
    return *this;
  }
  constexpr LineNumber operator++(int) {
    const LineNumber was = *this;
    ++value_;
    return was;
  }
  constexpr LineNumber operator--(int) {
    const LineNumber was = *this;
    --value_;
    return was;
  }
  [[nodiscard]] friend constexpr LineNumber operator+(LineNumber n, LineCount count) {
    return n += count;
  }
  [[nodiscard]] friend constexpr LineNumber operator+(LineCount count, LineNumber n) {
    return n += count;
  }
  [[nodiscard]] friend constexpr LineNumber operator-(LineNumber n, LineCount count) {
    return n -= count;
  }
  [[nodiscard]] friend constexpr LineCount operator-(LineNumber a, LineNumber b) {
    return LineCount{a.value_ - b.value_};
  }

 private:
  std::int64_t value_ = 0;
};

// The line just past `count` lines from the first: the end of a range of that many lines.
[[nodiscard]] constexpr LineNumber LineAfter(LineCount count) { return LineNumber{count.value()}; }

// The 0-based position of a byte in a file. An offset moves by a number of bytes, and two
// of them are a number of bytes apart.
class FileOffset {
 public:
  constexpr FileOffset() = default;
  constexpr explicit FileOffset(std::int64_t offset) : value_(offset) {}
  [[nodiscard]] constexpr std::int64_t value() const { return value_; }

  constexpr auto operator<=>(const FileOffset&) const = default;

  constexpr FileOffset& operator+=(FileSize bytes) {
    value_ += bytes;
    return *this;
  }
  constexpr FileOffset& operator-=(FileSize bytes) {
    value_ -= bytes;
    return *this;
  }
  constexpr FileOffset& operator++() {
    ++value_;
    return *this;
  }
  constexpr FileOffset& operator--() {
    --value_;
    return *this;
  }
  constexpr FileOffset operator++(int) {
    const FileOffset was = *this;
    ++value_;
    return was;
  }
  constexpr FileOffset operator--(int) {
    const FileOffset was = *this;
    --value_;
    return was;
  }
  [[nodiscard]] friend constexpr FileOffset operator+(FileOffset at, FileSize bytes) {
    return at += bytes;
  }
  [[nodiscard]] friend constexpr FileOffset operator-(FileOffset at, FileSize bytes) {
    return at -= bytes;
  }
  [[nodiscard]] friend constexpr FileSize operator-(FileOffset a, FileOffset b) {
    return a.value_ - b.value_;
  }

 private:
  std::int64_t value_ = 0;
};

// The offset just past the first `size` bytes: where a file of that size ends.
[[nodiscard]] constexpr FileOffset OffsetAfter(FileSize size) { return FileOffset{size}; }

// The number a person sees for a 0-based position (a line, a byte offset, a list row):
// counting starts at 1 on the screen, in messages and on paper. Every number shown for a
// line or a byte's position is made here.
[[nodiscard]] constexpr std::int64_t ShownNumber(std::int64_t zeroBased) { return zeroBased + 1; }
[[nodiscard]] constexpr std::int64_t ShownNumber(LineNumber line) {
  return ShownNumber(line.value());
}
[[nodiscard]] constexpr std::int64_t ShownNumber(FileOffset offset) {
  return ShownNumber(offset.value());
}
// The line a person means by the number they typed or read (1 for the first line).
[[nodiscard]] constexpr LineNumber LineFromShown(std::int64_t shown) {
  return LineNumber{shown - 1};
}

}  // namespace lorvane

template <>
struct std::hash<lorvane::LineNumber> {
  std::size_t operator()(lorvane::LineNumber n) const noexcept {
    return std::hash<std::int64_t>{}(n.value());
  }
};
template <>
struct std::hash<lorvane::FileOffset> {
  std::size_t operator()(lorvane::FileOffset o) const noexcept {
    return std::hash<std::int64_t>{}(o.value());
  }
};
