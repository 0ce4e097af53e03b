#pragma once

#include "byte_reading.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace lorvazip {

enum class SzddResult { Ok, NotSzdd, Truncated, WriteFailed };

struct SzddHeader {
  std::uint8_t missingChar = 0;  // the last character of the original name, or 0
  std::uint32_t expandedSize = 0;
};

// The 14-byte header of an MS-Compress ("SZDD") file: signature, mode 'A', the missing
// name character and the expanded length.
[[nodiscard]] bool ReadSzddHeader(std::span<const std::uint8_t> head, SzddHeader& header);

// Receives the expanded bytes in pieces; returns false to report a write failure.
using ByteSink = std::function<bool(std::span<const std::uint8_t>)>;

// Expands the LZSS stream of an SZDD file: a flag byte whose bits (lowest first) say
// literal (1) or back reference (0); a reference is two bytes giving a 12-bit position in
// a 4096-byte window that starts filled with blanks and is written from 4096 - 16, and a
// length of 3 to 18. Stops at the expanded length from the header; a stream that ends
// before it is Truncated.
[[nodiscard]] SzddResult ExpandSzdd(ByteSource& source, const ByteSink& sink);

}  // namespace lorvazip
