#pragma once

#include "viewer/types.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace lorvane {

// An open file, read by position only, so that the viewer never shows bytes past what the
// file now holds: a file that shrank after loading simply reads short. A file whose size
// the system does not know (most of /proc) is read once to its end and then served from
// that copy, since reading it again may give different bytes.
class FileHandle {
 public:
  // O_NONBLOCK: opening a FIFO with no writer returns at once instead of waiting for one,
  // so the caller's regular-file check can refuse it. Reads of a regular file ignore it.
  explicit FileHandle(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
  [[nodiscard]] int Descriptor() const { return fd_; }

  // Reads up to `count` bytes at `offset`; returns the bytes read (short at the end of the
  // file) or -1 on an error.
  [[nodiscard]] ssize_t ReadAt(void* buffer, std::size_t count, FileOffset offset) const {
    if (inMemory_) {
      if (offset < FileOffset{0}) return -1;
      const auto from = static_cast<std::size_t>(
          std::min<FileSize>(offset.value(), static_cast<FileSize>(copy_.size())));
      const std::size_t n = std::min(count, copy_.size() - from);
      if (n > 0) std::memcpy(buffer, copy_.data() + from, n);
      return static_cast<ssize_t>(n);
    }
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
      ssize_t n = ::pread(fd_, out + done, count - done,
                          static_cast<off_t>(offset.value()) + static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return -1;
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
  }

  // Reads the file from its start to its end into memory and serves every later read from
  // that copy; returns the size read, or -1 on a read error.
  [[nodiscard]] FileSize ReadWholeIntoMemory() {
    std::vector<unsigned char> copy;
    std::size_t used = 0;
    for (;;) {
      if (copy.size() - used < 65536) copy.resize(std::max<std::size_t>(copy.size() * 2, 1 << 16));
      const ssize_t n = ::pread(fd_, copy.data() + used, copy.size() - used, static_cast<off_t>(used));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return -1;
      if (n == 0) break;
      used += static_cast<std::size_t>(n);
    }
    copy.resize(used);
    copy.shrink_to_fit();
    copy_ = std::move(copy);
    inMemory_ = true;
    return static_cast<FileSize>(used);
  }
  [[nodiscard]] bool InMemory() const { return inMemory_; }

 private:
  int fd_;
  bool inMemory_ = false;
  std::vector<unsigned char> copy_;
};

}  // namespace lorvane
