// ZIP walk over the local file headers, after PKWARE's APPNOTE.TXT (4.3.7 local file
// header, 4.3.9 data descriptor, 4.3.12 central directory header, 4.3.14-16 ZIP64
// end records, 4.5.3 ZIP64 extended information extra field).
#include "archive.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace lorvazip {
namespace {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kDescriptorSignature = 0x08074b50;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
constexpr std::uint32_t kWide = 0xFFFFFFFF;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kMaxCommentSize = 0xFFFF;

// The data of the extra field with `id`, or an empty span.
std::span<const std::uint8_t> FindExtra(std::span<const std::uint8_t> extra, std::uint16_t id) {
  std::size_t at = 0;
  while (extra.size() - at >= 4) {
    const std::uint16_t fieldId = Le16(extra.data() + at);
    const std::size_t length = Le16(extra.data() + at + 2);
    if (length > extra.size() - at - 4) break;
    if (fieldId == id) return extra.subspan(at + 4, length);
    at += 4 + length;
  }
  return {};
}

struct CentralEntry {
  FileOffset localOffset = 0;
  std::uint64_t compressed = 0;
  std::uint64_t uncompressed = 0;
  bool zip64 = false;
};

// The central directory, read only when a local header leaves its sizes open.
class CentralDirectory {
 public:
  explicit CentralDirectory(ByteSource& source) : source_(source) {}

  // Whether the archive ends in its end record, as every whole ZIP does.
  bool HasEnd() { return Locate().has_value(); }

  const CentralEntry* Find(FileOffset localOffset) {
    if (!loaded_) Load();
    auto it = std::lower_bound(entries_.begin(), entries_.end(), localOffset,
                               [](const CentralEntry& e, FileOffset o) { return e.localOffset < o; });
    if (it == entries_.end() || it->localOffset != localOffset) return nullptr;
    return &*it;
  }

 private:
  struct Location {
    FileOffset offset = 0;
    std::uint64_t size = 0;
  };

  std::optional<Location> Locate() {
    const FileOffset fileSize = source_.Size();
    const std::size_t tailSize =
        static_cast<std::size_t>(std::min<FileOffset>(fileSize, kEndRecordSize + kMaxCommentSize));
    if (tailSize < kEndRecordSize) return std::nullopt;
    std::vector<std::uint8_t> tail(tailSize);
    const FileOffset tailStart = fileSize - tailSize;
    if (source_.ReadAt(tailStart, tail) != tailSize) return std::nullopt;
    for (std::size_t i = tailSize - kEndRecordSize + 1; i-- > 0;) {
      const std::uint8_t* end = tail.data() + i;
      if (Le32(end) != kEndSignature) continue;
      Location where{Le32(end + 16), Le32(end + 12)};
      const bool wide = Le16(end + 10) == 0xFFFF || Le32(end + 12) == kWide || Le32(end + 16) == kWide;
      const FileOffset endAt = tailStart + i;
      if (wide && endAt >= 20) {
        std::array<std::uint8_t, 20> locator{};
        std::array<std::uint8_t, 56> record{};
        if (source_.ReadAt(endAt - 20, locator) == locator.size() &&
            Le32(locator.data()) == kZip64LocatorSignature &&
            source_.ReadAt(Le64(locator.data() + 8), record) == record.size() &&
            Le32(record.data()) == kZip64EndSignature) {
          where = {Le64(record.data() + 48), Le64(record.data() + 40)};
        }
      }
      return where;
    }
    return std::nullopt;
  }

  void Load() {
    loaded_ = true;
    const std::optional<Location> where = Locate();
    if (!where) return;
    const FileOffset fileSize = source_.Size();
    if (where->offset > fileSize) return;
    const FileOffset end = where->offset + std::min<std::uint64_t>(where->size, fileSize - where->offset);
    FileOffset at = where->offset;
    std::vector<std::uint8_t> extra;
    while (end - at >= kCentralHeaderSize) {
      std::array<std::uint8_t, kCentralHeaderSize> h{};
      if (source_.ReadAt(at, h) != h.size() || Le32(h.data()) != kCentralSignature) break;
      const std::size_t nameLength = Le16(h.data() + 28);
      const std::size_t extraLength = Le16(h.data() + 30);
      const std::size_t commentLength = Le16(h.data() + 32);
      CentralEntry entry{Le32(h.data() + 42), Le32(h.data() + 20), Le32(h.data() + 24), false};
      if (entry.uncompressed == kWide || entry.compressed == kWide || entry.localOffset == kWide) {
        extra.resize(extraLength);
        if (source_.ReadAt(at + kCentralHeaderSize + nameLength, extra) != extra.size()) break;
        std::span<const std::uint8_t> wide = FindExtra(extra, kZip64ExtraId);
        // The ZIP64 field holds, in this order, only the values whose 32-bit field is full.
        auto take = [&wide](std::uint64_t& value) {
          if (value != kWide || wide.size() < 8) return;
          value = Le64(wide.data());
          wide = wide.subspan(8);
        };
        take(entry.uncompressed);
        take(entry.compressed);
        take(entry.localOffset);
        entry.zip64 = true;
      }
      entries_.push_back(entry);
      at += kCentralHeaderSize + nameLength + extraLength + commentLength;
    }
    std::sort(entries_.begin(), entries_.end(),
              [](const CentralEntry& a, const CentralEntry& b) { return a.localOffset < b.localOffset; });
  }

