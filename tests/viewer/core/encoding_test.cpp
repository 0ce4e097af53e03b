#include "frame/dump_command.h"
#include "settings/settings.h"
#include "test_support.h"
#include "viewer/document.h"
#include "viewer/search.h"
#include "viewer/text_decode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <chrono>
#include <thread>

using lorvane::LineBuildOptions;
using lorvane::LineStore;
using lorvane::TextEncoding;
using lorvane::ViewMode;

namespace {

struct Loaded {
  TextEncoding encoding = TextEncoding::Legacy;
  std::vector<std::string> lines;
  std::vector<std::int64_t> offsets;
};

LineBuildOptions Opts(ViewMode mode = ViewMode::Ascii, int lineLength = 255) {
  LineBuildOptions o;
  o.mode = mode;
  o.lineLength = lineLength;
  return o;
}

Loaded Load(std::string_view bytes, LineBuildOptions options = Opts(),
            std::optional<TextEncoding> encoding = std::nullopt) {
  testing_support::TempDir dir;
  const std::string path = dir.Write("f", bytes);
  LineStore store;
  const lorvane::LoadResult r = lorvane::LoadDocument(path, options, store, {}, encoding);
  EXPECT_TRUE(r.Ok());
  Loaded l;
  l.encoding = r.encoding;
  EXPECT_EQ(store.Options().encoding, r.encoding);
  for (lorvane::LineNumber n{0}; n <= store.LastLine(); ++n) {
    const auto line = store.LineAt(n);
    l.lines.push_back(line->text);
    l.offsets.push_back(line->offset.value());
  }
  return l;
}

std::string Repeat(std::string_view s, int times) {
  std::string out;
  for (int k = 0; k < times; ++k) out += s;
  return out;
}

// UTF-16 of ASCII-and-Latin-1 text, one unit per character.
std::string Utf16(std::u16string_view text, bool little) {
  std::string out;
  for (const char16_t c : text) {
    const auto low = static_cast<char>(c & 0xFF);
    const auto high = static_cast<char>(c >> 8);
    out += little ? std::string{low, high} : std::string{high, low};
  }
  return out;
}

struct DetectCase {
  const char* name;
  std::string bytes;
  bool wholeFile;
  TextEncoding expected;
};

class Detection : public ::testing::TestWithParam<DetectCase> {};

TEST_P(Detection, NamesTheEncodingOfTheFirstBytes) {
  const DetectCase& c = GetParam();
  EXPECT_EQ(lorvane::DetectEncoding(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(),
                                    c.wholeFile),
            c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Detection,
    ::testing::Values(DetectCase{"Utf8Mark", "\xEF\xBB\xBFplain", true, TextEncoding::Utf8},
                      DetectCase{"Utf16LeMark", "\xFF\xFEh\0i\0", true, TextEncoding::Utf16Le},
                      DetectCase{"Utf16BeMark", std::string("\xFE\xFF\0h\0i", 6), true, TextEncoding::Utf16Be},
                      DetectCase{"ValidUtf8", "caf\xC3\xA9 \xD0\xB4\xD0\xBE\xD0\xBC \xE4\xB8\xAD", true,
                                 TextEncoding::Utf8},
                      DetectCase{"InvalidByte", "caf\xE9 au lait", true, TextEncoding::Legacy},
                      DetectCase{"OverlongForm", "a\xC0\xAF", true, TextEncoding::Legacy},
                      DetectCase{"PureAsciiStaysLegacy", "just ascii\r\n", true, TextEncoding::Legacy},
                      DetectCase{"CharacterCutAtTheSampleEdge", "caf\xC3\xA9 \xE4\xB8", false, TextEncoding::Utf8},
                      DetectCase{"CharacterCutAtTheFileEnd", "caf\xC3\xA9 \xE4\xB8", true, TextEncoding::Legacy}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Detection, NamesRoundTripThroughTheCommandLineWords) {
  for (const TextEncoding e : lorvane::kAllTextEncodings) {
    EXPECT_EQ(lorvane::EncodingFromName(lorvane::EncodingName(e)), e);
  }
  EXPECT_EQ(lorvane::EncodingFromName("UTF-8"), TextEncoding::Utf8);
  EXPECT_EQ(lorvane::EncodingFromName("utf8x"), std::nullopt);
}

TEST(Detection, ALoadDetectsAUtf8FileAndLeavesAnAsciiOneLegacy) {
  EXPECT_EQ(Load("caf\xC3\xA9\n").encoding, TextEncoding::Utf8);
  EXPECT_EQ(Load("cafe\n").encoding, TextEncoding::Legacy);
  EXPECT_EQ(Load("caf\xE9\n").encoding, TextEncoding::Legacy);
  // A character cut by the end of the 64 KiB sample still makes the file UTF-8.
  std::string big = "\xC3\xA9" + std::string(lorvane::kDetectionBytes - 3, 'a');
  big += "\xC3\xA9 and more";
  EXPECT_EQ(Load(big).encoding, TextEncoding::Utf8);
}

TEST(Detection, AChosenEncodingOverridesTheDetection) {
  const Loaded l = Load("caf\xC3\xA9\n", Opts(), TextEncoding::Latin1);
  EXPECT_EQ(l.encoding, TextEncoding::Latin1);
  EXPECT_EQ(l.lines, std::vector<std::string>{"caf\xC3\x83\xC2\xA9"});
  EXPECT_EQ(Load("caf\xC3\xA9\n", Opts(), TextEncoding::Legacy).lines, std::vector<std::string>{"caf\xC3\xA9"});
}

struct BreakCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
  std::vector<std::int64_t> offsets;
};

class Utf8Breaks : public ::testing::TestWithParam<BreakCase> {};

// Lines of 20 cells, the shortest there are.
TEST_P(Utf8Breaks, NeverSplitACharacter) {
  const BreakCase& c = GetParam();
  const Loaded l = Load(c.bytes, Opts(ViewMode::Ascii, 20), TextEncoding::Utf8);
  EXPECT_EQ(l.lines, c.lines);
  EXPECT_EQ(l.offsets, c.offsets);
  // RawAscii breaks the same way where there are no line feeds.
  const Loaded raw = Load(c.bytes, Opts(ViewMode::RawAscii, 20), TextEncoding::Utf8);
  EXPECT_EQ(raw.lines, c.lines);
}

const std::string kE = "\xC3\xA9";          // é, two bytes, one cell
const std::string kHan = "\xE4\xB8\xAD";    // 中, three bytes, two cells
const std::string kSmile = "\xF0\x9F\x98\x80";  // 😀, four bytes, two cells
const std::string kBad = "\xEF\xBF\xBD";    // U+FFFD

INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Breaks,
    ::testing::Values(
        BreakCase{"TwoByteCharactersFillACellEach", Repeat(kE, 25), {Repeat(kE, 20), Repeat(kE, 5)}, {0, 40}},
        BreakCase{"AWideCharacterThatDoesNotFitGoesToTheNextLine", std::string(19, 'x') + kHan + "y",
                  {std::string(19, 'x'), kHan + "y"}, {0, 19}},
        BreakCase{"AWideCharacterThatFitsEndsTheLine", std::string(18, 'x') + kHan + kHan,
                  {std::string(18, 'x') + kHan, kHan}, {0, 21}},
        BreakCase{"AnEmojiIsWide", std::string(19, 'x') + kSmile + "z", {std::string(19, 'x'), kSmile + "z"}, {0, 19}},
        BreakCase{"TenWideCharactersFillALine", Repeat(kHan, 11), {Repeat(kHan, 10), kHan}, {0, 30}},
        BreakCase{"BadBytesAcrossTheBreakShowOneEach", std::string(19, 'x') + "\xE4\xB8" + "A",
                  {std::string(19, 'x') + kBad, kBad + "A"}, {0, 20}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Utf8Lines, EndAtLineFeedsAndDropTheCarriageReturn) {
  const Loaded l = Load("abc\r\n\xD0\xB4\xD0\xBE\xD0\xBC\r\n" + kHan + "\n");
  EXPECT_EQ(l.encoding, TextEncoding::Utf8);
  EXPECT_EQ(l.lines, (std::vector<std::string>{"abc", "\xD0\xB4\xD0\xBE\xD0\xBC", kHan}));
  EXPECT_EQ(l.offsets, (std::vector<std::int64_t>{0, 5, 13}));
}

TEST(Utf8Lines, ShowEachBadByteAsOneReplacementCharacter) {
  const Loaded l = Load("a\xFF\xFE b\n\xE4\xB8" "A\n\xC0\xAF\n\xE4\xB8", Opts(), TextEncoding::Utf8);
  EXPECT_EQ(l.lines, (std::vector<std::string>{"a" + kBad + kBad + " b", kBad + kBad + "A", kBad + kBad,
                                                kBad + kBad}));
}

TEST(Utf8Lines, KeepTheByteOrderMarkOutOfTheText) {
  EXPECT_EQ(Load("\xEF\xBB\xBFhi\n").lines, std::vector<std::string>{"hi"});
}

TEST(Utf8Lines, LongFilesWrapAsShortOnesDo) {
  // Lines wider than a line in bytes but not in cells, lines that wrap, and lines that are
  // pure ASCII, many times over: every line is whole characters, none wider than a line,
  // and together they are the file's text.
  const std::string unit = Repeat("\xD0\xB4\xD0\xBE\xD0\xBC ", 30) + "\n" + Repeat(kHan, 140) + "\n" +
                           std::string(300, 'a') + "\n" + "x" + Repeat(kSmile, 130) + "\n";
  const std::string file = Repeat(unit, 2000);
  const Loaded l = Load(file, Opts(ViewMode::Ascii, 255));
  ASSERT_EQ(l.encoding, TextEncoding::Utf8);
  std::string joined;
  std::string expected;
  for (const char c : file) {
    if (c != '\n') expected.push_back(c);
  }
  for (std::size_t k = 0; k < l.lines.size(); ++k) {
    joined += l.lines[k];
    EXPECT_LE(lorvane::Utf8Cells(reinterpret_cast<const unsigned char*>(l.lines[k].data()), l.lines[k].size()), 255u);
    if (k > 0) {
      // A line starts on a character; a line that did not end at a line feed was full,
      // the character after it being too wide for what was left.
      const auto at = static_cast<std::size_t>(l.offsets[k]);
      const auto lead = static_cast<unsigned char>(file[at]);
      EXPECT_NE(lead & 0xC0, 0x80) << "line " << k;
      if (file[at - 1] != '\n') {
        std::size_t length = 0;
        const char32_t next = lorvane::Utf8CodeAt(file.data(), file.size(), at, length);
        const std::string& before = l.lines[k - 1];
        EXPECT_GT(lorvane::Utf8Cells(reinterpret_cast<const unsigned char*>(before.data()), before.size()) +
                      static_cast<std::size_t>(lorvane::CharCells(next)),
                  255u)
            << "line " << k;
      }
    }
  }
  EXPECT_EQ(joined, expected);
  EXPECT_EQ(l.lines.size(), 2000u * (1 + 2 + 2 + 2));
}

TEST(Utf16Lines, DecodeBothByteOrdersWithTheirMark) {
  const std::u16string text = u"\xFEFFhi\r\n\u00e9t\u00e9\n\u4e2d";
  for (const bool little : {true, false}) {
    const Loaded l = Load(Utf16(text, little));
    EXPECT_EQ(l.encoding, little ? TextEncoding::Utf16Le : TextEncoding::Utf16Be);
    EXPECT_EQ(l.lines, (std::vector<std::string>{"hi", kE + "t" + kE, kHan}));
    EXPECT_EQ(l.offsets, (std::vector<std::int64_t>{0, 10, 18}));
  }
}

TEST(Utf16Lines, BreakBeforeAWideCharacterAndShowALoneSurrogate) {
  std::u16string text = u"\xFEFF";
  text += std::u16string(19, u'x');
  text += u"\u4e2d\xD800z";
  const Loaded l = Load(Utf16(text, true), Opts(ViewMode::Ascii, 20));
  EXPECT_EQ(l.lines, (std::vector<std::string>{std::string(19, 'x'), kHan + kBad + "z"}));
  EXPECT_EQ(l.offsets, (std::vector<std::int64_t>{0, 40}));
  // A lone surrogate that ends a full line is one U+FFFD there too, as when it was counted.
  std::u16string full = u"\xFEFF";
  full += std::u16string(19, u'x');
  full += u"\xD800\u4e2d";
  const Loaded cut = Load(Utf16(full, true), Opts(ViewMode::Ascii, 20));
  EXPECT_EQ(cut.lines, (std::vector<std::string>{std::string(19, 'x') + kBad, kHan}));
}

TEST(SingleByteEncodings, ShowTheirCharactersAsUtf8) {
  EXPECT_EQ(Load("caf\xE9 \x80\n", Opts(), TextEncoding::Latin1).lines,
            std::vector<std::string>{"caf" + kE + " \xC2\x80"});
  EXPECT_EQ(Load("caf\xE9 \x80\n", Opts(), TextEncoding::Windows1252).lines,
            std::vector<std::string>{"caf" + kE + " \xE2\x82\xAC"});
  // A byte is a cell: lines break where the legacy table's do.
  const Loaded l = Load(std::string(30, '\xE9'), Opts(ViewMode::RawAscii, 20), TextEncoding::Latin1);
  EXPECT_EQ(l.offsets, (std::vector<std::int64_t>{0, 20}));
}

TEST(TextOnlyLines, KeepLettersAndDropBadBytes) {
  EXPECT_EQ(Load("caf\xC3\xA9\xFF\x01!\n", Opts(ViewMode::TextOnly), TextEncoding::Utf8).lines,
            std::vector<std::string>{"caf" + kE + "!"});
}

std::string Dump(const std::string& mode, const std::string& path, std::optional<TextEncoding> encoding) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const lorvane::SettingsStore store(lorvane::SettingsStore::Locate(std::filesystem::current_path()));
  EXPECT_EQ(lorvane::RunDumpCommand(store, mode, path, out, err, encoding), 0);
  std::rewind(out);
  std::string text;
  char buf[4096];
  std::size_t got = 0;
  while ((got = std::fread(buf, 1, sizeof buf, out)) > 0) text.append(buf, got);
  std::fclose(out);
  std::fclose(err);
  return text;
}

TEST(Dump, WritesTheLinesOfAUtf16FileAsUtf8) {
  testing_support::TempDir dir;
  const std::string path = dir.Write("u16", Utf16(u"\xFEFFh\u00e9\nz\u4e2d\n", true));
  EXPECT_EQ(Dump("ascii", path, std::nullopt), "h" + kE + "\nz" + kHan + "\n");
}

TEST(Dump, ReadsTheFileAsTheChosenEncoding) {
  testing_support::TempDir dir;
  const std::string path = dir.Write("latin", "caf\xE9\n");
  EXPECT_EQ(Dump("ascii", path, std::nullopt), "caf\xE9\n");
  EXPECT_EQ(Dump("ascii", path, TextEncoding::Latin1), "caf" + kE + "\n");
  // Hex shows bytes whatever the encoding.
  EXPECT_EQ(Dump("hex", path, TextEncoding::Latin1), Dump("hex", path, std::nullopt));
}

TEST(Save, WritesUtf8LinesThroughTheBlockWriter) {
  testing_support::TempDir dir;
  const std::string file = Repeat(Repeat(kHan, 15) + "\xFF" + "\n", 3000);
  const std::string path = dir.Write("f", file);
  LineStore store;
  ASSERT_TRUE(lorvane::LoadDocument(path, Opts(ViewMode::Ascii, 20), store, {}, TextEncoding::Utf8).Ok());
  std::string written;
  ASSERT_TRUE(lorvane::WriteDisplayLines(store, lorvane::LineNumber{0}, store.LastLine(),
                                         [&written](const char* text, std::size_t length) {
                                           written.append(text, length);
                                           return true;
                                         }));
  EXPECT_EQ(written, Repeat(Repeat(kHan, 10) + "\n" + Repeat(kHan, 5) + kBad + "\n", 3000));
}

}  // namespace

namespace {

std::optional<lorvane::LineNumber> FindText(const std::string& bytes, const std::string& text, bool regex = false) {
  testing_support::TempDir dir;
  const std::string path = dir.Write("f", bytes);
  LineStore store;
  EXPECT_TRUE(lorvane::LoadDocument(path, Opts(), store).Ok());
  lorvane::SearchRequest request;
  request.regex = regex;
  request.searchText = text;
  request.caseSensitivity = lorvane::CaseSensitivity::Sensitive;
  return lorvane::FindInLines(store, request, lorvane::LineNumber{0}, lorvane::SearchKind::PlainText, {});
}

// The search dialog hands over typed text as the legacy table's bytes ("\xE9" for é).
TEST(Search, FindsAnAccentedLetterInAUtf8File) {
  EXPECT_EQ(FindText("cafe\nthe\ncaf\xC3\xA9\n", "caf\xE9"), lorvane::LineNumber{2});
  EXPECT_EQ(FindText("cafe\nthe\ncaf\xC3\xA9\n", "\xC3"), std::nullopt);
  // The legacy table still finds the byte itself.
  EXPECT_EQ(FindText("cafe\nthe\ncaf\xE9\n", "\xE9"), lorvane::LineNumber{2});
}

TEST(Search, FindsAnAccentedLetterInUtf16Files) {
  for (const bool little : {true, false}) {
    EXPECT_EQ(FindText(Utf16(u"\xFEFF" u"cafe\nthe\ncaf\u00e9\n", little), "\xE9"), lorvane::LineNumber{2});
    EXPECT_EQ(FindText(Utf16(u"\xFEFF" u"cafe\nthe\n", little), "\xE9"), std::nullopt);
  }
}

// An expression over decoded lines takes a character for a dot, whatever its bytes.
TEST(Search, AnExpressionMatchesCharactersOfDecodedLines) {
  const std::string utf8 = "cafe\nthe\ncaf\xC3\xA9 cr\xC3\xA8me\n";
  EXPECT_EQ(FindText(utf8, "caf. cr.me$", true), lorvane::LineNumber{2});
  EXPECT_EQ(FindText(utf8, "^caf\xE9 cr\xE8me", true), lorvane::LineNumber{2});
  EXPECT_EQ(FindText(utf8, "caf.. cr", true), std::nullopt);
  for (const bool little : {true, false}) {
    EXPECT_EQ(FindText(Utf16(u"\xFEFF" u"cafe\nthe\ncaf\u00e9\n", little), "^c.f[^e]$", true), lorvane::LineNumber{2});
  }
}

TEST(Search, TypedTextBecomesUtf8) {
  EXPECT_EQ(lorvane::Utf8OfTypedBytes("a\xE9\x80"), "a\xC3\xA9\xE2\x82\xAC");
}

}  // namespace

namespace {

// Where lines of UTF-8 bytes start in Ascii without tabs, straight from the rules: a
// character that does not fit in LineLength cells starts the next line; a bad byte is one
// cell; the byte-order mark takes none and never breaks a line.
std::vector<std::int64_t> ReferenceStarts(const std::string& file, int lineLength) {
  std::vector<std::int64_t> starts;
  const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
  std::size_t lineBegin = 0;
  while (lineBegin < file.size()) {
    const std::size_t feed = file.find('\n', lineBegin);
    starts.push_back(static_cast<std::int64_t>(lineBegin));
    std::size_t cells = 0;
    for (std::size_t i = lineBegin; i < feed;) {
      const lorvane::DecodedChar c = lorvane::DecodeChar(TextEncoding::Utf8, bytes + i, feed - i);
      const bool whole = c.kind == lorvane::DecodedChar::Kind::Char;
      const std::size_t width = whole ? static_cast<std::size_t>(lorvane::CharCells(c.code)) : 1;
      if (width > 0 && cells + width > static_cast<std::size_t>(lineLength)) {
        starts.push_back(static_cast<std::int64_t>(i));
        cells = 0;
      }
      cells += width;
      i += whole ? c.length : 1;
    }
    lineBegin = feed + 1;
  }
  return starts;
}

TEST(Utf8Lines, TheCellTablesByFirstBytesAgreeWithEveryCharacter) {
  // Every character of three and four bytes: where a table by its first bytes knows its
  // cells, they are the character's own; where it does not, a character of the same first
  // bytes differs (or the bytes are none).
  std::size_t known = 0;
  for (char32_t code = 0x800; code <= 0x10FFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    std::string bytes;
    lorvane::AppendUtf8(bytes, code);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    std::uint8_t cells = lorvane::kLongUtf8Cells[lorvane::LongUtf8CellIndex(b[0], b[1])];
    if (cells == lorvane::kCellsVary && b[0] == 0xF0) cells = lorvane::kF0Utf8Cells[((b[1] & 0x3Fu) << 6) | (b[2] & 0x3Fu)];
    if (cells == lorvane::kCellsVary) continue;
    ++known;
    ASSERT_EQ(cells, lorvane::CharCells(code)) << std::hex << static_cast<std::uint32_t>(code);
  }
  // Nearly all are known by the tables; the rest are looked up one by one.
  EXPECT_GT(known, std::size_t{1000000});
  // Overlong forms and surrogates are no characters.
  EXPECT_EQ(lorvane::kLongUtf8Cells[lorvane::LongUtf8CellIndex(0xE0, 0x80)], lorvane::kCellsVary);
  EXPECT_EQ(lorvane::kLongUtf8Cells[lorvane::LongUtf8CellIndex(0xED, 0xA0)], lorvane::kCellsVary);
  EXPECT_EQ(lorvane::kLongUtf8Cells[lorvane::LongUtf8CellIndex(0xF0, 0x8F)], lorvane::kCellsVary);
  EXPECT_EQ(lorvane::kLongUtf8Cells[lorvane::LongUtf8CellIndex(0xF4, 0x90)], lorvane::kCellsVary);
}

TEST(Utf8Lines, BreakWhereTheRulesSayForEveryKindOfCharacter) {
  // Pieces at the edges of the ranges that are read many bytes at a time, the characters
  // that never are, and every kind of bad byte; lines long enough that breaks fall
  // everywhere in and around what is read at once, and runs of ASCII as most text has.
  const std::vector<std::string> pieces = {
      "a", " ", "word ", "\xC3\xA9", "\xD0\xB4", "\xE4\xB8\xAD", "\xE4\xB7\x80" /* U+4DC0 narrow */,
      "\xE3\x80\x80" /* U+3000 wide */, "\xE3\x80\xBF" /* U+303F narrow */, "\xE3\x81\x82", "\xEA\x80\x80",
      "\xEA\xB0\x80", "\xED\x9E\xA3" /* U+D7A3 wide */, "\xED\x9E\xB0" /* U+D7B0 narrow */, "\xEF\xBB\xBF",
      "\xEF\xBC\x81" /* fullwidth ! */, "\xF0\x9F\x98\x80", "\xF0\x9F\x8C\xA1" /* U+1F321 */, "\xFF", "\x80",
      "\xE4\xB8", "\xC3", "\xE0\x80\x80", "\xED\xA0\x80", "\r", "\xE2\x80\x99" /* narrow quote */,
      "\xF0\xA0\x80\x80" /* U+20000 wide */, "\xF1\x80\x80\x80" /* U+40000 narrow */, "\xC0\xAF", "\xC1",
      "\xF5\x80", "\xBF\xBF", "\xF0\x9F\x98", "\xF0\x8F\xBF\xBF" /* overlong */,
      "\xF4\x90\x80\x80" /* past U+10FFFF */};
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  std::string file;
  for (int line = 0; line < 3000; ++line) {
    const unsigned length = next() % 7 == 0 ? 200 + next() % 1200 : next() % 60;
    const bool mostlyAscii = next() % 3 == 0;
    for (unsigned k = 0; k < length; ++k) {
      file += mostlyAscii && next() % 16 != 0 ? pieces[next() % 3] : pieces[next() % pieces.size()];
    }
    file += '\n';
  }
  for (const int lineLength : {20, 63, 64, 255}) {
    EXPECT_EQ(Load(file, Opts(ViewMode::Ascii, lineLength), TextEncoding::Utf8).offsets,
              ReferenceStarts(file, lineLength))
        << lineLength;
  }
}

}  // namespace

namespace {

// A large file is indexed a first stretch at a time and then in the background; UTF-16
// cannot be split at line feed bytes, so its background index goes on in order.
TEST(Utf16Lines, ALargeFileIndexedInTheBackgroundHasTheLinesOfAWholeLoad) {
  std::u16string unit = u"line of text \u00e9\u4e2d\r\n";
  unit += std::u16string(300, u'x');
  unit += u"\n";
  std::u16string text = u"\xFEFF";
  while (text.size() * 2 < (std::size_t{6} << 20)) text += unit;
  testing_support::TempDir dir;
  const std::string path = dir.Write("big16", Utf16(text, true));
  LineStore whole;
  ASSERT_TRUE(lorvane::LoadDocument(path, Opts(), whole).Ok());
  lorvane::Document document(path);
  ASSERT_TRUE(document.Open(Opts()).Ok());
  while (document.Indexing()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(document.TakeIndexResult().value_or(lorvane::LoadResult{}).error, lorvane::LoadError::None);
  EXPECT_EQ(document.Encoding(), TextEncoding::Utf16Le);
  ASSERT_EQ(document.Lines().Count(), whole.Count());
  for (lorvane::LineNumber n{0}; n < lorvane::LineAfter(whole.Count()); n += lorvane::LineCount{997}) {
    EXPECT_EQ(document.Lines().LineAt(n)->offset, whole.LineAt(n)->offset);
    EXPECT_EQ(document.Lines().TextAt(n), whole.TextAt(n));
  }
  EXPECT_EQ(whole.TextAt(lorvane::LineNumber{0}), std::optional<std::string>("line of text " + kE + kHan));
}

}  // namespace
