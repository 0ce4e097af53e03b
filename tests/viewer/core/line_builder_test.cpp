/*
 * Pins how LoadDocument turns file bytes into display lines for each view mode and option. Build
 * writes the bytes to a fresh temporary file, loads it into a LineStore and collects every line's
 * text and starting offset along with the load's maxLineExtent. A table of cases covers line ends,
 * tab expansion, edit marks, replacement, wrapping at the line length and TextOnly filtering.
 * Further tests fix the hex line layout, the address text, offsets shown counting from one, and
 * how the extent depends on the order of the lines.
 */
#include "test_support.h"
#include "viewer/document.h"

#include <gtest/gtest.h>

using lorvane::LineBuildOptions;
using lorvane::LineStore;
using lorvane::ViewMode;

namespace {

struct Built {
  std::vector<std::string> lines;
  std::vector<lorvane::FileOffset> offsets;
  // Copied from the load's maxLineExtent; the tests below expect 1 for an empty file.
  int extent = 0;
};

Built Build(std::string_view bytes, LineBuildOptions options) {
  testing_support::TempDir dir;
  const std::string path = dir.Write("f", bytes);
  LineStore store;
  const lorvane::LoadResult r = lorvane::LoadDocument(path, options, store);
  EXPECT_TRUE(r.Ok());
  Built b;
  b.extent = r.maxLineExtent;
  // The empty-file cases expect no lines, so for an empty store this loop must not run even once.
  for (lorvane::LineNumber n{0}; n <= store.LastLine(); ++n) {
    auto line = store.LineAt(n);
    b.lines.push_back(line->text);
    b.offsets.push_back(line->offset);
  }
  return b;
}

// The defaults are 255 cells a line and tabs expanded to 8 spaces, with edit marks and replacement
// off.
LineBuildOptions Opts(ViewMode mode, int lineLength = 255, bool showEdit = false, bool replace = false,
                      bool expandTabs = true, int tabLength = 8) {
  LineBuildOptions o;
  o.mode = mode;
  o.lineLength = lineLength;
  o.showEdit = showEdit;
  o.replace = replace;
  o.expandTabs = expandTabs;
  o.tabLength = tabLength;
  return o;
}

struct BuildCase {
  const char* name;
  std::string bytes;
  LineBuildOptions options;
  std::vector<std::string> lines;
};

class LineBuilding : public ::testing::TestWithParam<BuildCase> {};

TEST_P(LineBuilding, GivesTheDisplayLines) {
  const BuildCase& c = GetParam();
  EXPECT_EQ(Build(c.bytes, c.options).lines, c.lines);
}

// Exactly the 20-cell limit of the first case, so that line fills up and the CR LF after it ends
// an empty line of its own.
const std::string k20(20, 'x');

// A tab expands to tabLength spaces wherever it falls, unless that would pass the line length;
// then it stays one tab cell. In wrapWithTabs, with 20 cells and 8-space tabs, two tabs give 16
// spaces, a third would reach 24 so it stays a tab at cell 17, "abc" fills up to 20 and "d" wraps.
// With a tab length of 4, "abc\td" gets four spaces, not the single space a column stop would
// give.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineBuilding,
    ::testing::Values(
        BuildCase{"fullLineThenCrLfGivesAnEmptyLine", k20 + "\r\nz", Opts(ViewMode::Ascii, 20), {k20, "", "z"}},
        BuildCase{"tabExpandsToTabLengthSpaces", "ab\tc", Opts(ViewMode::Ascii), {"ab        c"}},
        BuildCase{"tabThatWouldPassTheLimitStaysATab", std::string(15, 'a') + "\tb",
                  Opts(ViewMode::Ascii, 20), {std::string(15, 'a') + "\tb"}},
        BuildCase{"tabsDoNotAlignToColumns", "abc\td", Opts(ViewMode::Ascii, 255, false, false, true, 4),
                  {"abc    d"}},
        BuildCase{"tabKeptWhenExpansionOff", "a\tb", Opts(ViewMode::Ascii, 255, false, false, false), {"a\tb"}},
        BuildCase{"lfOnlyKeepsLastCharacter", "ab\ncd\n", Opts(ViewMode::Ascii), {"ab", "cd"}},
        BuildCase{"crLfDropsTheCr", "ab\r\ncd\r\n", Opts(ViewMode::Ascii), {"ab", "cd"}},
        BuildCase{"loneCrStays", "a\rb\n", Opts(ViewMode::Ascii), {"a\rb"}},
        BuildCase{"showEditMarksCrLf", "ab\r\n", Opts(ViewMode::Ascii, 255, true), {"ab[CR][LF]"}},
        BuildCase{"showEditEmptyLineGetsNoMark", "\n\n", Opts(ViewMode::Ascii, 255, true), {"", ""}},
        BuildCase{"showEditMarksEachEditingByte", std::string("\x08\x09\x0b\x0c", 4),
                  Opts(ViewMode::Ascii, 255, true), {"[BS][TB][VT][FF]"}},
        BuildCase{"showEditNoRoomPlacesTheByte", std::string(16, 'a') + "\x08\r\n",
                  Opts(ViewMode::Ascii, 20, true), {std::string(16, 'a') + "\x08\r"}},
        BuildCase{"zeroByteShowsAsSpace", std::string("a\0b", 3), Opts(ViewMode::Ascii), {"a b"}},
        BuildCase{"replaceTurnsOthersToTilde", std::string("a\0\t\x80\x7f", 5), Opts(ViewMode::Ascii, 255, false, true),
                  {"a~~~\x7f"}},
        BuildCase{"replaceStillDropsTheCrBeforeLf", "ab\r\n", Opts(ViewMode::Ascii, 255, false, true), {"ab"}},
        BuildCase{"rawShowEditKeepsOneLine", "ab\r\ncd", Opts(ViewMode::RawAscii, 255, true), {"ab[CR][LF]cd"}},
        BuildCase{"rawKeepsCrLfAsCharacters", "ab\r\ncd", Opts(ViewMode::RawAscii), {"ab\r\ncd"}},
        BuildCase{"rawBreaksOnlyAtTheLimit", std::string(45, 'r'), Opts(ViewMode::RawAscii, 20),
                  {std::string(20, 'r'), std::string(20, 'r'), std::string(5, 'r')}},
        BuildCase{"rawWithTabsWraps", std::string(19, 'a') + "\tb", Opts(ViewMode::RawAscii, 20),
                  {std::string(19, 'a') + "\t", "b"}},
        BuildCase{"longAsciiLineWraps", std::string(50, 'w') + "\n", Opts(ViewMode::Ascii, 20),
                  {std::string(20, 'w'), std::string(20, 'w'), std::string(10, 'w')}},
        BuildCase{"wrapWithTabs", "\t\t\tabcd\n", Opts(ViewMode::Ascii, 20), {std::string(16, ' ') + "\tabc", "d"}},
        BuildCase{"textOnlyDropsUnprintables",
                  std::string("a\x01\x02\x7f\xff\x14z\tq\r\n", 11), Opts(ViewMode::TextOnly),
                  {"a\x14z        q"}},
        BuildCase{"textOnlyLineFeedsStillEndLines", std::string("\x05\n\x06\nok", 6), Opts(ViewMode::TextOnly),
                  {"", "", "ok"}},
        BuildCase{"textOnlyOnlyUnprintablesGivesNoLastLine", std::string("\x01\x02", 2), Opts(ViewMode::TextOnly),
                  {}},
        BuildCase{"lastLineWithoutLineFeedIsKept", "a\nb", Opts(ViewMode::Ascii), {"a", "b"}},
        BuildCase{"emptyFileHasNoLines", "", Opts(ViewMode::Ascii), {}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(HexLines, TwentyBytesGiveAFullAndAShortLine) {
  // Twenty bytes give a full line of 16 and a short one of 4. The short one pads each missing hex
  // field with two spaces and the character field with spaces, so both lines are the same length.
  Built b = Build("0123456789ABCDEF\x01xyz", Opts(ViewMode::Hex));
  ASSERT_EQ(b.lines.size(), 2u);
  EXPECT_EQ(b.lines[0],
            "0000:0000 \t30\t31\t32\t33\t34\t35\t36\t37\t38\t39\t41\t42\t43\t44\t45\t46\t|\t0123456789ABCDEF");
  EXPECT_EQ(b.lines[1], "0000:0010 \t01\t78\t79\t7A\t  \t  \t  \t  \t  \t  \t  \t  \t  \t  \t  \t  \t|\t.xyz"
                        "            ");
  // 9 address characters, a space and a tab, 16 fields of two characters and a tab, "|" and a tab,
  // and 16 characters: 9 + 2 + 48 + 2 + 16 = 77.
  EXPECT_EQ(b.lines[1].size(), 77u);
  EXPECT_EQ(b.offsets, (std::vector<lorvane::FileOffset>{lorvane::FileOffset{0}, lorvane::FileOffset{16}}));
  // The first 77 raises the extent to 78, and the second 77 is not greater than that, so the
  // extent stays.
  EXPECT_EQ(b.extent, 78);
}

TEST(HexLines, AddressesAndCharacterFieldRules) {
  // 4660 is 0x1234; without a group count, an address has two groups of four digits.
  EXPECT_EQ(lorvane::HexAddress(lorvane::FileOffset{4660}), "0000:1234");
  EXPECT_EQ(lorvane::HexAddress(lorvane::FileOffset{0xFFFFFFF0}), "FFFF:FFF0");
  const unsigned char bytes[] = {31, 32, 127, 128};
  // The character field starts at 61 (9 + 2 + 48 + 2). Byte 31 shows as a dot, 32 as a space, 127
  // as itself and 128 as a dot.
  EXPECT_EQ(lorvane::BuildHexLine(lorvane::FileOffset{0}, bytes, 4).substr(61, 4), ". \x7f.");
}

TEST(LineOffsets, ArePositionsOfTheFirstByteReadAndAreShownCountingFromOne) {
  // "ab\n" holds bytes 0 to 2 and "cdef\n" bytes 3 to 7; the 25 x's from offset 8 wrap after 20
  // cells, so the last line starts at 28.
  Built b = Build("ab\ncdef\n" + std::string(25, 'x'), Opts(ViewMode::Ascii, 20));
  EXPECT_EQ(b.offsets, (std::vector<lorvane::FileOffset>{lorvane::FileOffset{0}, lorvane::FileOffset{3},
                                                         lorvane::FileOffset{8}, lorvane::FileOffset{28}}));
  std::vector<std::int64_t> shown;
  for (const lorvane::FileOffset offset : b.offsets) shown.push_back(lorvane::ShownNumber(offset));
  // ShownNumber adds one to each offset.
  EXPECT_EQ(shown, (std::vector<std::int64_t>{1, 4, 9, 29}));
}

// The extent starts at 1. A line longer than the current extent sets it to that length plus one,
// and a later line of equal or smaller length changes nothing. So "a\nb\n\nc" stays at 1, because
// no line of length 1 exceeds 1.
TEST(MaxLineExtent, FollowsTheOrderOfTheLines) {
  EXPECT_EQ(Build("a\nb\n\nc", Opts(ViewMode::Ascii)).extent, 1);  // no line is longer than 1
  EXPECT_EQ(Build("", Opts(ViewMode::Ascii)).extent, 1);
  EXPECT_EQ(Build("\n\n", Opts(ViewMode::Ascii)).extent, 1);
  // A 5 then a 6: the 5 sets 6, and 6 is not greater than 6.
  EXPECT_EQ(Build("aaaaa\naaaaaa\n", Opts(ViewMode::Ascii)).extent, 6);
  EXPECT_EQ(Build("aaaaaa\naaaaa\n", Opts(ViewMode::Ascii)).extent, 7);
}

}  // namespace
