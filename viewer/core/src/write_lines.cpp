#include "viewer/document.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace lorvane {
namespace {

// The text a worker makes in one go, at most; large enough that handing slices around costs
// nothing, small enough that the first text is out at once and the buffers stay small.
constexpr std::size_t kSliceText = std::size_t{2} << 20;
// Ranges of fewer slices than this are written on the calling thread.
constexpr std::int64_t kParallelSlices = 4;
constexpr FileSize kLongSpan = 64 * 1024;

// For every byte value: its two upper-case hex digits and a space, and its character in
// the character field. Tables keep the bulk hex writer at memory speed.
struct HexTables {
  std::array<std::array<char, 4>, 256> triple{};
  std::array<char, 256> shown{};
};

constexpr HexTables MakeHexTables() {
  HexTables t{};
  constexpr char digits[] = "0123456789ABCDEF";
  for (int b = 0; b < 256; ++b) {
    t.triple[b] = {digits[b >> 4], digits[b & 15], ' ', ' '};
    t.shown[b] = (b >= 32 && b <= 127) ? static_cast<char>(b) : '.';
  }
  return t;
}
constexpr HexTables kHex = MakeHexTables();

// Formats one saved hex line (tabs already as spaces, `lineEnd` at the end) into `out`,
// which must have room for HexLineLengthFor(groups) + 3 characters; returns the number
// written. Matches BuildHexLine character for character.
std::size_t FormatSavedHexLine(char* out, FileOffset address, int groups, const unsigned char* bytes,
                               std::size_t count, LineEnd lineEnd) {
  char* p = out;
  auto pair = [&p](unsigned char b) {
    std::memcpy(p, kHex.triple[b].data(), 2);
    p += 2;
  };
  const auto value = static_cast<std::uint64_t>(address.value());
  for (int g = groups - 1; g >= 0; --g) {
    const auto group = static_cast<unsigned>(g < 4 ? (value >> (16 * g)) & 0xFFFF : 0);
    pair(static_cast<unsigned char>(group >> 8));
    pair(static_cast<unsigned char>(group));
    if (g > 0) *p++ = ':';
  }
  *p++ = ' ';
  *p++ = ' ';
  if (count == kHexBytesPerLine) {
    for (std::size_t k = 0; k < kHexBytesPerLine; ++k) {
      std::memcpy(p, kHex.triple[bytes[k]].data(), 4);  // the fourth byte is overwritten next
      p += 3;
    }
    *p++ = '|';
    *p++ = ' ';
    for (std::size_t k = 0; k < kHexBytesPerLine; ++k) p[k] = kHex.shown[bytes[k]];
    p += kHexBytesPerLine;
  } else {
    for (std::size_t k = 0; k < kHexBytesPerLine; ++k) {
      std::memcpy(p, k < count ? kHex.triple[bytes[k]].data() : "    ", 3);
      p += 3;
    }
    *p++ = '|';
    *p++ = ' ';
    for (std::size_t k = 0; k < kHexBytesPerLine; ++k) *p++ = k < count ? kHex.shown[bytes[k]] : ' ';
  }
  if (lineEnd == LineEnd::CrLf) *p++ = '\r';
  *p++ = '\n';
  return static_cast<std::size_t>(p - out);
}

// The text of one text-mode line straight into a character buffer: the same rules as
// TextLineBuilder, fed the line's bytes until it would end the line, without a string.
class TextLineFormatter {
 public:
  explicit TextLineFormatter(const LineBuildOptions& options)
      : o_(options.Normalized()),
        lineLength_(static_cast<std::size_t>(o_.lineLength)),
        tabLength_(static_cast<std::size_t>(o_.tabLength)),
        raw_(o_.mode == ViewMode::RawAscii),
        textOnly_(o_.mode == ViewMode::TextOnly),
        plain_(!o_.showEdit && !o_.replace && !textOnly_),
        decoded_(o_.encoding != TextEncoding::Legacy) {}

