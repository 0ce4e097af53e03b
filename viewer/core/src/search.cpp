#include "viewer/search.h"

#include "viewer/line_builder.h"
#include "viewer/line_store.h"
#include "viewer/text_decode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <set>
#include <stop_token>
#include <vector>

namespace lorvane {

namespace {

constexpr unsigned char Fold(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

bool UsesText(SearchKind kind) { return kind != SearchKind::HexPairs; }
bool UsesPairs(SearchKind kind) {
  return kind == SearchKind::HexPairs || kind == SearchKind::HexBoth;
}

std::string_view Last(std::string_view text, std::size_t count) {
  return text.size() <= count ? text : text.substr(text.size() - count);
}

std::string_view First(std::string_view text, std::size_t count) {
  return text.substr(0, std::min(count, text.size()));
}

// One pass of the search over one line, with the ends of the previous line carried in.
// Hex lines hold the hexadecimal field after the address and the character field at their
// end (hex_layout.h); a line of another shape gives only what it has.
// With an expression (`expression` not null) the text is matched within each line, or
// within the character field of a hex line, and nothing is carried across a line end.
class LineMatcher {
 public:
  LineMatcher(const SearchRequest& request, SearchKind kind, const Pattern* expression = nullptr)
      : request_(request), kind_(kind), expression_(expression) {}

  // The hit line of this pass, if any. `join` is false on the first line of a search.
  std::optional<LineNumber> Step(LineNumber line, std::string_view text, bool join) {
    const std::string_view wanted = request_.searchText;
    const std::string_view pattern = request_.hexPattern;
    const std::size_t n = wanted.size();
    const std::size_t m = pattern.size();
    const bool hexKind = kind_ != SearchKind::PlainText;
    if (hexKind) SplitFields(text);
    if (join) {
      if (n > 0 && UsesText(kind_) && expression_ == nullptr) {
        joined_.assign(textTail_);
        joined_.append(First(hexKind ? chars_ : text, n - 1));
        if (Contains(joined_, wanted, request_.caseSensitivity)) return line - LineCount{1};
      }
      if (m > 0 && UsesPairs(kind_)) {
        joined_.assign(pairTail_);
        joined_.push_back(' ');
        joined_.append(First(pairs_, m - 1));
        if (Contains(joined_, pattern, CaseSensitivity::Insensitive)) return line - LineCount{1};
      }
    }
    if (!hexKind) {
      if (HasText(text)) return line;
      textTail_.assign(Last(text, n));
      return std::nullopt;
    }
    if (UsesPairs(kind_) && Contains(pairs_, pattern, CaseSensitivity::Insensitive)) return line;
    if (UsesText(kind_) && HasText(chars_)) return line;
    textTail_.assign(chars_);
    pairTail_.assign(Last(pairs_, m));
    return std::nullopt;
  }

  // Takes the ends of a line that had no hit, as a pass over it would have left them.
  void Carry(std::string_view text) {
    if (kind_ == SearchKind::PlainText) {
      textTail_.assign(Last(text, request_.searchText.size()));
      return;
    }
    SplitFields(text);
    textTail_.assign(chars_);
    pairTail_.assign(Last(pairs_, request_.hexPattern.size()));
  }

 private:
  [[nodiscard]] bool HasText(std::string_view text) const {
    if (expression_ != nullptr) return expression_->Matches(text);
    return Contains(text, request_.searchText, request_.caseSensitivity);
  }

  void SplitFields(std::string_view text) {
    pairs_.clear();
    if (text.size() > hex_layout::PairFieldStart()) {
      for (char c : First(text.substr(HexFieldStartIn(text.size())), hex_layout::kPairFieldLength)) {
        pairs_.push_back(c == '\t' ? ' ' : c);
      }
    }
    chars_.assign(Last(text, kHexBytesPerLine));
  }

  const SearchRequest& request_;
  SearchKind kind_;
  const Pattern* expression_;
  std::string textTail_;
  std::string pairTail_;
  std::string pairs_;
  std::string chars_;
  std::string joined_;
};

// ---------------------------------------------------------------------------------------
// Fast paths. Each scanner walks the raw bytes of the file and yields, in increasing
// order, offsets of the bytes where a match could begin; every match the line walk can
// report begins at one of them (the converse need not hold). The lines around each offset
// then get the exact pass above, so the result is exactly the line walk's.

constexpr std::size_t kScanBlock = std::size_t{4} << 20;

class Scanner {
 public:
  virtual ~Scanner() = default;
  // The next candidate offset at or after the previous one plus one.
  virtual std::optional<FileOffset> Next() = 0;
};

// Reads the file in blocks with a margin before and after, optionally mapping the bytes.
class BlockReader {
 public:
  BlockReader(const LineStore& store, FileOffset from, std::size_t before, std::size_t after,
              std::stop_token stop)
      : store_(store),
        end_(OffsetAfter(store.IndexedSize())),
        before_(before),
        after_(after),
        pos_(from),
        stop_(std::move(stop)) {}

  // Makes the block that holds Position() current; false at the end of the file, and
  // from the next block on once the search was asked to stop.
  bool Load() {
    if (pos_ >= end_) return false;
    if (pos_ >= blockBegin_ && pos_ < blockEnd_) return true;
    if (stop_.stop_requested()) return false;
    blockBegin_ = pos_;
    blockEnd_ = std::min(pos_ + static_cast<FileSize>(kScanBlock), end_);
    bufferStart_ = std::max(FileOffset{0}, blockBegin_ - static_cast<FileSize>(before_));
    const FileOffset bufferEnd = std::min(blockEnd_ + static_cast<FileSize>(after_), end_);
    buffer_.resize(static_cast<std::size_t>(bufferEnd - bufferStart_));
    const std::size_t got = store_.ReadBytes(bufferStart_, buffer_.data(), buffer_.size());
    buffer_.resize(got);
    if (bufferStart_ + static_cast<FileSize>(got) < blockEnd_) {
      // The file shrank since it was indexed: scan what is there.
      blockEnd_ = std::max(blockBegin_, bufferStart_ + static_cast<FileSize>(got));
      end_ = blockEnd_;
      if (blockEnd_ == blockBegin_) return false;
    }
    if (map_ != nullptr) map_(buffer_.data(), buffer_.size());
    return true;
  }

  void SetMap(void (*map)(unsigned char*, std::size_t)) { map_ = map; }

  // The buffered byte at a file offset within [BufferStart(), BufferEnd()].
  [[nodiscard]] const unsigned char* At(FileOffset offset) const {
    return buffer_.data() + (offset - bufferStart_);
  }
  [[nodiscard]] FileOffset OffsetOf(const unsigned char* p) const {
    return bufferStart_ + (p - buffer_.data());
  }
  [[nodiscard]] FileOffset BufferStart() const { return bufferStart_; }
  [[nodiscard]] FileOffset BufferEnd() const {
    return bufferStart_ + static_cast<FileSize>(buffer_.size());
  }
  [[nodiscard]] FileOffset BlockEnd() const { return blockEnd_; }
  // Where the scan goes on from.
  FileOffset& Position() { return pos_; }

 private:
  const LineStore& store_;
  FileOffset end_;
  std::size_t before_;
  std::size_t after_;
  FileOffset pos_;
  FileOffset blockBegin_;
  FileOffset blockEnd_;
  FileOffset bufferStart_;
  std::vector<unsigned char> buffer_;
  void (*map_)(unsigned char*, std::size_t) = nullptr;
  std::stop_token stop_;
};

void FoldBytes(unsigned char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char c = bytes[i];
    bytes[i] = static_cast<unsigned char>(c - ((static_cast<unsigned char>(c - 'a') < 26) ? 32 : 0));
  }
}

// The character field of a hex line shows bytes 32...127 as themselves, others as ".".
constexpr unsigned char CharOfByte(unsigned char b) { return (b >= 32 && b <= 127) ? b : '.'; }

void MapToChars(unsigned char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) bytes[i] = CharOfByte(bytes[i]);
}

void MapToFoldedChars(unsigned char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) bytes[i] = Fold(CharOfByte(bytes[i]));
}

