/*
 * Fuzzes the LZH walk and its listing lines, after running kind detection on the same bytes.
 */
#include "walk_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)lorvazip::KindOf(std::span<const std::uint8_t>(data, size));
  return FuzzWalk(data, size, lorvazip::WalkLzh, lorvazip::LzhLine);
}
