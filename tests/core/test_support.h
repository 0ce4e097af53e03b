#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

// A fresh directory under the system's temp folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
  [[nodiscard]] std::string File(std::string_view name) const { return (path_ / name).string(); }
  // Writes `bytes` to `name` inside the directory and returns its full path.
  std::string Write(std::string_view name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

[[nodiscard]] std::string ReadFile(const std::string& path);

// Points the Windows directory at a temp folder for the life of the object.
class ScopedWindowsDirectory {
 public:
  explicit ScopedWindowsDirectory(const std::filesystem::path& dir);
  ~ScopedWindowsDirectory();

 private:
  std::string previous_;
  bool hadPrevious_ = false;
};

}  // namespace testing_support
