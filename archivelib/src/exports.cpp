// The exported entry points of liblorvazip.so. Every other symbol is hidden.
#include "lorvazip/lorvazip.h"

#include "archive.h"
#include "extraction.h"
#include "listing.h"

#include "platform/ui.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

namespace {

using lorvazip::WalkEnd;

// The first collection has room for 250 lines in each array. kGrowth is the smallest step that
// Append grows by.
constexpr int32_t kFirstCapacity = 250;
constexpr int32_t kGrowth = 50;

// Copies the text with its terminating zero into malloc memory, so the caller can release it with
// free. Returns null when allocation fails.
char* CopyText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// calloc zeroes the record, so count, damaged and any array that failed to allocate stay zero or
// null. This lets FREELINECOLLECTION release a half-built collection.
LineCollection* NewCollection() {
  auto* lines = static_cast<LineCollection*>(std::calloc(1, sizeof(LineCollection)));
  if (lines == nullptr) return nullptr;
  lines->items = static_cast<char**>(std::calloc(kFirstCapacity, sizeof(char*)));
  lines->memberNames = static_cast<char**>(std::calloc(kFirstCapacity, sizeof(char*)));
  if (lines->items == nullptr || lines->memberNames == nullptr) {
    FREELINECOLLECTION(lines);
    return nullptr;
  }
  lines->capacity = kFirstCapacity;
  return lines;
}

// Adds one line; false when memory ran out (the collection stays whole).
bool Append(LineCollection& lines, const std::string& text, const std::string& name) {
  if (lines.count == lines.capacity) {
    // Capacity is never below 250, so the step below never exceeds the old capacity. This check
    // therefore keeps the new capacity within int32_t.
    if (lines.capacity > INT32_MAX - lines.capacity) return false;
    // Grow by half, at least the old step of 50, so long listings stay linear.
    const int32_t capacity = lines.capacity + std::max(kGrowth, lines.capacity / 2);
    // From 250 the capacity goes to 375, then 562. If the second realloc fails, the larger items
    // array is already stored and capacity is unchanged, so both arrays stay valid.
    auto* items = static_cast<char**>(std::realloc(lines.items, sizeof(char*) * capacity));
    if (items == nullptr) return false;
    lines.items = items;
    auto* names = static_cast<char**>(std::realloc(lines.memberNames, sizeof(char*) * capacity));
    if (names == nullptr) return false;
    lines.memberNames = names;
    lines.capacity = capacity;
  }
  // Both copies must succeed before either is stored, so count and both arrays always move
  // together.
  char* item = CopyText(text);
  char* memberName = CopyText(name);
  if (item == nullptr || memberName == nullptr) {
    std::free(item);
    std::free(memberName);
    return false;
  }
  lines.items[lines.count] = item;
  lines.memberNames[lines.count] = memberName;
  ++lines.count;
  return true;
}

template <typename Walk, typename Format>
LineCollection* List(const char* archive, Walk walk, Format format, WalkEnd* end) {
  // A null archive or a file that cannot be opened still returns the empty, undamaged collection.
  // Null comes back only when memory ran out.
  LineCollection* lines = NewCollection();
  if (lines == nullptr || archive == nullptr) return lines;
  auto source = lorvazip::FileSource::Open(archive, lorvazip::FileReads::Windowed);
  if (!source) return lines;
  // Each member is formatted and appended. A failed append returns false, which stops the walk.
  bool complete = true;
  *end = walk(*source, [&](const lorvazip::Member& member) {
    complete = Append(*lines, format(member), member.name);
    return complete;
  });
  // A walk the listing itself stopped (memory ran out) says nothing about the archive.
  if (complete && *end != WalkEnd::Complete) lines->damaged = 1;
  return lines;
}

template <typename Walk>
uint8_t Search(const char* archive, char* namePattern, char* extPattern, Walk walk) {
  // Null patterns become empty strings. The upper-cased text is copied back over the caller's
  // buffers without its terminator.
  std::string name = namePattern != nullptr ? namePattern : "";
  std::string ext = extPattern != nullptr ? extPattern : "";
  lorvazip::UpperAscii(name);
  lorvazip::UpperAscii(ext);
  if (namePattern != nullptr) std::memcpy(namePattern, name.c_str(), name.size());
  if (extPattern != nullptr) std::memcpy(extPattern, ext.c_str(), ext.size());
  if (archive == nullptr) return 0;
  auto source = lorvazip::FileSource::Open(archive, lorvazip::FileReads::Windowed);
  if (!source) return 0;
  bool found = false;
  // The visitor returns false at the first match and so ends the walk; found then tells whether
  // any member matched.
  walk(*source, [&](const lorvazip::Member& member) {
    found = lorvazip::MemberMatches(member.name, name, ext);
    return !found;
  });
  return found ? 1 : 0;
}

// The paths EXTRACTMSFILE has returned. A caller gets a pointer into library memory and
// may read it whenever it likes, from any thread; so no path is ever overwritten or freed
// while the library is loaded. Each expansion is one user action, so the list stays short.
class ExpandedPaths {
 public:
  // The list is built on the first call, and the lock lets calls from several threads append
  // without racing.
  static const char* Keep(const std::string& path) {
    static ExpandedPaths paths;
    const std::lock_guard<std::mutex> lock(paths.mutex_);
    return paths.kept_.emplace_back(path).c_str();
  }

