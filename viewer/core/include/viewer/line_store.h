#pragma once

#include "viewer/hex_layout.h"
#include "viewer/line_builder.h"
#include "viewer/line_index.h"
#include "viewer/types.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct stat;

namespace lorvane {

class FileHandle;

// The bytes an edited hex line stands for: `count` bytes, then blank pairs. A line whose
// blank pairs start before the end of the file ends the file's data there; a last line
// whose digits fill blanks past the end lengthens it.
struct HexLineBytes {
  std::array<unsigned char, hex_layout::kBytesPerLine> bytes{};
  std::size_t count = 0;
  bool operator==(const HexLineBytes&) const = default;
};

// One display line: the characters shown and the 0-based offset in the file of its first
// byte.
struct DisplayLine {
  std::string text;
  FileOffset offset;
};

// The display lines of one viewer. Lines are not stored: the store keeps the open file and,
// in the text modes, where each line starts, and builds a line's text when it is asked
// for. Any line is reached in constant time. Hex lines need no index at all; hex edits are
// bytes laid over the file's, a 16-byte line at a time, until they are saved or the view is
// rebuilt. A text index is
// kept aside while the same file is shown in Hex, so that going back costs nothing.
class LineStore {
 public:
  LineStore();
  ~LineStore();
  LineStore(const LineStore&) = delete;
  LineStore& operator=(const LineStore&) = delete;

  void Clear();
  [[nodiscard]] LineCount Count() const { return count_; }
  [[nodiscard]] bool Empty() const { return count_ == LineCount{0}; }
  // The last line (before the first when there is none).
  [[nodiscard]] LineNumber LastLine() const { return LineAfter(count_) - LineCount{1}; }

  // Line n, the first being LineNumber{0}; nothing when n is before it or at or past Count().
  [[nodiscard]] std::optional<DisplayLine> LineAt(LineNumber n) const;
  [[nodiscard]] std::optional<std::string> TextAt(LineNumber n) const;

  // Calls `visit` for lines first...last in order, reading the file in large blocks; far
  // cheaper than LineAt for long walks (search, save, print). Stops early when `visit`
  // returns false.
  using LineVisitor = std::function<bool(LineNumber, const DisplayLine&)>;
  void VisitLines(LineNumber first, LineNumber last, const LineVisitor& visit) const;

  // The line that holds the byte at the 0-based file offset (the last line for an offset
  // past the end, the first when empty); used to keep the place across rebuilds.
  [[nodiscard]] LineNumber LineOfOffset(FileOffset offset) const;
  // The 0-based file offset where line n begins.
  [[nodiscard]] FileOffset StartOfLine(LineNumber n) const;
  // The 0-based starts of lines first...first + count - 1 and the end of the last of them
  // (count + 1 values), for walks over many lines: far cheaper than one StartOfLine each.
  void LineBounds(LineNumber first, std::size_t count, FileOffset* out) const;
  // The texts kept for text-only lines whose bytes span far more than their text, by line:
  // a writer takes these instead of reading the bytes.
  [[nodiscard]] const std::unordered_map<LineNumber, std::string>& LongLineTexts() const {
    return index_.longLines;
  }

  [[nodiscard]] ViewMode Mode() const { return options_.mode; }
  [[nodiscard]] const LineBuildOptions& Options() const { return options_; }
  [[nodiscard]] FileSize IndexedSize() const { return indexedEnd_; }
  // Groups of four digits in the hex addresses of this file: 2 up to 4 GB - 1, more above.
  [[nodiscard]] int HexAddressGroups() const { return hexGroups_; }
  // How lines written out of this file end: CR LF when most line feeds at its start
  // follow a CR, a line feed otherwise. Found once when the file is loaded.
  [[nodiscard]] LineEnd SavedLineEnd() const { return savedLineEnd_; }
  // Characters of a hex line of this file (hex_layout::LineLength for its address groups).
  [[nodiscard]] std::size_t HexLineLength() const;
  // Heap bytes of the text indexes (the line starts, and one kept aside), for the memory
  // figures.
  [[nodiscard]] std::size_t IndexMemoryBytes() const;

  // Whether what was read of the file since it was indexed may not be what was indexed:
  // a read came back short, a line's bytes no longer ended where the index says, or the
  // file lost bytes or was written over without growing. Readers that walk the lines ask
  // this when they are done, so that they never pass off a mix of two files as one.
  [[nodiscard]] bool ChangedSinceIndexed() const;

  // Reads the bytes the view shows at a 0-based offset (the file's, with the hex edits laid
  // over them), never past what was indexed; returns the number read (short when the file
  // has shrunk since). Bytes an edit adds past the indexed end are not read here: see
  // EditMovesDataEnd.
  [[nodiscard]] std::size_t ReadBytes(FileOffset offset, void* buffer, std::size_t count) const;

