#pragma once

#include "viewer/types.h"

#include <cstddef>
#include <functional>
#include <string>

class QWidget;

namespace lorvane {

class SettingsStore;
class ViewWindow;
struct ViewerGlobals;

enum class FileDialogKind : int { OpenFile = 0, SaveFile = 1, BrowseFile = 2 };

// The program's one file dialog. For OpenFile `text` is a title suffix, for the other
// kinds the initial file name. Returns the chosen name, empty when cancelled. Opening
// remembers the directory in "LastDir".
[[nodiscard]] std::string ChooseFile(FileDialogKind kind, const std::string& text,
                                     const SettingsStore& store, QWidget* owner = nullptr);

// The archive check on open, which the frame has when the archive feature is installed:
// returns true when it handled the file. Without one no file is handled.
using ArchiveCheck = std::function<bool(const std::string& path)>;

// The open dialog of the frame: ChooseFile for OpenFile, which also remembers the
// directory as the viewers' last file directory and hands the file to `archiveCheck`.
// Returns "*" when the archive check took care of the file.
[[nodiscard]] std::string ChooseFileToOpen(const std::string& titleSuffix, const SettingsStore& store,
                                           ViewerGlobals& globals, const ArchiveCheck& archiveCheck,
                                           QWidget* owner = nullptr);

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
