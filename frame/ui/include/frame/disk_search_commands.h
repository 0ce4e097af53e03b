#pragma once

#include "disksearch/search_command.h"

namespace lorvane {

struct ArchiveEntries;
class FrameWindow;

// Installs the disk search, once, before the frame is built: the commands 120 Search Disk
// For Files, 121 Search Disk for Words, 124 Search Directory, 122 and 123 Next and
// Previous Item from Search, and what the disk search dialog takes from the program (the
// archive library, its list dialog, the setting DrivePrompt).
void InstallDiskSearchCommands();

// Opens a file chosen from the search list (the dialog's Load or double-click, Next,
// Previous, the start-up's search) in a viewer. When the list came from a word search the
// viewer shows the word's first place, and Repeat (F3) searches on for it.
bool OpenSearchHit(FrameWindow& frame, const std::string& file);

// Looks into archives through the given entry points of the archive library.
[[nodiscard]] ArchiveSearch ArchiveSearchThrough(const ArchiveEntries& archive);

}  // namespace lorvane