  // Hex edits: the bytes of line n as the editor left them replace what the file holds.
  // Ignored outside Hex mode and for lines the store does not have.
  void SetEditedBytes(LineNumber n, const HexLineBytes& bytes);
  // The same for an edited hex line's text, read once into its bytes; false (and nothing
  // changed) when a pair of it is neither two digits nor two blanks.
  bool SetEditedLine(LineNumber n, std::string_view text);
  [[nodiscard]] const std::map<LineNumber, HexLineBytes>& EditedLines() const { return edits_; }
  [[nodiscard]] bool HasEdits() const { return !edits_.empty(); }
  void DropEdits() { edits_.clear(); }
  // A line whose edit is now in the file: the store reads it from there again.
  void DropEdit(LineNumber n) { edits_.erase(n); }
  // The bytes the file held for hex line n when it was indexed (16 but for the last line).
  [[nodiscard]] std::size_t LoadedBytesOfLine(LineNumber n) const;
  // Whether the edit of line n (when it has one) moves the end of the data: blank pairs
  // before the loaded end of the file, or digits past it. Such a line is not the file's
  // bytes one for one, so readers of bytes take it as text.
  [[nodiscard]] bool EditMovesDataEnd(LineNumber n) const;
  [[nodiscard]] bool AnyEditMovesDataEnd() const;

  // Where the text lines start: either every `stride` bytes (when each byte is one cell
  // and line feeds are content), or the 0-based offsets of each line's first byte in the
  // pieces the loader indexed side by side; pieceFirst[k] is piece k's first line.
  struct TextIndex {
    FileSize stride = 0;
    FileOffset end;  // where the last line ends
    std::vector<LineIndex> pieces;
    std::vector<LineNumber> pieceFirst;
    // Text-only lines whose bytes span far more than their text (long runs of dropped
    // bytes) keep their text, so that fetching one never reads megabytes.
    std::unordered_map<LineNumber, std::string> longLines;
  };
  // Which file a store shows: a kept index fits only the file it was built from.
  struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modifiedNs = 0;
    [[nodiscard]] bool Known() const { return size >= 0; }
    bool operator==(const FileIdentity&) const = default;
    [[nodiscard]] static FileIdentity Of(const struct ::stat& st);
  };
  // A complete text index set aside while its file is shown in Hex, with what it was
  // built from; a text load with the same options of the unchanged file takes it back.
  struct KeptIndex {
    TextIndex index;
    LineBuildOptions options;
    LineCount count;
    int maxLineExtent = 1;
  };

  // What a load hands the store once it has read a file: the open file, what its lines were
  // built with, and their index (empty in Hex and for lines of one fixed length).
  struct Contents {
    std::shared_ptr<FileHandle> file;
    LineBuildOptions options;
    FileIdentity identity;
    FileSize fileSize = 0;
    LineEnd savedLineEnd = LineEnd::Lf;
    LineCount count;
    FileSize indexedEnd = 0;
    int maxLineExtent = 1;
    TextIndex index;
  };
  // The text index kept aside for this very file and these options, taken out of the store;
  // nothing when there is none. A load that gets one need not read the file.
  [[nodiscard]] std::optional<KeptIndex> TakeKeptIndex(const FileIdentity& identity,
                                                       const LineBuildOptions& options);
  // Shows a load's lines from now on. A Hex load of the file the store shows in a text mode
  // sets that text index aside, so that going back costs nothing.
  void Take(Contents contents);

 private:
  std::string BuildTextLine(const unsigned char* bytes, std::size_t count) const;
  FileOffset EndOfLine(LineNumber n) const;

  std::shared_ptr<FileHandle> file_;
  LineBuildOptions options_;
  LineCount count_;
  FileSize indexedEnd_ = 0;
  int hexGroups_ = hex_layout::kMinAddressGroups;
  LineEnd savedLineEnd_ = LineEnd::Lf;

  [[nodiscard]] FileOffset StartAt(LineNumber n) const;

  TextIndex index_;
  std::optional<KeptIndex> kept_;
  int maxLineExtent_ = 1;
  // Which file the store shows, to tell whether a kept index still fits it.
  FileIdentity identity_;
  FileSize fileSize_ = 0;

  std::map<LineNumber, HexLineBytes> edits_;
  void LayEditsOver(FileOffset offset, unsigned char* bytes, std::size_t count) const;
  // Set by any reader, on any thread, that met bytes other than those indexed.
  mutable std::atomic<bool> readMismatch_{false};
  void NoteMismatch() const { readMismatch_.store(true, std::memory_order_relaxed); }
};

}  // namespace lorvane