// Finds `needle` in the mapped bytes; with `lineEnds`, also offers each line feed whose
// neighbours could be the two halves of a match joined across that line end.
class TextScanner : public Scanner {
 public:
  TextScanner(const LineStore& store, FileOffset from, std::string needle, bool lineEnds,
              void (*map)(unsigned char*, std::size_t), std::stop_token stop)
      : reader_(store, from, needle.size() + 2, needle.size() + 1, std::move(stop)), needle_(std::move(needle)), lineEnds_(lineEnds) {
    reader_.SetMap(map);
    for (std::size_t i = 0; i + 1 < needle_.size(); ++i) {
      endsPrefix_[static_cast<unsigned char>(needle_[i])] = true;
      startsSuffix_[static_cast<unsigned char>(needle_[i + 1])] = true;
    }
  }

  std::optional<FileOffset> Next() override {
    FileOffset& pos = reader_.Position();
    while (reader_.Load()) {
      const FileOffset blockEnd = reader_.BlockEnd();
      // Occurrences that begin in [pos, blockEnd).
      const FileOffset searchEnd =
          std::min(reader_.BufferEnd(), blockEnd + static_cast<FileSize>(needle_.size()) - 1);
      FileOffset hit = blockEnd;
      if (searchEnd - pos >= static_cast<FileSize>(needle_.size())) {
        const void* found = memmem(reader_.At(pos), static_cast<std::size_t>(searchEnd - pos),
                                   needle_.data(), needle_.size());
        if (found != nullptr) {
          hit = pos + (static_cast<const unsigned char*>(found) - reader_.At(pos));
        }
      }
      if (lineEnds_ && needle_.size() > 1) hit = std::min(hit, NextJoinCandidate(pos, hit));
      if (hit < blockEnd) {
        pos = hit + 1;
        return hit;
      }
      pos = blockEnd;
    }
    return std::nullopt;
  }

