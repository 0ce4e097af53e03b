/*
 * Builds test trees on disk and reads back what a recording host collected. Paths given to the
 * builder are relative to its root. Deep works through directory descriptors so it can nest past
 * PATH_MAX. The host helpers strip the root prefix so tests can state expectations as relative
 * names.
 */
#include "tree_builder.h"

#include "disksearch/search_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace lorvane::testing {

namespace fs = std::filesystem;

std::string TreeBuilder::File(const std::string& relative, const std::string& bytes) const {
  const fs::path path = root_ / relative;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

std::string TreeBuilder::Sized(const std::string& relative, std::size_t size) const {
  // Every byte is 'z'; only the length matters to the size tests.
  return File(relative, std::string(size, 'z'));
}

std::string TreeBuilder::Dir(const std::string& relative) const {
  const fs::path path = root_ / relative;
  fs::create_directories(path);
  return path.string();
}

bool TreeBuilder::Deep(const std::string& relative, int levels,
                       const std::function<std::string(int)>& name) const {
  // Each level is made with mkdirat and opened with openat on the parent's descriptor, so no long
  // path is ever handed to the system. The parent is closed once the child is open.
  int dir = ::open(Dir(relative).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; level < levels && dir >= 0; ++level) {
    const std::string part = name(level);
    const int sub = ::mkdirat(dir, part.c_str(), 0755) == 0
                        ? ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                        : -1;
    ::close(dir);
    dir = sub;
    if (dir < 0) break;
    const int file = ::openat(dir, "f.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = file >= 0 && ::write(file, "x", 1) == 1;
    if (file >= 0) ::close(file);
    if (!written) {
      ::close(dir);
      return false;
    }
  }
  // dir is negative here when the first open or a mkdirat/openat step failed.
  if (dir < 0) return false;
  ::close(dir);
  return true;
}

void TreeBuilder::Date(const std::string& relative, int year, int month, int day) const {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  // Noon keeps the local date unchanged whatever the UTC offset. tm_isdst of -1 lets mktime decide
  // daylight saving. The walk test expects 12:00:00.
  local.tm_hour = 12;
  local.tm_isdst = -1;
  const std::time_t when = std::mktime(&local);
  // Access and modification times both get the same value.
  const timespec times[2] = {{when, 0}, {when, 0}};
  ::utimensat(AT_FDCWD, (root_ / relative).c_str(), times, 0);
}

std::vector<std::string> RecordingHost::Names(const std::string& root) const {
  std::vector<std::string> names;
  for (const std::string& line : lines) {
    // With no double space, find returns npos and substr takes the whole line.
    std::string name = line.substr(0, line.find("  "));
    if (name.starts_with(root)) name.erase(0, root.size());
    names.push_back(name);
  }
  return names;
}

std::vector<std::string> RecordingHost::Files(const std::string& root) const {
  std::vector<std::string> files;
  for (std::string path : paths) {
    if (path.starts_with(root)) path.erase(0, root.size());
    files.push_back(path);
  }
  return files;
}

}  // namespace lorvane::testing
