/*
 * Lists the mount points whose file systems may hold users' files, as read from this process's
 * mount table, and gives them to SearchHost::DriveRoots for the all-drives walk. Each line's type
 * is checked against kNotReal, its mount point is unescaped and given a final slash, and each path
 * is kept once, in the table's order.
 */
#include "disksearch/disk_search.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string_view>

namespace lorvane {
namespace {

// File systems of the kernel and of memory that hold no user's files.
constexpr std::array<std::string_view, 24> kNotReal = {
    "proc",     "sysfs",    "cgroup",     "cgroup2",   "devpts",      "devtmpfs",
    "tmpfs",    "ramfs",    "mqueue",     "debugfs",   "tracefs",     "securityfs",
    "pstore",   "bpf",      "configfs",   "fusectl",   "binfmt_misc", "efivarfs",
    "autofs",   "rpc_pipefs", "nsfs",     "hugetlbfs", "fuse.gvfsd-fuse", "fuse.portal",
};

// Mount points are written with octal escapes for blanks and backslashes.
std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash is an escape only when three octal digits follow it, so "\040" becomes
    // 0*64+4*8+0 = 32, a blank; any other backslash is copied as it stands.
    if (text[i] == '\\' && i + 3 < text.size()) {
      const std::string_view digits = text.substr(i + 1, 3);
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

std::vector<std::string> RealMountPoints() {
  std::vector<std::string> roots;
  std::ifstream table("/proc/self/mountinfo");
  std::string line;
  while (std::getline(table, line)) {
    // id parent major:minor root mount-point options [optional...] - type source super
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    if (!(fields >> id >> parent >> device >> root >> point)) continue;
    // The optional fields vary in number, so the type is found after the " - " separator rather
    // than by its position.
    const std::size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream tail(line.substr(dash + 3));
    std::string type;
    if (!(tail >> type)) continue;
    if (std::find(kNotReal.begin(), kNotReal.end(), type) != kNotReal.end()) continue;
    std::string path = Unescape(point);
    // With a final slash every root ends like a walked directory: "/" stays "/", "/mnt/usb"
    // becomes "/mnt/usb/".
    if (path.empty() || path.back() != '/') path += '/';
    if (std::find(roots.begin(), roots.end(), path) == roots.end()) roots.push_back(path);
  }
  return roots;
}

}  // namespace lorvane
