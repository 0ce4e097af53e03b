#pragma once

#include <cstddef>

namespace lorvane::hex_layout {

// Where everything stands in a line of the hex view. With two address groups a line is
//   "0000:0010 \t41\t42\t...\t50\t|\tAB...P"
// the address, a blank and a tab, sixteen pairs each followed by a tab, a bar and a tab,
// then the sixteen characters. Every part after the address has a fixed width, so a longer
// address (files of 4 GB and more) moves them right by its extra groups. Anything that
// builds, reads, positions or measures hex lines takes its numbers from here.

inline constexpr std::size_t kBytesPerLine = 16;
// Groups of four digits in the shortest address (files up to 4 GB - 1).
inline constexpr int kMinAddressGroups = 2;
// Four digits and the colon before the next group.
inline constexpr std::size_t kGroupWidth = 5;
// Characters from one pair to the next: two digits and a separator.
inline constexpr std::size_t kPairStride = 3;
// Between the address and the first pair, and between the last pair's separator and the
// character field: a blank or bar, then a tab.
inline constexpr std::size_t kAddressGap = 2;
inline constexpr std::size_t kBarGap = 2;
// The hexadecimal field: the pairs and the separators between them (not after the last).
inline constexpr std::size_t kPairFieldLength = kBytesPerLine * kPairStride - 1;
inline constexpr std::size_t kCharFieldLength = kBytesPerLine;

[[nodiscard]] constexpr std::size_t AddressWidth(int groups) {
  return kGroupWidth * static_cast<std::size_t>(groups) - 1;
}
// The column of the first digit of the first pair.
[[nodiscard]] constexpr std::size_t PairFieldStart(int groups = kMinAddressGroups) {
  return AddressWidth(groups) + kAddressGap;
}
// The column of the first digit of pair k (0...15).
[[nodiscard]] constexpr std::size_t PairColumn(std::size_t k, int groups = kMinAddressGroups) {
  return PairFieldStart(groups) + kPairStride * k;
}
// The column of the bar before the character field.
[[nodiscard]] constexpr std::size_t BarColumn(int groups = kMinAddressGroups) {
  return PairColumn(kBytesPerLine, groups);
}
[[nodiscard]] constexpr std::size_t CharFieldStart(int groups = kMinAddressGroups) {
  return BarColumn(groups) + kBarGap;
}
[[nodiscard]] constexpr std::size_t LineLength(int groups = kMinAddressGroups) {
  return CharFieldStart(groups) + kCharFieldLength;
}
// Where the hexadecimal field of a hex line of `length` characters begins, whatever the
// width of its address: the fields after the address have one fixed layout, so the
// position follows from the line's end.
[[nodiscard]] constexpr std::size_t PairFieldStartIn(std::size_t length) {
  return length > LineLength() ? length - (LineLength() - PairFieldStart()) : PairFieldStart();
}

static_assert(PairFieldStart() == 11 && CharFieldStart() == 61 && LineLength() == 77,
              "the hex line layout the viewer has always shown");

}  // namespace lorvane::hex_layout
