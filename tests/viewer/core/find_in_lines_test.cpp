/*
 * Checks the line search over a loaded store. Each case writes a file into a temporary directory,
 * loads it in a view mode and fills a SearchRequest. It then compares FindInLines, the walk with
 * fast paths, either with an expected line or with FindInLinesOneByOne, the plain line-by-line
 * walk. Table rows cover text modes, hex mode and regular expressions, and fixed-seed random
 * rounds check that both walks agree. Further cases cover edited hex lines, matches that straddle
 * reading blocks, dense candidates, stop tokens and the failure messages.
 */
#include "search_fixtures.h"
#include "viewer/search.h"

#include <gtest/gtest.h>

#include <random>
#include <stop_token>
#include <thread>

using lorvane::CaseSensitivity;
using lorvane::FindInLines;
using lorvane::FindInLinesOneByOne;
using lorvane::LineBuildOptions;
using lorvane::LineNumber;
using lorvane::SearchKind;
using lorvane::SearchRequest;
using lorvane::ViewMode;
using search_testing::Load;
using search_testing::TempDir;

namespace {

// One table case holds the file's bytes, how they are loaded, the request's parts and kind, the
// line the search begins at, and the expected line, where nullopt means no match at or after
// start. The lambda passed to INSTANTIATE_TEST_SUITE_P turns name into the gtest case name, so it
// must be a valid identifier and unique within its suite.
struct FindRow {
  const char* name;
  std::string bytes;
  ViewMode mode;
  // Copied into LineBuildOptions::lineLength. Most rows use 255, and the two wrapping rows use 20.
  int lineLength;
  // Used both as request.kind and as the kind argument of each walk, so in these rows the two
  // never differ.
  SearchKind kind;
  std::string text;
  std::string pattern;
  CaseSensitivity sensitivity;
  LineNumber start;
  std::optional<LineNumber> expected;
};

// A parameterised fixture with no state of its own; each case builds its own TempDir and store.
class FindInLinesTest : public testing::TestWithParam<FindRow> {};

// Both the walk with its fast paths and the plain line-by-line walk give the row's answer.
TEST_P(FindInLinesTest, ReportsTheLineWhereTheFirstMatchStarts) {
  const FindRow& row = GetParam();
  TempDir dir;
  LineBuildOptions options;
  options.lineLength = row.lineLength;
  // Only the line length is set in options; every other build option keeps its default.
  auto store = Load(dir.Write("file", row.bytes), row.mode, options);
  SearchRequest request;
  request.searchText = row.text;
  request.hexPattern = row.pattern;
  request.kind = row.kind;
  request.caseSensitivity = row.sensitivity;
  // Both calls get the same store and request, so any difference between them comes from the walk
  // itself and not from the data.
  EXPECT_EQ(FindInLines(*store, request, row.start, row.kind), row.expected);
  EXPECT_EQ(FindInLinesOneByOne(*store, request, row.start, row.kind), row.expected);
}

// Short names keep each table row on one line; kNone marks a row whose search must find nothing.
constexpr auto kAny = CaseSensitivity::Insensitive;
constexpr auto kExact = CaseSensitivity::Sensitive;
constexpr auto kNone = std::nullopt;

// Builds bytes from integers so that a row can hold a zero byte, which a string literal converted
// to std::string would stop at. Values above 127 wrap through the char cast.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// 16 bytes of `fill` per line, `lines` lines, with `at` bytes set.
std::string HexFile(int lines, std::initializer_list<std::pair<int, int>> at, char fill = 0x11) {
  std::string s(static_cast<std::size_t>(lines) * 16, fill);
  for (auto [pos, value] : at) s[static_cast<std::size_t>(pos)] = static_cast<char>(value);
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    TextModes, FindInLinesTest,
    testing::Values(
        FindRow{"EmptyFileFindsNothing", "", ViewMode::Ascii, 255, SearchKind::PlainText, "a", "", kAny, LineNumber{0}, kNone},
        FindRow{"StartBeyondTheLastLineFindsNothing", "abc\nabc\n", ViewMode::Ascii, 255, SearchKind::PlainText, "abc", "", kAny, LineNumber{2}, kNone},
        FindRow{"ALineBeforeTheFirstStartsAtTheFirst", "abc\n", ViewMode::Ascii, 255, SearchKind::PlainText, "abc", "", kAny, LineNumber{-1}, LineNumber{0}},
        FindRow{"PlainHitInLaterLine", "one\ntwo\nthree\n", ViewMode::Ascii, 255, SearchKind::PlainText, "three", "", kExact, LineNumber{0}, LineNumber{2}},
        FindRow{"MatchAcrossALineFeedJoinsTheLinesDirectly", "xxabc\ndefxx\n", ViewMode::Ascii, 255, SearchKind::PlainText, "cde", "", kExact, LineNumber{0}, LineNumber{0}},
        FindRow{"CarriageReturnBeforeLineFeedIsNotText", "xxab\r\ncdxx\n", ViewMode::Ascii, 255, SearchKind::PlainText, "bc", "", kExact, LineNumber{0}, LineNumber{0}},
        FindRow{"NoJoinIntoTheStartLine", "xxabc\ndefxx\n", ViewMode::Ascii, 255, SearchKind::PlainText, "cde", "", kExact, LineNumber{1}, kNone},
        FindRow{"WordBrokenByTheLineLengthIsFoundOnItsFirstPart", "first\n" + std::string(18, 'x') + "needle\n", ViewMode::Ascii, 20, SearchKind::PlainText, "needle", "", kExact, LineNumber{0}, LineNumber{1}},
        FindRow{"RepeatAfterAJoinedHitLooksAtTheNextLineOnly", "xxab\ncdyy\nabcd\n", ViewMode::Ascii, 255, SearchKind::PlainText, "abcd", "", kExact, LineNumber{1}, LineNumber{2}},
        FindRow{"JoinedHitReportedOnTheLineWhereItStarts", "xxab\ncdyy\nabcd\n", ViewMode::Ascii, 255, SearchKind::PlainText, "abcd", "", kExact, LineNumber{0}, LineNumber{0}},
        FindRow{"MatchOverThreeLinesIsNotFound", "ab\nc\nde\n", ViewMode::Ascii, 255, SearchKind::PlainText, "abcde", "", kAny, LineNumber{0}, kNone},
        FindRow{"CaseFoldedWithoutSensitivity", "Hello\nWORLD\n", ViewMode::Ascii, 255, SearchKind::PlainText, "world", "", kAny, LineNumber{0}, LineNumber{1}},
        FindRow{"CaseKeptWithSensitivity", "Hello\nWORLD\n", ViewMode::Ascii, 255, SearchKind::PlainText, "world", "", kExact, LineNumber{0}, kNone},
        FindRow{"AccentedCapitalIsNotFoundForSmallLetter", "caf\xC9\n", ViewMode::Ascii, 255, SearchKind::PlainText, "caf\xE9", "", kAny, LineNumber{0}, kNone},
        FindRow{"ExpandedTabIsMatchedAsSpaces", "a\tb\n", ViewMode::Ascii, 255, SearchKind::PlainText, "a        b", "", kExact, LineNumber{0}, LineNumber{0}},
        FindRow{"ZeroByteIsMatchedAsASpace", Bytes({'a', 0, 'b', '\n'}), ViewMode::Ascii, 255, SearchKind::PlainText, "a b", "", kExact, LineNumber{0}, LineNumber{0}},
        FindRow{"RawModeKeepsLineFeedsAsText", "ab\ncd", ViewMode::RawAscii, 255, SearchKind::PlainText, "b\nc", "", kExact, LineNumber{0}, LineNumber{0}},
        FindRow{"RawModeWrapsOnlyAtTheLength", std::string(25, 'x') + "key", ViewMode::RawAscii, 20, SearchKind::PlainText, "key", "", kExact, LineNumber{0}, LineNumber{1}},
        FindRow{"HexKindOverTextLinesReadsOnlyWhatIsThere", "ab\n" + std::string(11, '-') + "4D 5A 90\nc\n", ViewMode::Ascii, 255, SearchKind::HexPairs, "", "5a 90", kAny, LineNumber{0}, LineNumber{1}},
        FindRow{"HexCharsOverTextLinesUseTheLast16", "short\n0123456789abcdefXYZ\n", ViewMode::Ascii, 255, SearchKind::HexChars, "XYZ", "", kExact, LineNumber{0}, LineNumber{1}}),
    [](const testing::TestParamInfo<FindRow>& p) { return p.param.name; });

INSTANTIATE_TEST_SUITE_P(
    HexMode, FindInLinesTest,
    testing::Values(
        FindRow{"PairsAcrossTheLineEnd", HexFile(3, {{15, 0x5A}, {16, 0x90}}), ViewMode::Hex, 255, SearchKind::HexPairs, "", "5A 90", kAny, LineNumber{0}, LineNumber{0}},
        FindRow{"PairsInLowerCase", HexFile(3, {{35, 0x5A}, {36, 0x90}}), ViewMode::Hex, 255, SearchKind::HexPairs, "", "5a 90", kExact, LineNumber{0}, LineNumber{2}},
        FindRow{"SingleDigitMatchesAnyPairHoldingIt", HexFile(3, {{40, 0xA1}}), ViewMode::Hex, 255, SearchKind::HexPairs, "", "A", kAny, LineNumber{0}, LineNumber{2}},
        FindRow{"PatternOffThePairBoundary", HexFile(3, {{20, 0x5A}, {21, 0x90}}), ViewMode::Hex, 255, SearchKind::HexPairs, "", "A 9", kAny, LineNumber{0}, LineNumber{1}},
        FindRow{"AddressColumnIsNotSearched", HexFile(3, {}), ViewMode::Hex, 255, SearchKind::HexPairs, "", "0010", kAny, LineNumber{0}, kNone},
        FindRow{"LeadingSpaceMatchesTheJoinOfThePreviousLine", HexFile(3, {{16, 0x90}}), ViewMode::Hex, 255, SearchKind::HexPairs, "", " 90", kAny, LineNumber{0}, LineNumber{0}},
        FindRow{"LeadingSpaceAtTheStartLineFindsNothing", HexFile(3, {{16, 0x90}}), ViewMode::Hex, 255, SearchKind::HexPairs, "", " 90", kAny, LineNumber{1}, kNone},
        FindRow{"BlankPairsOfTheShortLastLine", std::string(20, 'A'), ViewMode::Hex, 255, SearchKind::HexPairs, "", "41   ", kAny, LineNumber{0}, LineNumber{1}},
        FindRow{"CharsAcrossTheLineEnd", HexFile(3, {{15, 'Z'}, {16, 'I'}, {17, 'P'}}), ViewMode::Hex, 255, SearchKind::HexChars, "zip", "", kAny, LineNumber{0}, LineNumber{0}},
        FindRow{"CharsAreCaseSensitiveOnRequest", HexFile(3, {{15, 'Z'}, {16, 'I'}, {17, 'P'}}), ViewMode::Hex, 255, SearchKind::HexChars, "zip", "", kExact, LineNumber{0}, kNone},
        FindRow{"UnprintableBytesShowAsDots", HexFile(3, {{33, 0x00}}, 'a'), ViewMode::Hex, 255, SearchKind::HexChars, "a.a", "", kAny, LineNumber{0}, LineNumber{2}},
        FindRow{"BothFindsTheEarlierOfPairsAndText", HexFile(4, {{20, 'Q'}, {50, 0xCA}, {51, 0xFE}}), ViewMode::Hex, 255, SearchKind::HexBoth, "q", "CA FE", kAny, LineNumber{0}, LineNumber{1}},
        FindRow{"BothFindsPairsWhenTextIsAbsent", HexFile(4, {{50, 0xCA}, {51, 0xFE}}), ViewMode::Hex, 255, SearchKind::HexBoth, "absent", "CA FE", kAny, LineNumber{0}, LineNumber{3}},
        FindRow{"PlainTextInHexModeSeesTheWholeLine", HexFile(3, {}), ViewMode::Hex, 255, SearchKind::PlainText, "0000:0010", "", kAny, LineNumber{0}, LineNumber{1}},
        FindRow{"RepeatFromTheLastLineFindsNothingMore", HexFile(3, {{40, 0xA1}}), ViewMode::Hex, 255, SearchKind::HexPairs, "", "A1", kAny, LineNumber{3}, kNone}),
    [](const testing::TestParamInfo<FindRow>& p) { return p.param.name; });

// An edited line stands in for the file's text of that line. Pairs are searched in the edit, not
// in the bytes underneath it.
TEST(FindInLinesOverlay, SearchesTheEditedTextOfHexLinesInsteadOfTheFile) {
  TempDir dir;
  auto store = Load(dir.Write("file", HexFile(4, {{32, 0xCA}, {33, 0xFE}})), ViewMode::Hex);
  std::string line = store->TextAt(lorvane::LineNumber{2}).value();
  // Overwrites five characters from column 11 with DE, a tab and AD. CA FE is no longer found
  // afterwards, and the pattern "DE AD" with a space still finds the text with the tab.
  line.replace(11, 5, "DE\tAD");
  store->SetEditedLine(lorvane::LineNumber{2}, line);
  SearchRequest request;
  request.hexPattern = "DE AD";
  EXPECT_EQ(FindInLines(*store, request, LineNumber{0}, SearchKind::HexPairs), LineNumber{2});
  request.hexPattern = "CA FE";
  EXPECT_EQ(FindInLines(*store, request, LineNumber{0}, SearchKind::HexPairs), std::nullopt);
  // The edited line joins its neighbours: 11 at the end of line 2, DE at the start of 3.
  request.hexPattern = "11 DE";
  // The answer is LineNumber{1}, the line before the edit, because a joined match is reported on
  // the line where it starts.
  EXPECT_EQ(FindInLines(*store, request, LineNumber{0}, SearchKind::HexPairs), LineNumber{1});
}

TEST(FindInLinesBlocks, FindsMatchesThatStraddleTheReadingBlocks) {
  // The raw-byte scans read 4 MiB at a time; matches across those seams must still count.
  TempDir dir;
  // seam is 4 << 20 bytes. The text is two seams plus 100 bytes long, with a line feed at every
  // 64th byte.
  const std::size_t seam = std::size_t{4} << 20;
  std::string text(seam * 2 + 100, 'x');
  for (std::size_t i = 63; i < text.size(); i += 64) text[i] = '\n';
  // seam - 3 puts "nee" before the seam and "dle" after it.
  text.replace(seam - 3, 6, "needle");
  auto ascii = Load(dir.Write("text", text), ViewMode::Ascii);
  SearchRequest request;
  request.searchText = "needle";
  request.caseSensitivity = CaseSensitivity::Sensitive;
  // The expected line comes from the store's own mapping of the match's first byte rather than
  // from counting 64-byte lines here.
  const auto expected = ascii->LineOfOffset(lorvane::FileOffset{static_cast<std::int64_t>(seam - 3)});
  EXPECT_EQ(FindInLines(*ascii, request, LineNumber{0}, SearchKind::PlainText), expected);

  // The four pattern bytes start two bytes before the seam. Because seam is a multiple of 16, seam
  // - 2 and seam - 1 end a hex line and seam begins the next one. The match therefore crosses both
  // a block seam and a line end, and is reported on line (seam - 2) / 16.
  std::string bytes(seam * 2 + 100, '\x11');
  bytes[seam - 2] = '\xDE';
  bytes[seam - 1] = '\xAD';
  bytes[seam] = '\xBE';
  bytes[seam + 1] = '\xEF';
  auto hex = Load(dir.Write("bytes", bytes), ViewMode::Hex);
  request.hexPattern = "DE AD BE EF";
  EXPECT_EQ(FindInLines(*hex, request, LineNumber{0}, SearchKind::HexPairs),
            LineNumber{static_cast<std::int64_t>((seam - 2) / 16)});
}

TEST(FindInLinesDense, CandidatesOnMostLinesStillGiveTheLineWalksAnswer) {
  // Every line holds an "e", so the short run offers a candidate on each: the search turns
  // to reading the lines in order, carrying the ends of the line before.
  TempDir dir;
  std::string text;
  for (int i = 1; i <= 3000; ++i) text += i == 2400 ? "qq e\n" : "ab e\n";
  text += "e eq\n";
  auto store = Load(dir.Write("dense", text), ViewMode::Ascii);
  SearchRequest request;
  request.searchText = "e e";
  EXPECT_EQ(FindInLines(*store, request, LineNumber{0}, SearchKind::PlainText), LineNumber{3000});
  request.searchText = "q e";
  EXPECT_EQ(FindInLines(*store, request, LineNumber{0}, SearchKind::PlainText), LineNumber{2399});
  request.searchText = "eab e";  // runs across the end of every line
  EXPECT_EQ(FindInLines(*store, request, LineNumber{999}, SearchKind::PlainText), LineNumber{999});
  for (const char* wanted : {"e e", "q e", "e ab", "e eq", "absent e"}) {
    request.searchText = wanted;
    // Starts at 2398 and 2400 sit on either side of the only "qq" line. Start 0 and start 299
    // begin well before it.
    for (LineNumber start : {LineNumber{0}, LineNumber{299}, LineNumber{2398}, LineNumber{2400}}) {
      EXPECT_EQ(FindInLines(*store, request, start, SearchKind::PlainText),
                FindInLinesOneByOne(*store, request, start, SearchKind::PlainText))
          << wanted << " from " << lorvane::ShownNumber(start);
    }
  }
}

// Random files, options and requests: the fast walk must give exactly what the plain
// line-by-line walk gives.
TEST(FindInLinesProperty, FastWalkAgreesWithTheLineByLineWalkInTextModes) {
  // A fixed seed makes every round repeat the same file and request, so a failing round can be
  // replayed.
  std::mt19937 random(20261216);
  // std::string(ptr, 10) takes exactly the first ten characters. A zero byte and two bytes above
  // 127 are then appended, so tabs, carriage returns, zero bytes and non-ASCII bytes all reach the
  // line builder.
  const std::string alphabet = std::string("abAB\n\r\t xy", 10) + std::string(1, '\0') + "\xE9\xC9";
  TempDir dir;
  for (int round = 0; round < 400; ++round) {
    // Files of 0 to 299 bytes, so empty files are included.
    std::string bytes(random() % 300, ' ');
    for (char& c : bytes) c = alphabet[random() % alphabet.size()];
    LineBuildOptions options;
    // Line lengths of 20 to 29 force wrapping. The tab length of 1 to 4 only matters in rounds
    // where expandTabs is set.
    options.lineLength = 20 + static_cast<int>(random() % 10);
    options.expandTabs = random() % 2 == 0;
    options.tabLength = 1 + static_cast<int>(random() % 4);
    const ViewMode mode = random() % 2 == 0 ? ViewMode::Ascii : ViewMode::RawAscii;
    auto store = Load(dir.Write("file" + std::to_string(round), bytes), mode, options);
    SearchRequest request;
    std::string pattern;
    const std::size_t length = 1 + random() % 5;
    // Patterns of 1 to 5 characters drawn from both letter cases and a space, so case folding and
    // joined matches both come up.
    for (std::size_t i = 0; i < length; ++i) pattern.push_back("abAByx "[random() % 7]);
    request.searchText = pattern;
    request.caseSensitivity = random() % 2 == 0 ? CaseSensitivity::Sensitive : CaseSensitivity::Insensitive;
    // start may equal Count, one past the last line; with an empty file both the modulus and start
    // are 0.
    const LineNumber start{static_cast<std::int64_t>(random() % static_cast<unsigned>(store->Count().value() + 1))};
    SCOPED_TRACE("round " + std::to_string(round) + " pattern " + pattern);
    EXPECT_EQ(FindInLines(*store, request, start, SearchKind::PlainText),
              FindInLinesOneByOne(*store, request, start, SearchKind::PlainText));
  }
}

TEST(FindInLinesProperty, FastWalkAgreesWithTheLineByLineWalkInHexMode) {
  std::mt19937 random(1994);
  // A small set of byte values makes repeats frequent, so pair patterns built from the same values
  // often match.
  const std::string alphabet = "\x5A\x90\x41\x61\x2E\x20\x0A\xA5";
  TempDir dir;
  for (int round = 0; round < 400; ++round) {
    std::string bytes(random() % 200, ' ');
    for (char& c : bytes) c = alphabet[random() % alphabet.size()];
    auto store = Load(dir.Write("file" + std::to_string(round), bytes), ViewMode::Hex);
    // On about a third of non-empty files one line is edited, so the edited-line path is compared
    // too. The Count check keeps the modulus below off zero.
    if (store->Count() > lorvane::LineCount{0} && random() % 3 == 0) {
      const LineNumber edited{static_cast<std::int64_t>(random() % static_cast<unsigned>(store->Count().value()))};
      std::string line = store->TextAt(edited).value();
      // Overwrites two characters at column 11 and blanks two at column 14, so the edited text
      // differs from the file's bytes.
      line.replace(11, 2, "5A");
      line.replace(14, 2, "  ");
      store->SetEditedLine(edited, line);
    }
    SearchRequest request;
    const std::string pieces = "5A 90 41 61 2E A5 20 a9 0A";
    const std::size_t from = random() % pieces.size();
    // Takes a substring of 1 to 8 characters starting anywhere in pieces, so a pattern may begin
    // or end inside a pair or on a space.
    request.hexPattern = pieces.substr(from, 1 + random() % 8);
    const std::size_t textLength = 1 + random() % 3;
    for (std::size_t i = 0; i < textLength; ++i) request.searchText.push_back("Za.A "[random() % 5]);
    request.caseSensitivity = random() % 2 == 0 ? CaseSensitivity::Sensitive : CaseSensitivity::Insensitive;
    // Casts 1 to 3 onto SearchKind, leaving out the enum's value 0.
    const auto kind = static_cast<SearchKind>(1 + random() % 3);
    const LineNumber start{static_cast<std::int64_t>(random() % static_cast<unsigned>(store->Count().value() + 1))};
    SCOPED_TRACE("round " + std::to_string(round) + " pattern '" + request.hexPattern + "' text '" +
                 request.searchText + "'");
    EXPECT_EQ(FindInLines(*store, request, start, kind), FindInLinesOneByOne(*store, request, start, kind));
  }
}

// Every path of the walk (the text and pair scanners, the line walk) notices a stop: one
// asked before the walk finds nothing, one asked from another thread ends it early.
TEST(FindInLinesStop, AStoppedSearchFindsNothingOnEveryPath) {
  // Each row names one path of the walk; regex sends the last row through the expression engine.
  struct StopRow {
    const char* name;
    ViewMode mode;
    SearchKind kind;
    std::string text;
    std::string pattern;
    bool regex = false;
  };
  const StopRow rows[] = {
      {"text scanner", ViewMode::Ascii, SearchKind::PlainText, "NEEDLE", ""},
      {"pair scanner", ViewMode::Hex, SearchKind::HexPairs, "", "6E 65 65"},
      {"line walk", ViewMode::Hex, SearchKind::PlainText, "NEEDLE", ""},
      {"expression", ViewMode::Ascii, SearchKind::PlainText, "ne+dle$", "", true},
  };
  TempDir dir;
  // Far more than one reading block, with the only match on the last line.
  std::string bytes;
  while (bytes.size() < (std::size_t{12} << 20)) bytes += "some words of a line here\n";
  bytes += "the needle\n";
  const std::string path = dir.Write("file", bytes);
  for (const StopRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row reloads the same file in its own mode.
    auto store = Load(path, row.mode, LineBuildOptions{});
    SearchRequest request;
    request.searchText = row.text;
    request.hexPattern = row.pattern;
    request.kind = row.kind;
    request.regex = row.regex;
    const std::optional<LineNumber> found = FindInLines(*store, request, LineNumber{0}, row.kind);
    ASSERT_TRUE(found.has_value());
    // The unstopped search must first succeed on one of the last two lines. That way a nullopt
    // below can only come from the stop.
    EXPECT_GT(*found, store->LastLine() - lorvane::LineCount{2});

    std::stop_source before;
    // A stop requested before the call must make the walk give up without a result, even though a
    // match exists.
    before.request_stop();
    EXPECT_EQ(FindInLines(*store, request, LineNumber{0}, row.kind, before.get_token()), std::nullopt);

    std::stop_source during;
    // The stop races the walk and may land before or after it finishes, so only a result that is
    // actually returned is checked.
    std::thread stopper([&during] { during.request_stop(); });
    const std::optional<LineNumber> raced = FindInLines(*store, request, LineNumber{0}, row.kind, during.get_token());
    stopper.join();
    // A stop that came too late for the walk leaves its answer as it was.
    if (raced) {
      EXPECT_EQ(raced, found);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Regular expressions: matched within each display line (the character field of a hex
// line for the hex kinds), never across a line end.

struct ExpressionRow {
  const char* name;
  std::string bytes;
  ViewMode mode;
  SearchKind kind;
  // Goes into request.searchText with regex set.
  std::string expression;
  std::string pattern;  // the hex pattern, literal as ever
  CaseSensitivity sensitivity;
  LineNumber start;
  std::optional<LineNumber> expected;
};

class FindExpressionTest : public testing::TestWithParam<ExpressionRow> {};

// Each row first requires SearchExpressionError to return empty text. The ASSERT ends the case
// there, so a broken expression never reaches the walks.
TEST_P(FindExpressionTest, ReportsTheFirstLineTheExpressionMatches) {
  const ExpressionRow& row = GetParam();
  TempDir dir;
  auto store = Load(dir.Write("file", row.bytes), row.mode);
  SearchRequest request;
  request.searchText = row.expression;
  request.hexPattern = row.pattern;
  request.kind = row.kind;
  request.caseSensitivity = row.sensitivity;
  request.regex = true;
  ASSERT_EQ(lorvane::SearchExpressionError(request), "");
  EXPECT_EQ(FindInLines(*store, request, row.start, row.kind), row.expected);
  EXPECT_EQ(FindInLinesOneByOne(*store, request, row.start, row.kind), row.expected);
}

const std::string kLog = "alpha 12\nBeta 7\ngamma-300\nerror: disk full\nERROR: again\n";

INSTANTIATE_TEST_SUITE_P(
    Modes, FindExpressionTest,
    testing::Values(
        ExpressionRow{"AsciiFindsDigitsAfterALetter", kLog, ViewMode::Ascii, SearchKind::PlainText, "[a-z]-[0-9]+", "", kExact, LineNumber{0}, LineNumber{2}},
        ExpressionRow{"AsciiFoldsCaseWithoutSensitivity", kLog, ViewMode::Ascii, SearchKind::PlainText, "^beta [0-9]$", "", kAny, LineNumber{0}, LineNumber{1}},
        ExpressionRow{"AsciiKeepsCaseWithSensitivity", kLog, ViewMode::Ascii, SearchKind::PlainText, "^beta [0-9]$", "", kExact, LineNumber{0}, kNone},
        ExpressionRow{"AsciiSensitiveFindsTheCapitals", kLog, ViewMode::Ascii, SearchKind::PlainText, "^ERROR:", "", kExact, LineNumber{0}, LineNumber{4}},
        ExpressionRow{"AsciiInsensitiveFindsTheFirstOfEither", kLog, ViewMode::Ascii, SearchKind::PlainText, "^ERROR:", "", kAny, LineNumber{0}, LineNumber{3}},
        ExpressionRow{"RepeatStartsAfterTheCurrentLine", kLog, ViewMode::Ascii, SearchKind::PlainText, "error", "", kAny, LineNumber{4}, LineNumber{4}},
        ExpressionRow{"AnchorsAreTheEndsOfEachLine", "ab\ncd\n", ViewMode::Ascii, SearchKind::PlainText, "^cd$", "", kExact, LineNumber{0}, LineNumber{1}},
        ExpressionRow{"NoMatchAcrossALineEnd", "xxab\ncdxx\n", ViewMode::Ascii, SearchKind::PlainText, "abcd", "", kExact, LineNumber{0}, kNone},
        ExpressionRow{"ExpandedTabIsSpaces", "a\tb\n", ViewMode::Ascii, SearchKind::PlainText, "a {8}b", "", kExact, LineNumber{0}, LineNumber{0}},
        ExpressionRow{"RawModeSeesTheLineFeedAsText", "ab\ncd", ViewMode::RawAscii, SearchKind::PlainText, "b\\nc", "", kExact, LineNumber{0}, LineNumber{0}},
        ExpressionRow{"RawModeInsensitive", "xy\nKEY=1\n", ViewMode::RawAscii, SearchKind::PlainText, "key=\\d", "", kAny, LineNumber{0}, LineNumber{0}},
        ExpressionRow{"TextOnlyFindsAWord", kLog, ViewMode::TextOnly, SearchKind::PlainText, "\\bdisk\\b", "", kExact, LineNumber{0}, LineNumber{3}},
        ExpressionRow{"TextOnlyInsensitive", kLog, ViewMode::TextOnly, SearchKind::PlainText, "GAMMA-\\d{3}", "", kAny, LineNumber{0}, LineNumber{2}},
        ExpressionRow{"HexPlainTextSeesTheWholeLine", HexFile(3, {}), ViewMode::Hex, SearchKind::PlainText, "^0000:00[1-9]0", "", kAny, LineNumber{0}, LineNumber{1}},
        ExpressionRow{"HexCharsMatchTheCharacterField", HexFile(4, {{36, 'K'}, {37, '4'}, {38, '2'}}), ViewMode::Hex, SearchKind::HexChars, "k[0-9]+", "", kAny, LineNumber{0}, LineNumber{2}},
        ExpressionRow{"HexCharsKeepCaseOnRequest", HexFile(4, {{36, 'K'}, {37, '4'}, {38, '2'}}), ViewMode::Hex, SearchKind::HexChars, "k[0-9]+", "", kExact, LineNumber{0}, kNone},
        ExpressionRow{"HexCharsDoNotRunAcrossTheLineEnd", HexFile(3, {{15, 'Z'}, {16, 'I'}, {17, 'P'}}), ViewMode::Hex, SearchKind::HexChars, "ZIP", "", kExact, LineNumber{0}, kNone},
        ExpressionRow{"HexCharsAnchorAtTheFieldStart", HexFile(3, {{32, 'Q'}}), ViewMode::Hex, SearchKind::HexChars, "^Q", "", kExact, LineNumber{0}, LineNumber{2}},
        ExpressionRow{"HexBothKeepsThePairsLiteral", HexFile(4, {{20, 'Q'}, {50, 0xCA}, {51, 0xFE}}), ViewMode::Hex, SearchKind::HexBoth, "X|Y", "CA FE", kAny, LineNumber{0}, LineNumber{3}},
        ExpressionRow{"HexBothPairsStillJoinAcrossTheLineEnd", HexFile(3, {{15, 0x5A}, {16, 0x90}}), ViewMode::Hex, SearchKind::HexBoth, "absent", "5A 90", kAny, LineNumber{0}, LineNumber{0}},
        ExpressionRow{"HexBothFindsTheEarlierExpressionHit", HexFile(4, {{20, 'Q'}, {50, 0xCA}, {51, 0xFE}}), ViewMode::Hex, SearchKind::HexBoth, "[pq]", "CA FE", kAny, LineNumber{0}, LineNumber{1}}),
    [](const testing::TestParamInfo<ExpressionRow>& p) { return p.param.name; });

TEST(FindExpression, AnInvalidExpressionIsNamedWithTheEnginesWordsAndFindsNothing) {
  TempDir dir;
  auto store = Load(dir.Write("file", "a(b\n"), ViewMode::Ascii);
  SearchRequest request;
  request.searchText = "a(b";
  request.regex = true;
  const std::string error = lorvane::SearchExpressionError(request);
  EXPECT_EQ(error, "Invalid regular expression: missing ): a(b");
  // An expression that fails to compile makes both walks return nullopt rather than fall back to a
  // literal search.
  EXPECT_EQ(FindInLines(*store, request, LineNumber{0}, SearchKind::PlainText), std::nullopt);
  EXPECT_EQ(FindInLinesOneByOne(*store, request, LineNumber{0}, SearchKind::PlainText), std::nullopt);
  // The same text searched literally is found.
  request.regex = false;
  EXPECT_EQ(lorvane::SearchExpressionError(request), "");
  EXPECT_EQ(FindInLines(*store, request, LineNumber{0}, SearchKind::PlainText), LineNumber{0});
}

TEST(FindExpression, FindsTheLineAcrossReadingBlocksAndPastLinesThatAreNotTheirBytes) {
  // Several 4 MiB blocks of plain lines, one block with tabs and one with a line longer
  // than the line length; hits placed in each.
  TempDir dir;
  std::string text;
  // Appends whole copies of line until text is at least upTo bytes long, overshooting by less than
  // one line.
  auto fill = [&text](std::size_t upTo, const std::string& line) {
    while (text.size() < upTo) text += line;
  };
  fill(std::size_t{5} << 20, "plain words of a line\n");
  // The first hit sits just past 5 MiB in a line with a tab. "key=17" ends that line, which
  // "key=1[0-9]$" needs.
  text += "tab\there key=17\n";
  fill(std::size_t{9} << 20, "more words\tand a tab\n");
  // A 600-character line is longer than the line length, so it is shown as several lines; "long
  // key=23" ends it.
  text += std::string(600, 'w') + " long key=23\n";
  fill(std::size_t{14} << 20, "plain words of a line\n");
  text += "the key=99 at the end\n";
  auto store = Load(dir.Write("big", text), ViewMode::Ascii);
  SearchRequest request;
  request.regex = true;
  request.caseSensitivity = CaseSensitivity::Sensitive;
  // Each expression is compared between the two walks rather than against a fixed line, from three
  // different starts.
  for (const char* expression : {"key=1[0-9]$", "long key=[0-9]+$", "key=9{2}", "^plain words of a line$"}) {
    request.searchText = expression;
    for (LineNumber start : {LineNumber{0}, LineNumber{1000}, LineNumber{300000}}) {
      EXPECT_EQ(FindInLines(*store, request, start, SearchKind::PlainText),
                FindInLinesOneByOne(*store, request, start, SearchKind::PlainText))
          << expression << " from " << lorvane::ShownNumber(start);
    }
  }
  request.searchText = "key=99";
  const std::optional<LineNumber> last = FindInLines(*store, request, LineNumber{0}, SearchKind::PlainText);
  ASSERT_TRUE(last.has_value());
  // key=99 is on the very last line, reached only after every block has been read.
  EXPECT_EQ(*last, store->LastLine());
}

TEST(FindExpression, NestedRepeatsOverALongLineEndAtOnce) {
  // A backtracking engine takes time exponential in the run of a's for this expression;
  // the search's engine is linear, so the walk ends (this test would hang otherwise).
  TempDir dir;
  LineBuildOptions options;
  options.lineLength = 1024;
  // One run of 100000 a's, shown in pieces of 1024 characters, then "!", then a short "last" line.
  const std::string bytes = std::string(100000, 'a') + "!\nlast\n";
  for (ViewMode mode : {ViewMode::Ascii, ViewMode::RawAscii, ViewMode::TextOnly}) {
    auto store = Load(dir.Write("file", bytes), mode, options);
    SearchRequest request;
    request.searchText = "(a+)+$";
    request.regex = true;
    const std::optional<LineNumber> found = FindInLines(*store, request, LineNumber{0}, SearchKind::PlainText);
    // Every piece the long line is broken into but the last ends in a's.
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, LineNumber{0});
    // No piece holds a b, so this finds nothing. The walk must still end.
    request.searchText = "^(a+)+b$";
    EXPECT_EQ(FindInLines(*store, request, LineNumber{0}, SearchKind::PlainText), std::nullopt);
  }
}

// An expression that spells a literal finds what the literal finds within one line: the
// reference is the line-by-line walk of the literal over lines too short to join across.
std::string Quoted(std::string_view text) {
  // Puts a backslash before each character that is not an ASCII letter or digit. For example,
  // "a.b" becomes "a\.b", so the expression matches only that literal text.
  std::string quoted;
  for (char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!plain) quoted.push_back('\\');
    quoted.push_back(c);
  }
  return quoted;
}

TEST(FindExpressionProperty, AQuotedLiteralFindsTheLinesThatHoldTheLiteral) {
  std::mt19937 random(20261217);
  // The file alphabet includes '.', which the quoted literal must match only as itself.
  const std::string alphabet = "abAB\n xy.";
  TempDir dir;
  for (int round = 0; round < 300; ++round) {
    std::string bytes(random() % 300, ' ');
    for (char& c : bytes) c = alphabet[random() % alphabet.size()];
    const ViewMode mode = random() % 2 == 0 ? ViewMode::Ascii : ViewMode::TextOnly;
    auto store = Load(dir.Write("file" + std::to_string(round), bytes), mode);
    std::string literal;
    const std::size_t length = 1 + random() % 4;
    for (std::size_t i = 0; i < length; ++i) literal.push_back("abAByx. "[random() % 8]);
    const auto sensitivity = random() % 2 == 0 ? CaseSensitivity::Sensitive : CaseSensitivity::Insensitive;
    const LineNumber start{static_cast<std::int64_t>(random() % static_cast<unsigned>(store->Count().value() + 1))};
    // The reference walks the lines from start up to LineAfter(Count) and takes the first whose
    // TextAt text Contains the literal under the same case rule. It never joins lines.
    std::optional<LineNumber> expected;
    for (LineNumber line = start; line < lorvane::LineAfter(store->Count()); ++line) {
      if (lorvane::Contains(store->TextAt(line).value(), literal, sensitivity)) {
        expected = line;
        break;
      }
    }
    SearchRequest request;
    request.searchText = Quoted(literal);
    request.caseSensitivity = sensitivity;
    request.regex = true;
    SCOPED_TRACE("round " + std::to_string(round) + " literal '" + literal + "'");
    EXPECT_EQ(FindInLines(*store, request, start, SearchKind::PlainText), expected);
    EXPECT_EQ(FindInLinesOneByOne(*store, request, start, SearchKind::PlainText), expected);
  }
}

TEST(FindExpressionProperty, TheWalkAgreesWithTheLineByLineWalkInEveryMode) {
  std::mt19937 random(77);
  // Files with and without the bytes that lines do not show as themselves, in lines
  // shorter and longer than the line length: both the pass over the bytes and the walk.
  const std::string alphabets[] = {std::string("abAB\n\r\t xy", 10) + std::string(1, '\0') + "\xE9\xC9",
                                   "abAB\n xy\xE9", "ab\nnx"};
  // Covers anchors, word boundaries, repeats, alternation, classes and an inline case flag, so
  // each form of expression goes through both walks.
  const char* expressions[] = {"a.b", "^a", "b$", "[xy]+a", "A|y ", "\\s\\w", "(ab)+", "^$", "x{2,}",
                               "a[^x]*b", "\\Aa", "b\\z", "(?i)ab", "\\bab\\b", "a\\s+b"};
  TempDir dir;
  for (int round = 0; round < 600; ++round) {
    const std::string& alphabet = alphabets[random() % std::size(alphabets)];
    std::string bytes(random() % 400, ' ');
    for (char& c : bytes) c = alphabet[random() % alphabet.size()];
    // Casts 0 to 3 onto ViewMode. Only Hex picks a random kind; every other mode searches plain
    // text.
    const auto mode = static_cast<ViewMode>(random() % 4);
    LineBuildOptions options;
    // Half the rounds keep the default line length; the rest use 20 to 29, so long lines are
    // broken.
    if (random() % 2 == 0) options.lineLength = 20 + static_cast<int>(random() % 10);
    auto store = Load(dir.Write("file" + std::to_string(round), bytes), mode, options);
    SearchRequest request;
    request.searchText = expressions[random() % std::size(expressions)];
    // A fixed hex pattern is set in every round, whatever the kind.
    request.hexPattern = "61 62";
    request.caseSensitivity = random() % 2 == 0 ? CaseSensitivity::Sensitive : CaseSensitivity::Insensitive;
    request.regex = true;
    const auto kind = mode == ViewMode::Hex ? static_cast<SearchKind>(random() % 4) : SearchKind::PlainText;
    const LineNumber start{static_cast<std::int64_t>(random() % static_cast<unsigned>(store->Count().value() + 1))};
    SCOPED_TRACE("round " + std::to_string(round) + " expression " + request.searchText);
    EXPECT_EQ(FindInLines(*store, request, start, kind), FindInLinesOneByOne(*store, request, start, kind));
  }
}

// Starting from the top and repeating after the current line give different wording. Both put the
// file path after a blank line, with CR LF line ends.
TEST(SearchMessages, NameTheViewersFile) {
  EXPECT_EQ(lorvane::SearchFailureMessage(lorvane::SearchStart::FromTop, "/tmp/a.txt"),
            "Search: Text not found in file\r\n\r\n/tmp/a.txt");
  EXPECT_EQ(lorvane::SearchFailureMessage(lorvane::SearchStart::AfterCurrent, "/tmp/a.txt"),
            "Search: No more occurances found in file\r\n\r\n/tmp/a.txt");
}

}  // namespace
