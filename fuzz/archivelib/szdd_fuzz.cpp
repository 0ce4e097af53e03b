// Expands arbitrary bytes as an SZDD stream: the output never exceeds the header's length.
#include "szdd.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lorvazip::MemorySource source(std::span<const std::uint8_t>(data, size));
  lorvazip::SzddHeader header;
  // The header is read on its own so that its verdict and declared length can be checked against
  // the expander.
  const bool valid = lorvazip::ReadSzddHeader(std::span<const std::uint8_t>(data, size), header);
  std::uint64_t produced = 0;
  // The sink always returns true, so only the expander can end the output early.
  const auto result = lorvazip::ExpandSzdd(source, [&](std::span<const std::uint8_t> bytes) {
    produced += bytes.size();
    return true;
  });
  if (!valid && result != lorvazip::SzddResult::NotSzdd) std::abort();
  if (valid && produced > header.expandedSize) std::abort();
  // A successful expansion must give exactly the declared length; a failed one may give less.
  if (result == lorvazip::SzddResult::Ok && produced != header.expandedSize) std::abort();
  return 0;
}
