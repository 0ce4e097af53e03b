/*
 * Provides the tests with a scratch directory that deletes itself, a whole-file reader, and a
 * guard that sets LORVANE_WINDIR for its lifetime and then restores the earlier value or its
 * absence.
 */
#include "test_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lorvane-test-XXXXXX").string();
  // mkdtemp overwrites the trailing XXXXXX in the buffer in place, so pattern then names the
  // directory it made; a failure throws, so no test runs without a directory.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // Errors are discarded so the destructor never throws.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
  const std::string path = File(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ScopedWindowsDirectory::ScopedWindowsDirectory(const std::filesystem::path& dir) {
  if (const char* old = std::getenv("LORVANE_WINDIR")) {
    previous_ = old;
    hadPrevious_ = true;
  }
  setenv("LORVANE_WINDIR", dir.c_str(), 1);
}

ScopedWindowsDirectory::~ScopedWindowsDirectory() {
  if (hadPrevious_) setenv("LORVANE_WINDIR", previous_.c_str(), 1);
  else unsetenv("LORVANE_WINDIR");
}

}  // namespace testing_support
