#include "viewer/line_store.h"

#include "file_handle.h"
#include "viewer/hex_edit.h"

#include <algorithm>
#include <sys/stat.h>
#include <vector>

namespace lorvane {

namespace {
constexpr std::size_t kVisitBlock = std::size_t{1} << 20;
}

LineStore::LineStore() = default;
LineStore::~LineStore() = default;

void LineStore::Clear() {
  file_.reset();
  count_ = LineCount{};
  indexedEnd_ = 0;
  hexGroups_ = hex_layout::kMinAddressGroups;
  savedLineEnd_ = LineEnd::Lf;
  maxLineExtent_ = 1;
  index_ = TextIndex{};
  kept_.reset();
  identity_ = FileIdentity{};
  fileSize_ = 0;
  edits_.clear();
  readMismatch_.store(false, std::memory_order_relaxed);
}

LineStore::FileIdentity LineStore::FileIdentity::Of(const struct ::stat& st) {
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                      static_cast<std::int64_t>(st.st_size),
                      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::optional<LineStore::KeptIndex> LineStore::TakeKeptIndex(const FileIdentity& identity,
                                                            const LineBuildOptions& options) {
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
  if (contents.options.mode == ViewMode::Hex) {
    if (options_.mode != ViewMode::Hex && file_ && indexedEnd_ == fileSize_ && identity_.Known() &&
        identity_ == contents.identity) {
      kept = KeptIndex{std::move(index_), options_, count_, maxLineExtent_};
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
  hexGroups_ = HexAddressGroupsFor(OffsetAfter(contents.fileSize) - 1);
  count_ = contents.count;
  indexedEnd_ = contents.indexedEnd;
  maxLineExtent_ = contents.maxLineExtent;
  index_ = std::move(contents.index);
  kept_ = std::move(kept);
}

bool LineStore::ChangedSinceIndexed() const {
  if (!file_) return false;
  if (readMismatch_.load(std::memory_order_relaxed)) return true;
  if (file_->InMemory() || !identity_.Known()) return false;
  struct stat now {};
  if (::fstat(file_->Descriptor(), &now) != 0) return true;
  if (now.st_size < indexedEnd_) return true;
  // Growth alone leaves the indexed part as it was; a write over it at the same size is
  // seen by its time.
  return now.st_size == identity_.size && FileIdentity::Of(now).modifiedNs != identity_.modifiedNs;
}

std::size_t LineStore::HexLineLength() const { return HexLineLengthFor(hexGroups_); }

std::size_t LineStore::IndexMemoryBytes() const {
  auto of = [](const TextIndex& index) {
    std::size_t bytes = index.pieces.capacity() * sizeof(LineIndex);
    for (const LineIndex& piece : index.pieces) bytes += piece.MemoryBytes();
    return bytes;
  };
  return of(index_) + (kept_ ? of(kept_->index) : 0);
}

FileOffset LineStore::StartOfLine(LineNumber n) const {
  if (n < LineNumber{0} || n >= LineAfter(count_)) return FileOffset{};
  if (options_.mode == ViewMode::Hex)
    return FileOffset{n.value() * static_cast<FileSize>(kHexBytesPerLine)};
  return StartAt(n);
}

FileOffset LineStore::StartAt(LineNumber index) const {
  if (index_.stride > 0) return FileOffset{index.value() * index_.stride};
  // At most a few dozen pieces: a short search, whatever the size of the file.
  const auto it = std::upper_bound(index_.pieceFirst.begin(), index_.pieceFirst.end(), index);
  const auto piece = static_cast<std::size_t>(it - index_.pieceFirst.begin() - 1);
  return index_.pieces[piece].At(
      static_cast<std::size_t>((index - index_.pieceFirst[piece]).value()));
}

void LineStore::LineBounds(LineNumber first, std::size_t count, FileOffset* out) const {
  if (options_.mode == ViewMode::Hex || index_.stride > 0) {
    for (std::size_t k = 0; k < count; ++k)
      out[k] = StartOfLine(first + LineCount{static_cast<std::int64_t>(k)});
  } else {
    std::size_t done = 0;
    while (done < count) {
      const LineNumber index = first + LineCount{static_cast<std::int64_t>(done)};
      const auto it = std::upper_bound(index_.pieceFirst.begin(), index_.pieceFirst.end(), index);
      const auto piece = static_cast<std::size_t>(it - index_.pieceFirst.begin() - 1);
      const LineIndex& lines = index_.pieces[piece];
      const auto at = static_cast<std::size_t>((index - index_.pieceFirst[piece]).value());
      const std::size_t take = std::min(count - done, lines.Size() - at);
      lines.Starts(at, take, out + done);
      done += take;
    }
  }
  out[count] = EndOfLine(first + LineCount{static_cast<std::int64_t>(count)} - LineCount{1});
}

FileOffset LineStore::EndOfLine(LineNumber n) const {
  const LineNumber next = n + LineCount{1};
  if (options_.mode == ViewMode::Hex) {
    return std::min(FileOffset{next.value() * static_cast<FileSize>(kHexBytesPerLine)},
                    OffsetAfter(indexedEnd_));
  }
  return next < LineAfter(count_) ? StartAt(next) : std::min(index_.end, OffsetAfter(indexedEnd_));
}

LineNumber LineStore::LineOfOffset(FileOffset offset) const {
  const LineNumber last = LineAfter(count_) - LineCount{1};
  if (count_ == LineCount{0}) return LineNumber{0};
  if (offset < FileOffset{0}) return LineNumber{0};
  if (options_.mode == ViewMode::Hex) {
    return std::min(LineNumber{offset.value() / static_cast<FileSize>(kHexBytesPerLine)}, last);
  }
  if (index_.stride > 0) return std::min(LineNumber{offset.value() / index_.stride}, last);
  // The last line that starts at or before the offset.
  LineNumber line{0};
  for (std::size_t k = 0; k < index_.pieces.size(); ++k) {
    const LineIndex& piece = index_.pieces[k];
    if (piece.Empty()) continue;
    if (piece.At(0) > offset) break;
    line = index_.pieceFirst[k] +
           LineCount{static_cast<std::int64_t>(piece.CountAtOrBefore(offset))} - LineCount{1};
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
    if (step != TextLineBuilder::Step::EmitAfter || i + 1 != count) NoteMismatch();
    break;
  }
  return builder.Text();
}

std::optional<DisplayLine> LineStore::LineAt(LineNumber n) const {
  if (n < LineNumber{0} || n >= LineAfter(count_) || !file_) return std::nullopt;
  DisplayLine line;
  const FileOffset start = StartOfLine(n);
  if (options_.mode == ViewMode::Hex) {
    line.offset = start;
    if (auto edit = edits_.find(n); edit != edits_.end()) {
      line.text = BuildHexLine(start, edit->second.bytes.data(), edit->second.count, hexGroups_);
      return line;
    }
    unsigned char bytes[kHexBytesPerLine];
    const auto want = static_cast<std::size_t>(EndOfLine(n) - start);
    const ssize_t got = file_->ReadAt(bytes, want, start);
    if (got < static_cast<ssize_t>(want)) NoteMismatch();
    line.text = BuildHexLine(start, bytes, got > 0 ? static_cast<std::size_t>(got) : 0, hexGroups_);
    return line;
  }
  line.offset = start;
  if (auto known = index_.longLines.find(n); known != index_.longLines.end()) {
    line.text = known->second;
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
  last = std::min(last, LineAfter(count_) - LineCount{1});
  if (first > last || !file_) return;
  std::vector<unsigned char> buffer;
  FileOffset bufferStart{0};
  std::size_t bufferLength = 0;
  DisplayLine line;
  // Line bounds come from the index a run at a time, which costs far less than one
  // lookup per line.
  constexpr std::size_t kBoundsRun = 4096;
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
    const FileOffset end = std::max(bounds[at + 1], start);
    line.offset = start;
    const auto edit = options_.mode == ViewMode::Hex ? edits_.find(n) : edits_.end();
    const auto known = options_.mode == ViewMode::Hex ? index_.longLines.end() : index_.longLines.find(n);
    if (edit != edits_.end()) {
      line.text = BuildHexLine(start, edit->second.bytes.data(), edit->second.count, hexGroups_);
    } else if (known != index_.longLines.end()) {
      line.text = known->second;
    } else {
      if (start < bufferStart || end > bufferStart + static_cast<FileSize>(bufferLength)) {
        // Refill from this line on, with room for at least the whole line.
        const FileSize want = std::max<FileSize>(static_cast<FileSize>(kVisitBlock), end - start);
        const FileSize available = std::min(want, OffsetAfter(indexedEnd_) - start);
        buffer.resize(static_cast<std::size_t>(std::max<FileSize>(available, 0)));
        const ssize_t got = file_->ReadAt(buffer.data(), buffer.size(), start);
        if (got < static_cast<ssize_t>(buffer.size())) NoteMismatch();
        bufferStart = start;
        bufferLength = got > 0 ? static_cast<std::size_t>(got) : 0;
      }
      const auto from = static_cast<std::size_t>(start - bufferStart);
      const std::size_t have = from < bufferLength ? bufferLength - from : 0;
      const std::size_t count = std::min<std::size_t>(have, static_cast<std::size_t>(end - start));
      if (options_.mode == ViewMode::Hex) {
        line.text = BuildHexLine(start, buffer.data() + from, count, hexGroups_);
      } else {
        line.text = BuildTextLine(buffer.data() + from, count);
      }
    }
    if (!visit(n, line)) return;
  }
}

std::size_t LineStore::ReadBytes(FileOffset offset, void* buffer, std::size_t count) const {
  if (!file_ || offset < FileOffset{0} || offset >= OffsetAfter(indexedEnd_)) return 0;
  count = static_cast<std::size_t>(
      std::min<FileSize>(static_cast<FileSize>(count), OffsetAfter(indexedEnd_) - offset));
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
  if (n < LineNumber{0} || n >= LineAfter(count_) || options_.mode != ViewMode::Hex) return;
  edits_[n] = bytes;
}

bool LineStore::SetEditedLine(LineNumber n, std::string_view text) {
  const std::optional<HexLineBytes> bytes = HexLineBytesOf(text);
  if (!bytes) return false;
  SetEditedBytes(n, *bytes);
  return true;
}

std::size_t LineStore::LoadedBytesOfLine(LineNumber n) const {
  if (n < LineNumber{0} || n >= LineAfter(count_) || options_.mode != ViewMode::Hex) return 0;
  return static_cast<std::size_t>(EndOfLine(n) - StartOfLine(n));
}

bool LineStore::EditMovesDataEnd(LineNumber n) const {
  const auto edit = edits_.find(n);
  return edit != edits_.end() && edit->second.count != LoadedBytesOfLine(n);
}

bool LineStore::AnyEditMovesDataEnd() const {
  return std::any_of(edits_.begin(), edits_.end(),
                     [this](const auto& edit) { return edit.second.count != LoadedBytesOfLine(edit.first); });
}

}  // namespace lorvane
