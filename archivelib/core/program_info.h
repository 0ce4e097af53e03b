#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace lorvazip {

inline constexpr std::size_t kProgramInfoSize = 545;
inline constexpr std::string_view kProgramInfoName = "LORVAZIP.PIF";

// "LORVAZIP.PIF" in the Windows 3.0 program information file layout: the basic section
// and the "MICROSOFT PIFEX", "WINDOWS 386 3.0" and "WINDOWS 286 3.0" sections. The
// program path fills a 63-byte field and the parameters a 64-byte field of the 386
// section, each zero-terminated and then space-filled; longer texts are cut to fit
// (62 and 63 characters) so they never run into the next field.
[[nodiscard]] std::array<std::uint8_t, kProgramInfoSize> BuildProgramInfo(std::string_view program,
                                                                          std::string_view parameters);

// Writes the file into the Windows directory, replacing an old one. Returns its path,
// or nothing when it could not be written.
[[nodiscard]] std::optional<std::filesystem::path> WriteProgramInfo(std::string_view program,
                                                                    std::string_view parameters);

}  // namespace lorvazip