 private:
  FileOffset NextJoinCandidate(FileOffset from, FileOffset limit) {
    FileOffset p = from;
    while (p < limit) {
      const void* lf = std::memchr(reader_.At(p), '\n', static_cast<std::size_t>(limit - p));
      if (lf == nullptr) break;
      p = reader_.OffsetOf(static_cast<const unsigned char*>(lf));
      if (JoinsAcross(p)) return p;
      ++p;
    }
    return limit;
  }

  // Whether the needle could run across the line feed at `p`: some head of it ends the
  // line (before the carriage return the line builder drops) and the rest starts the next.
  bool JoinsAcross(FileOffset p) const {
    const FileOffset bufferStart = reader_.BufferStart();
    const FileOffset bufferEnd = reader_.BufferEnd();
    FileOffset last = p - 1;
    if (last >= bufferStart && *reader_.At(last) == '\r') --last;
    if (last < bufferStart || p + 1 >= bufferEnd || !endsPrefix_[*reader_.At(last)] ||
        !startsSuffix_[*reader_.At(p + 1)]) {
      return false;
    }
    const auto n = static_cast<FileSize>(needle_.size());
    for (FileSize k = 1; k < n; ++k) {
      if (last + 1 - k < bufferStart || p + 1 + (n - k) > bufferEnd) continue;
      if (std::memcmp(reader_.At(last + 1 - k), needle_.data(), static_cast<std::size_t>(k)) == 0 &&
          std::memcmp(reader_.At(p + 1), needle_.data() + k, static_cast<std::size_t>(n - k)) == 0) {
        return true;
      }
    }
    return false;
  }

  BlockReader reader_;
  std::string needle_;
  bool lineEnds_;
  std::array<bool, 256> endsPrefix_{};
  std::array<bool, 256> startsSuffix_{};
};

// A hex pattern read against the hexadecimal field: every byte shows as two digits and a
// separating space, so a pattern that starts at digit 0, 1 or the space of some byte pins
// nibbles of the bytes from there on.
struct NibbleMask {
  unsigned char mask = 0;
  unsigned char value = 0;
};

std::optional<std::vector<NibbleMask>> MasksForAlignment(std::string_view pattern, int alignment) {
  std::vector<NibbleMask> masks((static_cast<std::size_t>(alignment) + pattern.size() - 1) / 3 + 1);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const std::size_t position = static_cast<std::size_t>(alignment) + i;
    const unsigned char c = Fold(static_cast<unsigned char>(pattern[i]));
    const std::size_t digit = position % 3;
    if (digit == 2) {
      if (c != ' ') return std::nullopt;
      continue;
    }
    int nibble;
    if (c >= '0' && c <= '9') nibble = c - '0';
    else if (c >= 'A' && c <= 'F') nibble = c - 'A' + 10;
    else return std::nullopt;  // only a blank pair past the end of the file could match
    NibbleMask& m = masks[position / 3];
    m.mask |= digit == 0 ? 0xF0 : 0x0F;
    m.value |= static_cast<unsigned char>(digit == 0 ? nibble << 4 : nibble);
  }
  return masks;
}

