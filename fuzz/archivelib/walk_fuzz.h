#pragma once

// Shared body of the ZIP and LZH walk targets: walk the bytes, build every listing line
// and run the member search, as the library's exports do.
#include "archive.h"
#include "listing.h"

#include <cstdlib>

inline int FuzzWalk(const std::uint8_t* data, std::size_t size,
                    lorvazip::WalkEnd (*walk)(lorvazip::ByteSource&, const lorvazip::MemberVisitor&),
                    std::string (*line)(const lorvazip::Member&)) {
  lorvazip::MemorySource source(std::span<const std::uint8_t>(data, size));
  std::size_t members = 0;
  (void)walk(source, [&](const lorvazip::Member& member) {
    const std::string text = line(member);
    // A line is never shorter than its columns, and every header takes bytes of the input.
    if (text.size() < 55 && member.name.size() < 13) std::abort();
    (void)lorvazip::MemberMatches(member.name, "READ", "*");
    if (++members > size) std::abort();
    return true;
  });
  return 0;
}
