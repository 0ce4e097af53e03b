#pragma once

#include "disksearch/disk_search.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace lorvane {

// Looks into an archive for a member matching the patterns; given by a program that has
// the archive library loaded.
using ArchiveSearch = std::function<bool(ArchiveType type, const std::string& path,
                                         const std::string& namePattern,
                                         const std::string& extPattern)>;

// The usage text of the command line form.
inline constexpr const char* kDiskSearchUsage =
    "lorvane --disk-search [--words [--regex]] [--case] [--archives] [--no-subdirs]\n"
    "        [--at-least N | --at-most N] [--since M/D/YYYY] [--all-drives] TEXT DIR";

// `lorvane --disk-search ...` with the arguments after the switch: runs the disk search
// with the dialog's criteria and rules, prints the result lines in the list's order and
// then the summary line (with --words --regex, TEXT is a regular expression matched per
// line); each file or directory that could not be read goes to `err` as
// "Could not read PATH: REASON". Returns 0; 1 when something could not be read; 2 for a
// usage error or criteria the dialog refuses (its message goes to `err`). `archives` may
// be empty: archives are then not looked into.
int RunDiskSearchCommand(const std::vector<std::string>& args, const ArchiveSearch& archives,
                         std::ostream& out, std::ostream& err);

}  // namespace lorvane
