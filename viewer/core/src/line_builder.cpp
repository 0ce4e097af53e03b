/*
 * Turns file bytes into display lines: TextLineBuilder builds one text line at a time, and the hex
 * helpers format 16-byte lines with their address. Legacy bytes go straight to FeedByte; other
 * encodings go through FeedDecoded, which holds bytes in pending_ until the decoder gives a
 * character and then hands it to PlaceChar. PlaceChar sends ASCII back to FeedByte, so both paths
 * share the rules for tabs, line feeds and marks. Each feed returns a Step: Placed; EmitBefore,
 * meaning the line is full and the input goes on the next line; or EmitAfter, meaning a line feed
 * closes the line. StartNextLine clears the line but keeps pending bytes, while Reset also drops
 * them.
 */
#include "viewer/line_builder.h"

#include "viewer/text_decode.h"

#include <algorithm>
#include <cstring>

namespace lorvane {

TextLineBuilder::TextLineBuilder(const LineBuildOptions& options) : options_(options.Normalized()) {
  // Decoded characters can take several UTF-8 bytes per cell, hence the larger reserve.
  decoding_ = options_.encoding != TextEncoding::Legacy;
  text_.reserve(static_cast<std::size_t>(options_.lineLength) * (decoding_ ? 3 : 1) + 8);
}

void TextLineBuilder::Reset() {
  StartNextLine();
  pendingCount_ = 0;
}

void TextLineBuilder::StartNextLine() {
  text_.clear();
  extraBytes_ = 0;
  lastWasCarriageReturn_ = false;
  carried_ = 1;
}

// True only when each byte fills exactly one cell. This fails in text-only or hex mode, with edit
// marks (which widen a byte to four cells), or when a tab seen is expanded.
bool TextLineBuilder::BytesAreCells(const LineBuildOptions& options, bool sawTab) {
  if (options.mode == ViewMode::TextOnly || options.mode == ViewMode::Hex) return false;
  if (!EncodingHasByteCells(options.encoding)) return false;
  if (options.showEdit) return false;
  return options.replace || !options.expandTabs || !sawTab;
}

void TextLineBuilder::PlaceTab() {
  const std::size_t len = Length();
  const auto tab = static_cast<std::size_t>(options_.tabLength);
  // A tab expands only if all its spaces fit; otherwise a literal tab is kept.
  if (options_.expandTabs && len + tab <= static_cast<std::size_t>(options_.lineLength)) {
    text_.append(tab, ' ');
  } else {
    text_.push_back('\t');
  }
  lastWasCarriageReturn_ = false;
}

void TextLineBuilder::Place(unsigned char b) {
  text_.push_back(static_cast<char>(b));
  lastWasCarriageReturn_ = false;
}

TextLineBuilder::Step TextLineBuilder::FeedDecoded(unsigned char b) {
  pending_[pendingCount_++] = b;
  std::size_t at = 0;
  Step step = Step::Placed;
  while (at < pendingCount_) {
    const DecodedChar c = DecodeChar(options_.encoding, pending_ + at, pendingCount_ - at);
    if (c.kind == DecodedChar::Kind::NeedMore) break;
    step = PlaceChar(c.code, c.kind == DecodedChar::Kind::Invalid, true);
    if (step == Step::EmitBefore) {
      // The character goes to the next line whole, and so do the bytes after it; the one
      // just fed comes again.
      carried_ = pendingCount_ - at;
      std::memmove(pending_, pending_ + at, carried_ - 1);
      pendingCount_ = carried_ - 1;
      return step;
    }
    at += c.length;
    // Bytes after a line feed stay pending for the next line.
    if (step == Step::EmitAfter) break;
  }
  std::memmove(pending_, pending_ + at, pendingCount_ - at);
  pendingCount_ -= at;
  return step;
}

void TextLineBuilder::FinishPending() {
  // A character cut off: one U+FFFD a byte in UTF-8, a unit in UTF-16 (a lone surrogate,
  // as the decoder shows one that is followed by no low one), and one for a byte left over.
  const bool units = options_.encoding == TextEncoding::Utf16Le || options_.encoding == TextEncoding::Utf16Be;
  // Steps by two bytes for UTF-16, so three leftover bytes give two replacements. limited is
  // false, so they are placed even past the line length.
  for (std::size_t k = 0; k < pendingCount_; k += units ? 2 : 1) PlaceChar(kReplacementChar, true, false);
  pendingCount_ = 0;
}

TextLineBuilder::Step TextLineBuilder::PlaceChar(char32_t code, bool invalid, bool limited) {
  // ASCII follows the rules of the legacy bytes, marks and tabs included.
  if (!invalid && code < 0x80) return FeedByte(static_cast<unsigned char>(code));
  if (code == kByteOrderMarkChar) return Step::Placed;
  const auto lineLength = static_cast<std::size_t>(options_.lineLength);
  bool shown = true;
  char32_t glyph = invalid ? kReplacementChar : code;
  if (options_.mode == ViewMode::TextOnly) {
    // Text only keeps characters that are text: no bad bytes, no C1 controls.
    shown = !invalid && code >= 0xA0;
  } else if (options_.replace && (invalid || code < 0xA0)) {
    glyph = '~';
  }
  const auto cells = shown ? static_cast<std::size_t>(CharCells(glyph)) : 0;
  // A hidden character, with zero cells, still ends a line that is already full.
  if (limited && (Length() >= lineLength || Length() + cells > lineLength)) return Step::EmitBefore;
  if (!shown) return Step::Placed;
  const std::size_t before = text_.size();
  AppendUtf8(text_, glyph);
  // Counts the bytes of the glyph beyond its cells. For example, a two-byte glyph in one cell adds
  // 1.
  extraBytes_ += text_.size() - before - cells;
  lastWasCarriageReturn_ = false;
  return Step::Placed;
}

TextLineBuilder::Step TextLineBuilder::FeedByte(unsigned char b) {
  const std::size_t lineLength = static_cast<std::size_t>(options_.lineLength);
  const bool raw = options_.mode == ViewMode::RawAscii;
  const bool lineFeed = b == 10;

  // Outside raw mode, a line feed may close a full line instead of moving to the next one.
  if (Length() >= lineLength && (!lineFeed || raw)) return Step::EmitBefore;

  if (lineFeed && !raw) {
    if (!options_.showEdit) {
      // Drops the CR just placed, so CR LF ends the line like LF.
      if (lastWasCarriageReturn_ && !text_.empty()) text_.pop_back();
    } else if (!text_.empty() && Length() + 5 <= lineLength) {
      text_ += "[LF]";
    }
    lastWasCarriageReturn_ = false;
    return Step::EmitAfter;
  }

  if (options_.mode == ViewMode::TextOnly) {
    if (b == 9) {
      PlaceTab();
    } else if (b == 13 || b == 20 || (b >= 32 && b <= 126)) {
      Place(b);
      lastWasCarriageReturn_ = b == 13;
    }
    return Step::Placed;
  }

  const bool roomForMark = Length() + 5 <= lineLength;
  // Bytes 8 to 13 index the marks from 8, so 13 gives "[CR]".
  if (options_.showEdit && roomForMark && b >= 8 && b <= 13) {
    static constexpr const char* kMarks[] = {"[BS]", "[TB]", "[LF]", "[VT]", "[FF]", "[CR]"};
    text_ += kMarks[b - 8];
    lastWasCarriageReturn_ = false;
    return Step::Placed;
  }
  if (options_.replace) {
    Place((b >= 32 && b <= 127) ? b : static_cast<unsigned char>('~'));
  } else if (b == 0) {
    Place(' ');
  } else if (b == 9 && !(options_.showEdit && roomForMark)) {
    PlaceTab();
    return Step::Placed;
  } else {
    Place(b);
  }
  // Remembered so that a following line feed can strip this CR.
  lastWasCarriageReturn_ = b == 13;
  return Step::Placed;
}

std::string HexAddress(FileOffset offset, int groups) {
  const auto value = static_cast<std::uint64_t>(offset.value());
  std::string s;
  s.reserve(static_cast<std::size_t>(groups) * 5);
  for (int g = groups - 1; g >= 0; --g) {
    // Groups above the fourth print zeros, because shifting a 64-bit value by 64 or more bits is
    // undefined.
    const auto group = static_cast<unsigned>(g < 4 ? (value >> (16 * g)) & 0xFFFF : 0);
    AppendHexByte(s, static_cast<unsigned char>(group >> 8));
    AppendHexByte(s, static_cast<unsigned char>(group));
    if (g > 0) s.push_back(':');
  }
  return s;
}

int HexAddressGroupsFor(FileOffset largest) {
  int groups = 2;
  // Two groups cover 32 bits. For example, 0x100000000 leaves rest 1, giving three groups:
  // "0001:0000:0000". A negative size counts as 0.
  auto rest = static_cast<std::uint64_t>(std::max<FileSize>(largest.value(), 0)) >> 32;
  while (rest != 0) {
    ++groups;
    rest >>= 16;
  }
  return groups;
}

void AppendHexByte(std::string& out, unsigned char b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out.push_back(kDigits[b >> 4]);
  out.push_back(kDigits[b & 15]);
}

std::string BuildHexLine(FileOffset address, const unsigned char* bytes, std::size_t count, int groups) {
  count = std::min(count, kHexBytesPerLine);
  std::string line = HexAddress(address, groups);
  line.reserve(HexLineLengthFor(groups));
  line += " \t";
  // Every pair is followed by a tab, and missing bytes show as two blanks, so a short line keeps
  // the full layout.
  for (std::size_t k = 0; k < kHexBytesPerLine; ++k) {
    if (k < count) AppendHexByte(line, bytes[k]);
    else line += "  ";
    line.push_back('\t');
  }
  line += "|\t";
  for (std::size_t k = 0; k < kHexBytesPerLine; ++k) {
    if (k >= count) line.push_back(' ');
    else line.push_back((bytes[k] >= 32 && bytes[k] <= 127) ? static_cast<char>(bytes[k]) : '.');
  }
  return line;
}

}  // namespace lorvane