class PairScanner : public Scanner {
 public:
  PairScanner(const LineStore& store, FileOffset from, std::vector<NibbleMask> masks,
              std::stop_token stop)
      : reader_(store, from, 0, masks.size(), std::move(stop)), masks_(std::move(masks)) {
    // The longest run of whole bytes is searched for directly; the rest is checked around it.
    std::size_t best = 0;
    for (std::size_t i = 0; i < masks_.size();) {
      std::size_t j = i;
      while (j < masks_.size() && masks_[j].mask == 0xFF) ++j;
      if (j - i > best) {
        best = j - i;
        runStart_ = i;
      }
      i = j == i ? i + 1 : j;
    }
    for (std::size_t i = runStart_; i < runStart_ + best; ++i) run_.push_back(static_cast<char>(masks_[i].value));
    firstMasked_ = masks_.size();
    for (std::size_t i = 0; i < masks_.size(); ++i) {
      if (masks_[i].mask != 0) {
        firstMasked_ = i;
        break;
      }
    }
  }

  std::optional<FileOffset> Next() override {
    FileOffset& pos = reader_.Position();
    const auto span = static_cast<FileSize>(masks_.size());
    while (reader_.Load()) {
      const FileOffset blockEnd = reader_.BlockEnd();
      const FileOffset lastStart = std::min(blockEnd, reader_.BufferEnd() - span + 1);
      FileOffset at = pos;
      while (at < lastStart) {
        if (!run_.empty()) {
          const FileOffset from = at + static_cast<FileSize>(runStart_);
          const FileOffset to = lastStart + static_cast<FileSize>(runStart_ + run_.size()) - 1;
          if (to - from < static_cast<FileSize>(run_.size())) break;
          const void* found = memmem(reader_.At(from), static_cast<std::size_t>(to - from), run_.data(), run_.size());
          if (found == nullptr) break;
          at = reader_.OffsetOf(static_cast<const unsigned char*>(found)) -
               static_cast<FileSize>(runStart_);
        } else if (firstMasked_ < masks_.size()) {
          const NibbleMask m = masks_[firstMasked_];
          const unsigned char* p = reader_.At(at + static_cast<FileSize>(firstMasked_));
          const unsigned char* stop = reader_.At(lastStart + static_cast<FileSize>(firstMasked_));
          while (p < stop && (*p & m.mask) != m.value) ++p;
          if (p == stop) break;
          at = reader_.OffsetOf(p) - static_cast<FileSize>(firstMasked_);
        }
        if (Matches(at)) {
          pos = at + 1;
          return at;
        }
        ++at;
      }
      pos = blockEnd;
    }
    return std::nullopt;
  }

 private:
  bool Matches(FileOffset at) const {
    const unsigned char* p = reader_.At(at);
    for (std::size_t i = 0; i < masks_.size(); ++i) {
      if ((p[i] & masks_[i].mask) != masks_[i].value) return false;
    }
    return true;
  }

  BlockReader reader_;
  std::vector<NibbleMask> masks_;
  std::size_t runStart_ = 0;
  std::string run_;
  std::size_t firstMasked_ = 0;
};

// The earliest offset any of several scanners offers.
class MergedScanner : public Scanner {
 public:
  void Add(std::unique_ptr<Scanner> scanner) {
    Entry entry{std::move(scanner), std::nullopt};
    entry.pending = entry.scanner->Next();
    entries_.push_back(std::move(entry));
  }
  [[nodiscard]] bool Empty() const { return entries_.empty(); }

  std::optional<FileOffset> Next() override {
    Entry* best = nullptr;
    for (Entry& entry : entries_) {
      if (entry.pending && (best == nullptr || *entry.pending < *best->pending)) best = &entry;
    }
    if (best == nullptr) return std::nullopt;
    const FileOffset result = *best->pending;
    best->pending = best->scanner->Next();
    return result;
  }

 private:
  struct Entry {
    std::unique_ptr<Scanner> scanner;
    std::optional<FileOffset> pending;
  };
  std::vector<Entry> entries_;
};

