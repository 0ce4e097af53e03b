// LZH walk. Header layouts after the LHa for UNIX header documentation: levels 0 and 1
// share a 22-byte start (size, checksum, method, sizes, DOS time, attribute, level,
// name length); level 1 adds CRC, OS id and a chain of extended headers counted in the
// compressed size; level 2 starts with a 16-bit total header length, keeps its time as
// Unix seconds and its name in extended headers (type 1 file name, type 2 directory).
#include "archive.h"

#include <algorithm>
#include <array>
#include <vector>

namespace lorvazip {
namespace {

constexpr std::size_t kBaseSize = 22;
constexpr std::size_t kLevel2FixedSize = 26;
constexpr std::uint8_t kExtFileName = 0x01;
constexpr std::uint8_t kExtDirectory = 0x02;

bool HasMethodMark(const std::array<std::uint8_t, kBaseSize>& h, std::size_t got) {
  return got >= 4 && h[2] == '-' && h[3] == 'l';
}

// Directory names in extended headers separate their parts with 0xFF; old level-0 names
// use the DOS backslash. Both become "/". A zero byte ends a stored name, as it ends the
// C strings the listing is made of: the columns after the name must survive.
std::string DirectoryText(std::span<const std::uint8_t> data) {
  std::string dir;
  for (std::uint8_t c : data) {
    if (c == 0) break;
    dir += (c == 0xFF || c == '\\') ? '/' : static_cast<char>(c);
  }
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

std::string PlainName(std::span<const std::uint8_t> data) {
  std::string name;
  for (std::uint8_t c : data) {
    if (c == 0) break;
    name += c == '\\' ? '/' : static_cast<char>(c);
  }
  return name;
}

struct ExtendedNames {
  std::string directory;
  std::string file;
  bool hasFile = false;
  std::uint64_t bytes = 0;  // the size of the whole chain
};

// Reads a chain of extended headers: each is its type byte, its data and the 16-bit size
// of the next one; `firstSize` is the size of the first. Stops at `limit` bytes.
ExtendedNames ReadExtendedHeaders(ByteSource& source, FileOffset at, std::size_t firstSize,
                                  std::uint64_t limit) {
  ExtendedNames names;
  std::vector<std::uint8_t> ext;
  std::size_t size = firstSize;
  std::uint64_t used = 0;
  while (size != 0) {
    if (size < 3 || size > limit - used) break;
    ext.resize(size);
    if (source.ReadAt(at, ext) != size) break;
    const auto data = std::span<const std::uint8_t>(ext).subspan(1, size - 3);
    if (ext[0] == kExtFileName) {
      names.file = PlainName(data);
      names.hasFile = true;
    } else if (ext[0] == kExtDirectory) {
      names.directory = DirectoryText(data);
    }
    used += size;
    at += size;
    size = Le16(ext.data() + ext.size() - 2);
  }
  names.bytes = used;
  return names;
}

// Level 2: the whole header, extended headers included, is read at once.
WalkEnd ReadLevel2(ByteSource& source, FileOffset pos, const std::array<std::uint8_t, kBaseSize>& h,
                   Member& member, FileOffset& next) {
  const std::size_t total = Le16(h.data());
  if (total < kLevel2FixedSize) return WalkEnd::FormatError;
  std::vector<std::uint8_t> header(total);
  if (source.ReadAt(pos, header) != total) return WalkEnd::EndOfFile;
  MemorySource inHeader(header);
  const ExtendedNames names = ReadExtendedHeaders(inHeader, kLevel2FixedSize, Le16(header.data() + 24),
                                                  total - kLevel2FixedSize);
  member.name = names.directory + names.file;
  member.compressedSize = Le32(h.data() + 7);
  member.uncompressedSize = Le32(h.data() + 11);
  member.time = TimeFromUnix(static_cast<std::int64_t>(Le32(h.data() + 15)));
  next = pos + total + member.compressedSize;
  return WalkEnd::Complete;
}

}  // namespace

WalkEnd WalkLzh(ByteSource& source, const MemberVisitor& visit) {
  FileOffset pos = 0;
  std::vector<std::uint8_t> name;
  for (;;) {
    std::array<std::uint8_t, kBaseSize> h{};
    std::size_t got = source.ReadAt(pos, h);
    if (got == 0) return WalkEnd::EndOfFile;
    if (!HasMethodMark(h, got)) {
      // A lone end byte at the end of the file closes the archive.
      if (h[0] == 0 && got < kBaseSize) return WalkEnd::Complete;
      const bool endByte = h[0] == 0;
      h = {};
      got = source.ReadAt(pos + 3, h);
      if (got == 0) return WalkEnd::EndOfFile;
      if (!HasMethodMark(h, got)) return endByte ? WalkEnd::Complete : WalkEnd::FormatError;
      pos += 3;
    }
    Member member;
    FileOffset next = 0;
    if (got >= 21 && h[20] == 2) {
      const WalkEnd read = ReadLevel2(source, pos, h, member, next);
      if (read != WalkEnd::Complete) return read;
    } else {
      if (h[0] == 0) return WalkEnd::Complete;
      if (got < kBaseSize) return WalkEnd::EndOfFile;
      const std::size_t nameLength = h[21];
      name.resize(nameLength);
      if (source.ReadAt(pos + kBaseSize, name) != nameLength) return WalkEnd::EndOfFile;
      member.name = PlainName(name);
      member.compressedSize = Le32(h.data() + 7);
      member.uncompressedSize = Le32(h.data() + 11);
      member.time = TimeFromDos(Le16(h.data() + 17), Le16(h.data() + 15));
      const bool level1 = h[20] == 1;
      // The header's own size byte (counted from byte 2) says where its data starts:
      // several Unix and Amiga writers put an extension area after the DOS CRC. It is
      // never less than the fields every header has: the CRC, and on level 1 the OS id
      // and the size of the first extended header.
      const std::size_t least = kBaseSize - 2 + nameLength + (level1 ? 5 : 2);
      const FileOffset dataStart = pos + 2 + std::max<std::size_t>(h[0], least);
      next = dataStart + member.compressedSize;
      if (level1) {
        // The directory of a level-1 member lives in its extended headers, which the
        // compressed size counts.
        std::array<std::uint8_t, 2> first{};
        if (source.ReadAt(dataStart - 2, first) == first.size()) {
          const ExtendedNames names =
              ReadExtendedHeaders(source, dataStart, Le16(first.data()), member.compressedSize);
          member.name = names.directory + (names.hasFile ? names.file : member.name);
          // The listing shows the size of the packed data alone, as lha does.
          member.compressedSize -= names.bytes;
        }
      }
    }
    if (!visit(member)) return WalkEnd::Complete;
    if (next > source.Size()) return WalkEnd::EndOfFile;
    pos = next;
  }
}

}  // namespace lorvazip
