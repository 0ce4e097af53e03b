#pragma once

// A stretch of a file mapped into memory, read in place instead of copied out. A mapped file
// that loses bytes while they are mapped (it shrinks, or the disk fails to read them) would
// end the process with SIGBUS on the next touch of them; while a window is mapped, a handler
// maps zeros over the rest of it instead and marks it lost, so that its reader can throw its
// work away and read the file the ordinary way, meeting the loss as a short read.

#include "viewer/types.h"

#include <cstddef>

namespace lorvane {

class MappedWindow {
 public:
  MappedWindow() = default;
  ~MappedWindow() { Unmap(); }
  MappedWindow(const MappedWindow&) = delete;
  MappedWindow& operator=(const MappedWindow&) = delete;

  // Maps `length` bytes of the open file `fd` from `offset`, replacing any window mapped
  // before. False when the file cannot be mapped, or too many windows are mapped at once.
  bool Map(int fd, FileOffset offset, std::size_t length);
  void Unmap();

  // The bytes from `offset`; valid until the window is unmapped.
  [[nodiscard]] const unsigned char* Bytes() const { return bytes_; }
  // Whether any of the window's bytes were read as zeros because the file lost them.
  [[nodiscard]] bool Lost() const;

 private:
  void* base_ = nullptr;  // the mapping, from the page that holds `offset`
  std::size_t mappedLength_ = 0;
  const unsigned char* bytes_ = nullptr;
  int slot_ = -1;  // the guard that covers the mapping
};

}  // namespace lorvane
