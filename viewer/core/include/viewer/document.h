#pragma once

#include "viewer/disk_file.h"
#include "viewer/hex_edit.h"
#include "viewer/line_builder.h"
#include "viewer/line_store.h"
#include "viewer/types.h"
#include "base/file_type.h"

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lorvane {

class IndexJob;

// The kind of a file from its first bytes; Unknown when not recognised.
[[nodiscard]] FileType DetectFileType(const unsigned char* bytes, std::size_t count);
// The same as the code the viewer windows keep and exchange (0 when not recognised, 1...17).
[[nodiscard]] inline FileTypeCode RecognizeFileType(const unsigned char* bytes, std::size_t count) {
  return CodeOf(DetectFileType(bytes, count));
}
// Whether a viewer offers a file of this kind as a picture (Display Image).
[[nodiscard]] constexpr bool IsPictureType(FileType type) {
  return type == FileType::Bitmap || type == FileType::Pcx || type == FileType::Gif;
}

// The text after the first "." of a path's last component; empty when it has none.
[[nodiscard]] std::string ExtensionOf(std::string_view path);

// The view mode a command-line word names ("ascii", "raw", "hex", "text"); none for others.
[[nodiscard]] std::optional<ViewMode> ViewModeFromWord(std::string_view word);

// Changed: the file was rewritten or shrank while it was read; the store then holds the
// lines of what was read, each of them bytes the file really held.
enum class LoadError { None, CannotOpen, ReadFailed, OutOfMemory, Changed };

struct LoadResult {
  LoadError error = LoadError::None;
  FileSize fileSize = 0;
  FileType type = FileType::Unknown;
  int maxLineExtent = 1;  // the horizontal scroll extent
  TextEncoding encoding = TextEncoding::Legacy;  // what the text modes decode

  [[nodiscard]] bool Ok() const { return error == LoadError::None; }
};

// Receives the percentage of the file read so far; called on the calling thread.
using ProgressSink = std::function<void(int percent)>;

// Reads `path` into `store` in the mode and with the options given. The text is decoded as
// `encoding`, or as detected from the file's first bytes when none is given (the options'
// own encoding is not read). On a failure to open the store keeps its previous lines; on a
// read failure part-way it holds the lines built so far; when memory runs out it is left
// empty.
LoadResult LoadDocument(const std::string& path, const LineBuildOptions& options,
                        LineStore& store, const ProgressSink& progress = {},
                        std::optional<TextEncoding> encoding = std::nullopt);

// What saving a document's hex edits came to.
struct EditsSaveResult {
  // Every byte meant for the target reached it and was synced to disk; false after a write
  // error, and then nothing may be claimed.
  bool written = false;
  // Edited lines the file no longer reaches (it shrank since it was loaded), in order; they
  // stay edits, unsaved.
  std::vector<LineNumber> unwritten;
  // The target was the document's own file, so only its edited lines were written there.
  bool inPlace = false;
  [[nodiscard]] bool Complete() const { return written && unwritten.empty(); }
};

// One open file as a viewer shows it: its name, the open file itself, the stamp it had on
// disk when it was read, its lines (the line index, read through the document's file, with
// the hex edits laid over them), its size and kind, and whether the edits are unsaved. A
// window shows a Document; it keeps none of this itself.
class Document {
 public:
  Document();
  explicit Document(std::string path);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  [[nodiscard]] const std::string& Path() const { return path_; }
  // The open file its lines are read through (null before a load and after Close).
  [[nodiscard]] const std::shared_ptr<FileHandle>& File() const { return file_; }
  [[nodiscard]] LineStore& Lines() { return lines_; }
  [[nodiscard]] const LineStore& Lines() const { return lines_; }
  [[nodiscard]] FileSize Size() const { return size_; }
  [[nodiscard]] FileType Type() const { return type_; }
  // The kind as the number the windows keep and exchange.
  [[nodiscard]] FileTypeCode TypeCode() const { return CodeOf(type_); }
  // How the text modes decode the file: chosen for this document, or detected by the last
  // load when nothing is chosen. A choice takes effect at the next load.
  [[nodiscard]] TextEncoding Encoding() const { return encoding_; }
  [[nodiscard]] const std::optional<TextEncoding>& EncodingChoice() const { return encodingChoice_; }
  void SetEncodingChoice(std::optional<TextEncoding> encoding) { encodingChoice_ = encoding; }

  // Reads the file into the lines, as LoadDocument does. A load that read the file (wholly,
  // or while it changed) makes it the document's: its size, kind and the stamp it had
  // before reading, and no edit unsaved. A failed load leaves those as they were; its
  // lines may have gone, and with them the edits.
  LoadResult Load(const LineBuildOptions& options, const ProgressSink& progress = {});
  // The same, but a large text file gets only its first stretch indexed before this
  // returns; the rest is indexed on worker threads and published into the lines as it
  // goes, in file order (Indexing, IndexPercent). Lines already there never change while
  // the index grows, so readers on any thread may go on using them. The result says how
  // the first stretch went; TakeIndexResult tells how the rest did.
  LoadResult Open(const LineBuildOptions& options, const ProgressSink& progress = {});
  [[nodiscard]] bool Indexing() const;
  // The share of the file indexed so far (100 when nothing is indexed in the background).
  [[nodiscard]] int IndexPercent() const;
  // Once the background index of the last Open has ended: what the load came to (a read
  // failure or a change found after the first stretch, or None, also when it was
  // stopped), with the scroll extent of all lines. Nothing while it runs or after it was
  // taken.
  [[nodiscard]] std::optional<LoadResult> TakeIndexResult();
  // Stops the background index and waits for its threads; the lines keep what was
  // published.
  void StopIndexing();
  // Indexes what was appended to the file since it was indexed (a growing log), going on
  // from the end of the index: lines before it stay as they are, and so do hex edits. The
  // last line is indexed again when the file ended inside it. A long append gets its first
  // stretch indexed here and the rest in the background, as Open does (Indexing). Takes the
  // file as it now is for the loaded one. Only with no reader of the lines at work on
  // another thread. Returns the new line count.
  LineCount IndexAppended();
  // How the file its name leads to differs from the one indexed: as CompareWithDisk says,
  // but Grew when the same file only got longer, its indexed end still holding the bytes it
  // held (an append, which IndexAppended takes in, rather than a rewrite).
  [[nodiscard]] DiskChange ChangeOnDisk() const;
  // Lets go of the file and its lines.
  void Close();

  // The file on disk when it was read (nothing before a load, or when it could not be
  // looked at), and taking it as it is now (after the window offered a reload).
  [[nodiscard]] const std::optional<DiskStamp>& LoadedStamp() const { return stamp_; }
  void RestampFromDisk() { stamp_ = StampOnDisk(path_); }

  // Hex edits made since the file was read or last saved.
  [[nodiscard]] bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }
  [[nodiscard]] bool HasUnsavedEdits() const { return modified_ && lines_.HasEdits(); }

  // Saves what the lines show (the file as loaded with the hex edits laid over it) to
  // `target`. The document's own file (by name or by device and inode) gets its edited
  // lines written in place (WriteHexEditsInPlace); any other target gets a whole copy
  // (WriteHexLines). Once written, edits the file now holds are dropped from the lines, the
  // document is no longer modified when every edit reached the target, and after an
  // in-place save it takes the file as it now is on disk as the one it shows. A failed
  // write changes nothing of the document.
  EditsSaveResult SaveEdits(const std::string& target);

 private:
  std::string path_;
  LineStore lines_;
  FileSize size_ = 0;
  FileType type_ = FileType::Unknown;
  TextEncoding encoding_ = TextEncoding::Legacy;
  std::optional<TextEncoding> encodingChoice_;
  std::optional<DiskStamp> stamp_;
  bool modified_ = false;
  std::optional<LoadResult> indexResult_;
  std::shared_ptr<FileHandle> file_;
  // Declared after the lines it writes into, so that it goes first.
  std::unique_ptr<IndexJob> indexing_;

  // The last bytes of the index as they were read, to tell an append from a rewrite.
  static constexpr FileSize kKeptEndBytes = 256;
  std::vector<unsigned char> indexedEnd_;
  FileOffset indexedEndAt_;

  LoadResult LoadHow(const LineBuildOptions& options, const ProgressSink& progress, bool inBackground);
  void KeepIndexedEnd();
  [[nodiscard]] bool IndexedEndUnchanged() const;
};

