/*
 * Finds the per-user configuration directory, creating it when missing, and turns a profile name
 * into a path: a bare name goes inside that directory, while a name holding a slash or backslash
 * is used as typed.
 */
#include "platform/windir.h"

#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace platform {

std::filesystem::path HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return home;
  }
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  // Neither HOME nor the password entry gave a directory, so the root is returned.
  return "/";
}

std::filesystem::path WindowsDirectory() {
  std::filesystem::path dir;
  if (const char* env = std::getenv("LORVANE_WINDIR"); env != nullptr && *env != '\0') {
    dir = env;
  } else if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
    dir = std::filesystem::path(xdg) / "quentaro";
  } else {
    dir = HomeDirectory() / ".config" / "quentaro";
  }
  std::error_code ignored;
  // A failure to create the directory is ignored; the path is returned either way.
  std::filesystem::create_directories(dir, ignored);
  return dir;
}

std::filesystem::path ResolveProfilePath(std::string_view name) {
  if (name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos) {
    return WindowsDirectory() / std::filesystem::path(std::string(name));
  }
  return std::filesystem::path(std::string(name));
}

}  // namespace platform
