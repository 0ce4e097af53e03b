#pragma once

#include "viewer/line_builder.h"
#include "viewer/line_store.h"
#include "viewer/types.h"
#include "base/file_type.h"

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lorvane {

// The kind of a file from its first bytes; Unknown when not recognised.
[[nodiscard]] FileType DetectFileType(const unsigned char* bytes, std::size_t count);
// The same as the code the viewer windows keep and exchange (0 when not recognised, 1...17).
[[nodiscard]] inline FileTypeCode RecognizeFileType(const unsigned char* bytes, std::size_t count) {
  return CodeOf(DetectFileType(bytes, count));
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
  FileTypeCode typeCode = 0;
  int maxLineExtent = 1;  // the horizontal scroll extent

  [[nodiscard]] bool Ok() const { return error == LoadError::None; }
};

// Receives the percentage of the file read so far; called on the calling thread.
using ProgressSink = std::function<void(int percent)>;

// Reads `path` into `store` in the mode and with the options given. On a failure to open
// the store keeps its previous lines; on a read failure part-way it holds the lines built
// so far; when memory runs out it is left empty.
LoadResult LoadDocument(const std::string& path, const LineBuildOptions& options,
                        LineStore& store, const ProgressSink& progress = {});

// The message the viewer shows for a failed load.
[[nodiscard]] std::string LoadErrorMessage(const LoadResult& result, const std::string& path);

// What a reader of a file says when the file changed under it ("NAME changed while it was
// being read").
[[nodiscard]] std::string ChangedWhileReadMessage(const std::string& path);

// How lines written out of a file that starts with these bytes end: CR LF when more than
// half of their line feeds follow a CR (a DOS file), a line feed otherwise.
[[nodiscard]] LineEnd LineEndOf(const unsigned char* bytes, std::size_t count);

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
