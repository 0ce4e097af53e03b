#pragma once

#include "library_binding.h"

namespace lorvane {

class SettingsStore;

// Binds the program's libraries (the services object holds the table) from the settings
// file in use: the switches ViewBmpPcx, ViewGif and ViewZip, and the edition from the
// setting Customer.
void BindLibraries(LibraryBinding& libraries, const SettingsStore& store);

// The archive library's entry points when it is loaded and has all eight of them, else
// null. A library that lacks an entry is treated as absent rather than called through a
// null address.
[[nodiscard]] const ArchiveEntries* LoadedArchive(const LibraryBinding& libraries);

}  // namespace lorvane
