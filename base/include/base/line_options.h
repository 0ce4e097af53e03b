#pragma once

#include "base/text_encoding.h"
#include "base/types.h"

namespace lorvane {

// The settings the line builder reads at the start of every load.
struct LineBuildOptions {
  ViewMode mode = ViewMode::Ascii;
  int lineLength = 255;  // 20...1024
  int tabLength = 8;     // 1...25 in the dialog; at least 1 for the builder
  bool expandTabs = true;
  bool showEdit = false;
  bool replace = false;
  // How bytes stand for characters in the text modes; a load sets it from the file or the
  // viewer's choice.
  TextEncoding encoding = TextEncoding::Legacy;

  // The options with LineLength and TabLength brought into the ranges the builder needs.
  [[nodiscard]] LineBuildOptions Normalized() const;
  bool operator==(const LineBuildOptions&) const = default;
};

}  // namespace lorvane
