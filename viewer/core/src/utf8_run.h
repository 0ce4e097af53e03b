#pragma once

// Cells of UTF-8 text sixty-four bytes at a time, for wrapping long lines: ASCII and the
// two-byte characters (one cell each) are told from the rest by a few vector compares;
// the longer characters of a run are looked up one by one in a table, without decoding.

#include "viewer/text_decode.h"

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#define LORVANE_UTF8_RUN_SSE2 1
#endif

namespace lorvane {

// The cells of the three- or four-byte character whose lead is at `p`, its continuation
// bytes known to be there, when the tables by its first bytes leave them open (a block of
// mixed widths, the byte-order mark); -1 when the bytes are an overlong form, a surrogate
// or past U+10FFFF, which the decoder shows as one U+FFFD a byte.
[[nodiscard]] inline int CellsOfUnusualUtf8(const unsigned char* p) {
  const unsigned char lead = p[0];
  const unsigned char second = p[1];
  char32_t code = 0;
  if (lead < 0xF0) {
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F)) return -1;
    code = ((lead & 0x0Fu) << 12) | ((second & 0x3Fu) << 6) | (p[2] & 0x3Fu);
  } else {
    if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) return -1;
    code = ((lead & 0x07u) << 18) | ((second & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
  }
  return CharCellsFromTable(code);
}

// Set bits of a mask, without the library call a baseline build makes of a population count.
[[nodiscard]] inline std::size_t SetBits(std::uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555u);
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  return static_cast<std::size_t>((((x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu) * 0x0101010101010101u) >> 56);
}

// The lowest `count` bits (all of them from 64 on), without a branch.
[[nodiscard]] inline std::uint64_t LowBits(std::size_t count) {
  return ((std::uint64_t{1} << (count & 63)) - 1) | (std::uint64_t{0} - static_cast<std::uint64_t>(count >= 64));
}

inline constexpr std::size_t kUtf8RunBytes = 64;

// Up to 64 bytes of well-formed UTF-8 read at once.
struct Utf8Run {
  std::uint64_t starts = 0;  // bit k: a character starts at byte k
  std::uint64_t wide = 0;    // the starts of characters two cells wide
  std::uint64_t zero = 0;    // the starts of characters no cell wide
  std::size_t bytes = 0;     // ends before the first bad byte and before a character cut off
  std::size_t cells = 0;     // the run's characters by their width

  // The cells of the run's characters that start at `at` or before.
  [[nodiscard]] std::size_t CellsThrough(std::size_t at) const {
    const std::uint64_t upTo = LowBits(at + 1);
    const std::size_t narrowAndWide = SetBits(starts & upTo) + SetBits(wide & upTo);
    return zero == 0 ? narrowAndWide : narrowAndWide - SetBits(zero & upTo);
  }

  // The start of the first character whose cells, with those before it, pass `limit`;
  // the run must hold more cells than that.
  [[nodiscard]] std::size_t FirstStartPast(std::size_t limit) const {
    // The cells through a byte only grow along the run, and change only at starts.
    std::size_t low = 0;
    std::size_t high = bytes - 1;
    while (low < high) {
      const std::size_t middle = (low + high) / 2;
      const bool past = CellsThrough(middle) > limit;
      high = past ? middle : high;
      low = past ? low : middle + 1;
    }
    return low;
  }
};

