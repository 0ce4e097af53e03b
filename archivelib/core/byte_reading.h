#pragma once

#include "base/byte_source.h"
#include "base/little_endian.h"

namespace lorvazip {

// The archive code reads through the program's byte sources and field readers.
using lorvane::ByteSource;
using lorvane::FileReads;
using lorvane::FileSource;
using lorvane::Le16;
using lorvane::Le32;
using lorvane::Le64;
using lorvane::MemorySource;
using FileOffset = lorvane::ByteOffset;

}  // namespace lorvazip
