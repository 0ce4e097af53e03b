#pragma once

#include "viewer/line_builder.h"
#include "viewer/offset_array.h"
#include "viewer/types.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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
// lines live in an overlay until they are saved or the view is rebuilt.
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

  // Reads raw file bytes at a 0-based offset, never past what was indexed; returns the
  // number read (short when the file has shrunk since).
  [[nodiscard]] std::size_t ReadBytes(FileOffset offset, void* buffer, std::size_t count) const;

  // Hex edits: the changed 77-character line replaces what the file holds.
  void SetEditedLine(LineNumber n, std::string text);
  [[nodiscard]] const std::map<LineNumber, std::string>& EditedLines() const { return edits_; }
  void DropEdits() { edits_.clear(); }

 private:
  friend class DocumentLoader;

  std::string BuildTextLine(const unsigned char* bytes, std::size_t count) const;
  FileOffset EndOfLine(LineNumber n) const;

  std::shared_ptr<FileHandle> file_;
  LineBuildOptions options_;
  LineCount count_ = 0;
  FileSize indexedEnd_ = 0;
  // Text modes: 0-based offset of each line's first byte (files are at most 4 GiB - 1),
  // in the pieces the loader indexed side by side; pieceFirst_[k] is the 0-based index of
  // piece k's first line.
  std::vector<OffsetArray> pieces_;
  std::vector<LineCount> pieceFirst_;
  [[nodiscard]] std::uint32_t StartAt(LineCount index) const;
  // Text-only lines whose bytes span far more than their text (long runs of dropped
  // bytes) keep their text, so that fetching one never reads megabytes.
  std::unordered_map<LineNumber, std::string> longLines_;
  std::map<LineNumber, std::string> edits_;
};

}  // namespace lorvane
