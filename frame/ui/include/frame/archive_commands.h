#pragma once

#include <string>

namespace lorvane {

class ViewWindow;

// Installs the archive feature, once, before the frame is built: command 182 "List
// Contents of Zip,Lzh", the viewers' ListArchive message, the hex conversion of a text
// line on a double click, and the archive check of the open-file dialog.
void InstallArchiveCommands();

// The check made when the user opens a file. With the archive library loaded, a ZIP or
// LZH archive with members is offered in the list dialog, and an MS-Compress file, when
// the user agrees, is expanded into the temporary directory and opened in its place.
// Returns true when the file was handled that way and must not be opened itself.
[[nodiscard]] bool CheckArchiveOnOpen(const std::string& path);

// ListArchive for one viewer: the members of its file in the list dialog.
void ListArchive(ViewWindow& viewer);

}  // namespace lorvane
