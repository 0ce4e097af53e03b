#pragma once

#include "viewer/line_builder.h"
#include "viewer/line_index.h"
#include "viewer/types.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct stat;

namespace lorvane {

class FileHandle;

// One display line: the characters shown and where the line begins in the file (the
// 1-based position of its first byte in the text modes, the 0-based offset in Hex mode).
struct DisplayLine {
  std::string text;
  FileOffset offset = 0;
};

// The display lines of one viewer. Lines are not stored: the store keeps the open file and,
// in the text modes, where each line starts, and builds a line's text when it is asked
// for. Any line is reached in constant time. Hex lines need no index at all; edited hex
// lines live in an overlay until they are saved or the view is rebuilt. A text index is
// kept aside while the same file is shown in Hex, so that going back costs nothing.
class LineStore {
 public:
  LineStore();
  ~LineStore();
  LineStore(const LineStore&) = delete;
  LineStore& operator=(const LineStore&) = delete;

  void Clear();
  [[nodiscard]] LineCount Count() const { return count_; }
  [[nodiscard]] bool Empty() const { return count_ == 0; }

  // The line numbered n (1-based); nothing when n < 1 or n > Count().
  [[nodiscard]] std::optional<DisplayLine> LineAt(LineNumber n) const;
  [[nodiscard]] std::optional<std::string> TextAt(LineNumber n) const;

  // Calls `visit` for lines first...last in order, reading the file in large blocks; far
  // cheaper than LineAt for long walks (search, save, print). Stops early when `visit`
  // returns false.
  using LineVisitor = std::function<bool(LineNumber, const DisplayLine&)>;
  void VisitLines(LineNumber first, LineNumber last, const LineVisitor& visit) const;

  // The line that holds the byte at the 0-based file offset (the last line for an offset
  // past the end, 0 when empty); used to keep the place across rebuilds.
  [[nodiscard]] LineNumber LineOfOffset(FileOffset offset) const;
  // The 0-based file offset where line n begins.
  [[nodiscard]] FileOffset StartOfLine(LineNumber n) const;

  [[nodiscard]] ViewMode Mode() const { return options_.mode; }
  [[nodiscard]] const LineBuildOptions& Options() const { return options_; }
  [[nodiscard]] FileSize IndexedSize() const { return indexedEnd_; }
  // Groups of four digits in the hex addresses of this file: 2 up to 4 GB - 1, more above.
  [[nodiscard]] int HexAddressGroups() const { return hexGroups_; }
  // How lines written out of this file end: CR LF when most line feeds at its start
  // follow a CR, a line feed otherwise. Found once when the file is loaded.
  [[nodiscard]] LineEnd SavedLineEnd() const { return savedLineEnd_; }
  // Characters of a hex line of this file (77 with two address groups).
  [[nodiscard]] std::size_t HexLineLength() const;
  // Heap bytes of the text indexes (the line starts, and one kept aside), for the memory
  // figures.
  [[nodiscard]] std::size_t IndexMemoryBytes() const;

  // Whether what was read of the file since it was indexed may not be what was indexed:
  // a read came back short, a line's bytes no longer ended where the index says, or the
  // file lost bytes or was written over without growing. Readers that walk the lines ask
  // this when they are done, so that they never pass off a mix of two files as one.
  [[nodiscard]] bool ChangedSinceIndexed() const;

  // Reads raw file bytes at a 0-based offset, never past what was indexed; returns the
  // number read (short when the file has shrunk since).
  [[nodiscard]] std::size_t ReadBytes(FileOffset offset, void* buffer, std::size_t count) const;

  // Hex edits: the changed 77-character line replaces what the file holds.
  void SetEditedLine(LineNumber n, std::string text);
  [[nodiscard]] const std::map<LineNumber, std::string>& EditedLines() const { return edits_; }
  void DropEdits() { edits_.clear(); }
  // A line whose edit is now in the file: the store reads it from there again.
  void DropEdit(LineNumber n) { edits_.erase(n); }

 private:
  friend class DocumentLoader;

  friend class DisplayLineWriter;

  std::string BuildTextLine(const unsigned char* bytes, std::size_t count) const;
  FileOffset EndOfLine(LineNumber n) const;

  std::shared_ptr<FileHandle> file_;
  LineBuildOptions options_;
  LineCount count_ = 0;
  FileSize indexedEnd_ = 0;
  int hexGroups_ = 2;
  LineEnd savedLineEnd_ = LineEnd::Lf;

  // Where the text lines start: either every `stride` bytes (when each byte is one cell
  // and line feeds are content), or the 0-based offsets of each line's first byte in the
  // pieces the loader indexed side by side; pieceFirst[k] is the 0-based index of piece
  // k's first line.
  struct TextIndex {
    FileSize stride = 0;
    FileOffset end = 0;  // where the last line ends
    std::vector<LineIndex> pieces;
    std::vector<LineCount> pieceFirst;
    // Text-only lines whose bytes span far more than their text (long runs of dropped
    // bytes) keep their text, so that fetching one never reads megabytes.
    std::unordered_map<LineNumber, std::string> longLines;
  };
  TextIndex index_;
  [[nodiscard]] FileOffset StartAt(LineCount index) const;
  // The 0-based starts of lines first...first + count - 1 and the end of the last of them
  // (count + 1 values), for walks over many lines.
  void LineBounds(LineNumber first, std::size_t count, FileOffset* out) const;

  // A complete text index set aside while its file is shown in Hex, with what it was
  // built from; a text load with the same options of the unchanged file takes it back.
  struct KeptIndex {
    TextIndex index;
    LineBuildOptions options;
    LineCount count = 0;
    int maxLineExtent = 1;
  };
  std::optional<KeptIndex> kept_;
  int maxLineExtent_ = 1;
  // Which file the store shows, to tell whether a kept index still fits it.
  struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modifiedNs = 0;
    [[nodiscard]] bool Known() const { return size >= 0; }
    bool operator==(const FileIdentity&) const = default;
    [[nodiscard]] static FileIdentity Of(const struct ::stat& st);
  };
  FileIdentity identity_;
  FileSize fileSize_ = 0;

  std::map<LineNumber, std::string> edits_;
  // Set by any reader, on any thread, that met bytes other than those indexed.
  mutable std::atomic<bool> readMismatch_{false};
  void NoteMismatch() const { readMismatch_.store(true, std::memory_order_relaxed); }
};

}  // namespace lorvane
