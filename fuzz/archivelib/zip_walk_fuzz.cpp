/*
 * Fuzzes the ZIP walk and its listing lines through the shared walk check.
 */
#include "walk_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzWalk(data, size, lorvazip::WalkZip, lorvazip::ZipLine);
}