bool ExpressionSearched(const SearchRequest& request, SearchKind kind) {
  return request.regex && UsesText(kind) && !request.searchText.empty();
}

// Whether the view's options leave the bytes of text lines as they are (but for what each
// fast path checks itself): edit marks and replacement change them. Every fast path over
// the raw bytes of text lines asks this first.
bool OptionsKeepBytes(const LineStore& store) {
  const LineBuildOptions& options = store.Options();
  return !options.showEdit && !options.replace;
}

// The part of a text search that the raw bytes of a text view must hold as they are, or
// nothing when the view's lines are not the bytes one for one. Apart from line ends, tab
// expansion and zero bytes (which only ever make spaces or keep a tab), lines show their
// bytes unchanged unless edit marks or replacement are on; so any run of the text without
// spaces occurs in the bytes, whole or split by a line end, wherever the text occurs.
std::optional<std::string> FaithfulRun(const LineStore& store, std::string_view text) {
  if (store.Mode() != ViewMode::Ascii && store.Mode() != ViewMode::RawAscii) return std::nullopt;
  if (!OptionsKeepBytes(store)) return std::nullopt;
  if (text.find_first_of(std::string_view("\t\r\n\0", 4)) != std::string_view::npos) return std::nullopt;
  const std::string_view best = LongestRunWithoutSpaces(text);
  if (best.empty()) return std::nullopt;
  return std::string(best);
}

std::unique_ptr<Scanner> MakeScanner(const LineStore& store, const SearchRequest& request,
                                     SearchKind kind, FileOffset from, const std::stop_token& stop) {
  const bool folded = request.caseSensitivity == CaseSensitivity::Insensitive;
  auto foldText = [&](std::string text) {
    if (folded) FoldBytes(reinterpret_cast<unsigned char*>(text.data()), text.size());
    return text;
  };
  if (kind == SearchKind::PlainText) {
    std::optional<std::string> run = FaithfulRun(store, request.searchText);
    if (!run) return nullptr;
    return std::make_unique<TextScanner>(store, from, foldText(std::move(*run)),
                                         store.Mode() == ViewMode::Ascii,
                                         folded ? &FoldBytes : nullptr, stop);
  }
  if (store.Mode() != ViewMode::Hex) return nullptr;
  auto merged = std::make_unique<MergedScanner>();
  if (UsesText(kind) && !request.searchText.empty()) {
    merged->Add(std::make_unique<TextScanner>(store, from, foldText(request.searchText), false,
                                              folded ? &MapToFoldedChars : &MapToChars, stop));
  }
  if (UsesPairs(kind) && !request.hexPattern.empty()) {
    for (int alignment = 0; alignment < 3; ++alignment) {
      if (auto masks = MasksForAlignment(request.hexPattern, alignment)) {
        // With alignment 2 the first byte is free: the match starts at its separator.
        merged->Add(std::make_unique<PairScanner>(store, from, std::move(*masks), stop));
      }
    }
  }
  return merged;
}

LineNumber LineOfCandidate(const LineStore& store, FileOffset offset) {
  if (store.Mode() == ViewMode::Hex)
    return LineNumber{offset.value() / static_cast<FileSize>(kHexBytesPerLine)};
  return store.LineOfOffset(offset);
}

// The line walk without shortcuts, from line `start` to the last.
std::optional<LineNumber> WalkLines(const LineStore& store, LineNumber start, LineMatcher& matcher,
                                    const std::stop_token& stop) {
  std::optional<LineNumber> hit;
  store.VisitLines(start, LineAfter(store.Count()) - LineCount{1},
                   [&](LineNumber line, const DisplayLine& display) {
                     if (stop.stop_requested()) return false;
                     hit = matcher.Step(line, display.text, line != start);
                     return !hit;
                   });
  return hit;
}

// ---------------------------------------------------------------------------------------
// An expression over the raw bytes of Ascii and Text Only lines. Where a stretch of whole
// lines holds no byte the line builder changes (zero, tab, carriage return; in Text Only
// anything but printable ASCII) and no line longer than the line length, each display
// line is its bytes: the expression read with ^ and $ at every line end then finds the
// candidates of the whole stretch in one pass, and each is checked on its own line. Other
// stretches are walked line by line.