#if defined(LORVANE_UTF8_RUN_SSE2)
// Reads the run at `p` of at most `limit` bytes, where 64 bytes must be readable. A run of
// no bytes means `p` starts with a bad byte (or a character cut off by the limit), to be
// read one at a time.
[[nodiscard, gnu::always_inline]] inline Utf8Run ReadUtf8Run(const unsigned char* p, std::size_t limit) {
  __m128i v[4];
  for (int k = 0; k < 4; ++k) v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
  const auto mask = [](const __m128i (&m)[4]) {
    std::uint64_t bits = 0;
    for (int k = 0; k < 4; ++k) bits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(m[k]))} << (16 * k);
    return bits;
  };
  const std::uint64_t within = LowBits(limit);
  const std::uint64_t nonAscii = mask(v);
  if ((nonAscii & within) == 0 && limit >= 64) return {~std::uint64_t{0}, 0, 0, 64, 64};
  // Bytes from a value up, by signed compares: bytes from 0x80 are the negative ones.
  const auto from = [&v, &mask](int value) {
    const __m128i below = _mm_set1_epi8(static_cast<char>(value - 1));
    __m128i hits[4];
    for (int k = 0; k < 4; ++k) hits[k] = _mm_cmpgt_epi8(v[k], below);
    return mask(hits);
  };
  // Every byte from 0x80 up is a continuation byte, a lead of two, three or four bytes, or
  // a byte that starts nothing (0xC0, 0xC1, from 0xF5).
  const std::uint64_t fromC0 = from(0xC0) & nonAscii;
  const std::uint64_t fromC2 = from(0xC2) & nonAscii;
  const std::uint64_t fromE0 = from(0xE0) & nonAscii;
  const std::uint64_t fromF0 = from(0xF0) & nonAscii;
  const std::uint64_t fromF5 = from(0xF5) & nonAscii;
  const std::uint64_t cont = nonAscii & ~fromC0;
  const std::uint64_t lead3 = fromE0 & ~fromF0;
  const std::uint64_t lead4 = fromF0 & ~fromF5;
  const std::uint64_t leads = fromC2 & ~fromF5;
  const std::uint64_t badLead = (fromC0 & ~fromC2) | fromF5;
  // Where continuation bytes belong, and whether one belongs past the 64th byte.
  const std::uint64_t expected = (leads << 1) | ((lead3 | lead4) << 2) | (lead4 << 3);
  const std::uint64_t spill = (leads >> 63) | ((lead3 | lead4) >> 62) | (lead4 >> 61);
  const std::uint64_t bad = ((cont ^ expected) | badLead | ~within);
  std::size_t n = bad == 0 ? 64 : static_cast<std::size_t>(__builtin_ctzll(bad));
  // Everything before the first bad byte is whole characters but the last, which lacks
  // bytes when one was expected where the run ends: the run then ends before it.
  // (Selected by masks: which way it goes changes from run to run.)
  const std::uint64_t inside = static_cast<std::uint64_t>(n < 64);
  const std::uint64_t cut = (((expected >> (n & 63)) & 1) & inside) | (static_cast<std::uint64_t>(spill != 0) & ~inside);
  const auto lastLead = static_cast<std::size_t>(63 - __builtin_clzll((leads & LowBits(n)) | 1));
  n = (lastLead & (0 - cut)) | (n & (cut - 1));
  std::uint64_t wide = 0;
  std::uint64_t zero = 0;
  for (std::uint64_t longLeads = (lead3 | lead4) & LowBits(n); longLeads != 0; longLeads &= longLeads - 1) {
    const auto at = static_cast<std::size_t>(__builtin_ctzll(longLeads));
    std::uint64_t cells = kLongUtf8Cells[LongUtf8CellIndex(p[at], p[at + 1])];
    // Emoji are looked up by their third byte too, chosen without a branch: they come and
    // go among other characters.
    const std::uint64_t emoji = kF0Utf8Cells[((p[at + 1] & 0x3Fu) << 6) | (p[at + 2] & 0x3Fu)];
    const std::uint64_t take = 0 - (static_cast<std::uint64_t>(cells == kCellsVary) & static_cast<std::uint64_t>(p[at] == 0xF0));
    cells = (emoji & take) | (cells & ~take);
    if (cells == kCellsVary) [[unlikely]] {
      const int unusual = CellsOfUnusualUtf8(p + at);
      if (unusual < 0) {
        n = at;
        break;
      }
      cells = static_cast<std::uint64_t>(unusual);
      zero |= std::uint64_t{cells == 0} << at;
    }
    wide |= (cells >> 1) << at;
  }
  const std::uint64_t starts = ~cont & LowBits(n);
  wide &= starts;
  zero &= starts;
  const std::size_t cells = SetBits(starts) + SetBits(wide) - (zero == 0 ? 0 : SetBits(zero));
  return {starts, wide, zero, n, cells};
}
#endif

}  // namespace lorvane
