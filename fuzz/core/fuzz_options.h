#pragma once

#include "viewer/line_builder.h"
#include "viewer/types.h"

#include <cstdint>

// Line-building options from two input bytes: `flags` picks the mode (bits 0-1), the
// show/replace/expand switches (bits 2-4) and the tab length (bits 5-7); `length` the line
// length, 20 to 59.
inline lorvane::LineBuildOptions OptionsFromBytes(std::uint8_t flags, std::uint8_t length) {
  lorvane::LineBuildOptions options;
  options.mode = static_cast<lorvane::ViewMode>(flags & 3);
  options.showEdit = flags & 4;
  options.replace = flags & 8;
  options.expandTabs = flags & 16;
  options.lineLength = 20 + length % 40;
  options.tabLength = 1 + (flags >> 5);
  return options;
}
