#include "viewer/document.h"

#include "file_handle.h"
#include "utf8_run.h"
#include "viewer/line_scan.h"
#include "viewer/mapped_window.h"
#include "viewer/text_decode.h"
#include "platform/ui.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <stop_token>
#include <sched.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace lorvane {

FileType DetectFileType(const unsigned char* bytes, std::size_t count) {
  // The signature string stops at the first zero byte and holds at most 11 bytes.
  std::size_t sigLength = 0;
  while (sigLength < std::min<std::size_t>(count, 11) && bytes[sigLength] != 0) ++sigLength;
  const std::string_view sig(reinterpret_cast<const char*>(bytes), sigLength);
  auto at = [&sig](std::size_t pos, std::string_view text) {
    return sig.size() >= pos + text.size() && sig.substr(pos, text.size()) == text;
  };
  auto byteAt = [&](std::size_t pos) -> int { return pos < count ? bytes[pos] : -1; };

  // Every test that succeeds sets its code, so the last one wins.
  FileType type = FileType::Unknown;
  if (at(1, "WPC")) type = FileType::WordPerfect;
  if (at(0, "BM")) type = FileType::Bitmap;
  if (at(0, "PK")) type = FileType::PkZip;
  if (at(0, "TPU")) type = FileType::PascalUnit;
  if (at(0, "?_")) type = FileType::Help;
  if (at(0, "MZ")) type = FileType::Executable;
  if (at(0, "PMC")) type = FileType::ProgramGroup;
  if (byteAt(0) == 0xE9 || byteAt(0) == 0xE8) type = FileType::ComProgram;
  if (at(0, "RRTL")) type = FileType::Clipart;
  if (byteAt(0) == 0x0A && (byteAt(1) == 0x05 || byteAt(1) == 0x03) && byteAt(2) == 0x01) type = FileType::Pcx;
  if (at(4, " Q")) type = FileType::QuattroPro;
  if (at(0, "VISIO")) type = FileType::Visio;
  if (at(3, "JFO")) type = FileType::AbcFlowcharter;
  if (at(4, "FLOCHT3")) type = FileType::FlowCharting3;
  if (at(0, "GIF")) type = FileType::Gif;
  if (at(3, "lh")) type = FileType::Lzh;
  if (at(0, "SZDD")) type = FileType::MsCompress;
  return type;
}

