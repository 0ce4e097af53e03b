/*
 * Connects the frame to the disk search: it runs the search dialog, opens the chosen hits as text
 * viewers and steps through the frame's shared result list. When a search word is stored, opening
 * a hit copies that word into the viewers' shared search request, and the new viewer runs it as
 * its in-file search. MakeDiskSearchServices wraps the archive library in callbacks for the
 * dialog: whether archives are loaded, searching inside a Zip or Lzh file and listing an archive's
 * members. It also adds the drive prompt setting and the print handler, and
 * InstallDiskSearchCommands hands all of this, plus the start-up searches, to the frame. These
 * callbacks hold the library binding and the frame by reference, so both must outlive them.
 */
#include "frame/disk_search_commands.h"

#include "disksearch/disk_search_dialog.h"
#include "frame/archive_list_dialog.h"
#include "frame/frame_window.h"
#include "frame/startup_dialog.h"
#include "platform/ui.h"
#include "program_libraries.h"
#include "viewer/search.h"
#include "viewer/view_globals.h"
#include "viewer/view_window.h"

#include <filesystem>

namespace lorvane {
namespace {

// A step that carries a message shows it in an error box and opens nothing; otherwise the step's
// file opens as a search hit, with any stored word searched in it.
void Step(FrameWindow& frame, SearchListStep step) {
  if (!step.message.empty()) {
    platform::ErrorBox(step.message);
    return;
  }
  OpenSearchHit(frame, step.fileName);
}

// "List Files in Zip,Lzh": the members of the chosen archive in the list dialog.
void ListArchiveMembers(const LibraryBinding& libraries, QWidget* owner, const std::string& path) {
  // Without the archive library loaded this does nothing and shows no box.
  const ArchiveEntries* archive = LoadedArchive(libraries);
  if (archive == nullptr) return;
  const std::uint8_t kind = archive->isFileAZip(path.c_str());
  if (kind == LORVAZIP_KIND_NONE) {
    platform::ErrorBox("File is not in a valid compression format");
    return;
  }
  LineCollection* found = nullptr;
  if (kind == LORVAZIP_KIND_ZIP) found = archive->listZipFile(path.c_str());
  if (kind == LORVAZIP_KIND_LZH) found = archive->listLzhFile(path.c_str());
  // The library's own free function releases the collection when this function returns, so the
  // dialog, which only borrows the lines, must finish before then.
  const LineCollectionPtr lines(found, archive->freeLineCollection);
  // An empty listing opens no dialog.
  if (lines.Count() < 1) return;
  ListRequest request;
  request.mode = ListMode::ArchiveList;
  request.fileName = path;
  request.lines = lines.get();
  request.archiveKind = kind;
  HexConvertDialog dialog(owner, request);
  dialog.Run();
}

}  // namespace

void SearchDisk(FrameWindow& frame, SearchMode mode) {
  // Directory mode starts from the directory of the last opened file; every other mode starts from
  // the default search path.
  const std::string path =
      mode == SearchMode::Directory ? frame.Shared().Viewers().globals.lastFileDir : DefaultSearchPath();
  const std::string file =
      RunDiskSearchDialog(&frame, frame.DiskSearch(), frame.Shared().SearchResults(), mode, "*.*", path);
  // An empty result opens nothing.
  if (!file.empty()) OpenSearchHit(frame, file);
}

void StepThroughSearchList(FrameWindow& frame, SearchListDirection direction) {
  SearchList& list = frame.Shared().SearchResults();
  // Both directions move within the same list that the search dialog fills.
  Step(frame, direction == SearchListDirection::Next ? list.Next() : list.Previous());
}

bool OpenSearchHit(FrameWindow& frame, const std::string& file) {
  // False only when no viewer could be opened; without a stored word the hit simply opens and
  // counts as done.
  if (!frame.OpenWindow(WindowKind::TextFile, file)) return false;
  const std::optional<SearchedWord>& word = frame.Shared().SearchResults().Word();
  if (!word) return true;
  // The hit becomes the program's in-file search, as if typed into the search dialog
  // of the current view mode, and the new viewer (now the active one) runs it.
  SearchRequest& request = frame.Shared().Viewers().search;
  // A word longer than the limit for its kind is cut; regular expressions and plain text have
  // separate limits.
  request.searchText = word->text.substr(0, word->regex ? kMaxSearchExpression : kMaxSearchText);
  request.caseSensitivity = word->caseSensitive ? CaseSensitivity::Sensitive : CaseSensitivity::Insensitive;
  request.regex = word->regex;
  // In hex view the word is searched as hex characters, in every other mode as plain text.
  request.kind = frame.CurrentSettings().viewType == ViewMode::Hex ? SearchKind::HexChars : SearchKind::PlainText;
  request.accepted = true;
  if (ViewWindow* viewer = frame.ActiveViewer()) viewer->Search(request.kind);
  return true;
}

// The returned callable refers to `archive` and must not outlive it; it is true only when the
// library's search returns exactly 1.
ArchiveSearch ArchiveSearchThrough(const ArchiveEntries& archive) {
  return [&archive](ArchiveType type, const std::string& path, const std::string& namePattern,
                    const std::string& extPattern) {
    // The library takes the patterns as writable texts.
    std::string name = namePattern;
    std::string ext = extPattern;
    // A library without the needed entry gives false instead of a call through null.
    const auto search = type == ArchiveType::Zip ? archive.searchZipFile : archive.searchLzhFile;
    return search != nullptr && search(path.c_str(), name.data(), ext.data()) == 1;
  };
}

DiskSearchServices MakeDiskSearchServices(const SettingsStore& store, const LibraryBinding& libraries,
                                          PrintListHandler printList) {
  DiskSearchServices services;
  // Each callback looks the library up at call time, so the answer follows whether it is loaded at
  // that moment.
  services.archivesLoaded = [&libraries] { return LoadedArchive(libraries) != nullptr; };
  services.archiveSearch = [&libraries](ArchiveType type, const std::string& path,
                                        const std::string& namePattern, const std::string& extPattern) {
    const ArchiveEntries* archive = LoadedArchive(libraries);
    return archive != nullptr && ArchiveSearchThrough(*archive)(type, path, namePattern, extPattern);
  };
  services.listArchive = [&libraries](QWidget* owner, const std::string& archive) {
    ListArchiveMembers(libraries, owner, archive);
  };
  // The store is captured as a copy, unlike the library binding, and is read at each call with
  // "False" as the default.
  services.drivePrompt = [store] { return store.OnIfTrue("DrivePrompt", "False"); };
  services.printList = std::move(printList);
  return services;
}

void InstallDiskSearchCommands(FrameWindow& frame, PrintListHandler printList) {
  // The callbacks keep the frame's store and libraries by reference.
  frame.SetDiskSearch(
      MakeDiskSearchServices(frame.Store(), frame.Shared().Libraries(), std::move(printList)));

  // The start-up's searches: the switches and the start-up dialog's two buttons.
  frame.SetStartupDiskSearch([&frame](QWidget* owner, StartupSearch search) {
    SearchList& list = frame.Shared().SearchResults();
    // The file search starts from the pattern "*.*", the word search from an empty one; the result
    // is the chosen file, empty for none.
    return search == StartupSearch::Files
               ? RunDiskSearchDialog(owner, frame.DiskSearch(), list, SearchMode::Files, "*.*",
                                     DefaultSearchPath())
               : RunDiskSearchDialog(owner, frame.DiskSearch(), list, SearchMode::Words, "",
                                     DefaultSearchPath());
  });
}

}  // namespace lorvane
