#pragma once

#include "viewer/types.h"

#include <string>

namespace lorvane {

class ViewWindow;

class FrameWindow;

// Installs the archive check of the frame's open-file dialog, before the frame starts.
void InstallArchiveCommands(FrameWindow& frame);

// "List Contents of Zip,Lzh" on the active viewer, or why it cannot be done.
void ListActiveArchive(FrameWindow& frame);

// The hex conversion list of a text line's bytes, which a viewer opens on a double click.
void OpenHexConversion(ViewWindow& viewer, const std::string& path, FileOffset start, int count);

// The check made when the user opens a file. With the archive library loaded, a ZIP or
// LZH archive with members is offered in the list dialog, and an MS-Compress file, when
// the user agrees, is expanded into the temporary directory and opened in its place.
// Returns true when the file was handled that way and must not be opened itself. The list
// dialog and the expanded file belong to `frame`.
[[nodiscard]] bool CheckArchiveOnOpen(FrameWindow& frame, const std::string& path);

// ListArchive for one viewer: the members of its file in the list dialog.
void ListArchive(ViewWindow& viewer);

}  // namespace lorvane
