#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Loading the optional libraries by their old module names: "LORVAZIP.DLL" becomes
// liblorvazip.so, searched in the program's directory, ../lib/lorvane/ beside it, the
// Windows directory, and then the system's search path. Never in the current directory:
// a library planted in whatever folder the user stands in would run with the user's rights.
class Library {
 public:
  Library() = default;
  ~Library();
  Library(Library&& other) noexcept;
  Library& operator=(Library&& other) noexcept;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Returns a library that is not loaded when no candidate opens.
  [[nodiscard]] static Library Load(std::string_view moduleName);
  // Loads one given file, not searched; not loaded when it does not open.
  [[nodiscard]] static Library LoadFile(const std::string& path);

  [[nodiscard]] bool IsLoaded() const { return handle_ != nullptr; }
  [[nodiscard]] const std::string& Path() const { return path_; }

  // Entry points are looked up by name without regard to case; the libraries export
  // upper-case names. Returns nullptr when the library lacks the entry.
  [[nodiscard]] void* Entry(std::string_view name) const;

  template <typename Fn>
  [[nodiscard]] Fn EntryAs(std::string_view name) const {
    return reinterpret_cast<Fn>(Entry(name));
  }

  void Release();

 private:
  void* handle_ = nullptr;
  std::string path_;
};

// The folders searched for a module, in order (the system path comes after them).
[[nodiscard]] std::vector<std::string> LibrarySearchFolders();

// The file name a module name maps to: "LORVAZIP.DLL" -> "liblorvazip.so".
[[nodiscard]] std::string SharedObjectName(std::string_view moduleName);

}  // namespace platform
