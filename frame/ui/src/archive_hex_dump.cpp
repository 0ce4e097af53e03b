/*
 * Renders bytes as hex-dump lines of up to kHexDumpBytesPerLine bytes each: two uppercase hex
 * digits and a blank per byte, then " | " and each byte's character, with '.' for bytes outside
 * 32...127. Empty input gives no lines.
 */
#include "frame/archive_hex_dump.h"

#include <algorithm>

namespace lorvane {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

char CharacterColumn(std::uint8_t byte) { return byte < 32 || byte > 127 ? '.' : static_cast<char>(byte); }

}  // namespace

std::vector<std::string> HexDumpLines(std::span<const std::uint8_t> bytes) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < bytes.size(); start += kHexDumpBytesPerLine) {
    const std::size_t count = std::min<std::size_t>(kHexDumpBytesPerLine, bytes.size() - start);
    std::string line;
    line.reserve(kHexDumpLineLength);
    std::string characters;
    for (std::size_t i = 0; i < kHexDumpBytesPerLine; ++i) {
      if (i < count) {
        const std::uint8_t byte = bytes[start + i];
        line += kDigits[byte >> 4];
        line += kDigits[byte & 0x0F];
        line += ' ';
        characters += CharacterColumn(byte);
      } else {
        // Padding a short last line with three blanks per missing byte keeps its " | " under the
        // full lines' bars.
        line += "   ";
        characters += ' ';
      }
    }
    line += " | ";
    line += characters;
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace lorvane