  // The bytes a line's text may take: a cell is one byte of the legacy table, or up to
  // three of UTF-8 (four for two cells), plus the U+FFFD of a cut-off character at the end.
  [[nodiscard]] std::size_t LineRoom() const { return decoded_ ? lineLength_ * 3 + 12 : lineLength_; }

  // Writes the line's characters to `out` (room for LineRoom() bytes); returns how many.
  std::size_t Format(const unsigned char* b, std::size_t n, char* out) const {
    if (decoded_) return FormatDecoded(b, n, out);
    return plain_ ? FormatPlain(b, n, out) : FormatAny(b, n, out);
  }

 private:
  void Tab(char* out, std::size_t& len) const {
    if (o_.expandTabs && len + tabLength_ <= lineLength_) {
      std::memset(out + len, ' ', tabLength_);
      len += tabLength_;
    } else {
      out[len++] = '\t';
    }
  }

  // No marks, no replacement, not text-only: bytes are copied but for zero, tab, and the
  // line feed that ends the line.
  std::size_t FormatPlain(const unsigned char* b, std::size_t n, char* out) const {
    std::size_t len = 0;
    bool lastCR = false;
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char c = b[i];
      if (c > 13) {
        if (len >= lineLength_) break;
        out[len++] = static_cast<char>(c);
        lastCR = false;
        continue;
      }
      const bool lf = c == 10;
      if (len >= lineLength_ && (!lf || raw_)) break;
      if (lf && !raw_) {
        if (lastCR && len > 0) --len;
        break;
      }
      if (c == 9) {
        Tab(out, len);
        lastCR = false;
        continue;
      }
      out[len++] = c == 0 ? ' ' : static_cast<char>(c);
      lastCR = c == 13;
    }
    return len;
  }

  // Characters of the other encodings, as UTF-8: the builder's own rules, since a line's
  // text is no longer one byte a cell.
  std::size_t FormatDecoded(const unsigned char* b, std::size_t n, char* out) const {
    TextLineBuilder builder(o_);
    for (std::size_t i = 0; i < n; ++i) {
      if (builder.Feed(b[i]) != TextLineBuilder::Step::Placed) break;
    }
    builder.FinishPending();
    const std::string& text = builder.Text();
    const std::size_t length = std::min(text.size(), LineRoom());
    std::memcpy(out, text.data(), length);
    return length;
  }

  std::size_t FormatAny(const unsigned char* b, std::size_t n, char* out) const {
    static constexpr const char* kMarks[] = {"[BS]", "[TB]", "[LF]", "[VT]", "[FF]", "[CR]"};
    std::size_t len = 0;
    bool lastCR = false;
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char c = b[i];
      const bool lf = c == 10;
      if (len >= lineLength_ && (!lf || raw_)) break;
      if (lf && !raw_) {
        if (!o_.showEdit) {
          if (lastCR && len > 0) --len;
        } else if (len > 0 && len + 5 <= lineLength_) {
          std::memcpy(out + len, "[LF]", 4);
          len += 4;
        }
        break;
      }
      if (textOnly_) {
        if (c == 9) {
          Tab(out, len);
          lastCR = false;
        } else if (c == 13 || c == 20 || (c >= 32 && c <= 126)) {
          out[len++] = static_cast<char>(c);
          lastCR = c == 13;
        }
        continue;
      }
      const bool room = len + 5 <= lineLength_;
      if (o_.showEdit && room && c >= 8 && c <= 13) {
        std::memcpy(out + len, kMarks[c - 8], 4);
        len += 4;
        lastCR = false;
        continue;
      }
      if (o_.replace) {
        out[len++] = (c >= 32 && c <= 127) ? static_cast<char>(c) : '~';
      } else if (c == 0) {
        out[len++] = ' ';
      } else if (c == 9 && !(o_.showEdit && room)) {
        Tab(out, len);
        lastCR = false;
        continue;
      } else {
        out[len++] = static_cast<char>(c);
      }
      lastCR = c == 13;
    }
    return len;
  }

  LineBuildOptions o_;
  std::size_t lineLength_;
  std::size_t tabLength_;
  bool raw_;
  bool textOnly_;
  bool plain_;
  bool decoded_;
};

}  // namespace