  ByteSource& source_;
  bool loaded_ = false;
  std::vector<CentralEntry> entries_;
};

struct Sizes {
  std::uint64_t compressed = 0;
  std::uint64_t uncompressed = 0;
  bool zip64 = false;
};

// Without a central directory, a member with a data descriptor is measured by finding
// the descriptor whose compressed size equals its distance from the start of the data.
// A ZIP64 member's descriptor holds 8-byte sizes, so that reading is tried first for it.
std::optional<Sizes> ScanForDescriptor(ByteSource& source, FileOffset dataStart, bool zip64) {
  constexpr std::size_t kChunk = 1 << 16;
  constexpr std::size_t kRecord = 24;
  std::vector<std::uint8_t> chunk(kChunk + kRecord);
  const FileOffset size = source.Size();
  for (FileOffset at = dataStart; at < size; at += kChunk) {
    const std::size_t got = source.ReadAt(at, chunk);
    for (std::size_t i = 0; i + 16 <= got && i < kChunk; ++i) {
      const std::uint8_t* p = chunk.data() + i;
      if (p[0] != 'P' || p[1] != 'K' || p[2] != 7 || p[3] != 8) continue;
      const std::uint64_t distance = at + i - dataStart;
      const bool wide = i + kRecord <= got && Le64(p + 8) == distance;
      if (zip64 && wide) return Sizes{distance, Le64(p + 16), true};
      if (Le32(p + 8) == distance) return Sizes{distance, Le32(p + 12), false};
      if (wide) return Sizes{distance, Le64(p + 16), true};
    }
    if (got < kChunk) break;
  }
  return std::nullopt;
}

// After a data descriptor the next record begins; the descriptor may or may not carry
// its own signature and holds 4- or 8-byte sizes. Take the reading that lands on a record.
FileOffset SkipDescriptor(ByteSource& source, FileOffset dataEnd, bool zip64) {
  std::array<std::uint8_t, 4> sig{};
  const bool signed_ = source.ReadAt(dataEnd, sig) == 4 && Le32(sig.data()) == kDescriptorSignature;
  const FileOffset base = dataEnd + (signed_ ? 4 : 0);
  const FileOffset first = base + (zip64 ? 20 : 12);
  const FileOffset second = base + (zip64 ? 12 : 20);
  for (FileOffset candidate : {first, second}) {
    if (source.ReadAt(candidate, sig) == 4) {
      const std::uint32_t s = Le32(sig.data());
      if (s == kLocalSignature || s == kCentralSignature) return candidate;
    }
  }
  return first;
}

}  // namespace

WalkEnd WalkZip(ByteSource& source, const MemberVisitor& visit) {
  CentralDirectory central(source);
  const FileOffset size = source.Size();
  FileOffset pos = 0;
  std::vector<std::uint8_t> nameAndExtra;
  for (;;) {
    std::array<std::uint8_t, kLocalHeaderSize> h{};
    const std::size_t got = source.ReadAt(pos, h);
    if (got < 4) return WalkEnd::EndOfFile;
    // The central directory, or any record that is not a local header, ends the members;
    // an archive cut short after them has lost its end record.
    if (Le32(h.data()) != kLocalSignature) return central.HasEnd() ? WalkEnd::Complete : WalkEnd::EndOfFile;
    if (got < h.size()) return WalkEnd::EndOfFile;

    const std::uint16_t flags = Le16(h.data() + 6);
    const std::size_t nameLength = Le16(h.data() + 26);
    const std::size_t extraLength = Le16(h.data() + 28);
    nameAndExtra.resize(nameLength + extraLength);
    if (source.ReadAt(pos + kLocalHeaderSize, nameAndExtra) != nameAndExtra.size()) {
      return WalkEnd::EndOfFile;
    }
    const FileOffset dataStart = pos + kLocalHeaderSize + nameLength + extraLength;

    Sizes sizes{Le32(h.data() + 18), Le32(h.data() + 22), false};
    if (sizes.compressed == kWide || sizes.uncompressed == kWide) {
      const auto wide = FindExtra(std::span(nameAndExtra).subspan(nameLength), kZip64ExtraId);
      if (wide.size() >= 16) sizes = {Le64(wide.data() + 8), Le64(wide.data()), true};
    }
    bool measured = true;
    const bool descriptor = (flags & kFlagDataDescriptor) != 0;
    if (descriptor || sizes.compressed == kWide || sizes.uncompressed == kWide) {
      if (const CentralEntry* entry = central.Find(pos)) {
        sizes = {entry->compressed, entry->uncompressed, sizes.zip64 || entry->zip64};
      } else if (descriptor) {
        const std::optional<Sizes> found = ScanForDescriptor(source, dataStart, sizes.zip64);
        measured = found.has_value();
        if (found) sizes = *found;
      }
    }

    Member member;
    member.name.assign(reinterpret_cast<const char*>(nameAndExtra.data()), nameLength);
    // A zero byte ends the name, as it ends the C strings the listing is made of.
    if (const std::size_t end = member.name.find('\0'); end != std::string::npos) member.name.resize(end);
    member.compressedSize = sizes.compressed;
    member.uncompressedSize = sizes.uncompressed;
    member.time = TimeFromDos(Le16(h.data() + 12), Le16(h.data() + 10));
    if (!visit(member)) return WalkEnd::Complete;

    if (!measured || sizes.compressed > size - dataStart) return WalkEnd::EndOfFile;
    pos = dataStart + sizes.compressed;
    if (descriptor) pos = SkipDescriptor(source, pos, sizes.zip64);
  }
}

}  // namespace lorvazip
