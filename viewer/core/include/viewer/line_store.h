#pragma once

#include "viewer/hex_layout.h"
#include "viewer/line_builder.h"
#include "viewer/line_index.h"
#include "viewer/types.h"

#include <array>
#include <atomic>
#include <bit>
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
  // The lines indexed so far: while a load indexes in the background this grows, and every
  // line before it stays as it is.
  [[nodiscard]] LineCount Count() const { return count_.load(std::memory_order_acquire); }
  [[nodiscard]] bool Empty() const { return Count() == LineCount{0}; }
  // The last line (before the first when there is none).
  [[nodiscard]] LineNumber LastLine() const { return LineAfter(Count()) - LineCount{1}; }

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
  // The text kept for a text-only line whose bytes span far more than its text; null for
  // other lines. A writer takes it instead of reading the bytes.
  [[nodiscard]] const std::string* LongLineText(LineNumber n) const;

  [[nodiscard]] ViewMode Mode() const { return options_.mode; }
  [[nodiscard]] const LineBuildOptions& Options() const { return options_; }
  // The bytes of the file the lines cover so far.
  [[nodiscard]] FileSize IndexedSize() const { return indexedEnd_.load(std::memory_order_acquire); }
  // The horizontal scroll extent of the lines so far.
  [[nodiscard]] int MaxLineExtent() const { return maxLineExtent_.load(std::memory_order_acquire); }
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

  // One stretch of the text index: where its lines start, which of them keep their text,
  // where its bytes end, where its last line ends and where an indexer going on after it
  // starts (the start of its last line when the file ended inside that line). Never
  // changed once published, but for the last piece when the file grew (IndexAppended).
  struct IndexPiece {
    LineIndex starts;
    LineNumber first;  // its first line in the whole
    std::size_t lines = 0;  // of `starts`, the lines shown
    FileOffset end;
    FileOffset lineEnd;
    FileOffset resume;
    // Text-only lines whose bytes span far more than their text (long runs of dropped
    // bytes) keep their text, by index in the piece, so that fetching one never reads
    // megabytes.
    std::unordered_map<std::size_t, std::string> longLines;
  };
  // The pieces of a text index in file order. A piece never moves once added (they live in
  // blocks of doubling size that are never reallocated), and readers on any thread see the
  // pieces published before the count they read: the one writer fills a piece, then
  // publishes the count with release order.
  class PieceList {
   public:
    PieceList() = default;
    // Only while no other thread reads or writes either list.
    PieceList(PieceList&& other) noexcept { *this = std::move(other); }
    PieceList& operator=(PieceList&& other) noexcept;
    PieceList(const PieceList&) = delete;
    PieceList& operator=(const PieceList&) = delete;

    [[nodiscard]] std::size_t Size() const { return published_.load(std::memory_order_acquire); }
    [[nodiscard]] const IndexPiece& operator[](std::size_t i) const { return Slot(i); }
    // The writer's side: the piece after the published ones, to be filled, then Publish.
    IndexPiece& Next();
    void Publish() { published_.store(published_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
    // The last published piece, for the writer alone, with no reader at work.
    IndexPiece& Last() { return Slot(Size() - 1); }
    // Which of the first `published` pieces holds line n.
    [[nodiscard]] std::size_t PieceOf(LineNumber n, std::size_t published) const;
    [[nodiscard]] std::size_t MemoryBytes() const;

   private:
    static constexpr std::size_t kBlocks = 48;
    static std::size_t BlockOf(std::size_t i) { return static_cast<std::size_t>(std::bit_width(i + 1)) - 1; }
    [[nodiscard]] IndexPiece& Slot(std::size_t i) const {
      const std::size_t block = BlockOf(i);
      return blocks_[block][i + 1 - (std::size_t{1} << block)];
    }
    std::array<std::unique_ptr<IndexPiece[]>, kBlocks> blocks_;
    std::atomic<std::size_t> published_{0};
  };
  // Where the text lines start: either every `stride` bytes (when each byte is one cell
  // and line feeds are content), or in pieces.
  struct TextIndex {
    FileSize stride = 0;
    FileOffset end;  // where the last line ends, with a stride
    PieceList pieces;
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

  // What a load hands the store once it has read a file: the open file (the document's, which
  // the store only reads through), what its lines were built with, and their index (empty
  // in Hex and for lines of one fixed length).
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

  // The loader's side while it indexes in the background: the next stretch of the text
  // index, in file order, shown from now on. One writer at a time; safe against readers on
  // other threads. `extent` is the scroll extent of the lines so far.
  void Publish(IndexPiece piece, int extent);
  // The growth of the file since it was indexed, for the file's latest size: the lines go on
  // from the end of the index (the last line again when the file ended inside it). Only
  // with no reader at work on another thread. Returns the new line count.
  struct Growth {
    FileSize newSize = 0;
    FileIdentity identity;
    std::vector<IndexPiece> pieces;  // the text lines from `ResumeOffset()` on
    int extent = 1;
  };
  [[nodiscard]] FileOffset ResumeOffset() const;
  LineCount TakeGrowth(Growth growth);
  // Whether the lines are read through this file.
  [[nodiscard]] bool ReadsFrom(const FileHandle* file) const { return file != nullptr && file_.get() == file; }
  [[nodiscard]] bool HasPieces() const { return options_.mode != ViewMode::Hex && index_.stride == 0; }

 private:
  std::string BuildTextLine(const unsigned char* bytes, std::size_t count) const;
  // Puts a small growth's lines at the end of the last piece; false when it is no small one.
  bool JoinLastPiece(IndexPiece& piece, int extent);
  FileOffset EndOfLine(LineNumber n) const;

  std::shared_ptr<FileHandle> file_;
  LineBuildOptions options_;
  std::atomic<LineCount> count_{LineCount{0}};
  std::atomic<FileSize> indexedEnd_{0};
  int hexGroups_ = hex_layout::kMinAddressGroups;
  LineEnd savedLineEnd_ = LineEnd::Lf;

  [[nodiscard]] FileOffset StartAt(LineNumber n) const;

  TextIndex index_;
  std::optional<KeptIndex> kept_;
  std::atomic<int> maxLineExtent_{1};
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