std::string ExtensionOf(std::string_view path) {
  std::size_t cut = path.find_last_of("/\\");
  if (cut == std::string_view::npos) cut = path.rfind(':');
  const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  const std::size_t dot = name.find('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

std::string LoadErrorMessage(const LoadResult& result, const std::string& path) {
  if (result.error == LoadError::OutOfMemory) return "not enough memory to load " + path;
  if (result.error == LoadError::Changed) return ChangedWhileReadMessage(path);
  return "Error loading " + path;
}

std::string ChangedWhileReadMessage(const std::string& path) {
  return path + " changed while it was being read";
}

namespace {

constexpr std::size_t kSignatureBlock = 8192;
// The start of a file that decides how lines written out of it end.
constexpr std::size_t kLineEndBlock = 64 * 1024;
constexpr std::size_t kReadChunk = std::size_t{256} << 10;
constexpr FileSize kSplitSize = FileSize{32} << 20;
constexpr FileSize kLongSpan = 64 * 1024;
constexpr FileSize kSplitProbe = FileSize{4} << 20;
constexpr FileSize kMapWindow = FileSize{4} << 20;
// Files up to this size are indexed whole before a load returns; larger ones get their
// first stretch indexed at once and the rest in the background, in pieces of about
// kPieceSize published in file order.
constexpr FileSize kWholeAtOnce = FileSize{4} << 20;
constexpr FileSize kFirstStretch = FileSize{1} << 20;
constexpr FileSize kPieceSize = FileSize{32} << 20;
// A stretch read in order is cut at a line start only when the line it cuts off is this
// short, since that line is read again for the next piece.
constexpr FileSize kMaxCarry = FileSize{1} << 20;

bool IsUtf16(TextEncoding encoding) {
  return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
}

// Whether stretches of a file split just after a line feed byte each start a fresh line:
// not in RawAscii, where line feeds are content, nor in UTF-16, where a 0x0A byte may be
// half of any character.
bool SplitsAtLineFeeds(const LineBuildOptions& options) {
  return options.mode != ViewMode::RawAscii && !IsUtf16(options.encoding);
}

// The line lengths that can change the scroll extent: each one longer than every line
// before it. Folding these in order gives exactly the extent a walk over all lines gives.
void FoldExtent(int& extent, const std::vector<std::uint16_t>& records) {
  for (std::uint16_t length : records) {
    if (length > extent) extent = length + 1;
  }
}

// The lines of one stretch of a file that starts at a fresh line.
struct Chunk {
  FileOffset begin;
  FileOffset end;
  FileOffset textEnd;  // where the last line ends, when the stretch ends the file
  FileOffset resume;   // the start of the line that was open at the end, when it ends the file
  bool lastChunk = false;
  std::stop_token stop;
  bool stopped = false;
  LineIndex starts;
  std::vector<std::pair<std::size_t, std::string>> longTexts;  // index in `starts`, text
  std::vector<std::uint16_t> records;
  bool failed = false;
  bool shrank = false;  // the file ended before the stretch did
  bool outOfMemory = false;
};

class ChunkIndexer {
 public:
  ChunkIndexer(const LineBuildOptions& options, Chunk& chunk)
      : options_(options), chunk_(chunk), builder_(options), lineStart_(chunk.begin) {
    // Bytes are cells in the legacy table and the single-byte encodings. In UTF-8 a line is
    // never wider than its bytes, and a line feed is always a line feed, so the scan still
    // finds lines that cannot wrap; UTF-16 is read a character at a time.
    byteCells_ = EncodingHasByteCells(options_.encoding);
    const bool byteLineFeeds = !IsUtf16(options_.encoding);
    fastAscii_ = options_.mode == ViewMode::Ascii && !options_.showEdit && byteLineFeeds;
    countTabs_ = options_.expandTabs && !options_.replace;
    textOnly_ = options_.mode == ViewMode::TextOnly && byteLineFeeds;
    fastRaw_ = options_.mode == ViewMode::RawAscii && !options_.showEdit && byteCells_;
    lineLength_ = static_cast<std::size_t>(options_.lineLength);
    tabExtra_ = static_cast<std::size_t>(options_.tabLength - 1);
  }

  void Feed(const unsigned char* buf, std::size_t n, FileOffset base) {
    bufferSize_ = n;
    if (base != runOrigin_) {
      FlushStarts();
      runOrigin_ = base;
    }
    std::size_t i = 0;
    while (i < n) {
      if (fastAscii_ && base + static_cast<FileSize>(i) == lineStart_) {
        i = ScanLines(buf, i, n, base);
        if (i >= n) break;
      }
      if (fastRaw_ && base + static_cast<FileSize>(i) == lineStart_) i = WrapRaw(buf, i, n, base);
      // Byte by byte until the line feed that ends this line.
      for (; i < n; ++i) {
        const unsigned char byte = buf[i];
        if (textOnly_ && byte == 0 && !builder_.HasPending() &&
            builder_.Length() < static_cast<std::size_t>(options_.lineLength)) {
          // Text-only lines drop zero bytes, and runs of them are common in binary files.
          i = SkipZeros(buf, i, n) - 1;
          continue;
        }
        const FileOffset at = base + static_cast<FileSize>(i);
        TextLineBuilder::Step step = builder_.Feed(byte);
        if (step == TextLineBuilder::Step::EmitBefore) {
          // The next line starts at the character that did not fit.
          const FileOffset next = at + 1 - static_cast<FileSize>(builder_.CarriedBytes());
          EmitBuilt(next);
          lineStart_ = next;
          // A wrapped line starts afresh: the scan takes over again from this byte.
          if (fastAscii_ || fastRaw_) break;
          step = builder_.Feed(byte);
        }
        if (step == TextLineBuilder::Step::EmitAfter) {
          EmitBuilt(at + 1);
          lineStart_ = at + 1;
          ++i;
          break;
        }
      }
    }
  }

  // Ends a stretch read to its end: the file's last line if it is the last stretch, and the
  // index packed.
  void Complete() {
    if (chunk_.lastChunk) Finish(chunk_.end);
    FlushStarts();
    chunk_.starts.Finish();
  }

  // Where the line being built started: everything before it is indexed.
  [[nodiscard]] FileOffset LineStart() const { return lineStart_; }

  // Ends the stretch at LineStart(), leaving out the line being built.
  void Cut() {
    FlushStarts();
    chunk_.starts.Finish();
    chunk_.end = chunk_.textEnd = chunk_.resume = lineStart_;
    chunk_.lastChunk = false;
  }

  void Finish(FileOffset end) {
    chunk_.resume = lineStart_;
    builder_.FinishPending();
    if (builder_.Length() > 0) {
      EmitBuilt(end);
      chunk_.textEnd = end;
    } else {
      // Bytes after the last line that place nothing (text-only's dropped bytes) belong to
      // no line, so fetching the last line never reads them.
      chunk_.textEnd = lineStart_;
    }
    FlushStarts();
  }

  // Hands the starts gathered so far to the chunk's index.
  void FlushStarts() {
    chunk_.starts.AppendRelative(runOrigin_, starts_.data(), startCount_);
    startCount_ = 0;
  }

 private:
  static std::size_t SkipZeros(const unsigned char* buf, std::size_t i, std::size_t n) {
    while (i < n && (i & 7) != 0 && buf[i] == 0) ++i;
    while (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, buf + i, 8);
      if (word != 0) break;
      i += 8;
    }
    while (i < n && buf[i] == 0) ++i;
    return i;
  }

  // RawAscii without edit marks: every byte but an expanded tab is one cell, so a stretch
  // of LineLength bytes without a tab, with more bytes after it, is one whole line. Returns
  // where the builder has to go on.
  std::size_t WrapRaw(const unsigned char* buf, std::size_t i, std::size_t n, FileOffset base) {
    const auto lineLength = static_cast<std::size_t>(options_.lineLength);
    while (n - i > lineLength && (!countTabs_ || std::memchr(buf + i, '\t', lineLength) == nullptr)) {
      Emit(base + static_cast<FileSize>(i), lineLength);
      i += lineLength;
    }
    lineStart_ = base + static_cast<FileSize>(i);
    return i;
  }

  // The fast path of Ascii mode without edit marks: whole lines whose width is known from
  // their byte and tab counts are emitted without the builder. Returns where it stopped:
  // the start of a line that needs the builder (too wide with tabs in it, or not ended
  // within the buffer), or `n`.
  std::size_t ScanLines(const unsigned char* buf, std::size_t i, std::size_t n, FileOffset base) {
    std::size_t lineBegin = i;
    std::size_t tabs = 0;  // on the current line so far
    std::size_t j = i;
    while (n - j >= 64) {
      const std::size_t size = std::min(kScanBatchBytes, (n - j) & ~std::size_t{63});
      if (startCount_ >= kStartRun) FlushStarts();
      std::uint32_t* out = starts_.data() + startCount_;
      ScanRequest request;
      request.bytes = buf + j;
      request.size = size;
      request.countTabs = countTabs_;
      request.tabExtra = tabExtra_;
      request.carriedBytes = j - lineBegin;
      request.carriedTabs = tabs;
      request.startBase = static_cast<std::uint32_t>(j);
      request.nextStarts = out + 1;
      ScannedBatch batch;
      scan_(request, batch);
      if (batch.lines > 0 && batch.widest <= fastLimit_) {
        // No line wraps or widens the longest: the starts the scan wrote are all to keep.
        out[0] = static_cast<std::uint32_t>(lineBegin);
        startCount_ += batch.lines;
        lineBegin = out[batch.lines];
      } else if (batch.lines > 0 && !SettleBatch(buf, j, j + size, batch.lines, lineBegin, tabs, base)) {
        return Stop(lineBegin, base);
      }
      tabs = batch.tailTabs;
      j += size;
    }
    for (; j < n; ++j) {
      if (buf[j] == '\t') {
        tabs += countTabs_ ? 1 : 0;
      } else if (buf[j] == '\n') {
        if (!EmitKnownLine(buf, lineBegin, j, tabs, base)) return Stop(lineBegin, base);
        lineBegin = j + 1;
        tabs = 0;
      }
    }
    // A run without a line feed that is longer than a line wraps every LineLength bytes
    // when each byte is one cell; what stays shorter than a line goes on in the builder.
    const auto lineLength = static_cast<std::size_t>(options_.lineLength);
    if (tabs == 0 && byteCells_) {
      while (n - lineBegin > lineLength) {
        Emit(base + static_cast<FileSize>(lineBegin), lineLength);
        lineBegin += lineLength;
      }
    }
    return Stop(lineBegin, base);
  }

  // The `lines` lines that end in the batch [from, end) one by one, when one of them may
  // wrap or widen the longest. The first began at lineBegin, with carriedTabs before the
  // batch. Returns false, with lineBegin at it, at a line that needs the builder.
  bool SettleBatch(const unsigned char* buf, std::size_t from, std::size_t end, std::size_t lines,
                   std::size_t& lineBegin, std::size_t carriedTabs, FileOffset base) {
    std::size_t tabs = carriedTabs;
    for (std::size_t k = 0; k < lines; ++k) {
      const auto* lineFeed = static_cast<const unsigned char*>(std::memchr(buf + from, '\n', end - from));
      // Bytes read in place can change between the scan and this second look (another
      // writer, or zeros put in for bytes the file lost): the builder then takes over
      // from this line, on the bytes as they are now.
      if (lineFeed == nullptr) return false;
      const auto at = static_cast<std::size_t>(lineFeed - buf);
      tabs += CountTabs(buf, from, at);
      if (!EmitKnownLine(buf, lineBegin, at, tabs, base)) return false;
      lineBegin = from = at + 1;
      tabs = 0;
    }
    return true;
  }

  std::size_t CountTabs(const unsigned char* buf, std::size_t begin, std::size_t end) const {
    return countTabs_ ? static_cast<std::size_t>(std::count(buf + begin, buf + end, '\t')) : 0;
  }

  std::size_t Stop(std::size_t lineBegin, FileOffset base) {
    lineStart_ = base + static_cast<FileSize>(lineBegin);
    return lineBegin;
  }

  // Emits the line buf[begin, end) ended by the line feed at `end`, when its layout follows
  // from its counts alone; returns false when it needs the builder. The caller moves
  // lineStart_ on.
  [[gnu::always_inline]] bool EmitKnownLine(const unsigned char* buf, std::size_t begin, std::size_t end, std::size_t tabs,
                     FileOffset base) {
    const std::size_t lineLength = lineLength_;
    const std::size_t seg = end - begin;
    const std::size_t width = seg + tabs * tabExtra_;
    const std::size_t cr = (seg > 0 && buf[end - 1] == '\r') ? 1 : 0;
    const FileOffset pos = base + static_cast<FileSize>(begin);
    if (!byteCells_) {
      // UTF-8: a line no wider in bytes than a line cannot wrap. Its width in bytes stands
      // for its cells in the scroll extent, which may then be wider than the longest line
      // but never narrower: counting the cells of every line would cost the scan its speed.
      if (width > lineLength) return tabs == 0 && WrapUtf8(buf, begin, end, base);
      Emit(pos, width - cr);
    } else if (width <= lineLength) {
      Emit(pos, width - cr);
    } else if (tabs == 0) {
      // Every byte is one cell: the line wraps every LineLength bytes.
      for (std::size_t j = 0; j < seg; j += lineLength) {
        const bool last = j + lineLength >= seg;
        const std::size_t len = std::min(lineLength, seg - j);
        Emit(pos + static_cast<FileSize>(j), last ? len - cr : len);
      }
    } else {
      return false;
    }
    return true;
  }

  // A UTF-8 line without tabs that is wider in bytes than a line: its lines of LineLength
  // cells, each ended before the character that does not fit, as the builder ends them.
  // Only for Ascii without edit marks, where every character is as wide as it shows.
  bool WrapUtf8(const unsigned char* buf, std::size_t begin, std::size_t end, FileOffset base) {
    const std::size_t lineLength = lineLength_;
    std::size_t cells = 0;
    std::size_t segment = begin;
    bool lastCR = false;
    std::size_t i = begin;
    while (i < end) {
#if defined(LORVANE_UTF8_RUN_SSE2)
      // A run may read past the line's end, never past the buffer's.
      if (bufferSize_ - i >= kUtf8RunBytes) {
        if (const Utf8Run run = ReadUtf8Run(buf + i, end - i); run.bytes > 0) {
          // The run's characters that do not fit go on the next lines, each line ended
          // before the first character that does not fit on it.
          std::size_t placed = 0;  // cells of the run on lines before
          while (cells + run.cells - placed > lineLength) {
            const std::size_t at = run.FirstStartPast(placed + (lineLength - cells));
            const std::size_t before = at == 0 ? 0 : run.CellsThrough(at - 1);
            Emit(base + static_cast<FileSize>(segment), cells + before - placed);
            segment = i + at;
            cells = 0;
            placed = before;
          }
          cells += run.cells - placed;
          i += run.bytes;
          lastCR = buf[i - 1] == '\r';
          continue;
        }
      }
#endif
      if (cells + 8 <= lineLength) {
        const std::size_t ascii = AsciiBytesOfNextEight(buf + i, end - i);
        if (ascii > 0) {
          cells += ascii;
          i += ascii;
          lastCR = buf[i - 1] == '\r';
          continue;
        }
      }
      const unsigned char b = buf[i];
      std::size_t width = 1;
      std::size_t length = 1;
      if (b >= 0x80) {
        const DecodedChar c = DecodeChar(TextEncoding::Utf8, buf + i, end - i);
        if (c.kind == DecodedChar::Kind::Char) {
          length = c.length;
          width = static_cast<std::size_t>(CharCells(c.code));
        }
        if (width == 0) {
          i += length;  // the zero-width byte-order mark: no break before it
          continue;
        }
      }
      if (cells + width > lineLength) {
        Emit(base + static_cast<FileSize>(segment), cells);
        segment = i;
        cells = 0;
      }
      cells += width;
      lastCR = b == '\r';
      i += length;
    }
    Emit(base + static_cast<FileSize>(segment), lastCR && cells > 0 ? cells - 1 : cells);
    return true;
  }

  [[gnu::always_inline]] void Emit(FileOffset start, std::size_t length) {
    if (start >= runOrigin_ && start - runOrigin_ <= kMaxRunOffset) {
      starts_[startCount_++] = static_cast<std::uint32_t>(start - runOrigin_);
    } else {
      // A line that began in an earlier buffer.
      FlushStarts();
      chunk_.starts.Append(start);
    }
    if (length > longest_) {
      longest_ = length;
      fastLimit_ = std::min(longest_, lineLength_);
      chunk_.records.push_back(static_cast<std::uint16_t>(length));
    }
    if (startCount_ >= kStartRun) FlushStarts();
  }

  void EmitBuilt(FileOffset end) {
    if (end - lineStart_ > kLongSpan) {
      chunk_.longTexts.emplace_back(chunk_.starts.Size() + startCount_, builder_.Text());
    }
    Emit(lineStart_, builder_.Length());
    builder_.StartNextLine();
  }

  LineBuildOptions options_;
  Chunk& chunk_;
  TextLineBuilder builder_;
  FileOffset lineStart_;
  std::size_t longest_ = 0;
  // Lines at most this wide neither wrap nor change the longest line.
  std::size_t fastLimit_ = 0;
  // Starts wait here and go into the index in runs, counted from the buffer they lie in,
  // which keeps them small. The fast scan writes up to a batch's worth of starts past a run
  // before it hands them over, hence the room beyond one.
  static constexpr std::size_t kStartRun = 4096;
  static constexpr FileSize kMaxRunOffset = 0xFFFFFFFF;
  std::vector<std::uint32_t> starts_ = std::vector<std::uint32_t>(kStartRun + 1 + kScanBatchBytes);
  FileOffset runOrigin_;
  ScanBatchFunction scan_ = BestScanBatch();
  std::size_t startCount_ = 0;
  bool fastAscii_ = false;
  bool countTabs_ = false;
  bool textOnly_ = false;
  bool fastRaw_ = false;
  bool byteCells_ = true;
  std::size_t lineLength_ = 0;
  std::size_t tabExtra_ = 0;  // cells a tab adds beyond its own
  std::size_t bufferSize_ = 0;  // of the buffer being fed
};

// Reads `want` bytes at `pos` and feeds them to the indexer. False when the read came back
// short (a read error, or the file shrank while it was being read): what did come is
// indexed and the chunk ends where its bytes did.
bool ReadAndFeed(const FileHandle& file, ChunkIndexer& indexer, Chunk& chunk, std::vector<unsigned char>& buffer,
                 FileOffset pos, std::size_t want) {
  const ssize_t got = file.ReadAt(buffer.data(), want, pos);
  if (got > 0 && static_cast<std::size_t>(got) == want) {
    indexer.Feed(buffer.data(), want, pos);
    return true;
  }
  chunk.failed = true;
  chunk.shrank = got >= 0;
  if (got > 0) indexer.Feed(buffer.data(), static_cast<std::size_t>(got), pos);
  chunk.end = pos + std::max<ssize_t>(got, 0);
  indexer.Finish(chunk.end);
  return false;
}

// Reads the stretch piece by piece into a buffer. Returns false when the file ended early
// or could not be read, with the index ending there.
bool IndexByReading(const FileHandle& file, ChunkIndexer& indexer, Chunk& chunk, std::atomic<FileSize>& progress,
                    const std::function<void()>& afterRead) {
  std::vector<unsigned char> buffer(static_cast<std::size_t>(
      std::min<FileSize>(static_cast<FileSize>(kReadChunk), chunk.end - chunk.begin)));
  FileOffset pos = chunk.begin;
  while (pos < chunk.end) {
    if (chunk.stop.stop_requested()) {
      chunk.failed = chunk.stopped = true;
      return false;
    }
    const auto want = static_cast<std::size_t>(std::min<FileSize>(kReadChunk, chunk.end - pos));
    if (!ReadAndFeed(file, indexer, chunk, buffer, pos, want)) return false;
    pos += static_cast<FileSize>(want);
    progress.fetch_add(static_cast<FileSize>(want), std::memory_order_relaxed);
    if (afterRead) afterRead();
  }
  return true;
}

// Reads the stretch in place through windows mapped over the file, which spares the copy
// into a buffer. Returns false, with the progress it reported taken back, when a window
// could not be mapped or the file lost bytes while they were mapped: then what was indexed
// may rest on bytes read as zeros.
bool IndexInPlace(const FileHandle& file, ChunkIndexer& indexer, const Chunk& chunk, std::atomic<FileSize>& progress,
                  const std::function<void()>& afterRead) {
  MappedWindow window;
  FileOffset pos = chunk.begin;
  auto giveUp = [&] {
    progress.fetch_sub(static_cast<FileSize>(pos - chunk.begin), std::memory_order_relaxed);
    return false;
  };
  while (pos < chunk.end) {
    if (chunk.stop.stop_requested()) return giveUp();
    const FileOffset windowEnd = std::min(chunk.end, pos + kMapWindow);
    if (!window.Map(file.Descriptor(), pos, static_cast<std::size_t>(windowEnd - pos))) return giveUp();
    const FileOffset windowBegin = pos;
    while (pos < windowEnd) {
      const auto want = static_cast<std::size_t>(std::min<FileSize>(kReadChunk, windowEnd - pos));
      indexer.Feed(window.Bytes() + (pos - windowBegin), want, pos);
      pos += static_cast<FileSize>(want);
      progress.fetch_add(static_cast<FileSize>(want), std::memory_order_relaxed);
      if (afterRead) afterRead();
    }
    if (window.Lost()) return giveUp();
  }
  return true;
}

void IndexChunkOrThrow(const FileHandle& file, const LineBuildOptions& options, Chunk& chunk,
                       std::atomic<FileSize>& progress, const std::function<void()>& afterRead, bool inPlace) {
  if (inPlace && !file.InMemory()) {
    ChunkIndexer indexer(options, chunk);
    if (IndexInPlace(file, indexer, chunk, progress, afterRead)) {
      indexer.Complete();
      return;
    }
    if (chunk.stop.stop_requested()) {
      chunk.failed = chunk.stopped = true;
      return;
    }
    // Start again by reading, which meets whatever the file lost as its end.
    chunk.starts = LineIndex();
    chunk.longTexts.clear();
    chunk.records.clear();
    chunk.textEnd = FileOffset{};
  }
  ChunkIndexer indexer(options, chunk);
  if (IndexByReading(file, indexer, chunk, progress, afterRead)) indexer.Complete();
}

// Indexes one stretch; running out of memory marks the stretch instead of escaping, so
// that it can happen on any thread.
void IndexChunk(const FileHandle& file, const LineBuildOptions& options, Chunk& chunk,
                std::atomic<FileSize>& progress, const std::function<void()>& afterRead = {},
                bool inPlace = false) {
  try {
    IndexChunkOrThrow(file, options, chunk, progress, afterRead, inPlace);
  } catch (const std::bad_alloc&) {
    chunk.outOfMemory = true;
    chunk.failed = true;
  }
}

// Splits [0, size) into stretches that each begin just after a line feed, so that each can
// be indexed on its own: after a line feed the builder always starts afresh.
std::vector<FileOffset> SplitAtLineFeeds(const FileHandle& file, FileOffset begin, FileSize size, int parts,
                                         const std::stop_token& stop = {}) {
  std::vector<FileOffset> bounds{begin};
  std::vector<unsigned char> probe(64 * 1024);
  const FileSize span = OffsetAfter(size) - begin;
  for (int k = 1; k < parts && !stop.stop_requested(); ++k) {
    const FileOffset target = begin + span * k / parts;
    // A split point is looked for near its target only: a file without line feeds (a disk
    // image) is then not read once more just to find none.
    const FileOffset limit = std::min(begin + span * (k + 1) / parts, target + kSplitProbe);
    FileOffset pos = std::max(target, bounds.back());
    bool found = false;
    while (pos < limit && !found) {
      const auto want = static_cast<std::size_t>(
          std::min<FileSize>(static_cast<FileSize>(probe.size()), limit - pos));
      const ssize_t got = file.ReadAt(probe.data(), want, pos);
      if (got <= 0) break;
      if (const void* lf = std::memchr(probe.data(), '\n', static_cast<std::size_t>(got))) {
        pos += static_cast<const unsigned char*>(lf) - probe.data() + 1;
        found = true;
      } else {
        pos += got;
      }
    }
    if (found && pos < OffsetAfter(size) && pos > bounds.back()) bounds.push_back(pos);
  }
  bounds.push_back(OffsetAfter(size));
  return bounds;
}

// The cores this process may run on: a process pinned to fewer cores than the machine has
// gains nothing from more stretches than that, and loses to switching between them.
int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// A stretch's lines as a piece of the store's index; `extent` takes in their lengths.
LineStore::IndexPiece PieceFrom(Chunk& chunk, int& extent) {
  LineStore::IndexPiece piece;
  piece.starts = std::move(chunk.starts);
  piece.end = chunk.end;
  const bool endsText = chunk.lastChunk || chunk.failed;
  piece.lineEnd = endsText ? chunk.textEnd : chunk.end;
  piece.resume = endsText ? chunk.resume : chunk.end;
  for (auto& [at, text] : chunk.longTexts) piece.longLines.emplace(at, std::move(text));
  FoldExtent(extent, chunk.records);
  return piece;
}

// Indexes [begin, end) (begin a line start, end the end of the file) in order by reading,
// handing each stretch of about `pieceSize` bytes to `take` as soon as it is whole. A
// stretch ends at a line start; the line it cuts off is read again for the next one. Stops
// when `take` returns false, after a stretch that failed, or when asked to.
void IndexInPieces(const FileHandle& file, const LineBuildOptions& options, FileOffset begin, FileOffset end,
                   FileSize pieceSize, std::atomic<FileSize>& progress, const std::stop_token& stop,
                   const std::function<bool(Chunk&)>& take) {
  std::vector<unsigned char> buffer(kReadChunk);
  FileOffset pieceBegin = begin;
  for (;;) {
    Chunk chunk;
    chunk.begin = pieceBegin;
    chunk.end = end;
    chunk.lastChunk = true;
    chunk.stop = stop;
    bool cut = false;
    try {
      ChunkIndexer indexer(options, chunk);
      FileOffset pos = pieceBegin;
      while (pos < end && !cut) {
        if (stop.stop_requested()) return;
        const auto want = static_cast<std::size_t>(std::min<FileSize>(kReadChunk, end - pos));
        if (!ReadAndFeed(file, indexer, chunk, buffer, pos, want)) {
          take(chunk);
          return;
        }
        pos += static_cast<FileSize>(want);
        progress.fetch_add(static_cast<FileSize>(want), std::memory_order_relaxed);
        const FileOffset lineStart = indexer.LineStart();
        if (pos < end && pos - pieceBegin >= pieceSize && lineStart > pieceBegin && pos - lineStart <= kMaxCarry) {
          indexer.Cut();
          progress.fetch_sub(static_cast<FileSize>(pos - lineStart), std::memory_order_relaxed);
          cut = true;
        }
      }
      if (!cut) indexer.Complete();
    } catch (const std::bad_alloc&) {
      chunk.outOfMemory = chunk.failed = true;
    }
    if (!take(chunk) || !cut) return;
    pieceBegin = chunk.end;
  }
}

}  // namespace

// A load of a large text file that goes on in the background: the index after its first
// stretch, built on worker threads and published into the store piece by piece, in file
// order. Destroying it stops the work and waits for its threads.
class IndexJob {
 public:
  IndexJob(std::shared_ptr<const FileHandle> file, const LineBuildOptions& options, FileSize size, FileOffset from,
           int extent, LineStore& store)
      : file_(std::move(file)), options_(options), size_(size), from_(from), extent_(extent), store_(store),
        thread_([this](std::stop_token stop) { Run(stop); }) {}
  IndexJob(const IndexJob&) = delete;
  IndexJob& operator=(const IndexJob&) = delete;
  ~IndexJob() { Stop(); }

  void Stop() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
  }
  [[nodiscard]] bool Done() const { return done_.load(std::memory_order_acquire); }
  [[nodiscard]] bool Stopped() const { return stopped_.load(std::memory_order_acquire); }
  [[nodiscard]] int Percent() const {
    const FileSize read = std::min<FileSize>(from_.value() + progress_.load(std::memory_order_relaxed), size_);
    return size_ > 0 ? static_cast<int>(read * 100 / size_) : 100;
  }
  // What the index came to, once Done.
  [[nodiscard]] LoadError Error() const { return error_; }

 private:
  void Run(const std::stop_token& stop) {
    try {
      if (!SplitsAtLineFeeds(options_)) {
        IndexInOrder(stop);
      } else {
        IndexSideBySide(stop);
      }
    } catch (const std::bad_alloc&) {
      error_ = LoadError::OutOfMemory;
    } catch (const std::system_error&) {
      error_ = LoadError::ReadFailed;
    }
    if (stop.stop_requested() && error_ == LoadError::None) stopped_.store(true, std::memory_order_release);
    // What was read may mix the file before and after a change; the store tells, as it
    // does for every later reader.
    if ((error_ == LoadError::None || error_ == LoadError::ReadFailed) && store_.ChangedSinceIndexed()) {
      error_ = LoadError::Changed;
    }
    done_.store(true, std::memory_order_release);
  }

  // Publishes one whole stretch; false when the index ends with it.
  bool Take(Chunk& chunk) {
    if (chunk.stopped) return false;
    if (chunk.outOfMemory) {
      error_ = LoadError::OutOfMemory;
      return false;
    }
    store_.Publish(PieceFrom(chunk, extent_), extent_);
    if (chunk.failed) error_ = chunk.shrank ? LoadError::Changed : LoadError::ReadFailed;
    return !chunk.failed;
  }

  // RawAscii carries its state from line to line through line feeds: one thread, in order.
  void IndexInOrder(const std::stop_token& stop) {
    IndexInPieces(*file_, options_, from_, OffsetAfter(size_), kPieceSize, progress_, stop,
                  [this](Chunk& chunk) { return Take(chunk); });
  }

  // Lines restart after every line feed: stretches split there are indexed on all cores,
  // each taken in file order by the next free thread, and published in file order.
  void IndexSideBySide(const std::stop_token& stop) {
    std::stop_source halt;
    std::stop_callback forward(stop, [&halt] { halt.request_stop(); });
    const auto parts = static_cast<int>(std::max<FileSize>(1, (OffsetAfter(size_) - from_ + kPieceSize - 1) / kPieceSize));
    const std::vector<FileOffset> bounds = SplitAtLineFeeds(*file_, from_, size_, parts, stop);
    if (stop.stop_requested()) return;
    std::vector<Chunk> chunks(bounds.size() - 1);
    for (std::size_t k = 0; k < chunks.size(); ++k) {
      chunks[k].begin = bounds[k];
      chunks[k].end = bounds[k + 1];
      chunks[k].lastChunk = k + 1 == chunks.size();
      chunks[k].stop = halt.get_token();
    }
    const int threads = static_cast<int>(std::min<std::size_t>(
        chunks.size(), static_cast<std::size_t>(std::min(UsableCores(), 16))));
    std::atomic<std::size_t> next{0};
    std::mutex publishing;
    std::vector<char> whole(chunks.size(), 0);
    std::size_t published = 0;
    bool ended = false;
    auto work = [&] {
      for (;;) {
        const std::size_t k = next.fetch_add(1);
        if (k >= chunks.size() || halt.stop_requested()) return;
        // One thread alone reads in place: with nothing beside it, the copy out of the
        // file is much of its time.
        IndexChunk(*file_, options_, chunks[k], progress_, {}, threads == 1);
        std::lock_guard lock(publishing);
        whole[k] = 1;
        while (!ended && published < chunks.size() && whole[published] != 0) {
          if (!Take(chunks[published])) {
            ended = true;
            halt.request_stop();
            break;
          }
          ++published;
        }
      }
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t) {
      try {
        workers.emplace_back(work);
      } catch (const std::system_error&) {
        break;  // fewer threads do the same work
      }
    }
    work();
    for (std::thread& t : workers) t.join();
  }

  std::shared_ptr<const FileHandle> file_;
  LineBuildOptions options_;
  FileSize size_;
  FileOffset from_;
  int extent_;
  LineStore& store_;
  std::atomic<FileSize> progress_{0};
  LoadError error_ = LoadError::None;
  std::atomic<bool> stopped_{false};
  std::atomic<bool> done_{false};
  std::jthread thread_;
};