bool ByteShowsAsItself(ViewMode mode, unsigned char b) {
  if (mode == ViewMode::TextOnly) return b >= 32 && b <= 126;
  return b != 0 && b != '\t' && b != '\r';
}

// Whether each line of `chunk` (whole lines, the last perhaps without its line feed) is
// shown as its own bytes.
bool LinesAreTheirBytes(std::string_view chunk, ViewMode mode, std::size_t lineLength) {
  std::array<bool, 256> plain{};
  for (int b = 0; b < 256; ++b) plain[static_cast<std::size_t>(b)] = ByteShowsAsItself(mode, static_cast<unsigned char>(b));
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    const auto b = static_cast<unsigned char>(chunk[i]);
    if (b == '\n') {
      if (i - lineStart > lineLength) return false;
      lineStart = i + 1;
    } else if (!plain[b]) {
      return false;
    }
  }
  return chunk.size() - lineStart <= lineLength;
}

// Where the first line of `lines` (joined by line feeds) that the expression matches
// begins. The block pattern may match where no line does (a class that takes in a line
// feed): after a few such candidates the rest goes line by line, so that searches from
// each line start cannot cost time quadratic in the stretch.
std::optional<std::size_t> FirstMatchingLine(std::string_view lines, const Pattern& expression,
                                             const Pattern& block) {
  constexpr int kFalseCandidates = 8;
  std::size_t from = 0;
  for (int misses = 0; misses < kFalseCandidates; ++misses) {
    const std::optional<MatchSpan> candidate = block.Find(lines, from);
    if (!candidate) return std::nullopt;
    std::size_t begin = from;
    if (candidate->begin > from) {
      const std::size_t feed = lines.rfind('\n', candidate->begin - 1);
      if (feed != std::string_view::npos && feed >= from) begin = feed + 1;
    }
    const std::size_t feed = lines.find('\n', candidate->begin);
    const std::size_t end = feed == std::string_view::npos ? lines.size() : feed;
    if (expression.Matches(lines.substr(begin, end - begin))) return begin;
    if (end == lines.size()) return std::nullopt;
    from = end + 1;
  }
  for (;;) {
    const std::size_t feed = lines.find('\n', from);
    const std::size_t end = feed == std::string_view::npos ? lines.size() : feed;
    if (expression.Matches(lines.substr(from, end - from))) return from;
    if (feed == std::string_view::npos) return std::nullopt;
    from = feed + 1;
  }
}

std::optional<LineNumber> FindExpressionInBytes(const LineStore& store, LineNumber start,
                                                LineMatcher& matcher, const Pattern& expression,
                                                const Pattern& block, const std::stop_token& stop) {
  const ViewMode mode = store.Mode();
  const auto lineLength = static_cast<std::size_t>(store.Options().Normalized().lineLength);
  const LineNumber last = LineAfter(store.Count()) - LineCount{1};
  const FileOffset end = OffsetAfter(store.IndexedSize());
  FileOffset pos = store.StartOfLine(start);
  std::string buffer;
  while (pos < end) {
    if (stop.stop_requested()) return std::nullopt;
    buffer.resize(static_cast<std::size_t>(std::min<FileSize>(end - pos, static_cast<FileSize>(kScanBlock))));
    const std::size_t got = store.ReadBytes(pos, buffer.data(), buffer.size());
    std::string_view chunk(buffer.data(), got);
    const LineNumber first = store.LineOfOffset(pos);
    // The stretch ends with its last whole line; a line longer than a block, or a file
    // that shrank under the search, has the rest walked line by line.
    const std::size_t feed = chunk.rfind('\n');
    if (pos + static_cast<FileSize>(got) < end) {
      if (got < buffer.size() || feed == std::string_view::npos) return WalkLines(store, first, matcher, stop);
      chunk = chunk.substr(0, feed + 1);
    }
    const FileOffset chunkEnd = pos + static_cast<FileSize>(chunk.size());
    if (LinesAreTheirBytes(chunk, mode, lineLength)) {
      std::string_view lines = chunk;
      if (!lines.empty() && lines.back() == '\n') lines.remove_suffix(1);
      if (const auto at = FirstMatchingLine(lines, expression, block)) {
        return store.LineOfOffset(pos + static_cast<FileSize>(*at));
      }
    } else {
      std::optional<LineNumber> hit;
      const LineNumber lastOfChunk = std::min(last, store.LineOfOffset(chunkEnd - FileSize{1}));
      store.VisitLines(first, lastOfChunk, [&](LineNumber line, const DisplayLine& display) {
        if (stop.stop_requested()) return false;
        hit = matcher.Step(line, display.text, false);
        return !hit;
      });
      if (hit || stop.stop_requested()) return hit;
    }
    pos = chunkEnd;
  }
  return std::nullopt;
}