 private:
  std::mutex mutex_;
  std::deque<std::string> kept_;  // a deque never moves the strings it already holds
};

}  // namespace

extern "C" {

uint8_t ISFILEAZIP(const char* fileName) noexcept {
  if (fileName == nullptr) return 0;
  return static_cast<uint8_t>(lorvazip::KindOfFile(fileName));
}

LineCollection* LISTZIPFILE(const char* archive) noexcept {
  WalkEnd end = WalkEnd::Complete;
  // The end state is not needed here, because List already records damage in the collection.
  return List(archive, lorvazip::WalkZip, lorvazip::ZipLine, &end);
}

LineCollection* LISTLZHFILE(const char* archive) noexcept {
  WalkEnd end = WalkEnd::Complete;
  LineCollection* lines = List(archive, lorvazip::WalkLzh, lorvazip::LzhLine, &end);
  // Only a format error raises a message box. A cut-short archive is reported only through the
  // damaged flag.
  if (end == WalkEnd::FormatError) {
    platform::ShowMessageBox({"LHA archive format error", lorvazip::kListCaption, platform::BoxIcon::Stop,
                              platform::BoxButtons::Ok, platform::Beep::No});
  }
  return lines;
}

uint8_t SEARCHZIPFILE(const char* archive, char* namePattern, char* extPattern) noexcept {
  return Search(archive, namePattern, extPattern, lorvazip::WalkZip);
}

uint8_t SEARCHLZHFILE(const char* archive, char* namePattern, char* extPattern) noexcept {
  return Search(archive, namePattern, extPattern, lorvazip::WalkLzh);
}

uint8_t EXTRACTZIPFILE(const char* archive, const char* memberName) noexcept {
  if (archive == nullptr || memberName == nullptr) return 0;
  return lorvazip::ExtractMember(lorvazip::ArchiveProgram::Zip, archive, memberName) ? 1 : 0;
}

uint8_t EXTRACTLZHFILE(const char* archive, const char* memberName) noexcept {
  if (archive == nullptr || memberName == nullptr) return 0;
  return lorvazip::ExtractMember(lorvazip::ArchiveProgram::Lzh, archive, memberName) ? 1 : 0;
}

const char* EXTRACTMSFILE(const char* fileName) noexcept {
  if (fileName == nullptr) return nullptr;
  const auto path = lorvazip::ExpandMsFile(fileName);
  if (!path) return nullptr;
  // The path is copied into the kept list, since the local optional's storage ends with this call.
  return ExpandedPaths::Keep(*path);
}

void FREELINECOLLECTION(LineCollection* lines) noexcept {
  if (lines == nullptr) return;
  // Entries up to count are freed, and null arrays are tolerated, so a half-built collection from
  // NewCollection is released too.
  for (int32_t i = 0; i < lines->count; ++i) {
    if (lines->items != nullptr) std::free(lines->items[i]);
    if (lines->memberNames != nullptr) std::free(lines->memberNames[i]);
  }
  std::free(lines->items);
  std::free(lines->memberNames);
  std::free(lines);
}

}  // extern "C"
