#include "viewer/document.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace lorvane {
namespace {

constexpr std::size_t kDumpBlock = std::size_t{1} << 20;

// For every byte value: its two upper-case hex digits and a space, and its character in
// the character field. Tables keep the bulk hex writer at memory speed.
struct HexTables {
  std::array<std::array<char, 4>, 256> triple{};
  std::array<char, 256> shown{};
};

constexpr HexTables MakeHexTables() {
  HexTables t{};
  constexpr char digits[] = "0123456789ABCDEF";
  for (int b = 0; b < 256; ++b) {
    t.triple[b] = {digits[b >> 4], digits[b & 15], ' ', ' '};
    t.shown[b] = (b >= 32 && b <= 127) ? static_cast<char>(b) : '.';
  }
  return t;
}
constexpr HexTables kHex = MakeHexTables();

// Formats one saved hex line (tabs already as spaces, CR LF at the end) into `out`, which
// must have room for 80 characters; returns the number written (79). Matches BuildHexLine
// character for character.
std::size_t FormatSavedHexLine(char* out, std::uint32_t address, const unsigned char* bytes,
                               std::size_t count) {
  char* p = out;
  auto pair = [&p](unsigned char b) {
    std::memcpy(p, kHex.triple[b].data(), 2);
    p += 2;
  };
  pair(static_cast<unsigned char>(address >> 24));
  pair(static_cast<unsigned char>(address >> 16));
  *p++ = ':';
  pair(static_cast<unsigned char>(address >> 8));
  pair(static_cast<unsigned char>(address));
  *p++ = ' ';
  *p++ = ' ';
  if (count == kHexBytesPerLine) {
    for (std::size_t k = 0; k < kHexBytesPerLine; ++k) {
      std::memcpy(p, kHex.triple[bytes[k]].data(), 4);  // the fourth byte is overwritten next
      p += 3;
    }
    *p++ = '|';
    *p++ = ' ';
    for (std::size_t k = 0; k < kHexBytesPerLine; ++k) p[k] = kHex.shown[bytes[k]];
    p += kHexBytesPerLine;
  } else {
    for (std::size_t k = 0; k < kHexBytesPerLine; ++k) {
      std::memcpy(p, k < count ? kHex.triple[bytes[k]].data() : "    ", 3);
      p += 3;
    }
    *p++ = '|';
    *p++ = ' ';
    for (std::size_t k = 0; k < kHexBytesPerLine; ++k) *p++ = k < count ? kHex.shown[bytes[k]] : ' ';
  }
  *p++ = '\r';
  *p++ = '\n';
  return static_cast<std::size_t>(p - out);
}

}  // namespace

bool WriteDisplayLines(const LineStore& store, LineNumber first, LineNumber last, std::FILE* out) {
  first = std::max<LineNumber>(first, 1);
  last = std::min(last, store.Count());
  if (first > last) return true;

  if (store.Mode() == ViewMode::Hex && store.EditedLines().empty()) {
    // The bulk path: a dump of a large file is bound by formatting, not by line lookups.
    std::vector<unsigned char> bytes(kDumpBlock);
    std::vector<char> text(kDumpBlock / kHexBytesPerLine * 80);
    FileOffset pos = store.StartOfLine(first);
    const FileOffset end = std::min<FileOffset>(last * static_cast<FileOffset>(kHexBytesPerLine),
                                                store.IndexedSize());
    while (pos < end) {
      const auto want = static_cast<std::size_t>(std::min<FileOffset>(kDumpBlock, end - pos));
      const std::size_t got = store.ReadBytes(pos, bytes.data(), want);
      // Bytes the file no longer holds show as blanks, as on screen.
      std::memset(bytes.data() + got, 0, want - got);
      std::size_t used = 0;
      for (std::size_t i = 0; i < want; i += kHexBytesPerLine) {
        const std::size_t count = i < got ? std::min(kHexBytesPerLine, got - i) : 0;
        used += FormatSavedHexLine(text.data() + used, static_cast<std::uint32_t>(pos + static_cast<FileOffset>(i)),
                                   bytes.data() + i, count);
      }
      if (std::fwrite(text.data(), 1, used, out) != used) return false;
      pos += static_cast<FileOffset>(want);
    }
    return std::fflush(out) == 0;
  }
  bool ok = true;
  std::string buffer;
  buffer.reserve(kDumpBlock + 4096);
  const bool hex = store.Mode() == ViewMode::Hex;
  store.VisitLines(first, last, [&](LineNumber, const DisplayLine& line) {
    if (hex) {
      for (char c : line.text) buffer.push_back(c == '\t' ? ' ' : c);
    } else {
      buffer += line.text;
    }
    buffer += "\r\n";
    if (buffer.size() >= kDumpBlock) {
      ok = std::fwrite(buffer.data(), 1, buffer.size(), out) == buffer.size();
      buffer.clear();
    }
    return ok;
  });
  if (ok && !buffer.empty()) ok = std::fwrite(buffer.data(), 1, buffer.size(), out) == buffer.size();
  return ok && std::fflush(out) == 0;
}

}  // namespace lorvane
