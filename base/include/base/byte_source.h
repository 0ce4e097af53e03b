#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace lorvane {

// A position in a ByteSource. Unsigned, since the parsers over it add field values read
// from the file and compare against Size().
using ByteOffset = std::uint64_t;

// Positioned reads from a file or a buffer. Every read says how many bytes it really got,
// so a parser stops cleanly where a file ends early; nothing is read beyond what is there.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  [[nodiscard]] virtual ByteOffset Size() const = 0;
  // Reads up to out.size() bytes at `offset`; returns the count read (0 at or past the end).
  [[nodiscard]] virtual std::size_t ReadAt(ByteOffset offset, std::span<std::uint8_t> out) = 0;

  // True when exactly out.size() bytes were there.
  [[nodiscard]] bool ReadExactAt(ByteOffset offset, std::span<std::uint8_t> out) {
    return ReadAt(offset, out) == out.size();
  }
};

// Bytes held in memory (fuzz targets, tests).
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  [[nodiscard]] ByteOffset Size() const override { return bytes_.size(); }
  [[nodiscard]] std::size_t ReadAt(ByteOffset offset, std::span<std::uint8_t> out) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// How a FileSource reads.
enum class FileReads {
  // Each read goes to the file as asked; a file that grew since it was opened is read on.
  Direct,
  // Small reads are served from a 64 KiB read-ahead window, so a walk over many small
  // headers costs few system calls; a read that starts at or past the size the file had
  // when opened gets nothing.
  Windowed,
};

// A regular file opened for reading only.
class FileSource final : public ByteSource {
 public:
  // Nothing when the path is null, cannot be opened, or is not a regular file (a FIFO or
  // a device would block or never end).
  [[nodiscard]] static std::unique_ptr<FileSource> Open(const char* path, FileReads reads);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  [[nodiscard]] ByteOffset Size() const override { return size_; }
  [[nodiscard]] std::size_t ReadAt(ByteOffset offset, std::span<std::uint8_t> out) override;

 private:
  FileSource(int fd, ByteOffset size, FileReads reads) : fd_(fd), size_(size), reads_(reads) {}
  std::size_t ReadDirect(ByteOffset offset, std::span<std::uint8_t> out);

  int fd_;
  ByteOffset size_;
  FileReads reads_;
  std::vector<std::uint8_t> window_;
  ByteOffset windowStart_ = 0;
  std::size_t windowLength_ = 0;
};

// Reads a source front to back through a buffer, so decoders can take one byte at a time
// without a call into the source per byte.
class SequentialReader {
 public:
  SequentialReader(ByteSource& source, ByteOffset start, std::size_t bufferSize = 64 * 1024);

  [[nodiscard]] bool ReadByte(std::uint8_t& out) {
    if (next_ == end_ && !Refill()) return false;
    out = buffer_[next_++];
    return true;
  }
  // Returns how many of `count` bytes were there.
  [[nodiscard]] std::size_t Read(void* out, std::size_t count);
  // False when the source ended before `count` bytes.
  [[nodiscard]] bool Skip(ByteOffset count);
  [[nodiscard]] ByteOffset Position() const { return bufferStart_ + next_; }

 private:
  bool Refill();

  ByteSource& source_;
  std::vector<std::uint8_t> buffer_;
  ByteOffset bufferStart_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
};

}  // namespace lorvane