// Turns runs of lines into saved text, through the store's read interface.
class DisplayLineWriter {
 public:
  explicit DisplayLineWriter(const LineStore& store)
      : store_(store), formatter_(store.Options()), lineEnd_(store.SavedLineEnd()) {}

  // Lines in one slice: as many as fit kSliceText at their longest.
  [[nodiscard]] LineCount SliceLines() const {
    const std::size_t longest = store_.Mode() == ViewMode::Hex ? store_.HexLineLength() + 3 : LineRoom();
    return LineCount{static_cast<std::int64_t>(std::max<std::size_t>(256, kSliceText / longest))};
  }

  // Puts the saved text of lines first...last at the start of `text`, which only grows so
  // that it is reused without clearing; returns its length.
  std::size_t Slice(LineNumber first, LineNumber last, std::vector<char>& text) const {
    return store_.Mode() == ViewMode::Hex ? HexSlice(first, last, text) : TextSlice(first, last, text);
  }

 private:
  [[nodiscard]] std::size_t LineRoom() const {
    return formatter_.LineRoom() + LineEndLength(lineEnd_);
  }
  static void Grow(std::vector<char>& text, std::size_t size) {
    if (text.size() < size) text.resize(size);
  }

  std::size_t HexSlice(LineNumber first, LineNumber last, std::vector<char>& text) const {
    const int groups = store_.HexAddressGroups();
    const FileOffset begin = store_.StartOfLine(first);
    const FileOffset end = std::min(
        FileOffset{(last + LineCount{1}).value() * static_cast<FileSize>(kHexBytesPerLine)},
        OffsetAfter(store_.IndexedSize()));
    const auto want = static_cast<std::size_t>(std::max<FileSize>(end - begin, 0));
    std::vector<unsigned char> bytes(want + kHexBytesPerLine);
    const std::size_t got = store_.ReadBytes(begin, bytes.data(), want);
    // Bytes the file no longer holds show as blanks, as on screen.
    const auto lines = static_cast<std::size_t>((last - first).value() + 1);
    Grow(text, lines * (HexLineLengthFor(groups) + 3));
    std::size_t used = 0;
    // The bytes read carry the edits; a line whose edit moves the end of the data has as
    // many bytes as the edit left it.
    const auto& edits = store_.EditedLines();
    auto edit = edits.lower_bound(first);
    for (std::size_t k = 0; k < lines; ++k) {
      const std::size_t i = k * kHexBytesPerLine;
      std::size_t count = i < got ? std::min(kHexBytesPerLine, got - i) : 0;
      const unsigned char* lineBytes = bytes.data() + i;
      if (edit != edits.end() && edit->first == first + LineCount{static_cast<std::int64_t>(k)}) {
        count = edit->second.count;
        lineBytes = edit->second.bytes.data();
        ++edit;
      }
      used += FormatSavedHexLine(text.data() + used, begin + static_cast<FileSize>(i), groups,
                                 lineBytes, count, lineEnd_);
    }
    return used;
  }

