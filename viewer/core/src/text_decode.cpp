/*
 * Decodes file bytes into Unicode characters and measures how many terminal cells they take.
 * DetectEncoding picks an encoding from a byte-order mark or from whether the bytes validate as
 * UTF-8, and ByteOrderMarkLength gives the bytes to skip before DecodeChar is called one character
 * at a time. DecodeChar returns NeedMore when the bytes end inside a character. Width comes from a
 * binary search of wide ranges, or from two compile-time tables keyed by the leading bytes of
 * three- and four-byte UTF-8, which the run reader consults. AppendUtf8 and the Windows-1252
 * helpers convert back the other way.
 */
#include "viewer/text_decode.h"

#include "viewer/line_store.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace lorvane {

namespace {

// Windows-1252 for 0x80...0x9F (the rest of the code page is Latin-1); the five undefined
// bytes keep their C1 control, as the WHATWG encoding standard maps them.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The East Asian Wide and Fullwidth blocks of Unicode's EastAsianWidth.txt and the emoji
// blocks shown wide by terminals, merged into few ranges; sorted for a binary search.
struct WideRange {
  // Both bounds are inclusive, and the ranges ascend without overlap; CellsOfCode's upper_bound
  // and SpanCells' forward walk rely on that order.
  char32_t first;
  char32_t last;
};
constexpr WideRange kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},
    {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
    {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},
    {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},
    {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4}, {0x17000, 0x18AFF}, {0x1B000, 0x1B2FF},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F202},
    {0x1F210, 0x1F23B}, {0x1F240, 0x1F248}, {0x1F250, 0x1F251}, {0x1F260, 0x1F265}, {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F900, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
};

// Continuation bytes have the form 10xxxxxx.
constexpr bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// One UTF-8 character by the well-formed byte sequences of the Unicode standard (table
// 3-7): no overlong forms, no surrogates, nothing past U+10FFFF.
DecodedChar DecodeUtf8(const unsigned char* p, std::size_t n) {
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return {DecodedChar::Kind::Char, 1, b0};
  std::size_t length = 0;
  // Only the second byte is held to these bounds; any later byte need only be a continuation.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t code = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    code = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    code = b0 & 0x0F;
    // E0 with a second byte below A0 would encode a code below 0x800, an overlong form.
    if (b0 == 0xE0) low = 0xA0;
    // ED with a second byte above 9F would encode a surrogate, D800 to DFFF.
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    code = b0 & 0x07;
    // F0 below 90 would be overlong, under 0x10000.
    if (b0 == 0xF0) low = 0x90;
    // F4 above 8F would pass U+10FFFF.
    if (b0 == 0xF4) high = 0x8F;
  } else {
    // C0, C1, F5 to FF and stray continuation bytes consume one byte, so decoding resumes at the
    // next.
    return {DecodedChar::Kind::Invalid, 1, kReplacementChar};
  }
  for (std::size_t k = 1; k < length; ++k) {
    // Length 0 means nothing is consumed; the caller must supply more bytes or treat the tail as
    // cut off.
    if (k >= n) return {DecodedChar::Kind::NeedMore, 0, 0};
    const unsigned char b = p[k];
    const bool ok = k == 1 ? (b >= low && b <= high) : IsContinuation(b);
    // Only the lead is consumed, so the offending byte is examined again as the start of the next
    // character.
    if (!ok) return {DecodedChar::Kind::Invalid, 1, kReplacementChar};
    // E2 82 AC gives 0x2, then 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
    code = (code << 6) | (b & 0x3F);
  }
  return {DecodedChar::Kind::Char, static_cast<std::uint8_t>(length), code};
}