// The message the viewer shows for a failed load.
[[nodiscard]] std::string LoadErrorMessage(const LoadResult& result, const std::string& path);

// What a reader of a file says when the file changed under it ("NAME changed while it was
// being read").
[[nodiscard]] std::string ChangedWhileReadMessage(const std::string& path);

// How lines written out of a file that starts with these bytes end: CR LF when more than
// half of their line feeds follow a CR (a DOS file), a line feed otherwise.
[[nodiscard]] LineEnd LineEndOf(const unsigned char* bytes, std::size_t count);
// The same for a file in `encoding`: UTF-16 files count their line feeds as whole units.
[[nodiscard]] LineEnd LineEndOf(const unsigned char* bytes, std::size_t count, TextEncoding encoding);

// Writes lines first...last as a saved text file shows them: tabs of hex lines as spaces,
// every line ended as store.SavedLineEnd() says (hex lines too: they are the program's own
// text, so they follow their file like its text lines). The text is made from the file's
// bytes in large blocks, on several threads for long ranges, and handed out in order. Returns false when the output
// failed; throws std::bad_alloc when memory ran out.
bool WriteDisplayLines(const LineStore& store, LineNumber first, LineNumber last,
                       std::FILE* out);
// The same text handed to `sink` in pieces, in order; the writing stops when the sink
// returns false (and the result is then false).
using TextSink = std::function<bool(const char* text, std::size_t length)>;
bool WriteDisplayLines(const LineStore& store, LineNumber first, LineNumber last,
                       const TextSink& sink);

// Lines first...last as the clipboard takes them: joined by store.SavedLineEnd(), with
// none after the last, and ending before the first line after `first` that would make the text longer
// than `capacity`. Hex lines keep their tabs. Text lines come from the block writer.
// `copiedLast`, when given, receives the number of the last line taken (first - 1 for none).
[[nodiscard]] std::string JoinedDisplayLines(const LineStore& store, LineNumber first, LineNumber last,
                                             std::size_t capacity, LineNumber* copiedLast = nullptr);

}  // namespace lorvane