// Where a load that goes on in the background starts from.
struct BackgroundStart {
  std::shared_ptr<const FileHandle> file;
  LineBuildOptions options;
  FileSize size = 0;
  FileOffset from;
  int extent = 1;
};

// Reads a file into the contents a LineStore takes.
class DocumentLoader {
 public:
  // With `background`, a text file larger than kWholeAtOnce gets only its first stretch
  // indexed here; `background` then says where the rest starts.
  static LoadResult Load(const std::shared_ptr<FileHandle>& file, const LineBuildOptions& rawOptions,
                         LineStore& store, const ProgressSink& progress, BackgroundStart* background,
                         std::optional<TextEncoding> encoding) {
    LoadResult result;
    LineBuildOptions options = rawOptions.Normalized();
    struct stat st {};
    if (!file->IsOpen() || ::fstat(file->Descriptor(), &st) != 0 || !S_ISREG(st.st_mode)) {
      result.error = LoadError::CannotOpen;
      return result;
    }
    result.fileSize = st.st_size;
    if (result.fileSize == 0) {
      // Files the system makes up as they are read report no size; their content is
      // whatever reading them to the end gives.
      const FileSize read = file->ReadWholeIntoMemory();
      if (read < 0) {
        result.error = LoadError::ReadFailed;
        return result;
      }
      result.fileSize = read;
    }
    // One read serves the type signature and the line-end style.
    std::vector<unsigned char> first(kLineEndBlock);
    const ssize_t firstRead = file->ReadAt(first.data(), first.size(), FileOffset{0});
    if (firstRead < 0) {
      result.error = LoadError::ReadFailed;
      return result;
    }
    const auto firstBytes = static_cast<std::size_t>(firstRead);
    result.type = DetectFileType(first.data(), std::min(firstBytes, kSignatureBlock));
    options.encoding = encoding.value_or(
        DetectEncoding(first.data(), std::min(firstBytes, kDetectionBytes), firstBytes >= static_cast<std::size_t>(result.fileSize)));
    result.encoding = options.encoding;
    const LineEnd lineEnd = LineEndOf(first.data(), firstBytes, options.encoding);

    platform::WaitCursor wait;
    LineStore::Contents contents;
    contents.identity = file->InMemory() ? FileIdentity{} : FileIdentity::Of(st);
    contents.file = file;
    contents.options = options;
    contents.fileSize = result.fileSize;
    contents.savedLineEnd = lineEnd;
    const FileSize size = result.fileSize;
    if (size == 0) {
      store.Take(std::move(contents));
      return result;
    }

    if (options.mode == ViewMode::Hex) {
      contents.count =
          LineCount{static_cast<std::int64_t>((size + kHexBytesPerLine - 1) / kHexBytesPerLine)};
      contents.indexedEnd = size;
      result.maxLineExtent =
          static_cast<int>(HexLineLengthFor(HexAddressGroupsFor(OffsetAfter(size) - 1))) + 1;
      contents.maxLineExtent = result.maxLineExtent;
      store.Take(std::move(contents));
      if (progress) progress(100);
      return result;
    }
    if (std::optional<LineStore::KeptIndex> kept = store.TakeKeptIndex(contents.identity, options)) {
      contents.index = std::move(kept->index);
      contents.count = kept->count;
      contents.indexedEnd = size;
      contents.maxLineExtent = result.maxLineExtent = kept->maxLineExtent;
      store.Take(std::move(contents));
      if (progress) progress(100);
      return result;
    }
    if (options.mode == ViewMode::RawAscii && TextLineBuilder::BytesAreCells(options, true)) {
      // Every byte is one cell and line feeds are content: lines are LineLength bytes each.
      const FileSize lineLength = options.lineLength;
      contents.count = LineCount{(size + lineLength - 1) / lineLength};
      contents.index.stride = lineLength;
      contents.index.end = OffsetAfter(size);
      contents.indexedEnd = size;
      const int firstLength = static_cast<int>(std::min(lineLength, size));
      contents.maxLineExtent = result.maxLineExtent = firstLength > 1 ? firstLength + 1 : 1;
      store.Take(std::move(contents));
      if (progress) progress(100);
      return result;
    }

    // The old lines go before the new index is built, so that the two never take memory
    // together.
    store.Clear();
    if (background != nullptr && size > kWholeAtOnce) return LoadFirstStretch(contents, result, store, *background);
    // Lines restart only after a line feed in Ascii and TextOnly, so stretches of the file
    // can be indexed side by side; RawAscii carries its state through the whole file.
    int parts = 1;
    if (SplitsAtLineFeeds(options)) {
      const int cores = UsableCores();
      parts = static_cast<int>(std::clamp<FileSize>(size / kSplitSize, 1, std::min(cores, 16)));
    }
    const std::vector<FileOffset> bounds = SplitAtLineFeeds(*file, FileOffset{0}, size, parts);
    std::vector<Chunk> chunks(bounds.size() - 1);
    for (std::size_t k = 0; k < chunks.size(); ++k) {
      chunks[k].begin = bounds[k];
      chunks[k].end = bounds[k + 1];
      chunks[k].lastChunk = k + 1 == chunks.size();
    }

    std::atomic<FileSize> done{0};
    std::atomic<std::size_t> finished{0};
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::thread> workers;
    std::vector<std::size_t> here;  // stretches no thread could be started for
    for (std::size_t k = 1; k < chunks.size(); ++k) {
      try {
        workers.emplace_back([&, k] {
          IndexChunk(*file, options, chunks[k], done);
          std::lock_guard lock(mutex);
          finished.fetch_add(1);
          wake.notify_one();
        });
      } catch (const std::system_error&) {
        here.push_back(k);
      }
    }
    // The first stretch is indexed here, with progress reported between its reads.
    int lastPercent = -1;
    auto report = [&] {
      const int percent = static_cast<int>(done.load() * 100 / size);
      if (progress && percent != lastPercent) progress(percent);
      lastPercent = percent;
    };
    // One stretch alone is read in place: with nothing beside it, the copy out of the file
    // is much of its time. Side by side, mapping and unmapping windows on every core stalls
    // them all and costs more than the copies.
    IndexChunk(*file, options, chunks[0], done, report, chunks.size() == 1);
    for (std::size_t k : here) IndexChunk(*file, options, chunks[k], done, report);
    {
      std::unique_lock lock(mutex);
      while (finished.load() < workers.size()) {
        wake.wait_for(lock, std::chrono::milliseconds(40));
        lock.unlock();
        report();
        lock.lock();
      }
    }
    for (std::thread& t : workers) t.join();
    report();

    for (const Chunk& c : chunks) {
      if (c.outOfMemory) {
        store.Clear();
        result.error = LoadError::OutOfMemory;
        return result;
      }
    }
    // Hand the stretches over as they are, up to and including the first that failed.
    int extent = 1;
    store.Take(std::move(contents));
    for (Chunk& c : chunks) {
      store.Publish(PieceFrom(c, extent), extent);
      if (c.failed) {
        result.error = LoadError::ReadFailed;
        break;
      }
    }
    result.maxLineExtent = extent;
    // What was read may mix the file before and after a change; the store tells, as it
    // does for every later reader.
    const bool shrank = std::any_of(chunks.begin(), chunks.end(), [](const Chunk& c) { return c.shrank; });
    if (shrank || store.ChangedSinceIndexed()) result.error = LoadError::Changed;
    return result;
  }

