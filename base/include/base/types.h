#pragma once

#include <cstddef>
#include <cstdint>

namespace lorvane {

// 1-based display line number. Wider than the old 16/32-bit widths, since a 4 GiB
// file of empty lines has more lines than a signed 32-bit number holds.
using LineNumber = std::int64_t;
// A count of display lines.
using LineCount = std::int64_t;
// A 0-based position of a byte in a file.
using FileOffset = std::int64_t;
// A size of a file in bytes.
using FileSize = std::int64_t;

// The number a person sees for a 0-based position (a line index, a byte offset, a list
// row): counting starts at 1 on the screen, in messages and on paper.
[[nodiscard]] constexpr std::int64_t ShownNumber(std::int64_t zeroBased) { return zeroBased + 1; }

// The program-wide display mode; the numbers are those stored and sent between windows.
enum class ViewMode : int { Ascii = 0, RawAscii = 1, Hex = 2, TextOnly = 3 };

// How lines written out of a view (saved, copied, dumped) end: with a line feed, or with
// CR LF where the file itself is a DOS file.
enum class LineEnd { Lf, CrLf };

[[nodiscard]] constexpr const char* LineEndText(LineEnd end) { return end == LineEnd::CrLf ? "\r\n" : "\n"; }
[[nodiscard]] constexpr std::size_t LineEndLength(LineEnd end) { return end == LineEnd::CrLf ? 2 : 1; }

}  // namespace lorvane
