#pragma once

#include "viewer/types.h"

#include <cstddef>
#include <functional>
#include <string>

class QWidget;

namespace lorvane {

class SettingsStore;
class ViewWindow;

enum class FileDialogKind : int { OpenFile = 0, SaveFile = 1, BrowseFile = 2 };

// The program's one file dialog. For OpenFile `text` is a title suffix, for the other
// kinds the initial file name. Returns the chosen name, empty when cancelled, or "*"
// when the archive check on open took care of the file. Opening remembers the directory
// in "LastDir" and in the program-wide last file directory.
[[nodiscard]] std::string ChooseFile(FileDialogKind kind, const std::string& text,
                                     const SettingsStore& store, QWidget* owner = nullptr);

// The archive check on open, installed by the archive feature when its library is loaded:
// returns true when it handled the file. Without one no file is handled.
using ArchiveCheck = std::function<bool(const std::string& path)>;
void SetArchiveCheckOnOpen(ArchiveCheck check);

// The small viewer commands behind the messages CopyToFile, SaveContents, GotoLine,
// Execute and CopyToClipboard.
void SaveLines(ViewWindow& viewer, LineNumber first, LineNumber last);
void GotoLine(ViewWindow& viewer);
void Execute(ViewWindow& viewer);
// The most text one copy puts on the clipboard; whole lines up to this size are copied,
// and a larger selection is cut there with a message that says how much was copied.
inline constexpr std::size_t kClipboardCapacity = std::size_t{64} << 20;
void CopyToClipboard(ViewWindow& viewer, std::size_t capacity = kClipboardCapacity);

}  // namespace lorvane
