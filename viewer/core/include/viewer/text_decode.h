#pragma once

// Characters out of the bytes of a file, for the text modes of encodings other than the
// legacy table: what a file is detected as, one character decoded at a time, how many
// cells a character takes, and UTF-8 for the display text.

#include "base/text_encoding.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lorvane {

class LineStore;

// The start of a file that detection looks at.
inline constexpr std::size_t kDetectionBytes = 64 * 1024;

// The encoding of a file from its first bytes: a byte-order mark (UTF-8, UTF-16 LE or BE)
// decides; otherwise bytes that are valid UTF-8 and not all ASCII make it UTF-8 (a
// character cut off where `bytes` ends counts as valid unless `wholeFile`); anything else
// keeps the legacy table, so pure ASCII files are shown as they always were.
[[nodiscard]] TextEncoding DetectEncoding(const unsigned char* bytes, std::size_t count, bool wholeFile);

// The length of the byte-order mark a file of this encoding starts with, or 0.
[[nodiscard]] std::size_t ByteOrderMarkLength(TextEncoding encoding, const unsigned char* bytes, std::size_t count);

struct DecodedChar {
  enum class Kind : std::uint8_t {
    Char,      // a character of `length` bytes
    Invalid,   // `length` bytes that stand for no character: one U+FFFD
    NeedMore,  // the bytes so far begin a character but do not finish it
  };
  Kind kind = Kind::NeedMore;
  std::uint8_t length = 0;
  char32_t code = 0;
};

inline constexpr char32_t kReplacementChar = 0xFFFD;
inline constexpr char32_t kByteOrderMarkChar = 0xFEFF;

// The character that starts at `bytes`. An invalid UTF-8 sequence yields one U+FFFD for its
// first byte alone, so that every bad byte shows as one; in UTF-16 a lone surrogate (or a
// reversed pair) is one U+FFFD for its two bytes, since a unit is never split. Latin-1 and
// Windows-1252 always give a character for a byte; the five bytes Windows-1252 leaves
// undefined give the C1 control of the same number. Not for Legacy.
[[nodiscard]] DecodedChar DecodeChar(TextEncoding encoding, const unsigned char* bytes, std::size_t count);

// Cells a character takes: 2 for East Asian wide and fullwidth characters and emoji, 0 for
// the byte-order mark (zero width, and at the start of many files), 1 for the rest.
[[nodiscard]] int CharCellsFromTable(char32_t code);
[[nodiscard]] inline int CharCells(char32_t code) {
  // Most characters of most texts are answered before the table: everything below the
  // first wide block, and the CJK ideographs, kana and Hangul syllables.
  if (code < 0x1100) return 1;
  if ((code >= 0x4E00 && code <= 0x9FFF) || (code >= 0x3041 && code <= 0x33FF) || (code >= 0xAC00 && code <= 0xD7A3)) {
    return 2;
  }
  return CharCellsFromTable(code);
}

// The cells of UTF-8 characters of three and four bytes, looked up by their first bytes
// with no decoding: kCellsVary where the characters so started differ in cells, or are
// no characters (overlong forms, surrogates, past U+10FFFF).
inline constexpr std::uint8_t kCellsVary = 3;
// By the lead's low five bits and the second byte's low six.
extern const std::array<std::uint8_t, 2048> kLongUtf8Cells;
[[nodiscard]] constexpr std::size_t LongUtf8CellIndex(unsigned char lead, unsigned char second) {
  return ((lead & 0x1Fu) << 6) | (second & 0x3Fu);
}
// Four-byte characters of lead 0xF0 (up to U+3FFFF), by the second and third bytes' low six.
extern const std::array<std::uint8_t, 4096> kF0Utf8Cells;

// Text typed into the program, kept as the legacy table's bytes (Windows-1252), as UTF-8:
// what it stands for in the lines of a decoded file.
[[nodiscard]] std::string Utf8OfTypedBytes(std::string_view bytes);

// Whether the lines of `store` are UTF-8 text (a decoded encoding in a text mode).
[[nodiscard]] bool LinesAreUtf8(const LineStore& store);
// The character of a Windows-1252 byte; the five bytes the code page leaves undefined give
// the C1 control of the same number.
[[nodiscard]] char32_t Windows1252CharOf(unsigned char byte);
// The Windows-1252 byte of character `c` ('?' for one the code page cannot hold; the C1
// controls it leaves undefined included).
[[nodiscard]] char Windows1252ByteOf(char32_t c);

// Appends the UTF-8 form of a code point (U+FFFD for one that is no character).
void AppendUtf8(std::string& out, char32_t code);
// The bytes of the UTF-8 sequence a lead byte starts (1 for ASCII and for bytes that start
// none).
[[nodiscard]] std::size_t Utf8SequenceLength(unsigned char lead);
// The cells of bytes of a UTF-8 file as the Ascii mode shows them without wrapping, every
// tab and zero byte being one cell: characters by their width, one cell per bad byte.
[[nodiscard]] std::size_t Utf8Cells(const unsigned char* bytes, std::size_t count);
// How many of the next eight bytes, from the first, are ASCII, read in one step; 0 when
// fewer than eight are left. ASCII is most of most text, and is one character a byte.
[[nodiscard]] std::size_t AsciiBytesOfNextEight(const unsigned char* bytes, std::size_t available);
// The code point of the UTF-8 character at `text[at]` (U+FFFD when there is none), and the
// bytes it takes in `length`.
[[nodiscard]] char32_t Utf8CodeAt(const char* text, std::size_t size, std::size_t at, std::size_t& length);

}  // namespace lorvane
