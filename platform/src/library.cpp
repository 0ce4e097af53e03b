/*
 * Finds and opens shared objects by module name and looks up their entry points. Load turns the
 * module name into a file name and tries it in each absolute folder of LibrarySearchFolders in
 * turn, then falls back to the system search. Library owns the handle and closes it on Release, on
 * destruction or on move assignment; a moved-from Library holds none.
 */
#include "platform/library.h"

#include "platform/windir.h"

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <utility>
#include <vector>

namespace platform {

// The name is cut at its first dot and lowercased, so "Unpack.dll" becomes "libunpack.so"; a name
// without a dot keeps all of its characters.
std::string SharedObjectName(std::string_view moduleName) {
  std::string stem(moduleName.substr(0, moduleName.find('.')));
  std::transform(stem.begin(), stem.end(), stem.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return "lib" + stem + ".so";
}

Library::~Library() { Release(); }

// The source's handle is nulled so that its destructor does not close the library this one now
// owns.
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

std::vector<std::string> LibrarySearchFolders() {
  namespace fs = std::filesystem;
  std::vector<std::string> folders;
  std::error_code ec;
  // The order decides which copy wins: the executable's folder, then lib/lorvane beside its
  // parent, then the Windows directory. Without /proc/self/exe only the last folder is tried.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    folders.push_back(exe.parent_path().string());
    folders.push_back((exe.parent_path().parent_path() / "lib" / "lorvane").string());
  }
  folders.push_back(WindowsDirectory().string());
  return folders;
}

Library Library::LoadFile(const std::string& path) {
  Library lib;
  std::error_code ec;
  // Only an absolute path: dlopen would search for a bare name, and a relative one
  // would depend on the current directory.
  if (path.empty() || path.front() != '/' || !std::filesystem::is_regular_file(path, ec)) return lib;
  if (void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    lib.handle_ = h;
    lib.path_ = path;
  }
  return lib;
}

Library Library::Load(std::string_view moduleName) {
  const std::string file = SharedObjectName(moduleName);
  for (const std::string& folder : LibrarySearchFolders()) {
    if (folder.empty() || folder.front() != '/') continue;
    Library lib = LoadFile(folder + "/" + file);
    if (lib.IsLoaded()) return lib;
  }
  // A bare name makes dlopen search the system's library path, which holds no
  // current-directory entry unless the user's own LD_LIBRARY_PATH puts one there.
  Library lib;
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
  // The upper-case spelling is tried first, then the name exactly as given.
  if (void* p = dlsym(handle_, upper.c_str())) return p;
  return dlsym(handle_, std::string(name).c_str());
}

void Library::Release() {
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
  path_.clear();
}

}  // namespace platform
