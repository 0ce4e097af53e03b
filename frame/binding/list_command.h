#pragma once

#include <ostream>
#include <string>

namespace lorvane {

// `lorvane --list FILE`: prints the member lines of a ZIP or LZH archive, one to a line,
// to `out` and returns 0. Loads the archive library by name. When the library is not
// there, the file is not a ZIP or LZH archive, or the library reports a problem (an LZH
// format error), the message goes to `err` and the result is not 0.
int RunListCommand(const std::string& file, std::ostream& out, std::ostream& err);

}  // namespace lorvane
