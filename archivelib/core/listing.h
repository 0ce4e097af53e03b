#pragma once

#include "archive.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lorvazip {

// The fixed-column member lines. Both are 55 characters long when the name fits its
// column; a longer name is kept whole and moves the later columns right.
[[nodiscard]] std::string ZipLine(const Member& member);
[[nodiscard]] std::string LzhLine(const Member& member);

// (1 - compressed / uncompressed) * 100 + 0.5, rounded half away from zero; 0 for an
// empty member.
[[nodiscard]] long Percentage(std::uint64_t compressed, std::uint64_t uncompressed);

// "MM/DD/YY " (the year's last two digits: 2026 shows as 26), and "HH:MM:SS ".
[[nodiscard]] std::string DateText(const MemberTime& time);
[[nodiscard]] std::string TimeText(const MemberTime& time);

// Upper-cases a-z only, in place.
void UpperAscii(std::string& text);

// The member search: the name splits at its first "." into base and extension; each
// pattern is "*" (anything) or must equal the start of its part, ignoring a-z/A-Z case.
// Both patterns must already be in upper case.
[[nodiscard]] bool MemberMatches(std::string_view memberName, std::string_view namePattern,
                                 std::string_view extPattern);

enum class ArchiveKind : std::uint8_t { None = 0, Zip = 2, Lzh = 4, MsCompress = 17 };

// The kind from the first bytes of a file (fewer than 10 bytes: None).
[[nodiscard]] ArchiveKind KindOf(std::span<const std::uint8_t> head);
[[nodiscard]] ArchiveKind KindOfFile(const std::string& path);

}  // namespace lorvazip
