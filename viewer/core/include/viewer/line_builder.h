#pragma once

#include "base/line_options.h"
#include "base/types.h"
#include "viewer/hex_layout.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace lorvane {

// Builds the display text of text-mode lines one byte at a time. The same machine both
// indexes a file (where each line starts) and rebuilds a single line on demand, so the
// two can never disagree. In the legacy encoding each byte is a cell of the text; in the
// others the text is UTF-8, each character one cell (two when wide), and a line never
// breaks inside a character: the builder holds the bytes of a character until it is whole.
class TextLineBuilder {
 public:
  explicit TextLineBuilder(const LineBuildOptions& options);

  enum class Step {
    Placed,        // the byte went into the current line (or was dropped)
    EmitBefore,    // the line was full: emit it; the byte starts the next line
    EmitAfter,     // a line feed ended the line: emit it; the next line starts after the byte
  };

  // Feeds one byte. On EmitBefore the byte has NOT been consumed: the line ends
  // CarriedBytes() - 1 bytes before it (right before it in the legacy encoding); emit,
  // StartNextLine(), then feed the same byte again. On EmitAfter the byte is consumed.
  Step Feed(unsigned char b) { return decoding_ ? FeedDecoded(b) : FeedByte(b); }

  [[nodiscard]] const std::string& Text() const { return text_; }
  // The cells of the text (its bytes in the legacy encoding).
  [[nodiscard]] std::size_t Length() const { return text_.size() - extraBytes_; }
  // The bytes, counted back from the one just fed, that go to the next line on EmitBefore.
  [[nodiscard]] std::size_t CarriedBytes() const { return carried_; }
  // Whether bytes of an unfinished character wait for more.
  [[nodiscard]] bool HasPending() const { return pendingCount_ > 0; }
  // Where the data ends inside a character: each of its bytes shows as one U+FFFD (beyond
  // LineLength if need be, which only the last bytes of a cut-off file can meet).
  void FinishPending();
  // Empties the line, keeping the bytes carried over to the next one.
  void StartNextLine();
  void Reset();

  // When true the text of a line equals its bytes up to the line feed, and wrapping can
  // be decided by counting bytes: no tab expansion, no edit marks.
  [[nodiscard]] static bool BytesAreCells(const LineBuildOptions& options, bool sawTab);

 private:
  Step FeedByte(unsigned char b);
  Step FeedDecoded(unsigned char b);
  Step PlaceChar(char32_t code, bool invalid, bool limited);
  void Place(unsigned char b);
  void PlaceTab();

  LineBuildOptions options_;
  std::string text_;
  // Bytes of the text beyond its cells: the UTF-8 of characters wider in bytes than cells.
  std::size_t extraBytes_ = 0;
  bool lastWasCarriageReturn_ = false;
  bool decoding_ = false;
  unsigned char pending_[8] = {};
  std::size_t pendingCount_ = 0;
  std::size_t carried_ = 1;
};

// An offset as `groups` groups of four upper-case hex digits joined by colons, the highest
// first: "0000:1234" with two groups, "0001:0000:0000" with three. Digits above the groups
// are cut off.
[[nodiscard]] std::string HexAddress(FileOffset offset, int groups = hex_layout::kMinAddressGroups);
// The groups needed to show every value up to `largest`: 2 up to 4 GB - 1, then one more
// for every further 16 bits.
[[nodiscard]] int HexAddressGroupsFor(FileOffset largest);
// Two upper-case hex digits of one byte.
void AppendHexByte(std::string& out, unsigned char b);

// The line of the hex view for up to 16 bytes at `address` (see hex_layout.h); pairs past
// `count` are blank.
[[nodiscard]] std::string BuildHexLine(FileOffset address, const unsigned char* bytes,
                                       std::size_t count, int groups = hex_layout::kMinAddressGroups);
inline constexpr std::size_t kHexLineLength = hex_layout::LineLength();
inline constexpr std::size_t kHexBytesPerLine = hex_layout::kBytesPerLine;
// Characters of a hex line with `groups` address groups.
[[nodiscard]] constexpr std::size_t HexLineLengthFor(int groups) { return hex_layout::LineLength(groups); }
// Where the hexadecimal field of a hex line of `length` characters begins.
[[nodiscard]] constexpr std::size_t HexFieldStartIn(std::size_t length) {
  return hex_layout::PairFieldStartIn(length);
}

}  // namespace lorvane
