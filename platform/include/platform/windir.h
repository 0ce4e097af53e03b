#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// The folder that stands in for the Windows directory: $LORVANE_WINDIR when set,
// else ${XDG_CONFIG_HOME:-$HOME/.config}/quentaro/. Created on first use.
[[nodiscard]] std::filesystem::path WindowsDirectory();

// A bare file name (no "/" and no "\") is resolved in the Windows directory;
// anything else is taken as it stands.
[[nodiscard]] std::filesystem::path ResolveProfilePath(std::string_view name);

// The user's home directory, which stands in for a drive root.
[[nodiscard]] std::filesystem::path HomeDirectory();

}  // namespace platform