 private:
  using FileIdentity = LineStore::FileIdentity;

  // Indexes the first stretch of a large text file and shows it; the rest is left to a job.
  static LoadResult LoadFirstStretch(LineStore::Contents& contents, LoadResult& result, LineStore& store,
                                     BackgroundStart& background) {
    const std::shared_ptr<const FileHandle> file = contents.file;
    const LineBuildOptions options = contents.options;
    const FileSize size = contents.fileSize;
    store.Take(std::move(contents));
    std::atomic<FileSize> read{0};
    int extent = 1;
    bool whole = true;
    bool failed = false;
    IndexInPieces(*file, options, FileOffset{0}, OffsetAfter(size), kFirstStretch, read, {}, [&](Chunk& chunk) {
      if (chunk.outOfMemory) {
        failed = true;
        result.error = LoadError::OutOfMemory;
        return false;
      }
      store.Publish(PieceFrom(chunk, extent), extent);
      if (chunk.failed) {
        failed = true;
        result.error = chunk.shrank ? LoadError::Changed : LoadError::ReadFailed;
      }
      whole = !chunk.failed && chunk.lastChunk;
      return false;
    });
    result.maxLineExtent = extent;
    if (result.error == LoadError::OutOfMemory) {
      store.Clear();
      return result;
    }
    if (failed || whole) {
      if (store.ChangedSinceIndexed()) result.error = LoadError::Changed;
      return result;
    }
    background.file = file;
    background.options = options;
    background.size = size;
    background.from = OffsetAfter(store.IndexedSize());
    background.extent = extent;
    return result;
  }
};

