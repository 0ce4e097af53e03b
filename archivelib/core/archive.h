#pragma once

#include "byte_reading.h"

#include <cstdint>
#include <functional>
#include <string>

namespace lorvazip {

// A member's modification time as calendar fields in local time.
struct MemberTime {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

struct Member {
  std::string name;  // the stored name, directory part included
  std::uint64_t compressedSize = 0;
  std::uint64_t uncompressedSize = 0;
  MemberTime time;
};

enum class WalkEnd {
  Complete,     // the archive's own end mark was reached, or the visitor stopped the walk
  EndOfFile,    // the file ended before the end mark
  FormatError,  // an LZH header was not where it should be, even 3 bytes further on
};

// Called once per member in archive order; returning false stops the walk.
using MemberVisitor = std::function<bool(const Member&)>;

// Walks the local headers of a ZIP archive (PKWARE APPNOTE 4.3.7). Sizes that the local
// header leaves open (data descriptor, flag bit 3) or widens (ZIP64) are taken from the
// ZIP64 extra field and the central directory.
WalkEnd WalkZip(ByteSource& source, const MemberVisitor& visit);

// Walks the headers of an LZH archive: levels 0 and 1 from their fixed 22-byte start,
// level 2 from its own layout with the name in its extended headers.
WalkEnd WalkLzh(ByteSource& source, const MemberVisitor& visit);

// The packed FAT date and time (bits: date 9-15 years since 1980, 5-8 month, 0-4 day;
// time 11-15 hours, 5-10 minutes, 0-4 seconds / 2).
[[nodiscard]] MemberTime TimeFromDos(std::uint16_t date, std::uint16_t time);
// Seconds since 1970 in the local time zone.
[[nodiscard]] MemberTime TimeFromUnix(std::int64_t seconds);

}  // namespace lorvazip
