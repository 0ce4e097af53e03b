/*
 * Gives each fuzzing process a single scratch file in /tmp, named by its process id, which every
 * input truncates and rewrites and which is unlinked when the process exits.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

// A scratch file per fuzzing process, rewritten for every input.
inline const std::string& ScratchFile() {
  static const std::string path = [] {
    // Registered only once, from within the static initializer.
    std::atexit([] { ::unlink(ScratchFile().c_str()); });
    return "/tmp/lorvane-fuzz-" + std::to_string(::getpid());
  }();
  return path;
}

inline void WriteScratch(const std::uint8_t* data, std::size_t size) {
  std::ofstream out(ScratchFile(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