LineEnd LineEndOf(const unsigned char* bytes, std::size_t count, TextEncoding encoding) {
  if (!IsUtf16(encoding)) return LineEndOf(bytes, count);
  // Line feeds and carriage returns as whole UTF-16 units.
  const std::size_t low = encoding == TextEncoding::Utf16Le ? 0 : 1;
  std::size_t feeds = 0;
  std::size_t afterCR = 0;
  for (std::size_t k = 0; k + 1 < count; k += 2) {
    if (bytes[k + low] != '\n' || bytes[k + 1 - low] != 0) continue;
    ++feeds;
    if (k >= 2 && bytes[k - 2 + low] == '\r' && bytes[k - 1 - low] == 0) ++afterCR;
  }
  return afterCR * 2 > feeds ? LineEnd::CrLf : LineEnd::Lf;
}

LineEnd LineEndOf(const unsigned char* bytes, std::size_t count) {
  std::size_t feeds = 0;
  std::size_t afterCR = 0;
  const unsigned char* const end = bytes + count;
  for (const unsigned char* p = bytes; p < end; ++p) {
    p = static_cast<const unsigned char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (p == nullptr) break;
    ++feeds;
    if (p != bytes && p[-1] == '\r') ++afterCR;
  }
  return afterCR * 2 > feeds ? LineEnd::CrLf : LineEnd::Lf;
}