std::optional<LineNumber> FindWithScanner(const LineStore& store, const SearchRequest& request,
                                          LineNumber start, SearchKind kind, Scanner& scanner,
                                          const std::stop_token& stop) {
  const LineNumber after = LineAfter(store.Count());
  const LineNumber last = after - LineCount{1};
  LineMatcher matcher(request, kind);
  // Lines whose text is not their bytes one for one (edits that move the end of the data),
  // and the passes that read them. Other edits are in the bytes the scanners read.
  std::set<LineNumber> forced;
  for (const auto& [line, bytes] : store.EditedLines()) {
    if (!store.EditMovesDataEnd(line)) continue;
    forced.insert(line);
    forced.insert(line + LineCount{1});
  }
  // The last hex line may end in blank pairs, which no byte stands for.
  if (store.Mode() == ViewMode::Hex) forced.insert(last);

  LineNumber cursor = start;  // the first pass not yet made
  LineCount passes;
  auto pass = [&](LineNumber line) -> std::optional<LineNumber> {
    if (line < cursor || line > last) return std::nullopt;
    cursor = line + LineCount{1};
    ++passes;
    const bool join = line > start;
    if (join) matcher.Carry(store.TextAt(line - LineCount{1}).value_or(std::string()));
    return matcher.Step(line, store.TextAt(line).value_or(std::string()), join);
  };
  // When the bytes offer candidates on many lines (a short run of common letters), a
  // pass per candidate costs more than reading the lines in order: walk the rest.
  auto tooDense = [&] {
    return passes.value() >= 256 && passes.value() * 8 > (cursor - start).value();
  };
  auto walkRest = [&]() -> std::optional<LineNumber> {
    if (cursor > last) return std::nullopt;
    LineMatcher walker(request, kind);
    if (cursor > start) walker.Carry(store.TextAt(cursor - LineCount{1}).value_or(std::string()));
    std::optional<LineNumber> hit;
    store.VisitLines(cursor, last, [&](LineNumber line, const DisplayLine& display) {
      if (stop.stop_requested()) return false;
      hit = walker.Step(line, display.text, line > start);
      return !hit;
    });
    return hit;
  };
  for (;;) {
    if (tooDense()) return walkRest();
    const std::optional<FileOffset> candidate = scanner.Next();
    const LineNumber line = candidate ? LineOfCandidate(store, *candidate) : after;
    for (auto it = forced.lower_bound(cursor); it != forced.end() && *it < line; ++it) {
      if (auto hit = pass(*it)) return hit;
    }
    if (!candidate) return std::nullopt;
    if (auto hit = pass(line)) return hit;
    if (auto hit = pass(line + LineCount{1})) return hit;
  }
}

}  // namespace

SearchKind SearchKindFromNumber(long long number) {
  switch (number) {
    case 1: return SearchKind::HexPairs;
    case 2: return SearchKind::HexChars;
    case 3: return SearchKind::HexBoth;
    default: return SearchKind::PlainText;
  }
}

bool Contains(std::string_view text, std::string_view pattern, CaseSensitivity sensitivity) {
  if (pattern.empty() || pattern.size() > text.size()) return false;
  if (sensitivity == CaseSensitivity::Sensitive) return text.find(pattern) != std::string_view::npos;
  const auto first = Fold(static_cast<unsigned char>(pattern[0]));
  for (std::size_t i = 0; i + pattern.size() <= text.size(); ++i) {
    if (Fold(static_cast<unsigned char>(text[i])) != first) continue;
    std::size_t k = 1;
    while (k < pattern.size() &&
           Fold(static_cast<unsigned char>(text[i + k])) == Fold(static_cast<unsigned char>(pattern[k]))) {
      ++k;
    }
    if (k == pattern.size()) return true;
  }
  return false;
}