  std::size_t TextSlice(LineNumber first, LineNumber last, std::vector<char>& text) const {
    const auto lines = static_cast<std::size_t>((last - first).value() + 1);
    std::vector<FileOffset> bounds(lines + 1);
    store_.LineBounds(first, lines, bounds.data());
    const std::size_t lineRoom = LineRoom();
    std::vector<unsigned char> buffer;
    FileOffset bufferStart;
    std::size_t bufferLength = 0;
    std::size_t used = 0;
    Grow(text, lines * lineRoom);
    for (std::size_t k = 0; k < lines; ++k) {
      const FileOffset start = bounds[k];
      const FileOffset end = std::max(bounds[k + 1], start);
      char* out = text.data() + used;
      const std::string* known =
          end - start > kLongSpan ? store_.LongLineText(first + LineCount{static_cast<std::int64_t>(k)}) : nullptr;
      if (known != nullptr) {
        // Kept texts are at most LineLength long, like every other line.
        const std::size_t n = std::min(known->size(), lineRoom - LineEndLength(lineEnd_));
        std::memcpy(out, known->data(), n);
        used += n;
      } else {
        if (start < bufferStart || end > bufferStart + static_cast<FileSize>(bufferLength)) {
          // Refill from this line on: the rest of the slice when it is of ordinary size.
          const FileOffset sliceEnd = std::min(bounds[lines], start + kReadBlock);
          const FileOffset readEnd =
              std::min(std::max(sliceEnd, end), OffsetAfter(store_.IndexedSize()));
          buffer.resize(static_cast<std::size_t>(std::max<FileSize>(readEnd - start, 0)));
          bufferStart = start;
          bufferLength = store_.ReadBytes(start, buffer.data(), buffer.size());
        }
        const auto from = static_cast<std::size_t>(start - bufferStart);
        const std::size_t have = from < bufferLength ? bufferLength - from : 0;
        const std::size_t count = std::min<std::size_t>(have, static_cast<std::size_t>(end - start));
        used += formatter_.Format(buffer.data() + from, count, out);
      }
      if (lineEnd_ == LineEnd::CrLf) text[used++] = '\r';
      text[used++] = '\n';
    }
    return used;
  }

  static constexpr FileSize kReadBlock = FileSize{4} << 20;

  const LineStore& store_;
  TextLineFormatter formatter_;
  LineEnd lineEnd_;
};

namespace {

// Writes slices of lines made on several threads, in order. Each slice has a slot in a
// ring; a worker fills the slot of the next unclaimed slice when the writer has emptied it.
bool WriteInParallel(const DisplayLineWriter& writer, LineNumber first, LineNumber last,
                     const TextSink& sink) {
  const LineCount sliceLines = writer.SliceLines();
  const auto slices = static_cast<std::size_t>((last - first).value() / sliceLines.value() + 1);
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
  const std::size_t ringSize = 2 * threads;
  struct Slot {
    std::vector<char> text;
    std::size_t length = 0;
    std::size_t slice = 0;
    bool ready = false;
  };
  std::vector<Slot> ring(ringSize);
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t nextSlice = 0;   // the next slice a worker takes
  std::size_t written = 0;     // slices handed to the sink
  bool stop = false;
  bool outOfMemory = false;    // a worker could not make its slice

  auto work = [&] {
    for (;;) {
      std::size_t slice = 0;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || nextSlice >= slices || nextSlice < written + ringSize; });
        if (stop || nextSlice >= slices) return;
        slice = nextSlice++;
      }
      Slot& slot = ring[slice % ringSize];
      const LineNumber from =
          first + LineCount{static_cast<std::int64_t>(slice) * sliceLines.value()};
      const LineNumber to = std::min(last, from + sliceLines - LineCount{1});
      std::vector<char> text = std::move(slot.text);
      std::size_t length = 0;
      try {
        length = writer.Slice(from, to, text);
      } catch (const std::bad_alloc&) {
        std::lock_guard lock(mutex);
        stop = true;
        outOfMemory = true;
        changed.notify_all();
        return;
      }
      std::lock_guard lock(mutex);
      slot.text = std::move(text);
      slot.length = length;
      slot.slice = slice;
      slot.ready = true;
      changed.notify_all();
    }
  };

  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    try {
      workers.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  bool ok = !workers.empty();
  while (ok && written < slices) {
    Slot* slot = nullptr;
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return stop || (ring[written % ringSize].ready && ring[written % ringSize].slice == written); });
      if (stop) {
        ok = false;
        break;
      }
      slot = &ring[written % ringSize];
    }
    ok = sink(slot->text.data(), slot->length);
    std::lock_guard lock(mutex);
    slot->ready = false;
    ++written;
    if (!ok) stop = true;
    changed.notify_all();
  }
  {
    std::lock_guard lock(mutex);
    stop = true;
    changed.notify_all();
  }
  for (std::thread& t : workers) t.join();
  // Told apart from a sink that failed, so that a caller never blames the disk for it.
  if (outOfMemory) throw std::bad_alloc();
  if (workers.empty()) {
    // No thread could be started: the same work on this one.
    std::vector<char> text;
    ok = true;
    for (std::size_t slice = 0; ok && slice < slices; ++slice) {
      const LineNumber from =
          first + LineCount{static_cast<std::int64_t>(slice) * sliceLines.value()};
      const std::size_t length =
          writer.Slice(from, std::min(last, from + sliceLines - LineCount{1}), text);
      ok = sink(text.data(), length);
    }
  }
  return ok;
}

}  // namespace

