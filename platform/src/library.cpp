#include "platform/library.h"

#include "platform/windir.h"

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <utility>
#include <vector>

namespace platform {

std::string SharedObjectName(std::string_view moduleName) {
  std::string stem(moduleName.substr(0, moduleName.find('.')));
  std::transform(stem.begin(), stem.end(), stem.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return "lib" + stem + ".so";
}

Library::~Library() { Release(); }

Library::Library(Library&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)) {}

Library& Library::operator=(Library&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = std::exchange(other.handle_, nullptr);
    path_ = std::move(other.path_);
  }
  return *this;
}

Library Library::Load(std::string_view moduleName) {
  namespace fs = std::filesystem;
  const std::string file = SharedObjectName(moduleName);
  std::vector<fs::path> candidates;
  std::error_code ec;
  candidates.push_back(fs::current_path(ec) / file);
  candidates.push_back(WindowsDirectory() / file);
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    candidates.push_back(exe.parent_path() / file);
    candidates.push_back(exe.parent_path() / ".." / "lib" / "lorvane" / file);
  }
  Library lib;
  for (const fs::path& candidate : candidates) {
    if (!fs::is_regular_file(candidate, ec)) continue;
    if (void* h = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      lib.handle_ = h;
      lib.path_ = candidate.string();
      return lib;
    }
  }
  if (void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    lib.handle_ = h;
    lib.path_ = file;
  }
  return lib;
}

void* Library::Entry(std::string_view name) const {
  if (handle_ == nullptr) return nullptr;
  std::string upper(name);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (void* p = dlsym(handle_, upper.c_str())) return p;
  return dlsym(handle_, std::string(name).c_str());
}

void Library::Release() {
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
  path_.clear();
}

}  // namespace platform
