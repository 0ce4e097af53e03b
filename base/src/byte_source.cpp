/*
 * Implements the sources and the reader declared with them. The memory source copies from its
 * span. The file source reads with pread at explicit offsets, so no shared file position is
 * involved, either straight through or through a read-ahead window. The sequential reader refills
 * its own buffer from any source, and its position is the buffer's start plus the next index.
 */
#include "base/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lorvane {
namespace {

// Windowed reads of half this size or more go straight to the file, so a large read is never
// copied twice.
constexpr std::size_t kWindowSize = 64 * 1024;

}  // namespace

std::size_t MemorySource::ReadAt(ByteOffset offset, std::span<std::uint8_t> out) {
  // Testing the offset first also keeps bytes_.size() - offset from wrapping below zero.
  if (offset >= bytes_.size() || out.empty()) return 0;
  const std::size_t n = std::min<ByteOffset>(out.size(), bytes_.size() - offset);
  std::memcpy(out.data(), bytes_.data() + offset, n);
  return n;
}

std::unique_ptr<FileSource> FileSource::Open(const char* path, FileReads reads) {
  if (path == nullptr) return nullptr;
  // O_NONBLOCK lets a FIFO without a writer open at once, to be refused below; reads of
  // a regular file ignore it.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st {};
  // A negative size would wrap when cast to the unsigned ByteOffset, so it is refused along with
  // files that are not regular.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<FileSource>(new FileSource(fd, static_cast<ByteOffset>(st.st_size), reads));
}

FileSource::~FileSource() { ::close(fd_); }

std::size_t FileSource::ReadDirect(ByteOffset offset, std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    // pread may return fewer bytes than asked, so the loop goes on from where it stopped; EINTR
    // retries, while an error or end of file (0) ends with the count so far.
    const ssize_t r = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<std::size_t>(r);
  }
  return done;
}

std::size_t FileSource::ReadAt(ByteOffset offset, std::span<std::uint8_t> out) {
  if (reads_ == FileReads::Direct) return ReadDirect(offset, out);
  if (offset >= size_ || out.empty()) return 0;
  if (out.size() >= kWindowSize / 2) return ReadDirect(offset, out);
  // Example: with a window at 1000 holding 65536 bytes, a 16-byte read at 1010 is copied from
  // window index 10, while a read at 66530 ends past 66536 and reloads the window at 66530.
  const bool inside = offset >= windowStart_ && offset + out.size() <= windowStart_ + windowLength_;
  if (!inside) {
    window_.resize(kWindowSize);
    windowStart_ = offset;
    windowLength_ = ReadDirect(offset, window_);
  }
  // A reload may get fewer bytes than the window holds, or none; the copy is then cut to what
  // arrived, or nothing is returned.
  if (offset >= windowStart_ + windowLength_) return 0;
  const std::size_t n = std::min<ByteOffset>(out.size(), windowStart_ + windowLength_ - offset);
  std::memcpy(out.data(), window_.data() + (offset - windowStart_), n);
  return n;
}

SequentialReader::SequentialReader(ByteSource& source, ByteOffset start, std::size_t bufferSize)
    : source_(source), buffer_(std::max<std::size_t>(bufferSize, 1)), bufferStart_(start) {}

bool SequentialReader::Refill() {
  // end_ is the count the last read gave, so adding it moves the start to the first byte not yet
  // buffered.
  bufferStart_ += end_;
  next_ = 0;
  end_ = source_.ReadAt(bufferStart_, buffer_);
  return end_ > 0;
}

std::size_t SequentialReader::Read(void* out, std::size_t count) {
  auto* bytes = static_cast<std::uint8_t*>(out);
  std::size_t done = 0;
  while (done < count) {
    if (next_ == end_ && !Refill()) break;
    const std::size_t n = std::min(count - done, end_ - next_);
    std::memcpy(bytes + done, buffer_.data() + next_, n);
    next_ += n;
    done += n;
  }
  return done;
}

bool SequentialReader::Skip(ByteOffset count) {
  // Inside the buffer a skip only moves the index; beyond it the buffer is dropped and the next
  // read refills at the target, so skipped bytes are never read.
  const ByteOffset buffered = end_ - next_;
  if (count <= buffered) {
    next_ += static_cast<std::size_t>(count);
    return true;
  }
  const ByteOffset target = Position() + count;
  bufferStart_ = target;
  next_ = end_ = 0;
  // Judged by Size() alone: skipping exactly to the end succeeds, and one byte further fails.
  return target <= source_.Size();
}

}  // namespace lorvane
