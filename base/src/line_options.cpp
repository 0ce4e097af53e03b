/*
 * Clamps the two lengths of the line options into the builder's ranges.
 */
#include "base/line_options.h"

#include <algorithm>

namespace lorvane {

LineBuildOptions LineBuildOptions::Normalized() const {
  LineBuildOptions o = *this;
  // Example: lineLength 5000 becomes 1024; tabLength 0 becomes 1.
  o.lineLength = std::clamp(o.lineLength, 20, 1024);
  o.tabLength = std::clamp(o.tabLength, 1, 1024);
  return o;
}

}  // namespace lorvane
