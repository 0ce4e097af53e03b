/*
 * Keeps a fixed table of three optional libraries, each with its module file and the entry-point
 * names to take from it, and binds them at run time. Bind picks libraries by their switches and
 * hands each to Load, while BindFile loads one from a given path. Both leave an already loaded
 * library alone and then call TakeEntries, which copies entry addresses into the binding's fields.
 * Release unloads every module and nulls those fields. LineCollectionPtr frees an archive listing
 * through the library's free entry when it has one, otherwise block by block.
 */
#include "library_binding.h"

#include <cstdlib>

namespace lorvane {
namespace {

constexpr std::string_view kImageEntries[] = {"LoadGraphicsImage"};
constexpr std::string_view kGifEntries[] = {"LoadGIFImage"};
constexpr std::string_view kArchiveEntries[] = {"IsFileAZip",     "ListZipFile",    "ListLzhFile",
                                                "SearchZipFile",  "SearchLzhFile",  "ExtractZipFile",
                                                "ExtractLzhFile", "ExtractMSFile"};

// Rows must stay in the enum's order, because IndexOf turns an OptionalLibrary straight into a row
// index: Archive, value 2, reads the third row.
constexpr LibraryRow kTable[] = {
    {OptionalLibrary::Image, "lorvaimg", "ViewBmpPcx", "LORVAIMG.DLL", kImageEntries},
    {OptionalLibrary::Gif, "lorvagif", "ViewGif", "LORVAGIF.DLL", kGifEntries},
    {OptionalLibrary::Archive, "lorvazip", "ViewZip", "LORVAZIP.DLL", kArchiveEntries},
};

std::size_t IndexOf(OptionalLibrary library) { return static_cast<std::size_t>(library); }

}  // namespace

std::span<const LibraryRow> LibraryTable() { return kTable; }

const LibraryRow& RowOf(OptionalLibrary library) { return kTable[IndexOf(library)]; }

std::string_view NotLoadedMessage(OptionalLibrary library) {
  switch (library) {
    case OptionalLibrary::Image:
      return "Library LORVAIMG.DLL is not loaded, can not view BMP or PCX images.";
    case OptionalLibrary::Gif:
      return "Library LORVAGIF.DLL is not loaded, can not view GIF images.";
    case OptionalLibrary::Archive:
      return "Libraray LORVAZIP.DLL is not loaded, can not unpack compressed files.";
  }
  return {};
}

void LibraryBinding::Bind(const LibrarySwitches& switches, Edition edition) {
  if (edition == Edition::Zelkon) return;
  if (switches.viewBmpPcx) Load(OptionalLibrary::Image);
  if (switches.viewGif) Load(OptionalLibrary::Gif);
  if (switches.viewZip) Load(OptionalLibrary::Archive);
}

void LibraryBinding::Load(OptionalLibrary library) {
  platform::Library& module = modules_[IndexOf(library)];
  // A module already loaded is kept as it is, so calling Bind twice neither reloads it nor changes
  // its entries.
  if (module.IsLoaded()) return;
  module = platform::Library::Load(RowOf(library).moduleFile);
  TakeEntries(library);
}

void LibraryBinding::BindFile(OptionalLibrary library, const std::string& path) {
  platform::Library& module = modules_[IndexOf(library)];
  if (module.IsLoaded()) return;
  module = platform::Library::LoadFile(path);
  TakeEntries(library);
}

void LibraryBinding::TakeEntries(OptionalLibrary library) {
  const platform::Library& module = modules_[IndexOf(library)];
  // When loading failed the entry fields stay as they were, null after construction or Release.
  if (!module.IsLoaded()) return;
  const auto& entries = RowOf(library).entries;
  switch (library) {
    case OptionalLibrary::Image:
      loadGraphicsImage_ = module.EntryAs<LorvaneLoadImageEntry>(entries[0]);
      break;
    case OptionalLibrary::Gif:
      loadGifImage_ = module.EntryAs<LorvaneLoadImageEntry>(entries[0]);
      break;
    case OptionalLibrary::Archive:
      // The indexes follow the order of kArchiveEntries, so entries[5] is ExtractZipFile;
      // reordering that array changes which type each address is taken as.
      archive_.isFileAZip = module.EntryAs<IsFileAZipFn>(entries[0]);
      archive_.listZipFile = module.EntryAs<ListZipFileFn>(entries[1]);
      archive_.listLzhFile = module.EntryAs<ListLzhFileFn>(entries[2]);
      archive_.searchZipFile = module.EntryAs<SearchZipFileFn>(entries[3]);
      archive_.searchLzhFile = module.EntryAs<SearchLzhFileFn>(entries[4]);
      archive_.extractZipFile = module.EntryAs<ExtractZipFileFn>(entries[5]);
      archive_.extractLzhFile = module.EntryAs<ExtractLzhFileFn>(entries[6]);
      archive_.extractMSFile = module.EntryAs<ExtractMSFileFn>(entries[7]);
      archive_.freeLineCollection = module.EntryAs<FreeLineCollectionFn>("FreeLineCollection");
      break;
  }
}

void LibraryBinding::Release() {
  for (OptionalLibrary library : {OptionalLibrary::Image, OptionalLibrary::Gif, OptionalLibrary::Archive}) {
    modules_[IndexOf(library)].Release();
  }
  loadGraphicsImage_ = nullptr;
  loadGifImage_ = nullptr;
  // Clearing the entry fields after unloading keeps a released library both not loaded and without
  // addresses.
  archive_ = {};
}

bool LibraryBinding::IsLoaded(OptionalLibrary library) const { return modules_[IndexOf(library)].IsLoaded(); }

const std::string& LibraryBinding::PathOf(OptionalLibrary library) const {
  return modules_[IndexOf(library)].Path();
}

LineCollectionPtr::~LineCollectionPtr() {
  if (lines_ == nullptr) return;
  if (free_ != nullptr) {
    free_(lines_);
    return;
  }
  // The record and its strings are plain malloc blocks (see lorvazip.h).
  for (int32_t i = 0; i < lines_->count; ++i) {
    std::free(lines_->items[i]);
    std::free(lines_->memberNames[i]);
  }
  std::free(lines_->items);
  std::free(lines_->memberNames);
  std::free(lines_);
}

}  // namespace lorvane