bool WriteDisplayLines(const LineStore& store, LineNumber first, LineNumber last, const TextSink& sink) {
  first = std::max(first, LineNumber{0});
  last = std::min(last, LineAfter(store.Count()) - LineCount{1});
  if (first > last) return true;

  const DisplayLineWriter writer(store);
  const LineCount sliceLines = writer.SliceLines();
  if ((last - first).value() + 1 >= kParallelSlices * sliceLines.value()) {
    return WriteInParallel(writer, first, last, sink);
  }
  std::vector<char> text;
  for (LineNumber from = first; from <= last; from += sliceLines) {
    const std::size_t length =
        writer.Slice(from, std::min(last, from + sliceLines - LineCount{1}), text);
    if (!sink(text.data(), length)) return false;
  }
  return true;
}

std::string JoinedDisplayLines(const LineStore& store, LineNumber first, LineNumber last,
                               std::size_t capacity, LineNumber* copiedLast) {
  first = std::max(first, LineNumber{0});
  last = std::min(last, LineAfter(store.Count()) - LineCount{1});
  // Built with a line end after every line; a line after the first fits while the text
  // without its last line end stays within the capacity.
  std::string body;
  const LineEnd lineEnd = store.SavedLineEnd();
  const std::size_t endLength = LineEndLength(lineEnd);
  const std::size_t limit = capacity + endLength;
  const bool hex = store.Mode() == ViewMode::Hex;
  const auto lineLength = static_cast<std::size_t>(store.Options().Normalized().lineLength);
  const std::size_t textRoom = store.Options().encoding == TextEncoding::Legacy ? lineLength : lineLength * 3 + 12;
  const std::size_t longest = (hex ? store.HexLineLength() : textRoom) + endLength;
  LineNumber n = first;
  while (n <= last) {
    const std::size_t room = body.size() < limit ? limit - body.size() : 0;
    const LineCount sure{static_cast<std::int64_t>(room / longest)};
    if (!hex && sure > LineCount{0}) {
      // Lines that fit whatever their length go through the block writer in one run.
      const LineNumber to = std::min(last, n + sure - LineCount{1});
      WriteDisplayLines(store, n, to, [&body](const char* text, std::size_t length) {
        body.append(text, length);
        return true;
      });
      n = to + LineCount{1};
      continue;
    }
    const std::string text = store.TextAt(n).value_or(std::string());
    if (n != first && body.size() + text.size() + endLength > limit) break;
    body += text;
    body += LineEndText(lineEnd);
    ++n;
  }
  if (copiedLast != nullptr) *copiedLast = n - LineCount{1};
  if (body.size() >= endLength) body.resize(body.size() - endLength);
  return body;
}

bool WriteDisplayLines(const LineStore& store, LineNumber first, LineNumber last, std::FILE* out) {
  const bool ok = WriteDisplayLines(store, first, last, [out](const char* text, std::size_t length) {
    return std::fwrite(text, 1, length, out) == length;
  });
  return ok && std::fflush(out) == 0;
}

}  // namespace lorvane
