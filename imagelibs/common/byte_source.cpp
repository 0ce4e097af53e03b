/*
 * Implements the positioned reads declared in the header. A memory span copies only what lies
 * inside it, and a file source calls pread until it has every byte asked for or reaches the end.
 * SequentialReader sits over either one, refilling a single buffer at consecutive offsets. When
 * the bytes are not already buffered, Skip only moves the logical position, so the next read
 * refills from there.
 */
#include "common/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imageio {

size_t MemorySource::ReadAt(FileOffset offset, void* out, size_t count) {
  if (offset >= bytes_.size()) return 0;
  // Clamped to what follows offset: with 10 bytes, offset 8 and count 5, it copies 2.
  const size_t n = std::min<FileOffset>(count, bytes_.size() - offset);
  std::memcpy(out, bytes_.data() + offset, n);
  return n;
}

std::unique_ptr<FileSource> FileSource::Open(const char* path) {
  if (path == nullptr) return nullptr;
  // O_NONBLOCK lets a FIFO without a writer open at once, to be refused below.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Only regular files: a FIFO or a device would block or never end.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<FileSource>(new FileSource(fd, static_cast<FileOffset>(st.st_size)));
}

FileSource::~FileSource() { ::close(fd_); }

size_t FileSource::ReadAt(FileOffset offset, void* out, size_t count) {
  size_t done = 0;
  auto* bytes = static_cast<uint8_t*>(out);
  while (done < count) {
    const ssize_t n = ::pread(fd_, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // Zero means end of file, and any error other than EINTR also stops the loop, so the caller
    // gets the short count.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

SequentialReader::SequentialReader(ByteSource& source, FileOffset start, size_t bufferSize)
    : source_(source), buffer_(std::max<size_t>(bufferSize, 1)), bufferStart_(start) {}

bool SequentialReader::Refill() {
  // Moves past the end_ bytes the buffer held. After Skip has set end_ to 0, it stays at Skip's
  // target.
  bufferStart_ += end_;
  next_ = 0;
  end_ = source_.ReadAt(bufferStart_, buffer_.data(), buffer_.size());
  return end_ > 0;
}

size_t SequentialReader::Read(void* out, size_t count) {
  auto* bytes = static_cast<uint8_t*>(out);
  size_t done = 0;
  while (done < count) {
    if (next_ == end_ && !Refill()) break;
    const size_t n = std::min(count - done, end_ - next_);
    std::memcpy(bytes + done, buffer_.data() + next_, n);
    next_ += n;
    done += n;
  }
  return done;
}

bool SequentialReader::Skip(FileOffset count) {
  const FileOffset buffered = end_ - next_;
  if (count <= buffered) {
    next_ += static_cast<size_t>(count);
    return true;
  }
  const FileOffset target = Position() + count;
  bufferStart_ = target;
  next_ = end_ = 0;
  // Checked against the source size only; a later read past the end just returns nothing.
  return target <= source_.Size();
}

}  // namespace imageio
