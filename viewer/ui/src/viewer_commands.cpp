// The small viewer commands: saving lines, going to a line, starting the viewed file or
// its program, and copying lines to the clipboard.
#include "byte_glyphs.h"
#include "viewer/text_decode.h"
#include "desktop_apps.h"
#include "settings/settings.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "viewer/document.h"
#include "viewer/file_dialogs.h"
#include "viewer/line_store.h"
#include "viewer/lg_list_box.h"
#include "viewer/save_file.h"
#include "viewer/view_window.h"
#include "viewer_dialogs.h"

#include <QClipboard>
#include <QGuiApplication>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace lorvane {

namespace {

std::string SizeText(std::size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

void SaveLines(ViewWindow& viewer, LineNumber first, LineNumber last) {
  const SettingsStore store = viewer.Store();
  FileSaveDialog dialog(&viewer, store, first, last, viewer.List().ShownLineCount());
  if (dialog.exec() != QDialog::Accepted || !dialog.Request().accepted) return;
  const SaveRequest& request = dialog.Request();
  // The dialog may name lines past the end; only the lines the viewer has are written.
  const LineNumber lastShown =
      std::min(request.last, LineAfter(viewer.List().ShownLineCount()) - LineCount{1});
  switch (WriteLinesFile(request.fileName, request.heading, viewer.Lines(), request.first,
                         lastShown)) {
    case SaveOutcome::OpenFailed:
      platform::ErrorBox("Error opening the file");
      return;
    case SaveOutcome::WriteFailed:
      platform::ErrorBox("Error writing to file");
      return;
    case SaveOutcome::OutOfMemory:
      platform::ErrorBox("Not enough memory to save the lines");
      return;
    case SaveOutcome::SourceChanged:
      platform::ErrorBox(ChangedWhileReadMessage(viewer.FileName()));
      return;
    case SaveOutcome::Saved:
      break;
  }
  platform::ShowMessageBox({"Viewer contents saved to File", "Lorvane Message",
                            platform::BoxIcon::Information, platform::BoxButtons::Ok,
                            platform::Beep::Yes});
}

void GotoLine(ViewWindow& viewer) {
  LgListBox& list = viewer.List();
  InputBoxDialog dialog(
      &viewer, "Goto Line Number:",
      "(Line Range is 1 to " + std::to_string(list.ShownLineCount().value()) + ")");
  const std::string answer = dialog.Run();
  const std::optional<LineNumber> line = ParseLineNumber(answer);
  if (answer.empty() || !line) return;
  // Past the lines shown: the index may still grow, or have ended a moment ago with its
  // last lines not yet taken in by the window.
  if (*line >= LineAfter(list.ShownLineCount())) {
    viewer.ShowLineWhenIndexed(*line);
    return;
  }
  list.SetCurrentLine(*line, Selection::Drop);
  list.SetTopLine(*line);
}

void Execute(ViewWindow& viewer) {
  std::string path = viewer.FileName();
  const std::string extension = ExtensionOf(path);
  if (extension.empty()) {
    platform::ErrorBox("No extension on this file, can not execute!");
    return;
  }
  // A bare name would be looked up on the search path; the viewed file is meant.
  if (path.find('/') == std::string::npos) path = "./" + path;
  static constexpr std::array<std::string_view, 4> kRunnable = {"EXE", "COM", "BAT", "DLL"};
  if (std::find(kRunnable.begin(), kRunnable.end(), extension) != kRunnable.end()) {
    // The file itself is the program; here that means it must be executable.
    if (access(path.c_str(), X_OK) != 0 || platform::StartReapedProcess({path}) < 0) {
      platform::ErrorBox("Unable to Execute the current file..");
    }
    return;
  }
  const std::string association =
      platform::ReadSystemProfileString(kExtensionsSection, extension, "", 256);
  std::vector<std::string> argv;
  if (!association.empty()) {
    // The program and the file travel as two arguments: no shell, and a blank in the
    // file's name does not split it.
    argv = {association.substr(0, association.find(' ')), path};
  } else if (std::optional<DesktopApplication> application = DefaultApplicationFor(path)) {
    // Without a row of its own the file goes to the desktop's default application for
    // its type, as a file manager would open it.
    argv = application->argv;
  } else {
    platform::ErrorBox("No matching application for extension: " + extension);
    return;
  }
  if (argv.front().empty() || platform::StartReapedProcess(argv) < 0) {
    platform::ErrorBox("Unable to Execute the application matching the current file..");
  }
}

void CopyToClipboard(ViewWindow& viewer, std::size_t capacity) {
  LgListBox& list = viewer.List();
  const LineNumber first = std::max(LineNumber{0}, list.SelectionStart());
  const LineNumber last =
      std::min(list.SelectionEnd(), LineAfter(list.ShownLineCount()) - LineCount{1});
  LineNumber copiedLast = first - LineCount{1};
  std::string text;
  {
    platform::WaitCursor wait;
    try {
      if (first <= last) text = JoinedDisplayLines(viewer.Lines(), first, last, capacity, &copiedLast);
    } catch (const std::bad_alloc&) {
      platform::ErrorBox("Not enough memory to copy the lines");
      return;
    }
  }
  if (viewer.Lines().ChangedSinceIndexed()) {
    // The clipboard keeps what it held rather than a mix of two files.
    platform::ErrorBox(ChangedWhileReadMessage(viewer.FileName()));
    return;
  }
  {
    platform::WaitCursor wait;
    if (LinesAreUtf8(viewer.Lines())) {
      // Decoded lines are UTF-8 already.
      QGuiApplication::clipboard()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    } else {
      const std::u32string characters = ClipboardCharacters(text);
      QGuiApplication::clipboard()->setText(
          QString::fromUcs4(characters.data(), static_cast<qsizetype>(characters.size())));
    }
  }
  if (first <= last && copiedLast < last) {
    // Whole lines only: the copy stopped before the line that would pass the cap.
    platform::ShowMessageBox(
        {"The selection is larger than the clipboard takes at once (" + SizeText(capacity) +
             "): lines " + std::to_string(ShownNumber(first)) + " to " +
             std::to_string(ShownNumber(copiedLast)) + " of " + std::to_string(ShownNumber(first)) +
             " to " + std::to_string(ShownNumber(last)) + " were copied (" +
             std::to_string(text.size()) + " characters).",
         "Lorvane Message", platform::BoxIcon::Information, platform::BoxButtons::Ok,
         platform::Beep::Yes});
  }
}

}  // namespace lorvane
