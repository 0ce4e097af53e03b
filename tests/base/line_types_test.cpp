/*
 * Pins down the strong types for line numbers, line counts and file offsets, mostly at compile
 * time. Static asserts and two small concepts prove which conversions and sums are rejected, that
 * each type is a trivially copyable 64-bit value, and that the allowed arithmetic is constexpr.
 * Runtime tests then trace the allowed operations, including values past 32 bits, hashing in
 * unordered containers, and the shift between a zero-based line or offset and the one-based number
 * shown on screen.
 */
#include "base/line_types.h"

#include <gtest/gtest.h>

#include <concepts>
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

namespace {

using lorvane::FileOffset;
using lorvane::LineCount;
using lorvane::LineNumber;

// Lines, counts of lines and byte offsets are kept apart by the compiler: none of them is an
// integer, nor becomes one of the others, without saying so.
static_assert(!std::is_convertible_v<std::int64_t, LineNumber>);
// Both directions are checked for each type, because an implicit constructor and an implicit
// conversion operator are separate ways in.
static_assert(!std::is_convertible_v<LineNumber, std::int64_t>);
static_assert(!std::is_convertible_v<std::int64_t, LineCount>);
static_assert(!std::is_convertible_v<LineCount, std::int64_t>);
static_assert(!std::is_convertible_v<std::int64_t, FileOffset>);
static_assert(!std::is_convertible_v<FileOffset, std::int64_t>);
// The three types also stay apart from each other, not only from the bare integer.
static_assert(!std::is_convertible_v<LineNumber, LineCount>);
static_assert(!std::is_convertible_v<LineCount, LineNumber>);
static_assert(!std::is_convertible_v<LineNumber, FileOffset>);
static_assert(!std::is_convertible_v<FileOffset, LineNumber>);
static_assert(!std::is_convertible_v<LineCount, FileOffset>);

// Sums that mean nothing do not compile: two line numbers, a line and an offset, two offsets.
template <typename A, typename B>
concept Addable = requires(A a, B b) {
  // The concept holds only if a + b is well-formed for these types. A static assert on its
  // negation therefore stops the test from compiling the moment such an operator appears.
  a + b;
};
template <typename A, typename B>
concept Subtractable = requires(A a, B b) {
  a - b;
};
// Two line numbers, or a line and a bare integer, have no meaningful sum; a line moves only by a
// LineCount.
static_assert(!Addable<LineNumber, LineNumber>);
static_assert(!Addable<LineNumber, std::int64_t>);
static_assert(!Addable<LineNumber, FileOffset>);
static_assert(!Addable<FileOffset, FileOffset>);
static_assert(!Addable<FileOffset, LineCount>);
static_assert(!Addable<LineCount, std::int64_t>);
// A count minus a line is rejected, although a line minus a count is allowed below, so operand
// order matters.
static_assert(!Subtractable<LineCount, LineNumber>);
static_assert(!Subtractable<LineNumber, FileOffset>);
static_assert(!Subtractable<LineNumber, std::int64_t>);
// These positive checks prove the concepts can hold at all. Without them, a broken concept that
// rejects everything would pass every negative assert above.
static_assert(Addable<LineNumber, LineCount> && Subtractable<LineNumber, LineNumber>);
static_assert(Addable<FileOffset, std::int64_t> && Subtractable<FileOffset, FileOffset>);

// They cost nothing over the integer they hold.
static_assert(sizeof(LineNumber) == sizeof(std::int64_t) &&
              std::is_trivially_copyable_v<LineNumber>);
// Each wrapper is the same size as the int64 it holds and is trivially copyable, so it copies like
// a plain integer.
static_assert(sizeof(LineCount) == sizeof(std::int64_t) && std::is_trivially_copyable_v<LineCount>);
static_assert(sizeof(FileOffset) == sizeof(std::int64_t) &&
              std::is_trivially_copyable_v<FileOffset>);

// And they work at compile time.
static_assert(LineNumber{3} + LineCount{4} == LineNumber{7});
static_assert(LineNumber{9} - LineNumber{2} == LineCount{7});
// An offset moves by a plain integer of bytes, unlike a line, which needs a LineCount.
static_assert(FileOffset{100} + 28 == FileOffset{128});

TEST(LineTypesTest, LinesMoveByCountsAndAreCountsApart) {
  struct Row {
    const char* name;
    LineNumber line;
    LineCount count;
    LineNumber sum;
  };
  // The rows include a count of -1, which moves a line back. They also include a line at 2^32, so
  // the sums are shown to be done in 64 bits and not cut to 32.
  for (const Row row : {Row{"first line, no lines on", LineNumber{0}, LineCount{0}, LineNumber{0}},
                        Row{"first line, one on", LineNumber{0}, LineCount{1}, LineNumber{1}},
                        Row{"back one", LineNumber{10}, LineCount{-1}, LineNumber{9}},
                        Row{"past 32 bits", LineNumber{std::int64_t{1} << 32}, LineCount{5},
                            LineNumber{(std::int64_t{1} << 32) + 5}}}) {
    EXPECT_EQ(row.line + row.count, row.sum) << row.name;
    EXPECT_EQ(row.count + row.line, row.sum) << row.name;
    EXPECT_EQ(row.sum - row.count, row.line) << row.name;
    EXPECT_EQ(row.sum - row.line, row.count) << row.name;
    EXPECT_EQ(row.line - row.sum, LineCount{-row.count.value()}) << row.name;
    LineNumber moved = row.line;
    moved += row.count;
    EXPECT_EQ(moved, row.sum) << row.name;
    moved -= row.count;
    EXPECT_EQ(moved, row.line) << row.name;
  }
  LineNumber n{5};
  // Postfix gives the old value and prefix the new one, as for integers.
  EXPECT_EQ(n++, LineNumber{5});
  EXPECT_EQ(n, LineNumber{6});
  EXPECT_EQ(++n, LineNumber{7});
  EXPECT_EQ(n--, LineNumber{7});
  EXPECT_EQ(--n, LineNumber{5});
  EXPECT_LT(LineNumber{2}, LineNumber{3});
  EXPECT_GT(LineNumber{-1} + LineCount{2}, LineNumber{0});
  EXPECT_EQ(lorvane::LineAfter(LineCount{12}), LineNumber{0} + LineCount{12});
}

TEST(LineTypesTest, CountsAddAndSubtract) {
  EXPECT_EQ(LineCount{3} + LineCount{4}, LineCount{7});
  EXPECT_EQ(LineCount{3} - LineCount{4}, LineCount{-1});
  LineCount c{10};
  c += LineCount{5};
  EXPECT_EQ(c, LineCount{15});
  c -= LineCount{15};
  EXPECT_EQ(c, LineCount{});
  EXPECT_EQ(++c, LineCount{1});
  EXPECT_EQ(c--, LineCount{1});
  EXPECT_EQ(c, LineCount{0});
  EXPECT_LT(LineCount{0}, LineCount{1});
}

TEST(LineTypesTest, OffsetsMoveByBytesAndAreBytesApart) {
  const FileOffset start{4096};
  EXPECT_EQ(start + 16, FileOffset{4112});
  EXPECT_EQ(start - 96, FileOffset{4000});
  // The difference of two offsets is a plain byte count, and it is negative when the left offset
  // is the earlier one.
  EXPECT_EQ(FileOffset{4112} - start, 16);
  EXPECT_EQ(start - FileOffset{4112}, -16);
  const FileOffset far{(std::int64_t{1} << 32) + 3};
  EXPECT_EQ(far - FileOffset{0}, (std::int64_t{1} << 32) + 3);
  // A default-constructed offset is zero.
  FileOffset at;
  EXPECT_EQ(at, FileOffset{0});
  at += 7;
  at -= 2;
  EXPECT_EQ(at.value(), 5);
  EXPECT_EQ(lorvane::OffsetAfter(5), at);
  EXPECT_EQ(at++, FileOffset{5});
  EXPECT_EQ(++at, FileOffset{7});
  EXPECT_EQ(at--, FileOffset{7});
  EXPECT_EQ(--at, FileOffset{5});
  EXPECT_LT(at, start);
}

TEST(LineTypesTest, LinesAndOffsetsKeyHashedMaps) {
  std::unordered_map<LineNumber, int> lines{{LineNumber{0}, 1}, {LineNumber{1}, 2}};
  EXPECT_EQ(lines.at(LineNumber{1}), 2);
  EXPECT_EQ(lines.count(LineNumber{2}), 0U);
  // The duplicate 0 collapses into one entry, so hashing and equality agree for equal offsets.
  std::unordered_set<FileOffset> offsets{FileOffset{0}, FileOffset{0}, FileOffset{16}};
  EXPECT_EQ(offsets.size(), 2U);
}

TEST(LineTypesTest, TheNumberShownForTheFirstLineOrByteIsOne) {
  EXPECT_EQ(lorvane::ShownNumber(LineNumber{0}), 1);
  EXPECT_EQ(lorvane::ShownNumber(LineNumber{std::int64_t{1} << 32}), (std::int64_t{1} << 32) + 1);
  EXPECT_EQ(lorvane::ShownNumber(FileOffset{0}), 1);
  EXPECT_EQ(lorvane::ShownNumber(FileOffset{4095}), 4096);
  EXPECT_EQ(lorvane::LineFromShown(1), LineNumber{0});
  EXPECT_EQ(lorvane::LineFromShown(42), LineNumber{41});
  // LineFromShown undoes ShownNumber, checked from 1 up to 2^40.
  for (const std::int64_t shown : {std::int64_t{1}, std::int64_t{7}, std::int64_t{1} << 40}) {
    EXPECT_EQ(lorvane::ShownNumber(lorvane::LineFromShown(shown)), shown);
  }
}

}  // namespace
