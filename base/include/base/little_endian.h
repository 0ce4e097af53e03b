#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace lorvane {

// Little-endian fields, as the ZIP, LZH, SZDD, BMP, PCX and GIF layouts store them. The
// pointer forms read exactly 2, 4 or 8 bytes at `p`; the caller has checked they are there.
[[nodiscard]] constexpr std::uint16_t Le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
[[nodiscard]] constexpr std::int16_t LeS16(const std::uint8_t* p) { return static_cast<std::int16_t>(Le16(p)); }
[[nodiscard]] constexpr std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
[[nodiscard]] constexpr std::uint64_t Le64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(Le32(p)) | (static_cast<std::uint64_t>(Le32(p + 4)) << 32);
}

// The checked forms: the field at `at` when all of its bytes are inside `bytes`.
[[nodiscard]] constexpr std::optional<std::uint16_t> Le16At(std::span<const std::uint8_t> bytes, std::size_t at) {
  if (at > bytes.size() || bytes.size() - at < 2) return std::nullopt;
  return Le16(bytes.data() + at);
}
[[nodiscard]] constexpr std::optional<std::uint32_t> Le32At(std::span<const std::uint8_t> bytes, std::size_t at) {
  if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
  return Le32(bytes.data() + at);
}
[[nodiscard]] constexpr std::optional<std::uint64_t> Le64At(std::span<const std::uint8_t> bytes, std::size_t at) {
  if (at > bytes.size() || bytes.size() - at < 8) return std::nullopt;
  return Le64(bytes.data() + at);
}

}  // namespace lorvane
