/*
 * Recognises and expands MS-Compress SZDD files. ExpandSzdd first reads the 14-byte header at
 * offset 0 and checks it with ReadSzddHeader. It then pulls the compressed stream a byte at a time
 * through InputStream, which refills a 64 KiB buffer from the ByteSource. Expanded bytes pass
 * through a circular window and reach the sink in 64 KiB pieces.
 */
#include "szdd.h"

#include <array>
#include <cstring>

namespace lorvazip {
namespace {

constexpr std::size_t kHeaderSize = 14;
constexpr std::size_t kWindowSize = 4096;
constexpr std::size_t kInputChunk = 1 << 16;
constexpr std::size_t kOutputChunk = 1 << 16;
constexpr std::uint8_t kSignature[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};

// Sequential reading of the compressed stream in large pieces.
class InputStream {
 public:
  InputStream(ByteSource& source, FileOffset start) : source_(source), next_(start), buffer_(kInputChunk) {}

  // Returns false at the end of the stream.
  bool Next(std::uint8_t& byte) {
    // A refill happens only once the buffer is used up. next_ advances by the number of bytes
    // actually read, and a read of zero bytes means end of stream.
    if (at_ == length_) {
      length_ = source_.ReadAt(next_, buffer_);
      next_ += length_;
      at_ = 0;
      if (length_ == 0) return false;
    }
    byte = buffer_[at_++];
    return true;
  }

 private:
  ByteSource& source_;
  FileOffset next_;
  std::vector<std::uint8_t> buffer_;
  std::size_t at_ = 0;
  std::size_t length_ = 0;
};

}  // namespace

bool ReadSzddHeader(std::span<const std::uint8_t> head, SzddHeader& header) {
  if (head.size() < kHeaderSize || std::memcmp(head.data(), kSignature, sizeof kSignature) != 0) {
    return false;
  }
  header.missingChar = head[9];
  header.expandedSize = Le32(head.data() + 10);
  return true;
}

SzddResult ExpandSzdd(ByteSource& source, const ByteSink& sink) {
  std::array<std::uint8_t, kHeaderSize> head{};
  SzddHeader header;
  if (source.ReadAt(0, head) != head.size() || !ReadSzddHeader(head, header)) return SzddResult::NotSzdd;

  std::array<std::uint8_t, kWindowSize> window;
  window.fill(' ');
  std::size_t windowPos = kWindowSize - 16;
  std::vector<std::uint8_t> out;
  out.reserve(kOutputChunk);
  std::uint64_t remaining = header.expandedSize;
  InputStream in(source, kHeaderSize);

  auto emit = [&](std::uint8_t byte) -> bool {
    window[windowPos] = byte;
    // The mask wraps the position only because kWindowSize is a power of two.
    windowPos = (windowPos + 1) & (kWindowSize - 1);
    out.push_back(byte);
    --remaining;
    if (out.size() == kOutputChunk) {
      if (!sink(out)) return false;
      out.clear();
    }
    return true;
  };

  while (remaining > 0) {
    std::uint8_t flags = 0;
    if (!in.Next(flags)) break;
    for (int bit = 0; bit < 8 && remaining > 0; ++bit) {
      if (flags & (1u << bit)) {
        std::uint8_t literal = 0;
        if (!in.Next(literal)) goto end_of_stream;
        if (!emit(literal)) return SzddResult::WriteFailed;
      } else {
        std::uint8_t low = 0;
        std::uint8_t high = 0;
        if (!in.Next(low) || !in.Next(high)) goto end_of_stream;
        // The high nibble of the second byte supplies the top four bits of the position: low 0x34
        // and high 0xF2 give 0xF34, and a length of 2 + 3 = 5.
        std::size_t from = low | ((high & 0xF0u) << 4);
        const std::size_t length = (high & 0x0Fu) + 3;
        // Copying one byte at a time through emit lets a reference overlap the bytes it is
        // writing, so a short run repeats.
        for (std::size_t i = 0; i < length && remaining > 0; ++i) {
          const std::uint8_t byte = window[from];
          from = (from + 1) & (kWindowSize - 1);
          if (!emit(byte)) return SzddResult::WriteFailed;
        }
      }
    }
  }
end_of_stream:
  // Pending output is flushed even after an early end, so a Truncated result still delivers
  // everything that was expanded.
  if (!out.empty() && !sink(out)) return SzddResult::WriteFailed;
  return remaining == 0 ? SzddResult::Ok : SzddResult::Truncated;
}

}  // namespace lorvazip
