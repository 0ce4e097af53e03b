#pragma once

#include "library_binding.h"

namespace lorvane {

class SettingsStore;

// The program's one library table. The program binds it once at start-up and releases it
// after its event loop has ended; the frame, the viewers and the image window ask it
// whether a library is loaded and take the entry points from it.
[[nodiscard]] LibraryBinding& Libraries();

// Binds the program's libraries from the settings file in use: the switches ViewBmpPcx,
// ViewGif and ViewZip, and the edition from the setting Customer.
void BindLibraries(const SettingsStore& store);

// The archive library's entry points when it is loaded and has all eight of them, else
// null. A library that lacks an entry is treated as absent rather than called through a
// null address.
[[nodiscard]] const ArchiveEntries* LoadedArchive();

// Releases every loaded library of the program's table (image, GIF, archive).
void ReleaseLibraries();

}  // namespace lorvane
