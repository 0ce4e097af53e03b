#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace lorvazip {

using FileOffset = std::uint64_t;

// Random access to the bytes of an archive. Every read says how many bytes it really
// got, so a walk can stop cleanly at the end of a file that ends early.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  [[nodiscard]] virtual FileOffset Size() const = 0;
  // Reads up to out.size() bytes at `offset`; returns the count read (0 at or past the end).
  [[nodiscard]] virtual std::size_t ReadAt(FileOffset offset, std::span<std::uint8_t> out) = 0;
};

// Bytes held in memory (fuzz targets, tests).
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  [[nodiscard]] FileOffset Size() const override { return bytes_.size(); }
  [[nodiscard]] std::size_t ReadAt(FileOffset offset, std::span<std::uint8_t> out) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// A file opened for reading only. Small reads are served from a read-ahead window, so a
// walk over many small headers costs few system calls; large skips simply move on.
class FileSource final : public ByteSource {
 public:
  [[nodiscard]] static std::unique_ptr<FileSource> Open(const std::string& path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  [[nodiscard]] FileOffset Size() const override { return size_; }
  [[nodiscard]] std::size_t ReadAt(FileOffset offset, std::span<std::uint8_t> out) override;

 private:
  FileSource(int fd, FileOffset size) : fd_(fd), size_(size) {}
  std::size_t ReadDirect(FileOffset offset, std::span<std::uint8_t> out);

  int fd_;
  FileOffset size_;
  std::vector<std::uint8_t> window_;
  FileOffset windowStart_ = 0;
  std::size_t windowLength_ = 0;
};

// Little-endian fields of the published ZIP, LZH and SZDD layouts.
[[nodiscard]] inline std::uint16_t Le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
[[nodiscard]] inline std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
[[nodiscard]] inline std::uint64_t Le64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(Le32(p)) | (static_cast<std::uint64_t>(Le32(p + 4)) << 32);
}

}  // namespace lorvazip
