/*
 * Connects the archive library to the frame and its viewers. The library first classifies a
 * viewer's file, or a file being opened, by kind, then lists the members of a ZIP or LZH file. The
 * list dialog shows those members so one of them can be unpacked. Each entry point first looks up
 * the loaded archive entries through the frame's libraries. The open dialog only consults
 * CheckArchiveOnOpen after InstallArchiveCommands has run, and the hex conversion shares the same
 * dialog in its other mode.
 */
#include "frame/archive_commands.h"

#include "frame/archive_list_dialog.h"
#include "frame/frame_window.h"
#include "platform/ui.h"
#include "program_libraries.h"
#include "viewer/file_dialogs.h"
#include "viewer/view_window.h"

namespace lorvane {
namespace {

// The member lines of an archive of the given kind, or none for another kind.
LineCollectionPtr ListMembers(const ArchiveEntries& archive, std::uint8_t kind, const std::string& path) {
  // Stays null for any kind other than ZIP or LZH. The library's own free entry travels with the
  // pointer, so the collection is released through it.
  LineCollection* lines = nullptr;
  if (kind == LORVAZIP_KIND_ZIP) lines = archive.listZipFile(path.c_str());
  if (kind == LORVAZIP_KIND_LZH) lines = archive.listLzhFile(path.c_str());
  return LineCollectionPtr(lines, archive.freeLineCollection);
}

std::string RunListDialog(QWidget* parent, ListMode mode, const std::string& path,
                          std::uint8_t kind, const LineCollection* lines) {
  ListRequest request;
  request.mode = mode;
  request.fileName = path;
  request.lines = lines;
  request.archiveKind = kind;
  HexConvertDialog dialog(parent, request);
  // The dialog runs modally and returns the name of the member it unpacked and handed to the
  // frame, or an empty string.
  return dialog.Run();
}

}  // namespace

void OpenHexConversion(ViewWindow& viewer, const std::string& path, FileOffset start, int count) {
  ListRequest request;
  request.mode = ListMode::HexConversion;
  request.fileName = path;
  request.startOffset = start;
  request.byteCount = count;
  HexConvertDialog dialog(&viewer, request);
  // The hex conversion produces no result, so the string Run returns is dropped.
  dialog.Run();
}

void ListActiveArchive(FrameWindow& frame) {
  if (LoadedArchive(frame.Shared().Libraries()) == nullptr) {
    platform::ErrorBox(std::string(NotLoadedMessage(OptionalLibrary::Archive)));
    return;
  }
  // With no active viewer the command does nothing and shows no message.
  if (ViewWindow* viewer = frame.ActiveViewer()) ListArchive(*viewer);
}

void InstallArchiveCommands(FrameWindow& frame) {
  frame.SetArchiveCheck([&frame](const std::string& path) { return CheckArchiveOnOpen(frame, path); });
}

void ListArchive(ViewWindow& viewer) {
  const FrameWindow* frame = FrameOf(&viewer);
  // A viewer that sits outside any frame gets the same not-loaded error as a missing library.
  const ArchiveEntries* archive = frame != nullptr ? LoadedArchive(frame->Shared().Libraries()) : nullptr;
  if (archive == nullptr) {
    platform::ErrorBox(std::string(NotLoadedMessage(OptionalLibrary::Archive)));
    return;
  }
  const std::string path = viewer.FileName();
  const std::uint8_t kind = archive->isFileAZip(path.c_str());
  if (kind == LORVAZIP_KIND_NONE) {
    platform::ErrorBox("File is not in a valid compression format");
    return;
  }
  const LineCollectionPtr lines = ListMembers(*archive, kind, path);
  // When the library lists no member lines, the command ends without a message.
  if (lines.Count() < 1) return;
  RunListDialog(&viewer, ListMode::ArchiveList, path, kind, lines.get());
}

bool CheckArchiveOnOpen(FrameWindow& frame, const std::string& path) {
  const ArchiveEntries* archive = LoadedArchive(frame.Shared().Libraries());
  if (archive == nullptr) return false;
  const std::uint8_t kind = archive->isFileAZip(path.c_str());
  if (kind == LORVAZIP_KIND_ZIP || kind == LORVAZIP_KIND_LZH) {
    const LineCollectionPtr lines = ListMembers(*archive, kind, path);
    if (lines.Count() < 1) return false;
    // Returns true only when the dialog unpacked a member; closing the dialog without one returns
    // false.
    return !RunListDialog(&frame, ListMode::ArchiveOnOpen, path, kind, lines.get()).empty();
  }
  if (kind == LORVAZIP_KIND_MSCOMPRESS) {
    if (!platform::ErrorQuestionBox("This file was compressed with MS Compress\r\n"
                                    "Do you want to decompress it before loading?")) {
      return false;
    }
    // The library keeps the path only until its next call.
    const char* expanded = archive->extractMSFile(path.c_str());
    const std::string name = expanded != nullptr ? std::string(expanded) : std::string();
    // A null or empty name from the library means nothing was expanded, so the file counts as not
    // handled.
    if (name.empty()) return false;
    frame.OpenUnpackedFile(name);
    return true;
  }
  return false;
}

}  // namespace lorvane