LoadResult LoadDocument(const std::string& path, const LineBuildOptions& options,
                        LineStore& store, const ProgressSink& progress, std::optional<TextEncoding> encoding) {
  try {
    return DocumentLoader::Load(std::make_shared<FileHandle>(path), options, store, progress, nullptr, encoding);
  } catch (const std::bad_alloc&) {
    // Whatever ran out, the store is left empty and consistent, and the viewer usable.
    store.Clear();
    LoadResult result;
    result.error = LoadError::OutOfMemory;
    return result;
  }
}

Document::Document() = default;
Document::Document(std::string path) : path_(std::move(path)) {}
// The job reads the lines and the file: it ends before they go.
Document::~Document() { StopIndexing(); }

void Document::Close() {
  StopIndexing();
  lines_.Clear();
  file_.reset();
}

LoadResult Document::Load(const LineBuildOptions& options, const ProgressSink& progress) {
  return LoadHow(options, progress, false);
}

LoadResult Document::Open(const LineBuildOptions& options, const ProgressSink& progress) {
  return LoadHow(options, progress, true);
}

LoadResult Document::LoadHow(const LineBuildOptions& options, const ProgressSink& progress, bool inBackground) {
  StopIndexing();
  indexResult_.reset();
  // Taken before reading, so that a change made while the file is read is seen later.
  const std::optional<DiskStamp> stamp = StampOnDisk(path_);
  BackgroundStart background;
  LoadResult result;
  try {
    auto file = std::make_shared<FileHandle>(path_);
    result = DocumentLoader::Load(file, options, lines_, progress, inBackground ? &background : nullptr,
                                  encodingChoice_);
    // The document holds the file its lines read through: the new one once they took it,
    // the one before when the new one could not even be read.
    if (lines_.ReadsFrom(file.get())) {
      file_ = std::move(file);
    } else if (!lines_.ReadsFrom(file_.get())) {
      file_.reset();
    }
  } catch (const std::bad_alloc&) {
    lines_.Clear();
    file_.reset();
    result.error = LoadError::OutOfMemory;
  }
  if (result.Ok() && background.file) {
    indexing_ = std::make_unique<IndexJob>(file_, background.options, background.size, background.from,
                                           background.extent, lines_);
    indexResult_ = result;
  }
  if (!result.Ok() && result.error != LoadError::Changed) {
    modified_ = HasUnsavedEdits();
    return result;
  }
  modified_ = false;
  size_ = result.fileSize;
  type_ = result.type;
  encoding_ = result.encoding;
  stamp_ = stamp;
  if (!indexing_) KeepIndexedEnd();
  return result;
}