DecodedChar DecodeUtf16(const unsigned char* p, std::size_t n, bool little) {
  if (n < 2) return {DecodedChar::Kind::NeedMore, 0, 0};
  auto unit = [little](const unsigned char* q) {
    // In little-endian order, q[0] is the low byte.
    return little ? static_cast<char32_t>(q[0] | (q[1] << 8)) : static_cast<char32_t>((q[0] << 8) | q[1]);
  };
  const char32_t first = unit(p);
  if (first < 0xD800 || first > 0xDFFF) return {DecodedChar::Kind::Char, 2, first};
  // A lone low surrogate is invalid and consumes its two bytes.
  if (first >= 0xDC00) return {DecodedChar::Kind::Invalid, 2, kReplacementChar};
  if (n < 4) return {DecodedChar::Kind::NeedMore, 0, 0};
  const char32_t second = unit(p + 2);
  // Only the first unit is consumed, so the unit after an unpaired high surrogate is decoded in
  // its own right.
  if (second < 0xDC00 || second > 0xDFFF) return {DecodedChar::Kind::Invalid, 2, kReplacementChar};
  // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  return {DecodedChar::Kind::Char, 4, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00)};
}

}  // namespace

// A byte-order mark decides first. Otherwise UTF-8 is chosen only if every character validates and
// at least one is multi-byte, so pure ASCII yields Legacy. A character cut off at the end rules
// UTF-8 out for a whole file, but for a prefix it only stops the scan.
TextEncoding DetectEncoding(const unsigned char* bytes, std::size_t count, bool wholeFile) {
  if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return TextEncoding::Utf8;
  if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return TextEncoding::Utf16Le;
  if (count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return TextEncoding::Utf16Be;
  bool sawNonAscii = false;
  std::size_t i = 0;
  while (i < count) {
    // This skips up to eight ASCII bytes at once, and returns 0 when the first byte is not ASCII
    // or fewer than eight remain.
    if (const std::size_t ascii = AsciiBytesOfNextEight(bytes + i, count - i)) {
      i += ascii;
      continue;
    }
    const DecodedChar c = DecodeUtf8(bytes + i, count - i);
    if (c.kind == DecodedChar::Kind::Invalid) return TextEncoding::Legacy;
    if (c.kind == DecodedChar::Kind::NeedMore) {
      if (wholeFile) return TextEncoding::Legacy;
      break;
    }
    // Near the end, ASCII bytes come through the decoder one at a time with length 1, which this
    // test leaves out.
    sawNonAscii = sawNonAscii || c.length > 1;
    i += c.length;
  }
  return sawNonAscii ? TextEncoding::Utf8 : TextEncoding::Legacy;
}

// This returns nonzero only when the mark actually matches the given encoding, so UTF-8 detected
// without a mark skips nothing.
std::size_t ByteOrderMarkLength(TextEncoding encoding, const unsigned char* bytes, std::size_t count) {
  switch (encoding) {
    case TextEncoding::Utf8:
      return count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    case TextEncoding::Utf16Le:
      return count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE ? 2 : 0;
    case TextEncoding::Utf16Be:
      return count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF ? 2 : 0;
    default:
      return 0;
  }
}

DecodedChar DecodeChar(TextEncoding encoding, const unsigned char* bytes, std::size_t count) {
  // With no bytes, every encoding reports NeedMore and consumes nothing.
  if (count == 0) return {DecodedChar::Kind::NeedMore, 0, 0};
  switch (encoding) {
    case TextEncoding::Utf8:
      return DecodeUtf8(bytes, count);
    case TextEncoding::Utf16Le:
      return DecodeUtf16(bytes, count, true);
    case TextEncoding::Utf16Be:
      return DecodeUtf16(bytes, count, false);
    case TextEncoding::Windows1252:
      return {DecodedChar::Kind::Char, 1, Windows1252CharOf(bytes[0])};
    case TextEncoding::Latin1:
    case TextEncoding::Legacy:
      return {DecodedChar::Kind::Char, 1, bytes[0]};
  }
  // This is reached only for a value outside the listed enumerators; such a value is decoded like
  // Latin-1.
  return {DecodedChar::Kind::Char, 1, bytes[0]};
}

namespace {

// Codes below 0x1100, where the first wide range starts, take one cell. Otherwise upper_bound
// finds the first range starting after the code, and the range just before it holds the code if
// the code is no past its last. For example, 0x4E2D lands before {0xA000,...}, steps back to
// {0x4E00,0x9FFF}, and is 2.
constexpr int CellsOfCode(char32_t code) {
  if (code < 0x1100) return 1;
  if (code == kByteOrderMarkChar) return 0;
  const auto* end = std::end(kWide);
  const auto* it = std::upper_bound(std::begin(kWide), end, code,
                                    [](char32_t c, const WideRange& r) { return c < r.first; });
  // The code precedes every range, so it takes one cell.
  if (it == std::begin(kWide)) return 1;
  --it;
  return code <= it->last ? 2 : 1;
}

// The cells of spans of characters, given in increasing order, when all of a span's take
// the same, else kCellsVary; one walk along the wide ranges serves them all.
class SpanCells {
 public:
  // Spans must come in increasing order, because the cursor only moves forward. Of gives 1 when no
  // range touches the span, 2 when one range covers all of it, and kCellsVary for a partial
  // overlap or for a span holding the byte-order mark, which takes zero cells.
  constexpr std::uint8_t Of(char32_t first, char32_t last) {
    while (next_ != std::end(kWide) && next_->last < first) ++next_;
    if (first <= kByteOrderMarkChar && kByteOrderMarkChar <= last) return kCellsVary;
    if (next_ == std::end(kWide) || next_->first > last) return 1;
    if (next_->first <= first && last <= next_->last) return 2;
    return kCellsVary;
  }

 private:
  // This cursor points at the first range that has not yet ended before the latest span.
  const WideRange* next_ = std::begin(kWide);
};

// The table is indexed by lead and second byte. Slots for overlong forms, surrogates and codes
// past U+10FFFF keep kCellsVary, like mixed blocks.
constexpr std::array<std::uint8_t, 2048> LongUtf8Cells() {
  std::array<std::uint8_t, 2048> table{};
  table.fill(kCellsVary);
  // Three-byte characters, 64 to an entry; overlong forms and surrogates are no characters.
  SpanCells three;
  for (unsigned lead = 0; lead < 16; ++lead) {
    for (unsigned second = 0; second < 64; ++second) {
      // For lead E4 and second byte A0 (lead 4, second 0x20), first is 0x4800; the span 0x4800 to
      // 0x483F lies in {0x3400,0x4DBF}, so the entry is 2.
      const char32_t first = (lead << 12) | (second << 6);
      if (first < 0x800 || (first >= 0xD800 && first <= 0xDFFF)) continue;
      table[LongUtf8CellIndex(0xE0 | lead, 0x80 | second)] = three.Of(first, first + 63);
    }
  }
  // Four-byte characters, 4096 to an entry.
  SpanCells four;
  for (unsigned lead = 0; lead < 5; ++lead) {
    for (unsigned second = 0; second < 64; ++second) {
      const char32_t first = (lead << 18) | (second << 12);
      // F0 with a second byte below 90 is overlong; F4 with 90 or more gives 0x110000 or more.
      if (first < 0x10000 || first > 0x10FFFF) continue;
      table[LongUtf8CellIndex(0xF0 | lead, 0x80 | second)] = four.Of(first, first + 4095);
    }
  }
  return table;
}

// This table covers the F0-led characters (U+10000 to U+3FFFF) in spans of 64, keyed by the low
// six bits of the second and third bytes, for blocks whose 4096-code entry varies. Slots for
// second bytes below 0x10 are overlong and stay kCellsVary.
constexpr std::array<std::uint8_t, 4096> F0Utf8Cells() {
  std::array<std::uint8_t, 4096> table{};
  table.fill(kCellsVary);
  SpanCells spans;
  for (unsigned second = 0x10; second < 64; ++second) {
    for (unsigned third = 0; third < 64; ++third) {
      // For F0 9F 98, first is 0x1F000 | 0x600 = 0x1F600; the span up to 0x1F63F falls in
      // {0x1F300,0x1F64F}, so the entry is 2.
      const char32_t first = (second << 12) | (third << 6);
      table[(second << 6) | third] = spans.Of(first, first + 63);
    }
  }
  return table;
}

}  // namespace

// constinit makes both tables compile-time constants, ready before any dynamic initializer reads
// them.
constinit const std::array<std::uint8_t, 2048> kLongUtf8Cells = LongUtf8Cells();
constinit const std::array<std::uint8_t, 4096> kF0Utf8Cells = F0Utf8Cells();

// The run reader's fallback for kCellsVary entries calls this.
int CharCellsFromTable(char32_t code) { return CellsOfCode(code); }

void AppendUtf8(std::string& out, char32_t code) {
  // Surrogates and codes past U+10FFFF become U+FFFD, so the output always stays well-formed
  // UTF-8.
  if (code >= 0xD800 && code <= 0xDFFF) code = kReplacementChar;
  if (code > 0x10FFFF) code = kReplacementChar;
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    // For 0xE9, this writes C3 A9.
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Each byte is read as Windows-1252. The reserve is only a lower bound, since bytes from 0x80 grow
// to two or three.
std::string Utf8OfTypedBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char b : bytes) {
    const auto byte = static_cast<unsigned char>(b);
    AppendUtf8(out, DecodeChar(TextEncoding::Windows1252, &byte, 1).code);
  }
  return out;
}

