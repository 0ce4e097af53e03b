#pragma once

#include "disksearch/search_command.h"

namespace lorvane {

struct ArchiveEntries;

// Installs the disk search, once, before the frame is built: the commands 120 Search Disk
// For Files, 121 Search Disk for Words, 124 Search Directory, 122 and 123 Next and
// Previous Item from Search, and what the disk search dialog takes from the program (the
// archive library, its list dialog, the setting DrivePrompt).
void InstallDiskSearchCommands();

// Looks into archives through the given entry points of the archive library.
[[nodiscard]] ArchiveSearch ArchiveSearchThrough(const ArchiveEntries& archive);

}  // namespace lorvane
