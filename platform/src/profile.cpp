/*
 * Reads and writes settings files by name through the current host's ProfileStore, and a bare name
 * is resolved in the Windows directory. While the file on disk is unchanged, the store serves the
 * parsed copy it kept.
 */
#include "platform/profile.h"

#include "platform/host.h"
#include "platform/windir.h"
#include "profile_store.h"

#include <algorithm>

namespace platform {

using profile::ProfileStore;

std::string ReadProfileString(std::string_view file, std::string_view section,
                              std::string_view key, std::string_view fallback,
                              std::size_t capacity) {
  // The result is cut to capacity - 1 characters, as for a C buffer with room for a terminator:
  // capacity 5 turns "abcdefg" into "abcd", and capacity 0 gives an empty string. The fallback is
  // cut the same way.
  auto cut = [capacity](std::string_view v) {
    if (capacity == 0) return std::string();
    return std::string(v.substr(0, std::min(v.size(), capacity - 1)));
  };
  const auto parsed = CurrentHost().Profiles().Read(ResolveProfilePath(file));
  const std::optional<std::string_view> found = parsed->Find(section, key);
  return cut(found ? *found : fallback);
}

std::vector<std::string> ReadProfileKeys(std::string_view file, std::string_view section) {
  return CurrentHost().Profiles().Read(ResolveProfilePath(file))->Keys(section);
}

bool WriteProfileString(std::string_view file, std::string_view section, std::string_view key,
                        std::string_view value) {
  // A line break inside a value would start a new key of its own in the file.
  value = value.substr(0, std::min(value.find('\n'), value.find('\r')));
  return CurrentHost().Profiles().Write(ResolveProfilePath(file), section, key, value);
}

std::uint64_t ProfileDiskReads() { return CurrentHost().Profiles().DiskReads(); }

bool ReplaceFileAtomically(const std::string& target, std::string_view contents,
                           std::error_code* error) {
  std::error_code ignored;
  return profile::ReplaceAtomically(target, contents, nullptr, error != nullptr ? *error : ignored);
}

}  // namespace platform
