#pragma once

#include "disksearch/criteria.h"
#include "disksearch/disk_search_dialog.h"
#include "disksearch/search_command.h"

namespace lorvane {

struct ArchiveEntries;
class LibraryBinding;
class SettingsStore;
class FrameWindow;

// What the disk search dialogs of a program with the settings file of `store` and the
// library table `libraries` (which must outlive them) take from it.
[[nodiscard]] DiskSearchServices MakeDiskSearchServices(const SettingsStore& store,
                                                        const LibraryBinding& libraries,
                                                        PrintListHandler printList);

// Gives `frame` what its disk search dialogs take from the program (the archive library,
// its list dialog, the setting DrivePrompt, printing's `printList`) and the start-up's
// searches. Call before the frame starts.
void InstallDiskSearchCommands(FrameWindow& frame, PrintListHandler printList);

// Search Disk For Files, Search Disk for Words and Search Directory: the dialog, then the
// chosen file in a viewer.
void SearchDisk(FrameWindow& frame, SearchMode mode);

// Next and Previous Item from Search: the neighbouring file of the search list in a viewer.
enum class SearchListDirection { Next, Previous };
void StepThroughSearchList(FrameWindow& frame, SearchListDirection direction);

// Opens a file chosen from the search list (the dialog's Load or double-click, Next,
// Previous, the start-up's search) in a viewer. When the list came from a word search the
// viewer shows the word's first place, and Repeat (F3) searches on for it.
bool OpenSearchHit(FrameWindow& frame, const std::string& file);

// Looks into archives through the given entry points of the archive library.
[[nodiscard]] ArchiveSearch ArchiveSearchThrough(const ArchiveEntries& archive);

}  // namespace lorvane
