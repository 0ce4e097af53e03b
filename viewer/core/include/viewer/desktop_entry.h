#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane {

// Reading freedesktop.org desktop entries and mimeapps.list files: text files of
// "[group]" headers and "key=value" rows.

// The rows of one group of such a file; the first row of a key counts. Comment lines,
// rows without "=" and rows outside the group are passed over.
[[nodiscard]] std::map<std::string, std::string> DesktopGroup(std::string_view text,
                                                              std::string_view group);

// An Exec line split into arguments as the desktop entry rules quote and escape them, with
// the field codes filled in for one file: %f %F %u %U the file, %c the name, %k the entry's
// own path, %% a percent sign; other codes stand for nothing. A line without a file code
// gets the file as its last argument. Empty when the line names no program.
[[nodiscard]] std::vector<std::string> DesktopExecArguments(std::string_view exec,
                                                            const std::string& file,
                                                            const std::string& name,
                                                            const std::string& entry);

// Splits "a;b;;c" into its non-empty parts.
[[nodiscard]] std::vector<std::string> SplitList(std::string_view text, char separator);

}  // namespace lorvane
