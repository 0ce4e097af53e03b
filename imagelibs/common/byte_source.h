#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace imageio {

using FileOffset = uint64_t;

// Positioned reads from an image file or a buffer. A read past the end returns
// fewer bytes than asked for; nothing is ever read beyond what is there.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  [[nodiscard]] virtual FileOffset Size() const = 0;
  [[nodiscard]] virtual size_t ReadAt(FileOffset offset, void* out, size_t count) = 0;

  // True when exactly `count` bytes were there.
  [[nodiscard]] bool ReadExactAt(FileOffset offset, void* out, size_t count) {
    return ReadAt(offset, out, count) == count;
  }
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  [[nodiscard]] FileOffset Size() const override { return bytes_.size(); }
  [[nodiscard]] size_t ReadAt(FileOffset offset, void* out, size_t count) override;

 private:
  std::span<const uint8_t> bytes_;
};

class FileSource final : public ByteSource {
 public:
  // Opens a regular file for reading; nullptr when it cannot be opened.
  [[nodiscard]] static std::unique_ptr<FileSource> Open(const char* path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  [[nodiscard]] FileOffset Size() const override { return size_; }
  [[nodiscard]] size_t ReadAt(FileOffset offset, void* out, size_t count) override;

 private:
  FileSource(int fd, FileOffset size) : fd_(fd), size_(size) {}
  int fd_;
  FileOffset size_;
};

// Reads a source front to back through a buffer, so decoders can take one byte at
// a time without a call into the source per byte.
class SequentialReader {
 public:
  SequentialReader(ByteSource& source, FileOffset start, size_t bufferSize = 64 * 1024);

  [[nodiscard]] bool ReadByte(uint8_t& out) {
    if (next_ == end_ && !Refill()) return false;
    out = buffer_[next_++];
    return true;
  }
  // Returns how many of `count` bytes were there.
  [[nodiscard]] size_t Read(void* out, size_t count);
  // False when the source ended before `count` bytes.
  [[nodiscard]] bool Skip(FileOffset count);
  [[nodiscard]] FileOffset Position() const { return bufferStart_ + next_; }

 private:
  bool Refill();

  ByteSource& source_;
  std::vector<uint8_t> buffer_;
  FileOffset bufferStart_;
  size_t next_ = 0;
  size_t end_ = 0;
};

}  // namespace imageio
