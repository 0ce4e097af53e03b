#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace lorvane {

// `lorvane --list FILE`: prints the member lines of a ZIP or LZH archive, one to a line,
// to `out` and returns 0. Loads the archive library by name. When the library is not
// there, the file is missing ("FILE: not found") or unreadable, it is not a ZIP or LZH
// archive, the library reports a problem (an LZH format error), or the archive broke off
// before its end (the lines read so far are printed first), the message goes to `err`
// and the result is not 0.
int RunListCommand(const std::string& file, std::ostream& out, std::ostream& err);

// What a listing of a damaged archive says after its `members` lines.
[[nodiscard]] std::string DamagedArchiveText(const std::string& archive, std::int64_t members);

}  // namespace lorvane
