/*
 * Checks Pattern, which finds text in a line either literally or as a regular expression, with
 * case handling and byte or UTF-8 reading chosen by PatternOptions. A table of rows drives one
 * parameterised test that compares the span Find returns with the yes/no answer of Matches. The
 * other tests cover searching from an offset, empty and invalid patterns, expressions that make
 * backtracking engines blow up, and how ReadsAsMultiLine reads an expression's anchors and flags.
 */
#include "pattern/pattern.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lorvane {
namespace {

// One table row holds the pattern and its options, the line searched, and the expected half-open
// byte span of the first match, or nullopt when nothing should match; name becomes the
// instantiated test's suffix.
struct MatchRow {
  const char* name;
  std::string pattern;
  PatternOptions options;
  std::string line;
  std::optional<MatchSpan> want;
};

class PatternMatch : public ::testing::TestWithParam<MatchRow> {};

TEST_P(PatternMatch, FindsTheFirstMatchWhereItLies) {
  const MatchRow& row = GetParam();
  const Pattern pattern(row.pattern, row.options);
  ASSERT_TRUE(pattern.Valid()) << pattern.Error();
  const std::optional<MatchSpan> got = pattern.Find(row.line);
  // Find and Matches must agree, so whether the expected span exists decides both the presence of
  // got and the answer Matches must give.
  ASSERT_EQ(got.has_value(), row.want.has_value());
  EXPECT_EQ(pattern.Matches(row.line), row.want.has_value());
  // With no match there is no span to compare, and dereferencing got or row.want would be
  // undefined.
  if (!got) return;
  EXPECT_EQ(got->begin, row.want->begin);
  EXPECT_EQ(got->end, row.want->end);
}

// Value-initialised options are the literal syntax that ignores the case of ASCII letters, as the
// rows using kLiteral expect.
constexpr PatternOptions kLiteral{};
constexpr PatternOptions kLiteralCase{PatternSyntax::Literal, CaseSensitivity::Sensitive, false};
constexpr PatternOptions kRegex{PatternSyntax::Regex, CaseSensitivity::Insensitive, false};
constexpr PatternOptions kRegexCase{PatternSyntax::Regex, CaseSensitivity::Sensitive, false};
constexpr PatternOptions kRegexUtf8{PatternSyntax::Regex, CaseSensitivity::Sensitive, true};

// Spans are byte offsets with end one past the last byte: "error" in "an ERROR here" starts after
// "an " at 3 and ends at 3 + 5 = 8. The bytes in LiteralFoldsNoOtherBytes differ only outside
// ASCII letters, so no folding applies and nothing matches.
INSTANTIATE_TEST_SUITE_P(
    Rows, PatternMatch,
    ::testing::Values(
        MatchRow{"LiteralIgnoresCaseOfAsciiLetters", "error", kLiteral, "an ERROR here", MatchSpan{3, 8}},
        MatchRow{"LiteralFoldsNoOtherBytes", "\xe9t\xe9", kLiteral, "\xc9T\xc9", std::nullopt},
        MatchRow{"LiteralWithCase", "Error", kLiteralCase, "error Error", MatchSpan{6, 11}},
        MatchRow{"LiteralMissing", "warn", kLiteral, "all is well", std::nullopt},
        MatchRow{"LiteralDotIsADot", "a.c", kLiteral, "abc a.c", MatchSpan{4, 7}},
        MatchRow{"RegexAlternation", "ERROR.*timeout", kRegex, "x error: read timeout", MatchSpan{2, 21}},
        MatchRow{"RegexWithCase", "^E[0-9]+", kRegexCase, "e12 E34", std::nullopt},
        MatchRow{"RegexAnchorsAreTheLinesEnds", "^E[0-9]+$", kRegexCase, "E345", MatchSpan{0, 4}},
        // Bytes: a dot is one byte; UTF-8: one character of two bytes.
        MatchRow{"RegexOverBytes", "^.$", kRegexCase, "\xc3\xa9", std::nullopt},
        MatchRow{"RegexOverUtf8", "^.$", kRegexUtf8, "\xc3\xa9", MatchSpan{0, 2}},
        MatchRow{"RegexUtf8Letter", "\xc3\xa9t\xc3\xa9", kRegexUtf8, "un \xc3\xa9t\xc3\xa9", MatchSpan{3, 8}}),
    [](const auto& row) { return std::string(row.param.name); });

// The second argument of Find is where the search starts. From 1 in "ab ab" the next "ab" is at 3,
// and from 4 only "b" is left, so nothing is found. "b+" from 3 in "abb abbb" takes the whole run,
// bytes 5 to 8.
TEST(Pattern, FindGoesOnFromAPlaceAndAnEmptyPatternMatchesNothing) {
  const Pattern literal("ab", kLiteral);
  EXPECT_EQ(literal.Find("ab ab", 1)->begin, 3u);
  EXPECT_FALSE(literal.Find("ab ab", 4).has_value());
  const Pattern regex("b+", kRegex);
  EXPECT_EQ(regex.Find("abb abbb", 3)->begin, 5u);
  EXPECT_EQ(regex.Find("abb abbb", 3)->end, 8u);
  // An empty pattern must match nothing in both syntaxes, rather than the empty string at 0.
  for (const PatternOptions& options : {kLiteral, kRegex}) {
    const Pattern empty("", options);
    EXPECT_FALSE(empty.Matches("anything"));
  }
}

TEST(Pattern, AnInvalidExpressionGetsTheEnginesWords) {
  // Each text is malformed: an unclosed group, a repeated quantifier and a reversed range. Each
  // must report itself invalid with a nonempty message, and must then match nothing, not even its
  // own text.
  for (const char* text : {"(unclosed", "a**", "[z-a]"}) {
    const Pattern pattern(text, kRegex);
    EXPECT_FALSE(pattern.Valid()) << text;
    EXPECT_FALSE(pattern.Error().empty()) << text;
    EXPECT_FALSE(pattern.Matches(text)) << text;
  }
}

TEST(Pattern, ExpressionsThatBacktrackingEnginesTakeForEverOnAreAnsweredAtOnce) {
  // (a+)+$ and (a|aa)*c against thousands of a's and no end that fits: exponential for a
  // backtracking engine, one pass here (a hang would stop the test run).
  const std::string line = std::string(5000, 'a') + "!";
  for (const char* text : {"(a+)+$", "(a|aa)*c", "(a*)*b"}) {
    const Pattern pattern(text, kRegexCase);
    ASSERT_TRUE(pattern.Valid()) << pattern.Error();
    EXPECT_FALSE(pattern.Matches(line)) << text;
  }
}

TEST(Pattern, AnExpressionReadsAsMultiLineUnlessItNamesTheTextsEndsOrSetsFlags) {
  const struct {
    const char* expression;
    bool multiLine;
  } rows[] = {{"^ERROR.*timeout$", true}, {"a\\\\Az", true}, {"\\Astart", false},
              {"end\\z", false},        {"(?i)error", false}, {"(a|b)+", true}};
  // The expected value is true unless the expression uses \A, \z or an inline flag group. The C++
  // literal "a\\\\Az" is the text a\\Az, an escaped backslash followed by a plain A, so it still
  // reads as multi-line.
  for (const auto& row : rows) EXPECT_EQ(ReadsAsMultiLine(row.expression), row.multiLine) << row.expression;
}

}  // namespace
}  // namespace lorvane