char32_t Windows1252CharOf(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : byte;
}

// C1 codes 0x80 to 0x9F give '?', including the five the table keeps, because the match also
// requires c > 0xFF; so does any character that has no byte.
char Windows1252ByteOf(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (std::size_t k = 0; k < kWindows1252High.size(); ++k) {
    if (kWindows1252High[k] == c && c > 0xFF) return static_cast<char>(0x80 + k);
  }
  return '?';
}

bool LinesAreUtf8(const LineStore& store) {
  // Hex mode shows raw bytes rather than decoded lines.
  return store.Mode() != ViewMode::Hex && EncodingShowsUtf8(store.Options().encoding);
}

// Invalid leads count as one byte, matching the decoder's one-byte step on bad input.
std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

std::size_t AsciiBytesOfNextEight(const unsigned char* bytes, std::size_t available) {
  // Fewer than eight bytes gives 0, so the read never passes available.
  if (available < 8) return 0;
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  const std::uint64_t high = word & 0x8080808080808080ULL;
  // On a little-endian host, the lowest set bit belongs to the earliest non-ASCII byte. A high bit
  // in byte 3 is bit 31, which gives 3.
  return high == 0 ? 8 : static_cast<std::size_t>(__builtin_ctzll(high) / 8);
}

std::size_t Utf8Cells(const unsigned char* bytes, std::size_t count) {
  std::size_t cells = 0;
  std::size_t i = 0;
  while (i < count) {
    if (const std::size_t ascii = AsciiBytesOfNextEight(bytes + i, count - i)) {
      cells += ascii;
      i += ascii;
      continue;
    }
    const DecodedChar c = DecodeUtf8(bytes + i, count - i);
    if (c.kind == DecodedChar::Kind::Char) {
      cells += static_cast<std::size_t>(CharCells(c.code));
      i += c.length;
    } else {
      // A bad byte, or the start of a character the bytes end inside: one U+FFFD each.
      ++cells;
      ++i;
    }
  }
  return cells;
}

// The length is 0 at or past the end, and 1 for a bad or cut-off character, so callers always
// advance past the input.
char32_t Utf8CodeAt(const char* text, std::size_t size, std::size_t at, std::size_t& length) {
  if (at >= size) {
    length = 0;
    return kReplacementChar;
  }
  const DecodedChar c = DecodeUtf8(reinterpret_cast<const unsigned char*>(text) + at, size - at);
  if (c.kind == DecodedChar::Kind::Char) {
    length = c.length;
    return c.code;
  }
  length = 1;
  return kReplacementChar;
}

}  // namespace lorvane