bool Document::Indexing() const { return indexing_ != nullptr && !indexing_->Done(); }

int Document::IndexPercent() const { return indexing_ ? indexing_->Percent() : 100; }

std::optional<LoadResult> Document::TakeIndexResult() {
  if (!indexing_ || !indexing_->Done()) return std::nullopt;
  LoadResult result = indexResult_.value_or(LoadResult{});
  result.error = indexing_->Stopped() ? LoadError::None : indexing_->Error();
  result.maxLineExtent = lines_.MaxLineExtent();
  indexing_.reset();
  indexResult_.reset();
  KeepIndexedEnd();
  return result;
}

void Document::StopIndexing() {
  if (indexing_) indexing_->Stop();
}

LineCount Document::IndexAppended() {
  if (Indexing() || !file_) return lines_.Count();
  const FileHandle* file = file_.get();
  struct stat st {};
  if (file->InMemory() || ::fstat(file->Descriptor(), &st) != 0) return lines_.Count();
  if (st.st_size <= lines_.IndexedSize()) {
    // Nothing to index, but the file's time may be newer: an append seen earlier.
    if (st.st_size == lines_.IndexedSize()) stamp_ = StampOfOpenFile(file->Descriptor());
    return lines_.Count();
  }
  LineStore::Growth growth;
  growth.newSize = st.st_size;
  growth.identity = LineStore::FileIdentity::Of(st);
  growth.extent = lines_.MaxLineExtent();
  // A long append is indexed as a large file is opened: a first stretch now, the rest in
  // the background, so that the window never waits for it.
  const bool inBackground = lines_.HasPieces() && growth.newSize - lines_.ResumeOffset().value() > kWholeAtOnce;
  bool whole = true;
  bool cutShort = false;
  if (lines_.HasPieces()) {
    std::atomic<FileSize> read{0};
    IndexInPieces(*file, lines_.Options(), lines_.ResumeOffset(), OffsetAfter(growth.newSize),
                  inBackground ? kFirstStretch : kPieceSize, read, {}, [&](Chunk& chunk) {
                    if (chunk.outOfMemory) return false;
                    growth.pieces.push_back(PieceFrom(chunk, growth.extent));
                    // The file shrank since it was looked at: its lines end where it ended.
                    if (chunk.failed) {
                      cutShort = true;
                      growth.newSize = chunk.end.value();
                    }
                    whole = chunk.lastChunk || chunk.failed;
                    return !chunk.failed && !inBackground;
                  });
    if (growth.pieces.empty()) return lines_.Count();
    if (cutShort) growth.identity.size = growth.newSize;
  }
  size_ = growth.newSize;
  const LineCount count = lines_.TakeGrowth(std::move(growth));
  // The stamp goes with the size indexed: what the file gains after the look above is the
  // next growth.
  stamp_ = StampOfOpenFile(file->Descriptor());
  if (stamp_) stamp_->size = size_;
  if (!whole) {
    indexing_ = std::make_unique<IndexJob>(file_, lines_.Options(), size_, OffsetAfter(lines_.IndexedSize()),
                                           lines_.MaxLineExtent(), lines_);
    LoadResult result;
    result.fileSize = size_;
    result.type = type_;
    indexResult_ = result;
    return count;
  }
  KeepIndexedEnd();
  return count;
}

