#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

// Private profile files ("INI" files) with the old platform's rules:
//  - sections and keys match without regard to case;
//  - the default comes back only when the key is absent (an empty value reads as "");
//  - a value longer than the capacity is cut to capacity - 1 characters;
//  - a write replaces the key however it is spelled, or appends it, creating the
//    section and the file as needed; the file is replaced atomically.
// `file` is a path, or a bare name resolved in the Windows directory.
//
// A file is read once and kept parsed; it is read again only when it has changed on disk
// (another device, inode, size or modification time). Anything but a regular file is
// never opened. A file that cannot be read reads as empty, so every key gives its
// default; a file that cannot be read or written is told once per process through
// ErrorBox ("Can not read settings from PATH: REASON", "Can not save settings to PATH:
// REASON").

[[nodiscard]] std::string ReadProfileString(std::string_view file, std::string_view section,
                                            std::string_view key, std::string_view fallback,
                                            std::size_t capacity);

// Every key of a section in file order, as spelled in the file (nothing when the file or
// the section is missing).
[[nodiscard]] std::vector<std::string> ReadProfileKeys(std::string_view file,
                                                       std::string_view section);

// Returns false when the file could not be written; the old contents then stay whole.
bool WriteProfileString(std::string_view file, std::string_view section, std::string_view key,
                        std::string_view value);

// How many times this process has read a profile file from disk (for tests and measurements).
[[nodiscard]] std::uint64_t ProfileDiskReads();

// The system profile (WIN.INI in the Windows directory).
inline constexpr std::string_view kSystemProfile = "WIN.INI";

[[nodiscard]] inline std::string ReadSystemProfileString(std::string_view section,
                                                         std::string_view key,
                                                         std::string_view fallback,
                                                         std::size_t capacity) {
  return ReadProfileString(kSystemProfile, section, key, fallback, capacity);
}

inline bool WriteSystemProfileString(std::string_view section, std::string_view key,
                                     std::string_view value) {
  return WriteProfileString(kSystemProfile, section, key, value);
}

// Replaces `target` with `contents` by writing a temporary file beside it and renaming
// it over the target, keeping the target's permissions when it exists. Returns false and
// leaves the target untouched on any failure; `error`, when given, then says why.
bool ReplaceFileAtomically(const std::string& target, std::string_view contents,
                           std::error_code* error = nullptr);

}  // namespace platform