Pattern SearchTextPattern(const SearchRequest& request, bool utf8) {
  PatternOptions options;
  options.syntax = request.regex ? PatternSyntax::Regex : PatternSyntax::Literal;
  options.sensitivity = request.caseSensitivity;
  options.utf8 = utf8;
  return Pattern(request.searchText, options);
}

std::string SearchExpressionError(const SearchRequest& request) {
  if (!request.regex) return {};
  const Pattern pattern = SearchTextPattern(request);
  if (pattern.Valid()) return {};
  return "Invalid regular expression: " + pattern.Error();
}

namespace {

// Whether the lines searched are decoded text (UTF-8), which the typed text (the legacy
// table's bytes) is turned into before it is looked for.
bool SearchesDecodedText(const LineStore& store, const SearchRequest& request) {
  return LinesAreUtf8(store) && !request.searchText.empty();
}

}  // namespace

std::optional<LineNumber> FindInLinesOneByOne(const LineStore& store, const SearchRequest& request,
                                              LineNumber start, SearchKind kind) {
  start = std::max(start, LineNumber{0});
  if (start >= LineAfter(store.Count())) return std::nullopt;
  const bool decoded = SearchesDecodedText(store, request);
  SearchRequest searched = request;
  if (decoded) searched.searchText = Utf8OfTypedBytes(request.searchText);
  std::optional<Pattern> expression;
  if (ExpressionSearched(searched, kind)) {
    expression.emplace(SearchTextPattern(searched, decoded));
    if (!expression->Valid()) return std::nullopt;
  }
  LineMatcher matcher(searched, kind, expression ? &*expression : nullptr);
  return WalkLines(store, start, matcher, {});
}

std::optional<LineNumber> FindInLines(const LineStore& store, const SearchRequest& request,
                                      LineNumber start, SearchKind kind, const std::stop_token& stop) {
  if (SearchesDecodedText(store, request)) {
    // Typed text comes as the legacy table's bytes; decoded lines are UTF-8.
    SearchRequest decoded = request;
    decoded.searchText = Utf8OfTypedBytes(request.searchText);
    // An expression goes over the decoded lines a character at a time.
    std::optional<Pattern> expression;
    if (ExpressionSearched(decoded, kind)) {
      expression.emplace(SearchTextPattern(decoded, true));
      if (!expression->Valid()) return std::nullopt;
    }
    LineMatcher matcher(decoded, kind, expression ? &*expression : nullptr);
    return WalkLines(store, std::max(start, LineNumber{0}), matcher, stop);
  }
  // A line before the first asks for the first.
  start = std::max(start, LineNumber{0});
  if (start >= LineAfter(store.Count())) return std::nullopt;
  const bool nothingToFind = (!UsesText(kind) || request.searchText.empty()) &&
                             (!UsesPairs(kind) || request.hexPattern.empty());
  if (nothingToFind) return std::nullopt;
  // An expression names no bytes that must stand in the file: every line is read.
  if (ExpressionSearched(request, kind)) {
    const Pattern expression = SearchTextPattern(request);
    if (!expression.Valid()) return std::nullopt;
    LineMatcher matcher(request, kind, &expression);
    const bool bytesPath = kind == SearchKind::PlainText &&
                           (store.Mode() == ViewMode::Ascii || store.Mode() == ViewMode::TextOnly) &&
                           OptionsKeepBytes(store) && store.EditedLines().empty() &&
                           ReadsAsMultiLine(request.searchText);
    if (bytesPath) {
      const Pattern block("(?m)" + request.searchText, expression.Options());
      if (block.Valid()) return FindExpressionInBytes(store, start, matcher, expression, block, stop);
    }
    return WalkLines(store, start, matcher, stop);
  }
  const FileOffset from = store.StartOfLine(start);
  if (std::unique_ptr<Scanner> scanner = MakeScanner(store, request, kind, from, stop)) {
    return FindWithScanner(store, request, start, kind, *scanner, stop);
  }
  LineMatcher matcher(request, kind);
  return WalkLines(store, start, matcher, stop);
}

std::string SearchFailureMessage(SearchStart start, const std::string& fileName) {
  return (start == SearchStart::FromTop ? "Search: Text not found in file\r\n\r\n"
                                        : "Search: No more occurances found in file\r\n\r\n") +
         fileName;
}

}  // namespace lorvane
