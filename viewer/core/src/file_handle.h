#pragma once

#include "viewer/types.h"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace lorvane {

// An open file, read by position only, so that the viewer never shows bytes past what the
// file now holds: a file that shrank after loading simply reads short.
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
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
      ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset) +
                                                           static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return -1;
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
  }

 private:
  int fd_;
};

}  // namespace lorvane
