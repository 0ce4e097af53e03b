/*
 * Holds what a view of one open file needs to find and show its lines: the file handle, its
 * identity and size, and a text index of pieces that each cover a run of lines with their packed
 * starts, where they end and the built text of some long lines. Pieces go into a list of doubling
 * blocks whose slots never move, and Publish, JoinLastPiece and TakeGrowth store the extent,
 * indexed end and line count with release ordering, the count last. Lookups go from a line number
 * to its piece by binary search, then to that piece's LineIndex; Hex mode and a fixed stride
 * compute offsets instead. Hex mode also keeps per-line byte edits laid over what is read, and a
 * complete text index of the same file is set aside while Hex is shown and can be taken back.
 */
#include "viewer/line_store.h"

#include "file_handle.h"
#include "viewer/hex_edit.h"

#include <algorithm>
#include <new>
#include <sys/stat.h>
#include <vector>

namespace lorvane {

namespace {
// Bytes VisitLines reads into its buffer at a time, unless one line needs more.
constexpr std::size_t kVisitBlock = std::size_t{1} << 20;
// Lines whose bytes span less than this never keep their text.
constexpr FileSize kLongSpan = 64 * 1024;
}

// Swaps rather than copies: blocks and published counts trade places, so the moved-from list ends
// up holding, and later freeing, what this one had.
LineStore::PieceList& LineStore::PieceList::operator=(PieceList&& other) noexcept {
  blocks_.swap(other.blocks_);
  const std::size_t mine = published_.load(std::memory_order_relaxed);
  published_.store(other.published_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  other.published_.store(mine, std::memory_order_relaxed);
  return *this;
}

// Hands out the slot just past the published ones without publishing it. Block b holds 2^b slots
// and is allocated only on first use, so slots already handed out never move; past the last block
// there is no room and bad_alloc is thrown.
LineStore::IndexPiece& LineStore::PieceList::Next() {
  const std::size_t next = published_.load(std::memory_order_relaxed);
  const std::size_t block = BlockOf(next);
  if (block >= kBlocks) throw std::bad_alloc();
  if (!blocks_[block]) blocks_[block] = std::make_unique<IndexPiece[]>(std::size_t{1} << block);
  return Slot(next);
}

std::size_t LineStore::PieceList::PieceOf(LineNumber n, std::size_t published) const {
  // The last piece whose first line is at or before n: a binary search over a few hundred
  // pieces at most.
  std::size_t low = 0;
  // low always names a piece whose first line is at or before n, or piece 0, and high is one past
  // the range; with one piece or none, 0 comes back at once, and a line before every piece also
  // gets 0.
  std::size_t high = published;
  while (high - low > 1) {
    const std::size_t mid = low + (high - low) / 2;
    if (Slot(mid).first <= n) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return low;
}

// Counts every allocated slot array in full, used or not, plus the starts of the published pieces.
std::size_t LineStore::PieceList::MemoryBytes() const {
  std::size_t bytes = 0;
  for (std::size_t block = 0; block < kBlocks; ++block) {
    if (blocks_[block]) bytes += (std::size_t{1} << block) * sizeof(IndexPiece);
  }
  const std::size_t published = Size();
  for (std::size_t k = 0; k < published; ++k) bytes += Slot(k).starts.MemoryBytes();
  return bytes;
}

LineStore::LineStore() = default;
LineStore::~LineStore() = default;

// Leaves no kept index and no edits; Take moves out what it keeps before calling this.
void LineStore::Clear() {
  file_.reset();
  count_.store(LineCount{0}, std::memory_order_release);
  indexedEnd_.store(0, std::memory_order_release);
  hexGroups_ = hex_layout::kMinAddressGroups;
  savedLineEnd_ = LineEnd::Lf;
  maxLineExtent_.store(1, std::memory_order_release);
  index_ = TextIndex{};
  kept_.reset();
  identity_ = FileIdentity{};
  fileSize_ = 0;
  edits_.clear();
  readMismatch_.store(false, std::memory_order_relaxed);
}

LineStore::FileIdentity LineStore::FileIdentity::Of(const struct ::stat& st) {
  // The time is folded into nanoseconds: 2 seconds and 5 nanoseconds give 2000000005.
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                      static_cast<std::int64_t>(st.st_size),
                      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::optional<LineStore::KeptIndex> LineStore::TakeKeptIndex(const FileIdentity& identity,
                                                            const LineBuildOptions& options) {
  // Only a text view of the same known file with equal options gets the index back, and kept_ is
  // emptied, so it is handed out once.
  if (options.mode == ViewMode::Hex || !kept_ || !identity.Known() || !(identity_ == identity) ||
      !(kept_->options == options)) {
    return std::nullopt;
  }
  std::optional<KeptIndex> kept = std::move(kept_);
  kept_.reset();
  return kept;
}

void LineStore::Take(Contents contents) {
  // A text index of this very file stays aside while it is shown in Hex.
  std::optional<KeptIndex> kept;
  // Must run before Clear, which drops both index_ and kept_. The shown text index moves aside
  // only when it covers the whole file; otherwise an earlier kept index of the same file is
  // carried over.
  if (contents.options.mode == ViewMode::Hex) {
    if (options_.mode != ViewMode::Hex && file_ && IndexedSize() == fileSize_ && identity_.Known() &&
        identity_ == contents.identity) {
      kept = KeptIndex{std::move(index_), options_, Count(), MaxLineExtent()};
    } else if (kept_ && identity_ == contents.identity) {
      kept = std::move(kept_);
    }
  }
  Clear();
  file_ = std::move(contents.file);
  options_ = contents.options;
  identity_ = contents.identity;
  fileSize_ = contents.fileSize;
  savedLineEnd_ = contents.savedLineEnd;
  // Address groups are sized for the offset of the file's last byte.
  hexGroups_ = HexAddressGroupsFor(OffsetAfter(contents.fileSize) - 1);
  index_ = std::move(contents.index);
  kept_ = std::move(kept);
  maxLineExtent_.store(contents.maxLineExtent, std::memory_order_release);
  indexedEnd_.store(contents.indexedEnd, std::memory_order_release);
  // The count goes out last, so a reader that acquires it finds the extent and end that go with
  // it.
  count_.store(contents.count, std::memory_order_release);
}

// The piece's first line follows on from the previous piece, and its line count is taken from its
// starts; the slot is filled before pieces.Publish() is called, and the count is stored last.
void LineStore::Publish(IndexPiece piece, int extent) {
  IndexPiece& slot = index_.pieces.Next();
  const std::size_t published = index_.pieces.Size();
  if (published == 0) {
    piece.first = LineNumber{0};
  } else {
    const IndexPiece& before = index_.pieces[published - 1];
    piece.first = before.first + LineCount{static_cast<std::int64_t>(before.lines)};
  }
  piece.lines = piece.starts.Size();
  slot = std::move(piece);
  index_.pieces.Publish();
  maxLineExtent_.store(std::max(extent, MaxLineExtent()), std::memory_order_release);
  indexedEnd_.store(slot.end.value(), std::memory_order_release);
  count_.store(LineCount{(slot.first + LineCount{static_cast<std::int64_t>(slot.lines)}).value()},
               std::memory_order_release);
}

FileOffset LineStore::ResumeOffset() const {
  // Without pieces, indexing resumes after the indexed bytes; otherwise where the last piece says,
  // or at 0 if none is published yet.
  if (!HasPieces()) return OffsetAfter(IndexedSize());
  const std::size_t published = index_.pieces.Size();
  return published == 0 ? FileOffset{0} : index_.pieces[published - 1].resume;
}

LineCount LineStore::TakeGrowth(Growth growth) {
  // No file, or no growth past the indexed size, changes nothing and returns the current count.
  if (!file_ || growth.newSize <= IndexedSize()) return Count();
  identity_ = growth.identity;
  fileSize_ = growth.newSize;
  hexGroups_ = HexAddressGroupsFor(OffsetAfter(growth.newSize) - 1);
  if (options_.mode == ViewMode::Hex || index_.stride > 0) {
    // Lines of one fixed length: the last one fills up, more follow.
    const FileSize lineBytes = options_.mode == ViewMode::Hex ? FileSize{kHexBytesPerLine} : index_.stride;
    if (options_.mode != ViewMode::Hex) index_.end = OffsetAfter(growth.newSize);
    indexedEnd_.store(growth.newSize, std::memory_order_release);
    // Rounded up: a stride of 10 and a size of 25 give 3 lines, the last one short.
    count_.store(LineCount{(growth.newSize + lineBytes - 1) / lineBytes}, std::memory_order_release);
    return Count();
  }
  if (index_.pieces.Size() > 0) {
    // A last line the file ended inside is indexed again, with what was appended to it.
    IndexPiece& last = index_.pieces.Last();
    // resume before lineEnd means the file ended inside the last line; that line is dropped, with
    // any kept text, and its end pulled back to resume so the new bytes index it again.
    if (last.resume < last.lineEnd && last.lines > 0) {
      --last.lines;
      last.longLines.erase(last.lines);
      last.lineEnd = last.resume;
      count_.store(LineCount{(last.first + LineCount{static_cast<std::int64_t>(last.lines)}).value()},
                   std::memory_order_release);
    }
  }
  for (IndexPiece& piece : growth.pieces) {
    // Each new piece is merged into the last one when small enough, or else appended as its own
    // piece.
    if (!JoinLastPiece(piece, growth.extent)) Publish(std::move(piece), growth.extent);
  }
  return Count();
}

bool LineStore::JoinLastPiece(IndexPiece& piece, int extent) {
  // A log that grows a few lines at a time would otherwise get a piece for every look, each
  // costing far more than its lines: small growth goes on in the last piece instead, up to
  // the size of a piece the index is built of.
  constexpr std::size_t kSmallGrowthLines = std::size_t{1} << 16;
  constexpr std::size_t kJoinedLines = std::size_t{1} << 20;
  if (index_.pieces.Size() == 0) return false;
  IndexPiece& last = index_.pieces.Last();
  const std::size_t added = piece.starts.Size();
  // More than 2^16 new lines, or more than 2^20 in the joined piece, get a piece of their own.
  if (added > kSmallGrowthLines || last.lines + added > kJoinedLines) return false;
  std::vector<FileOffset> starts(added);
  if (added > 0) piece.starts.Starts(0, added, starts.data());
  // Truncating to last.lines drops any start past it, such as that of a line TakeGrowth took off,
  // and makes the last, possibly partial, block pending so the new starts continue it.
  last.starts.Truncate(last.lines);
  for (const FileOffset start : starts) last.starts.Append(start);
  last.starts.Finish();
  // Long-line keys are positions inside a piece, so they shift by the lines already there;
  // last.lines must not grow before this.
  for (auto& [at, text] : piece.longLines) last.longLines.emplace(last.lines + at, std::move(text));
  last.lines += added;
  last.end = piece.end;
  last.lineEnd = piece.lineEnd;
  last.resume = piece.resume;
  maxLineExtent_.store(std::max(extent, MaxLineExtent()), std::memory_order_release);
  indexedEnd_.store(last.end.value(), std::memory_order_release);
  count_.store(LineCount{(last.first + LineCount{static_cast<std::int64_t>(last.lines)}).value()},
               std::memory_order_release);
  return true;
}

bool LineStore::ChangedSinceIndexed() const {
  if (!file_) return false;
  // A short read seen earlier counts as a change; a file held in memory or of unknown identity is
  // not checked further, and a failed fstat counts as a change.
  if (readMismatch_.load(std::memory_order_relaxed)) return true;
  if (file_->InMemory() || !identity_.Known()) return false;
  struct stat now {};
  if (::fstat(file_->Descriptor(), &now) != 0) return true;
  // Shrinking below the indexed bytes is a change.
  if (now.st_size < IndexedSize()) return true;
  // Growth alone leaves the indexed part as it was; a write over it at the same size is
  // seen by its time.
  return now.st_size == identity_.size && FileIdentity::Of(now).modifiedNs != identity_.modifiedNs;
}

std::size_t LineStore::HexLineLength() const { return HexLineLengthFor(hexGroups_); }

std::size_t LineStore::IndexMemoryBytes() const {
  auto of = [](const TextIndex& index) { return index.pieces.MemoryBytes(); };
  return of(index_) + (kept_ ? of(kept_->index) : 0);
}

FileOffset LineStore::StartOfLine(LineNumber n) const {
  // A line out of range gives a default offset rather than an error.
  if (n < LineNumber{0} || n >= LineAfter(Count())) return FileOffset{};
  if (options_.mode == ViewMode::Hex) return FileOffset{n.value() * static_cast<FileSize>(kHexBytesPerLine)};
  return StartAt(n);
}

FileOffset LineStore::StartAt(LineNumber index) const {
  if (index_.stride > 0) return FileOffset{index.value() * index_.stride};
  const std::size_t published = index_.pieces.Size();
  const IndexPiece& piece = index_.pieces[index_.pieces.PieceOf(index, published)];
  return piece.starts.At(static_cast<std::size_t>((index - piece.first).value()));
}

const std::string* LineStore::LongLineText(LineNumber n) const {
  if (!HasPieces() || n < LineNumber{0} || n >= LineAfter(Count())) return nullptr;
  const std::size_t published = index_.pieces.Size();
  const IndexPiece& piece = index_.pieces[index_.pieces.PieceOf(n, published)];
  if (piece.longLines.empty()) return nullptr;
  const auto known = piece.longLines.find(static_cast<std::size_t>((n - piece.first).value()));
  return known == piece.longLines.end() ? nullptr : &known->second;
}

// out needs count + 1 entries: count starts, then the end of the last line. A run may cross
// pieces, and each pass takes what is left of one piece.
void LineStore::LineBounds(LineNumber first, std::size_t count, FileOffset* out) const {
  if (options_.mode == ViewMode::Hex || index_.stride > 0) {
    for (std::size_t k = 0; k < count; ++k)
      out[k] = StartOfLine(first + LineCount{static_cast<std::int64_t>(k)});
  } else {
    const std::size_t published = index_.pieces.Size();
    std::size_t done = 0;
    while (done < count) {
      const LineNumber index = first + LineCount{static_cast<std::int64_t>(done)};
      const IndexPiece& piece = index_.pieces[index_.pieces.PieceOf(index, published)];
      const auto at = static_cast<std::size_t>((index - piece.first).value());
      const std::size_t take = std::min(count - done, piece.lines - at);
      piece.starts.Starts(at, take, out + done);
      done += take;
    }
  }
  out[count] = EndOfLine(first + LineCount{static_cast<std::int64_t>(count)} - LineCount{1});
}

FileOffset LineStore::EndOfLine(LineNumber n) const {
  const LineNumber next = n + LineCount{1};
  if (options_.mode == ViewMode::Hex) {
    // The last hex line ends at the indexed end, so it may be short.
    return std::min(FileOffset{next.value() * static_cast<FileSize>(kHexBytesPerLine)}, OffsetAfter(IndexedSize()));
  }
  if (index_.stride > 0) {
    return next < LineAfter(Count()) ? StartAt(next) : std::min(index_.end, OffsetAfter(IndexedSize()));
  }
  // The next line of the same piece, or where the piece's last line ends: the pieces seen
  // by one reader always agree with each other, however far the index has grown since.
  const std::size_t published = index_.pieces.Size();
  const IndexPiece& piece = index_.pieces[index_.pieces.PieceOf(n, published)];
  const auto at = static_cast<std::size_t>((n - piece.first).value());
  return at + 1 < piece.lines ? piece.starts.At(at + 1) : piece.lineEnd;
}

LineNumber LineStore::LineOfOffset(FileOffset offset) const {
  const LineCount count = Count();
  const LineNumber last = LineAfter(count) - LineCount{1};
  if (count == LineCount{0}) return LineNumber{0};
  if (offset < FileOffset{0}) return LineNumber{0};
  if (options_.mode == ViewMode::Hex) {
    return std::min(LineNumber{offset.value() / static_cast<FileSize>(kHexBytesPerLine)}, last);
  }
  if (index_.stride > 0) return std::min(LineNumber{offset.value() / index_.stride}, last);
  // The last line that starts at or before the offset.
  LineNumber line{0};
  const std::size_t published = index_.pieces.Size();
  for (std::size_t k = 0; k < published; ++k) {
    const IndexPiece& piece = index_.pieces[k];
    // Empty pieces have no start to compare and are skipped.
    if (piece.lines == 0) continue;
    if (piece.starts.At(0) > offset) break;
    const std::size_t before = std::min(piece.lines, piece.starts.CountAtOrBefore(offset));
    line = piece.first + LineCount{static_cast<std::int64_t>(before)} - LineCount{1};
  }
  return std::clamp(line, LineNumber{0}, last);
}

std::string LineStore::BuildTextLine(const unsigned char* bytes, std::size_t count) const {
  TextLineBuilder builder(options_);
  for (std::size_t i = 0; i < count; ++i) {
    // A line ends where its index says; a builder that wants to end it earlier means the
    // file changed since it was indexed, and the line shows what is there up to that point.
    const TextLineBuilder::Step step = builder.Feed(bytes[i]);
    if (step == TextLineBuilder::Step::Placed) continue;
    // Only EmitAfter on the very last byte is the end the index expects.
    if (step != TextLineBuilder::Step::EmitAfter || i + 1 != count) NoteMismatch();
    break;
  }
  // Only the last line of a file that ends inside a character has bytes left over.
  builder.FinishPending();
  return builder.Text();
}

std::optional<DisplayLine> LineStore::LineAt(LineNumber n) const {
  if (n < LineNumber{0} || n >= LineAfter(Count()) || !file_) return std::nullopt;
  DisplayLine line;
  const FileOffset start = StartOfLine(n);
  if (options_.mode == ViewMode::Hex) {
    line.offset = start;
    // An edited hex line shows its edited bytes without reading the file.
    if (auto edit = edits_.find(n); edit != edits_.end()) {
      line.text = BuildHexLine(start, edit->second.bytes.data(), edit->second.count, hexGroups_);
      return line;
    }
    unsigned char bytes[kHexBytesPerLine];
    // EndOfLine keeps want within one hex line, the size of bytes.
    const auto want = static_cast<std::size_t>(EndOfLine(n) - start);
    const ssize_t got = file_->ReadAt(bytes, want, start);
    if (got < static_cast<ssize_t>(want)) NoteMismatch();
    // A short read is noted and whatever came back is shown, nothing when the read failed.
    line.text = BuildHexLine(start, bytes, got > 0 ? static_cast<std::size_t>(got) : 0, hexGroups_);
    return line;
  }
  line.offset = start;
  // A long line's built text is kept, so it is not read and built again.
  if (const std::string* known = LongLineText(n)) {
    line.text = *known;
    return line;
  }
  std::vector<unsigned char> bytes(static_cast<std::size_t>(EndOfLine(n) - start));
  const ssize_t got = file_->ReadAt(bytes.data(), bytes.size(), start);
  if (got < static_cast<ssize_t>(bytes.size())) NoteMismatch();
  line.text = BuildTextLine(bytes.data(), got > 0 ? static_cast<std::size_t>(got) : 0);
  return line;
}

std::optional<std::string> LineStore::TextAt(LineNumber n) const {
  auto line = LineAt(n);
  if (!line) return std::nullopt;
  return std::move(line->text);
}

void LineStore::VisitLines(LineNumber first, LineNumber last, const LineVisitor& visit) const {
  first = std::max(first, LineNumber{0});
  last = std::min(last, LineAfter(Count()) - LineCount{1});
  if (first > last || !file_) return;
  std::vector<unsigned char> buffer;
  FileOffset bufferStart{0};
  std::size_t bufferLength = 0;
  DisplayLine line;
  // Line bounds come from the index a run at a time, which costs far less than one
  // lookup per line.
  constexpr std::size_t kBoundsRun = 4096;
  // One more entry than lines, for the end LineBounds writes after the last line.
  std::vector<FileOffset> bounds(kBoundsRun + 1);
  LineNumber boundsFirst{0};
  std::size_t boundsCount = 0;
  for (LineNumber n = first; n <= last; ++n) {
    if (n >= boundsFirst + LineCount{static_cast<std::int64_t>(boundsCount)}) {
      boundsFirst = n;
      boundsCount =
          static_cast<std::size_t>(std::min<std::int64_t>(kBoundsRun, (last - n).value() + 1));
      LineBounds(n, boundsCount, bounds.data());
    }
    const auto at = static_cast<std::size_t>((n - boundsFirst).value());
    const FileOffset start = bounds[at];
    // An end before the start is taken as an empty line.
    const FileOffset end = std::max(bounds[at + 1], start);
    line.offset = start;
    const auto edit = options_.mode == ViewMode::Hex ? edits_.find(n) : edits_.end();
    // The long-line lookup is skipped in Hex and for spans at or under kLongSpan.
    const std::string* known = options_.mode == ViewMode::Hex || end - start <= kLongSpan ? nullptr : LongLineText(n);
    if (edit != edits_.end()) {
      line.text = BuildHexLine(start, edit->second.bytes.data(), edit->second.count, hexGroups_);
    } else if (known != nullptr) {
      line.text = *known;
    } else {
      // The buffer is reused while the whole line lies inside it.
      if (start < bufferStart || end > bufferStart + static_cast<FileSize>(bufferLength)) {
        // Refill from this line on, with room for at least the whole line.
        const FileSize want = std::max<FileSize>(static_cast<FileSize>(kVisitBlock), end - start);
        // Capped at the indexed end, and at zero when start lies past it.
        const FileSize available = std::min(want, OffsetAfter(IndexedSize()) - start);
        buffer.resize(static_cast<std::size_t>(std::max<FileSize>(available, 0)));
        const ssize_t got = file_->ReadAt(buffer.data(), buffer.size(), start);
        if (got < static_cast<ssize_t>(buffer.size())) NoteMismatch();
        bufferStart = start;
        bufferLength = got > 0 ? static_cast<std::size_t>(got) : 0;
      }
      const auto from = static_cast<std::size_t>(start - bufferStart);
      // A line past the bytes actually read gets what is there, possibly nothing.
      const std::size_t have = from < bufferLength ? bufferLength - from : 0;
      const std::size_t count = std::min<std::size_t>(have, static_cast<std::size_t>(end - start));
      if (options_.mode == ViewMode::Hex) {
        line.text = BuildHexLine(start, buffer.data() + from, count, hexGroups_);
      } else {
        line.text = BuildTextLine(buffer.data() + from, count);
      }
    }
    // A false return from the visitor ends the walk.
    if (!visit(n, line)) return;
  }
}

std::size_t LineStore::ReadBytes(FileOffset offset, void* buffer, std::size_t count) const {
  const FileOffset indexedEnd = OffsetAfter(IndexedSize());
  // An offset at or past the indexed end reads nothing; otherwise count is cut at that end and
  // edits are laid over what was read.
  if (!file_ || offset < FileOffset{0} || offset >= indexedEnd) return 0;
  count = static_cast<std::size_t>(std::min<FileSize>(static_cast<FileSize>(count), indexedEnd - offset));
  const ssize_t got = file_->ReadAt(buffer, count, offset);
  if (got < static_cast<ssize_t>(count)) NoteMismatch();
  const std::size_t read = got > 0 ? static_cast<std::size_t>(got) : 0;
  LayEditsOver(offset, static_cast<unsigned char*>(buffer), read);
  return read;
}

void LineStore::LayEditsOver(FileOffset offset, unsigned char* bytes, std::size_t count) const {
  if (edits_.empty() || count == 0) return;
  const auto lineBytes = static_cast<FileSize>(hex_layout::kBytesPerLine);
  const FileOffset end = offset + static_cast<FileSize>(count);
  // Starts at the line holding offset and stops at the first edited line beginning past the range;
  // each edit covers its count bytes from its line's start, clipped to the range, so reading from
  // inside an edited line copies only its bytes from that point on.
  for (auto edit = edits_.lower_bound(LineNumber{offset.value() / lineBytes}); edit != edits_.end();
       ++edit) {
    const FileOffset start{edit->first.value() * lineBytes};
    if (start >= end) break;
    // Blank pairs stand for no byte; the file's bytes stay under them.
    const FileOffset from = std::max(start, offset);
    const FileOffset to = std::min(start + static_cast<FileSize>(edit->second.count), end);
    for (FileOffset at = from; at < to; at += 1) {
      bytes[at - offset] = edit->second.bytes[static_cast<std::size_t>(at - start)];
    }
  }
}

void LineStore::SetEditedBytes(LineNumber n, const HexLineBytes& bytes) {
  // Edits outside the lines or outside Hex are ignored; a second edit of a line replaces the
  // first.
  if (n < LineNumber{0} || n >= LineAfter(Count()) || options_.mode != ViewMode::Hex) return;
  edits_[n] = bytes;
}

bool LineStore::SetEditedLine(LineNumber n, std::string_view text) {
  // Nothing is stored and false comes back when HexLineBytesOf gives no bytes.
  const std::optional<HexLineBytes> bytes = HexLineBytesOf(text);
  if (!bytes) return false;
  SetEditedBytes(n, *bytes);
  return true;
}

// How many bytes the file itself gives a hex line; 0 outside Hex or outside the lines.
std::size_t LineStore::LoadedBytesOfLine(LineNumber n) const {
  if (n < LineNumber{0} || n >= LineAfter(Count()) || options_.mode != ViewMode::Hex) return 0;
  return static_cast<std::size_t>(EndOfLine(n) - StartOfLine(n));
}

bool LineStore::EditMovesDataEnd(LineNumber n) const {
  const auto edit = edits_.find(n);
  // True when a line's edit holds a different number of bytes than the file gives that line.
  return edit != edits_.end() && edit->second.count != LoadedBytesOfLine(n);
}

bool LineStore::AnyEditMovesDataEnd() const {
  // The same check over every edit.
  return std::any_of(edits_.begin(), edits_.end(),
                     [this](const auto& edit) { return edit.second.count != LoadedBytesOfLine(edit.first); });
}

}  // namespace lorvane
