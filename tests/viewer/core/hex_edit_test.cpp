/*
 * Checks the three conversions behind the hex line editor on one 16-byte line, kStartHex, and its
 * character field kStartChars. HexFromChars folds an edited character field back into the hex
 * pairs. CharsFromHex shows the pairs as characters, or returns nullopt for malformed text.
 * AcceptHexEdit checks both fields against the line's hex from before the edit and reports an
 * error text, whether anything changed, and the rebuilt fields.
 */
#include "viewer/hex_edit.h"

#include <gtest/gtest.h>

using lorvane::AcceptHexEdit;
using lorvane::CharsFromHex;
using lorvane::HexFromChars;

namespace {

// The fields of a line that starts with M, Z and 14 bytes, some of them unprintable.
const std::string kStartHex = "4D 5A 90 00 03 00 00 00 04 00 00 00 FF FF 00 00";
// One character per pair, 16 in all; the bytes 90, 00, 03 and FF show as ".".
const std::string kStartChars = "MZ..............";

TEST(HexFromChars, ChangedCharacterBecomesItsByteAndOtherPairsKeepTheirValue) {
  // Only position 0 differs from kStartChars, so only the first pair changes, to 0x41 for "A". The
  // other 15 pairs are copied from kStartHex, not worked out again from their dots.
  EXPECT_EQ(HexFromChars("AZ..............", kStartChars, kStartHex),
            "41 5A 90 00 03 00 00 00 04 00 00 00 FF FF 00 00");
}

TEST(HexFromChars, TypedDotOverAnUnprintableByteKeepsTheByte) {
  // Position 2 shows "." for 0x90; typing "." there again changes nothing.
  EXPECT_EQ(HexFromChars(kStartChars, kStartChars, kStartHex), kStartHex);
  // A "." typed where a letter stood is the byte 0x2E.
  EXPECT_EQ(HexFromChars("M...............", kStartChars, kStartHex).substr(0, 5), "4D 2E");
}

struct CharsRow {
  const char* name;
  std::string hex;
  std::optional<std::string> expected;
};

class CharsFromHexTest : public testing::TestWithParam<CharsRow> {};

TEST_P(CharsFromHexTest, ShowsEachPairAsItsCharacter) {
  EXPECT_EQ(CharsFromHex(GetParam().hex), GetParam().expected);
}

// BlankPairsShowAsSpaces is 8 + 39 = 47 characters, the length of 16 pairs with 15 separators. Its
// two tabs count as separators and its 14 blank pairs show as spaces. In LowerCaseDigits, 7F and
// 20 show as themselves, while 80 and 1F show as ".".
INSTANTIATE_TEST_SUITE_P(
    Rows, CharsFromHexTest,
    testing::Values(
        CharsRow{"PrintableAndUnprintable", kStartHex, kStartChars},
        CharsRow{"LowerCaseDigits", "4d 5a 7f 80 1f 20 41 41 41 41 41 41 41 41 41 41", "MZ\x7F..\x20" "AAAAAAAAAA"},
        CharsRow{"BlankPairsShowAsSpaces", "41 42 \t\t" + std::string(39, ' '), "AB              "},
        CharsRow{"TabsAsSeparators", "41\t42\t43\t44\t45\t46\t47\t48\t49\t4A\t4B\t4C\t4D\t4E\t4F\t50", "ABCDEFGHIJKLMNOP"},
        CharsRow{"LetterBeyondFIsInvalid", "4G 5A 90 00 03 00 00 00 04 00 00 00 FF FF 00 00", std::nullopt},
        CharsRow{"WrongLengthIsInvalid", "4D 5A", std::nullopt}),
    [](const testing::TestParamInfo<CharsRow>& p) { return p.param.name; });

struct AcceptRow {
  const char* name;
  std::string hex;
  std::string chars;
  std::string error;
  bool changed;
  std::string field;
};

class AcceptHexEditTest : public testing::TestWithParam<AcceptRow> {};

// The third argument is the line's hex from before the edit. An unchanged text gives changed false
// and empty fields, and so does any text that is refused.
TEST_P(AcceptHexEditTest, ChecksTheTextsAndBuildsTheLineFields) {
  const AcceptRow& row = GetParam();
  const auto outcome = AcceptHexEdit(row.hex, row.chars, kStartHex);
  EXPECT_EQ(outcome.error, row.error);
  EXPECT_EQ(outcome.changed, row.changed);
  EXPECT_EQ(outcome.hexField, row.field);
}

// Accepted hex comes back upper-cased with tab separators, so "0a" becomes "0A". A wholly blank
// pair stays blank, but a pair that mixes one blank with one digit, such as "0 " or " D", is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Rows, AcceptHexEditTest,
    testing::Values(
        AcceptRow{"UnchangedTextChangesNothing", kStartHex, kStartChars, "", false, ""},
        AcceptRow{"ShortHexIsRefused", "4D 5A", kStartChars, "The Hex Line must contain 16 hex pairs", false, ""},
        AcceptRow{"ShortAsciiIsRefused", kStartHex, "MZ", "The Ascii Text must be 16 chars in length", false, ""},
        AcceptRow{"DigitsUpperCasedAndSeparatorsTabbed", "4d 5a 90 00 03 00 00 00 04 00 00 00 ff ff 00 0a", kStartChars, "", true,
                  "4D\t5A\t90\t00\t03\t00\t00\t00\t04\t00\t00\t00\tFF\tFF\t00\t0A"},
        AcceptRow{"BlankPairStaysBlank", "4D 5A 90 00 03 00 00 00 04 00 00 00 FF FF 00   ", kStartChars, "", true,
                  "4D\t5A\t90\t00\t03\t00\t00\t00\t04\t00\t00\t00\tFF\tFF\t00\t  "},
        AcceptRow{"DigitMixedWithABlankIsRefused", "4D 5A 90 00 03 00 00 00 04 00 00 00 FF FF 00 0 ", kStartChars,
                  "Invalid Hex Character, only 0123456789ABCDEF are valid", false, ""},
        AcceptRow{"BlankMixedWithADigitIsRefused", " D 5A 90 00 03 00 00 00 04 00 00 00 FF FF 00 00", kStartChars,
                  "Invalid Hex Character, only 0123456789ABCDEF are valid", false, ""},
        AcceptRow{"NonHexLetterIsRefused", "4D 5A 90 00 03 00 00 00 04 00 00 00 FF FF 00 0Z", kStartChars,
                  "Invalid Hex Character, only 0123456789ABCDEF are valid", false, ""}),
    [](const testing::TestParamInfo<AcceptRow>& p) { return p.param.name; });

// The hex differs from kStartHex, so the character field is rebuilt from the pairs, 41 giving "A",
// and the typed ASCII text is ignored.
TEST(AcceptHexEdit, TakesTheCharactersFromTheHexNotFromTheAsciiEdit) {
  const auto outcome = AcceptHexEdit("41 5A 90 00 03 00 00 00 04 00 00 00 FF FF 00 00", "whatever typed!!", kStartHex);
  ASSERT_TRUE(outcome.changed);
  EXPECT_EQ(outcome.charField, "AZ..............");
}

}  // namespace
