#pragma once

#include "base/line_types.h"

#include <cstddef>
#include <cstdint>

namespace lorvane {

// The program-wide display mode; the numbers are those stored and sent between windows.
enum class ViewMode : int { Ascii = 0, RawAscii = 1, Hex = 2, TextOnly = 3 };

// How lines written out of a view (saved, copied, dumped) end: with a line feed, or with
// CR LF where the file itself is a DOS file.
enum class LineEnd { Lf, CrLf };

[[nodiscard]] constexpr const char* LineEndText(LineEnd end) { return end == LineEnd::CrLf ? "\r\n" : "\n"; }
[[nodiscard]] constexpr std::size_t LineEndLength(LineEnd end) { return end == LineEnd::CrLf ? 2 : 1; }

}  // namespace lorvane
