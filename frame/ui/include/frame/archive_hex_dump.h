#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lorvane {

// The dump lines of the hex conversion: 16 bytes to a line, each byte as two upper-case
// hexadecimal digits and a blank, then " | " and the 16 bytes as characters, where a byte
// below 32 or above 127 shows as ".". A full line is 67 characters; in a last, shorter
// line every missing byte leaves three blanks and the character column is filled with
// blanks to 16 characters.
[[nodiscard]] std::vector<std::string> HexDumpLines(std::span<const std::uint8_t> bytes);

inline constexpr int kHexDumpBytesPerLine = 16;
inline constexpr int kHexDumpLineLength = 67;
// The most bytes one conversion dumps (the longest display line).
inline constexpr int kHexConversionMaxBytes = 1024;

}  // namespace lorvane
