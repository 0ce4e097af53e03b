#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace lorvane {

class FileManSearchDialog;
class PrintService;
class SettingsStore;
class ViewWindow;
struct ViewerGlobals;

// The disk search dialog's Print List (menu command 200), for the frame to hand to its
// dialogs; `viewerFont` is the viewers' print font for FontType 1, and `service` the
// program's printing; both must outlive it.
[[nodiscard]] std::function<void(FileManSearchDialog& dialog)> SearchListPrinter(
    const SettingsStore& store, const ViewerGlobals& viewerFont, PrintService& service);

// The viewer's print: all lines or the selection, through a printer or directly to a
// port as the setting "PrintType" says. A print through a printer goes on after this
// returns, under its cancel dialog; where it went is told when it ends.
void PrintViewer(ViewWindow& viewer, PrintService& service);

// The disk search dialog's Print List: the result lines with a heading on every page and
// the total. `words` for a search for words inside files; `field300` and `field303` are
// the dialog's mask (or word) and search path.
void PrintSearchListCommand(const SettingsStore& store, const ViewerGlobals& viewerFont,
                            PrintService& service, QWidget* owner,
                            const std::vector<std::string>& lines, bool words,
                            const std::string& field300, const std::string& field303);

// `lorvane --print [--printer NAME] [--copies N] [--line-numbers] [--page-numbers]
// [--mode ascii|raw|text|hex] FILE`: prints every display line of FILE with no dialog and
// no display. `args` are the words after "--print". Returns the exit code.
int RunPrintCommand(const SettingsStore& store, const std::vector<std::string>& args);

}  // namespace lorvane
