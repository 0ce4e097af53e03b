#pragma once

#include "settings/settings.h"
#include "lorvazip/lorvazip.h"
#include "platform/dib.h"
#include "platform/library.h"

#include <array>
#include <memory>
#include <span>
#include <string_view>

namespace lorvane {

// The three optional libraries, in the order they are bound and released.
enum class OptionalLibrary { Image, Gif, Archive };

// One row of the library table: the library, the setting that switches it on, the
// module file loaded by name, and the entry points taken from it by name.
struct LibraryRow {
  OptionalLibrary library;
  std::string_view name;
  std::string_view switchKey;
  std::string_view moduleFile;
  std::span<const std::string_view> entries;
};

[[nodiscard]] std::span<const LibraryRow> LibraryTable();
[[nodiscard]] const LibraryRow& RowOf(OptionalLibrary library);

// The message a command shows when its library is not loaded.
[[nodiscard]] std::string_view NotLoadedMessage(OptionalLibrary library);

// The switches ViewBmpPcx, ViewGif and ViewZip come from the settings store
// (LibrarySwitches); the edition from the setting Customer.
enum class Edition { Full, Zelkon };

// The archive library's entry points, all null while it is not loaded.
struct ArchiveEntries {
  IsFileAZipFn isFileAZip = nullptr;
  ListZipFileFn listZipFile = nullptr;
  ListLzhFileFn listLzhFile = nullptr;
  SearchZipFileFn searchZipFile = nullptr;
  SearchLzhFileFn searchLzhFile = nullptr;
  ExtractZipFileFn extractZipFile = nullptr;
  ExtractLzhFileFn extractLzhFile = nullptr;
  ExtractMSFileFn extractMSFile = nullptr;
  // Not one of the eight named entries: frees a listing with the library's allocator.
  FreeLineCollectionFn freeLineCollection = nullptr;
};

// The library table at run time. Bind once at start-up, Release at the end (the
// destructor releases too). A library that is switched on but cannot be loaded is
// silently absent; IsLoaded tells the rest of the program.
class LibraryBinding {
 public:
  LibraryBinding() = default;
  ~LibraryBinding() { Release(); }
  LibraryBinding(const LibraryBinding&) = delete;
  LibraryBinding& operator=(const LibraryBinding&) = delete;

  // In the Zelkon edition nothing is loaded. Otherwise each library whose switch is on
  // is loaded by its module name and its entry points are taken by name.
  void Bind(const LibrarySwitches& switches, Edition edition);
  // Binds one library from a given file instead of searching for its module name (a
  // library the user points at); nothing happens when that library is already loaded.
  void BindFile(OptionalLibrary library, const std::string& path);
  // Releases each loaded library once, in the order image, GIF, archive.
  void Release();

  [[nodiscard]] bool IsLoaded(OptionalLibrary library) const;
  // The file a loaded library came from (empty when not loaded).
  [[nodiscard]] const std::string& PathOf(OptionalLibrary library) const;

  [[nodiscard]] LorvaneLoadImageEntry LoadGraphicsImage() const { return loadGraphicsImage_; }
  [[nodiscard]] LorvaneLoadImageEntry LoadGIFImage() const { return loadGifImage_; }
  [[nodiscard]] const ArchiveEntries& Archive() const { return archive_; }

 private:
  void Load(OptionalLibrary library);
  void TakeEntries(OptionalLibrary library);

  std::array<platform::Library, 3> modules_;
  LorvaneLoadImageEntry loadGraphicsImage_ = nullptr;
  LorvaneLoadImageEntry loadGifImage_ = nullptr;
  ArchiveEntries archive_;
};

// Owns a listing from ListZipFile/ListLzhFile and frees it through the library.
class LineCollectionPtr {
 public:
  LineCollectionPtr(LineCollection* lines, FreeLineCollectionFn freeLines) : lines_(lines), free_(freeLines) {}
  ~LineCollectionPtr();
  LineCollectionPtr(const LineCollectionPtr&) = delete;
  LineCollectionPtr& operator=(const LineCollectionPtr&) = delete;

  [[nodiscard]] const LineCollection* get() const { return lines_; }
  [[nodiscard]] int32_t Count() const { return lines_ != nullptr ? lines_->count : 0; }

 private:
  LineCollection* lines_;
  FreeLineCollectionFn free_;
};

}  // namespace lorvane
