/*
 * Checks Contains against a table of text, pattern and case rows: without case only the ASCII
 * letters fold, accented high bytes and punctuation compare as they are, and an empty pattern
 * never matches, even in empty text.
 */
#include "viewer/search.h"

#include <gtest/gtest.h>

using lorvane::CaseSensitivity;
using lorvane::Contains;

namespace {

struct ContainsRow {
  const char* name;
  std::string text;
  std::string pattern;
  CaseSensitivity sensitivity;
  bool expected;
};

class ContainsTest : public testing::TestWithParam<ContainsRow> {};

TEST_P(ContainsTest, FindsThePatternAsAContiguousSubstring) {
  const ContainsRow& row = GetParam();
  EXPECT_EQ(Contains(row.text, row.pattern, row.sensitivity), row.expected);
}

constexpr auto kAny = CaseSensitivity::Insensitive;
constexpr auto kExact = CaseSensitivity::Sensitive;

// The bracket and brace rows differ by the same bit as upper and lower letters, so they fail only
// if folding is limited to letters; explicit lengths keep the zero bytes inside the strings.
INSTANTIATE_TEST_SUITE_P(
    Rows, ContainsTest,
    testing::Values(
        ContainsRow{"UpperFindsLowerWithoutCase", "xxABCxx", "abc", kAny, true},
        ContainsRow{"MixedCaseFoundWithoutCase", "aBc", "abc", kAny, true},
        ContainsRow{"CaseMattersWhenSensitive", "xxABCxx", "abc", kExact, false},
        ContainsRow{"ExactCaseFoundWhenSensitive", "xxabcxx", "abc", kExact, true},
        ContainsRow{"AccentedLettersAreNotFolded", "\xC9t\xC9", "\xE9t\xE9", kAny, false},
        ContainsRow{"OnlyLettersAreFolded", "[\\]", "{|}", kAny, false},
        ContainsRow{"EmptyPatternNeverOccurs", "abc", "", kAny, false},
        ContainsRow{"EmptyPatternNeverOccursInEmptyText", "", "", kExact, false},
        ContainsRow{"LongerPatternThanText", "ab", "abc", kAny, false},
        ContainsRow{"PatternAtTheVeryEnd", "xxxxab", "AB", kAny, true},
        ContainsRow{"PartialOverlapRestarts", "aaab", "aab", kAny, true},
        ContainsRow{"ZeroBytesCompareAsBytes", std::string("a\0b", 3), std::string("\0b", 2), kExact, true}),
    [](const testing::TestParamInfo<ContainsRow>& p) { return p.param.name; });

}  // namespace
