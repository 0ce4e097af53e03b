/*
 * Reads archive bytes from memory or from a regular file. FileSource serves reads shorter than
 * half its 64 KiB window from a cached window, which is refilled at the requested offset on a
 * miss. Larger reads go straight to pread. A short count means the file ended or a read failed.
 */
#include "byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lorvazip {
namespace {

constexpr std::size_t kWindowSize = 64 * 1024;

}  // namespace

std::size_t MemorySource::ReadAt(FileOffset offset, std::span<std::uint8_t> out) {
  // Returning early at or past the end keeps the subtraction below from wrapping.
  if (offset >= bytes_.size() || out.empty()) return 0;
  const std::size_t n = std::min<std::size_t>(out.size(), bytes_.size() - offset);
  std::memcpy(out.data(), bytes_.data() + offset, n);
  return n;
}

std::unique_ptr<FileSource> FileSource::Open(const std::string& path) {
  // O_NONBLOCK lets a FIFO without a writer open at once, to be refused below; reads of
  // a regular file ignore it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st {};
  // A directory, FIFO or device is refused and its descriptor closed.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<FileSource>(new FileSource(fd, static_cast<FileOffset>(st.st_size)));
}

FileSource::~FileSource() { ::close(fd_); }

std::size_t FileSource::ReadDirect(FileOffset offset, std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t r = ::pread(fd_, out.data() + done, out.size() - done,
                              static_cast<off_t>(offset + done));
    // An interrupted pread is retried; end of file or an error stops with the bytes read so far.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<std::size_t>(r);
  }
  return done;
}

std::size_t FileSource::ReadAt(FileOffset offset, std::span<std::uint8_t> out) {
  if (offset >= size_ || out.empty()) return 0;
  // Reads of 32 KiB or more bypass the window and leave it as it was.
  if (out.size() >= kWindowSize / 2) return ReadDirect(offset, out);
  const bool inside = offset >= windowStart_ && offset + out.size() <= windowStart_ + windowLength_;
  // On a miss, reading 22 bytes at offset 100000 loads bytes 100000 to 165535 into the window.
  if (!inside) {
    window_.resize(kWindowSize);
    windowStart_ = offset;
    windowLength_ = ReadDirect(offset, window_);
  }
  // The window can be shorter than 64 KiB at the end of the file or after a failed read.
  if (offset >= windowStart_ + windowLength_) return 0;
  const std::size_t n = std::min<std::size_t>(out.size(), windowStart_ + windowLength_ - offset);
  std::memcpy(out.data(), window_.data() + (offset - windowStart_), n);
  return n;
}

}  // namespace lorvazip