DiskChange Document::ChangeOnDisk() const {
  if (!stamp_) return DiskChange::None;
  const std::optional<DiskStamp> now = StampOnDisk(path_);
  const DiskChange change = CompareWithDisk(*stamp_, now);
  if (change == DiskChange::Rewritten && now->size > stamp_->size && IndexedEndUnchanged()) return DiskChange::Grew;
  return change;
}

void Document::KeepIndexedEnd() {
  indexedEnd_.clear();
  indexedEndAt_ = FileOffset{0};
  if (!file_ || file_->InMemory()) return;
  const FileSize end = lines_.IndexedSize();
  const FileSize kept = std::min<FileSize>(end, kKeptEndBytes);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(kept));
  if (file_->ReadAt(bytes.data(), bytes.size(), FileOffset{end - kept}) != static_cast<ssize_t>(bytes.size())) return;
  indexedEnd_ = std::move(bytes);
  indexedEndAt_ = FileOffset{end - kept};
}

bool Document::IndexedEndUnchanged() const {
  if (!file_ || file_->InMemory() || indexing_) return false;
  // Nothing kept: the end could not be read when it was indexed.
  if (indexedEnd_.empty() && lines_.IndexedSize() > 0) return false;
  std::vector<unsigned char> now(indexedEnd_.size());
  return file_->ReadAt(now.data(), now.size(), indexedEndAt_) == static_cast<ssize_t>(now.size()) &&
         now == indexedEnd_;
}

EditsSaveResult Document::SaveEdits(const std::string& target) {
  EditsSaveResult saved;
  // Hex edits replace bytes where they stand, so the document's own file only needs its
  // edited lines written; anything else needs the whole file.
  saved.inPlace = !path_.empty() && IsSameFile(target, path_);
  HexWriteResult result = saved.inPlace ? WriteHexEditsInPlace(lines_, target) : WriteHexLines(lines_, target);
  if (!result.written) return saved;
  saved.written = true;
  for (const LineNumber line : result.settled) lines_.DropEdit(line);
  saved.unwritten = std::move(result.unwritten);
  // Lines that could not be written stay edits, and the document stays modified for them.
  if (saved.unwritten.empty()) modified_ = false;
  // What is on disk under the document's name is now what it shows, our own writes
  // included: they are no change made elsewhere.
  if (saved.inPlace) RestampFromDisk();
  return saved;
}

std::optional<ViewMode> ViewModeFromWord(std::string_view word) {
  if (word == "ascii") return ViewMode::Ascii;
  if (word == "raw") return ViewMode::RawAscii;
  if (word == "hex") return ViewMode::Hex;
  if (word == "text") return ViewMode::TextOnly;
  return std::nullopt;
}

}  // namespace lorvane
