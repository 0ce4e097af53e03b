/*
 * Tests the small text helpers: trimming with two kinds of blank, a blank test that must agree
 * with trimming, splitting at commas, ASCII-only case folding and comparison, and finding the
 * longest run without spaces. Most cases are parameter rows whose names state the rule each one
 * pins down. The rows stress what does not count as a blank or a letter, such as vertical tabs,
 * form feeds, no-break spaces, zero bytes, and Latin-1 and UTF-8 letters.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lorvane::Blanks;

// One input, with its trimmed result for each of the two kinds of blank.
struct TrimRow {
  const char* name;
  std::string text;
  std::string spacesAndTabs;       // what a dialog field keeps
  std::string withLineEnds;        // what a settings or command line keeps
};

class TrimTest : public testing::TestWithParam<TrimRow> {};

TEST_P(TrimTest, RemovesOnlyTheBlanksOfItsKindFromBothEnds) {
  const TrimRow& row = GetParam();
  // The narrow kind stops at a line end. In the LineEndsStayInADialogField row, the text starts
  // and ends with line ends, so it removes nothing, not even the spaces inside them, while the
  // wide kind leaves only 12.
  EXPECT_EQ(lorvane::Trim(row.text, Blanks::SpacesAndTabs), row.spacesAndTabs);
  EXPECT_EQ(lorvane::Trim(row.text, Blanks::SpacesTabsAndLineEnds), row.withLineEnds);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TrimTest,
    testing::Values(TrimRow{"Empty", "", "", ""},
                    TrimRow{"OnlyBlanks", " \t \t", "", ""},
                    TrimRow{"NothingToTrim", "a b", "a b", "a b"},
                    TrimRow{"InnerBlanksStay", "  a \t b  ", "a \t b", "a \t b"},
                    TrimRow{"LineEndsStayInADialogField", "\r\n 12 \r\n", "\r\n 12 \r\n", "12"},
                    TrimRow{"LineEndBehindABlank", "12 \r", "12 \r", "12"},
                    TrimRow{"OtherControlsAreNoBlanks", "\v12\f", "\v12\f", "\v12\f"},
                    TrimRow{"NoBreakSpaceIsNoBlank", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},
                    TrimRow{"ZeroByteIsNoBlank", std::string("\0x", 2), std::string("\0x", 2),
                            std::string("\0x", 2)}),
    [](const auto& r) { return std::string(r.param.name); });

TEST(TrimTest, TrimStartLeavesTheEndAlone) {
  EXPECT_EQ(lorvane::TrimStart(" \t12 \t", Blanks::SpacesAndTabs), "12 \t");
  // With the narrow kind, a leading line end blocks trimming of the start entirely.
  EXPECT_EQ(lorvane::TrimStart("\r\n 12", Blanks::SpacesAndTabs), "\r\n 12");
  EXPECT_EQ(lorvane::TrimStart("\r\n 12\n", Blanks::SpacesTabsAndLineEnds), "12\n");
  EXPECT_EQ(lorvane::TrimStart(" \t ", Blanks::SpacesAndTabs), "");
}

TEST(TrimTest, IsBlankAgreesWithTrim) {
  // All 256 byte values are tried, so any character that one function treats as blank and the
  // other does not is caught.
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    const std::string one(1, ch);
    EXPECT_EQ(lorvane::IsBlank(ch, Blanks::SpacesAndTabs), lorvane::Trim(one, Blanks::SpacesAndTabs).empty()) << c;
    EXPECT_EQ(lorvane::IsBlank(ch, Blanks::SpacesTabsAndLineEnds),
              lorvane::Trim(one, Blanks::SpacesTabsAndLineEnds).empty())
        << c;
  }
}

struct SplitRow {
  const char* name;
  std::string text;
  std::vector<std::string> fields;
};

class SplitAtCommasTest : public testing::TestWithParam<SplitRow> {};

TEST_P(SplitAtCommasTest, GivesEveryFieldBetweenCommasAsItIs) {
  const SplitRow& row = GetParam();
  std::vector<std::string> fields;
  // SplitAtCommas yields views, which are copied into strings so they can be compared with the
  // row's vector.
  for (const std::string_view field : lorvane::SplitAtCommas(row.text)) fields.emplace_back(field);
  EXPECT_EQ(fields, row.fields);
}

// A text with n commas gives n+1 fields, and empty text still gives one empty field, so empty
// fields are never dropped and blanks are never trimmed.
INSTANTIATE_TEST_SUITE_P(
    Rows, SplitAtCommasTest,
    testing::Values(SplitRow{"EmptyTextIsOneEmptyField", "", {""}},
                    SplitRow{"NoComma", "PostScript", {"PostScript"}},
                    SplitRow{"PrinterDriverAndPort", "HP LaserJet,hppcl,LPT1:", {"HP LaserJet", "hppcl", "LPT1:"}},
                    SplitRow{"BlanksAreKept", " a , b ", {" a ", " b "}},
                    SplitRow{"EmptyFieldsInBetween", "a,,b", {"a", "", "b"}},
                    SplitRow{"LeadingComma", ",a", {"", "a"}},
                    SplitRow{"TrailingComma", "a,", {"a", ""}},
                    SplitRow{"OnlyCommas", ",,", {"", "", ""}}),
    [](const auto& r) { return std::string(r.param.name); });

struct CaseRow {
  const char* name;
  std::string a;
  std::string b;
  bool equal;
};

class AsciiCaseTest : public testing::TestWithParam<CaseRow> {};

TEST_P(AsciiCaseTest, ComparesIgnoringTheCaseOfAsciiLettersOnly) {
  const CaseRow& row = GetParam();
  EXPECT_EQ(lorvane::EqualIgnoringAsciiCase(row.a, row.b), row.equal);
  // Each row is run both ways round, because equality must not depend on argument order. It is
  // also checked through LowerAscii, which must fold exactly the same letters.
  EXPECT_EQ(lorvane::EqualIgnoringAsciiCase(row.b, row.a), row.equal);
  EXPECT_EQ(lorvane::LowerAscii(row.a) == lorvane::LowerAscii(row.b), row.equal);
}

// The neighbours row holds the characters just outside A to Z and a to z. The bracket row pairs [
// with {, which differ by 0x20 like a capital and its small letter, so folding must check the
// letter range and not just that bit.
INSTANTIATE_TEST_SUITE_P(Rows, AsciiCaseTest,
                         testing::Values(CaseRow{"Same", "Options", "Options", true},
                                         CaseRow{"OtherCase", "LineLength", "LINELENGTH", true},
                                         CaseRow{"DifferentLength", "Setup", "Setup ", false},
                                         CaseRow{"NeighboursOfTheLetters", "@[`{", "@[`{", true},
                                         CaseRow{"BracketIsNotALetter", "[", "{", false},
                                         CaseRow{"LatinOneIsNotFolded", "\xC4", "\xE4", false},
                                         CaseRow{"Utf8IsNotFolded", "\xC3\x84", "\xC3\xA4", false}),
                         [](const auto& r) { return std::string(r.param.name); });

TEST(AsciiCaseTest, LowerAsciiChangesOnlyCapitalLetters) {
  // Only A to Z change; the Latin-1 byte 0xC4, the at sign and the bracket stay as they are.
  EXPECT_EQ(lorvane::LowerAscii(std::string("SETUP.EXE_ \xC4Z@[")), "setup.exe_ \xC4z@[");
}

TEST(LongestRunTest, TakesTheFirstLongestStretchBetweenSpaces) {
  // The first of equally long runs wins, so "ab cd" gives "ab", and a text of only spaces gives an
  // empty run.
  EXPECT_EQ(lorvane::LongestRunWithoutSpaces("bad password for root"), "password");
  EXPECT_EQ(lorvane::LongestRunWithoutSpaces("ab cd"), "ab");
  EXPECT_EQ(lorvane::LongestRunWithoutSpaces("  "), "");
  EXPECT_EQ(lorvane::LongestRunWithoutSpaces("single"), "single");
}

}  // namespace
