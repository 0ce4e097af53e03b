/*
 * Tests the word search at three levels: WordMatcher finding a literal word or a line-bound
 * expression in a byte buffer, ScanFileForWord reading a file from disk and reporting a hit with
 * its context, its size or how the scan ended, and the whole walk driven through Run with
 * SearchCriteria in Words mode. The walk tests use SearchTreeTest's tree_, host_ and counts_. Run
 * fills host_ with the listed lines, questions and statuses and fills counts_ with the totals.
 * Positions in the tables are byte offsets from the start of the buffer.
 */
#include "disksearch/disk_search.h"
#include "disksearch/search_list.h"
#include "disksearch/word_matcher.h"
#include "search_fixture.h"
#include "test_support.h"
#include "tree_builder.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace lorvane::testing {
namespace {

using Names = std::vector<std::string>;

TEST(WordMatcher, FindsTheWordWhereverItStands) {
  using namespace std::string_literals;
  struct Row {
    const char* name;
    std::string word;
    bool caseSensitive;
    std::string data;
    std::optional<std::size_t> at;
  };
  // Each row gives the byte offset of the first hit, or nullopt for none. The std::string literals
  // with the s suffix keep the zero bytes inside the data, which a plain C string would cut at the
  // first one.
  const Row rows[] = {
      {"case ignored", "ABC", false, "xaBcx", 1},
      {"case kept", "ABC", true, "xaBcx", std::nullopt},
      {"case kept, exact", "aBc", true, "xaBcx", 1},
      {"after a zero byte", "HELLO", true, "ab\0\0cdHELLO"s, 6},
      {"UTF-16 text", "h\0i\0"s, true, "\xff\xfeh\0i\0"s, 2},
      {"only a-z fold", "\xe9T\xc9", false, "\xc9t\xe9 \xe9t\xc9", 4},
      {"at the very end", "end", false, "the END", 4},
      {"longer than the data", "longword", false, "long", std::nullopt},
      {"first of two", "ab", false, "xxabab", 2},
      {"repeated letters", "aab", true, "aaaab", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Find is given the whole buffer and reports the earliest hit. xxabab holds ab at offsets 2
    // and 4, so "first of two" expects 2. In aaaab, aab starts at 2.
    EXPECT_EQ(WordMatcher(row.word, row.caseSensitive).Find(row.data), row.at);
  }
}

TEST(WordMatcher, AnExpressionMatchesWithinOneLineOnly) {
  using namespace std::string_literals;
  struct Row {
    const char* name;
    std::string expression;
    bool caseSensitive;
    std::string lines;
    std::optional<std::size_t> at;  // where the match begins
  };
  // Offsets count every byte, line feeds included. In "a\nb\nzab" the a of zab is at 5. Eleven
  // "a\n" pairs and a "b\n" line take 24 bytes, so "a b" begins at 24.
  const Row rows[] = {
      {"anchored at a line start", "^b+$", true, "abb\nbbb\nb", 4},
      {"anchored at the last line", "^b$", true, "abb\nbbb\nb", 8},
      {"case ignored", "^ERR", false, "ok\nerr: x", 3},
      {"case kept", "^ERR", true, "ok\nerr: x", std::nullopt},
      {"not across a line end", "a[^x]*b", true, "a\nb\nc", std::nullopt},
      {"the line after a false candidate", "a[^x]*b", true, "a\nb\nzab", 5},
      {"many false candidates then a hit", "a\\s*b", true, "a\na\na\na\na\na\na\na\na\na\na\nb\na b", 24},
      {"an empty line", "^$", true, "x\n\ny", 2},
      {"the start of the text is each line's", "\\Ay", true, "x\nyy", 2},
      {"the end of the text is each line's", "x\\z", true, "ax\nb", 1},
      {"flags of its own", "(?i)Y$", true, "x\nay", 3},
      {"every byte a character", "a.b", true, "a\xFF" "b"s, 0},
      {"a zero byte", "a\\x00b", true, "a\0b"s, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const WordMatcher matcher(row.expression, row.caseSensitive, PatternSyntax::Regex);
    // IsExpression is checked so that each row exercises the expression path and not the literal
    // word search.
    ASSERT_TRUE(matcher.IsExpression());
    ASSERT_TRUE(matcher.Valid()) << matcher.Error();
    const std::optional<MatchSpan> hit = matcher.FindInLines(row.lines);
    // Only the start of the span is compared. MatchSpan's other members are not checked here.
    EXPECT_EQ(hit ? std::optional<std::size_t>(hit->begin) : std::nullopt, row.at);
  }
  // An unbalanced parenthesis leaves the matcher invalid and carrying the engine's message.
  // FindInLines then finds nothing, even in a text equal to the pattern.
  const WordMatcher invalid("a(b", false, PatternSyntax::Regex);
  EXPECT_FALSE(invalid.Valid());
  EXPECT_EQ(invalid.Error(), "missing ): a(b");
  EXPECT_FALSE(invalid.FindInLines("a(b"));
}

using WordFileTest = SearchTreeTest;

TEST_F(WordFileTest, AnExpressionFindsALineThatRunsAcrossTheReads) {
  const WordMatcher matcher("^start[a-z]*END$", false, PatternSyntax::Regex);
  // The two boundaries are 65536 and 65536 + 1048576 bytes, where the reads of the file meet.
  for (const std::size_t boundary : {std::size_t{64 * 1024}, std::size_t{64 * 1024 + 1024 * 1024}}) {
    SCOPED_TRACE(boundary);
    std::string bytes = "first\n";
    // Worked for 65536: "first\n" is 6 bytes, so 65430 dots follow and the line feed sits at
    // 65436. The start line then runs 208 bytes from 65437, across the boundary.
    bytes += std::string(boundary - bytes.size() - 100, '.') + "\n";
    bytes += "start" + std::string(200, 'x') + "end\nlast\n";
    const WordScan scan = ScanFileForWord(tree_.File("straddle", bytes), matcher);
    ASSERT_TRUE(scan.hit);
    // The context begins at the matching line's first byte, so it starts with startx.
    EXPECT_EQ(scan.hit->context.substr(0, 6), "startx");
  }
  // The last line needs no line feed after it, and a line longer than the longest one
  // waited for is still searched.
  EXPECT_TRUE(ScanFileForWord(tree_.File("tail", "a\nb\nstartEND"), matcher).hit);
  // The pattern needs start and END on one line, so the same letters split by a line feed give no
  // hit.
  EXPECT_FALSE(ScanFileForWord(tree_.File("split", "a\nstart\nEND\n"), matcher).hit);
  // The run of q's makes the line more than three times kLongestLine long, and the needle only
  // comes after it.
  const std::string longLine = std::string(3 * kLongestLine + 5, 'q') + "needle" + std::string(10, 'q') + "\n";
  EXPECT_TRUE(ScanFileForWord(tree_.File("long", longLine), WordMatcher("ne+dle", true, PatternSyntax::Regex)).hit);
}

TEST_F(WordFileTest, NestedRepeatsOverALongLineEndAtOnce) {
  // Exponential for a backtracking engine; this test would hang with one.
  const std::string path = tree_.File("aaa", std::string(100000, 'a') + "!\n");
  // Anchored with ^ and $, the trailing ! makes the pattern fail over all 100000 a's. The next
  // line shows the same nested repeat succeeds when it ends at the !.
  EXPECT_FALSE(ScanFileForWord(path, WordMatcher("^(a+)+$", true, PatternSyntax::Regex)).hit);
  EXPECT_TRUE(ScanFileForWord(path, WordMatcher("(a+)+!$", true, PatternSyntax::Regex)).hit);
}

TEST_F(WordFileTest, AWordAcrossTwoBlocksIsFound) {
  // Boundaries of the old 255-byte blocks and of this reader's own reads.
  for (const std::size_t boundary : {std::size_t{255}, std::size_t{64 * 1024}, std::size_t{64 * 1024 + 1024 * 1024}}) {
    SCOPED_TRACE(boundary);
    // For 255 the word fills offsets 252 to 256, so HEL lies before the boundary and LO after it.
    // The 100 dots that follow keep the word from being the file's tail.
    std::string bytes(boundary - 3, '.');
    bytes += "HELLO";
    bytes += std::string(100, '.');
    const std::string path = tree_.File("straddle", bytes);
    const WordScan scan = ScanFileForWord(path, WordMatcher("hello", false));
    ASSERT_TRUE(scan.hit);
    // The reported size is the whole file's, including the 100 bytes after the word, and not the
    // offset of the hit.
    EXPECT_EQ(scan.size, static_cast<std::int64_t>(bytes.size()));
  }
}

TEST_F(WordFileTest, TheHitCarriesThePrintableTextAroundIt) {
  using namespace std::string_literals;
  // The zero byte before " the needle" and the line feed after "line" bound the expected context.
  // The leading control bytes and "binary" are left out of it.
  const std::string path = tree_.File("context", "\x01\x02 binary\0 the needle in the line\nnext line"s);
  const WordScan scan = ScanFileForWord(path, WordMatcher("NEEDLE", false));
  ASSERT_TRUE(scan.hit);
  EXPECT_EQ(scan.hit->context, " the needle in the line");
}

TEST_F(WordFileTest, AFifoIsNeverReadAndAMissingFileIsUnreadable) {
  ASSERT_EQ(::mkfifo((tree_.Root() / "pipe").c_str(), 0600), 0);
  // A named pipe must come back Unreadable without a read. Opening a FIFO for reading blocks until
  // a writer opens it, and none does here.
  EXPECT_EQ(ScanFileForWord((tree_.Root() / "pipe").string(), WordMatcher("x", false)).end,
            WordScanEnd::Unreadable);
  // A path that does not exist ends the same way as the pipe, not with a result of its own.
  EXPECT_EQ(ScanFileForWord((tree_.Root() / "none").string(), WordMatcher("x", false)).end,
            WordScanEnd::Unreadable);
}

TEST_F(WordFileTest, AStopRequestEndsTheScan) {
  const std::string path = tree_.File("long", std::string(3 * 1024 * 1024, 'a'));
  // The stop flag is set before the scan begins. The 3 MiB file of a's, which holds no b,
  // therefore ends as Stopped rather than as a search without a hit.
  const std::atomic<bool> stop{true};
  EXPECT_EQ(ScanFileForWord(path, WordMatcher("b", false), &stop).end, WordScanEnd::Stopped);
}

class WordWalkTest : public SearchTreeTest {
 protected:
  // Builds word-search criteria starting at tree_.Start() and leaves every other field at its
  // default. With the default, case is ignored, as the first walk test shows by finding xaBcx for
  // ABC.
  SearchCriteria Words(const std::string& word) const {
    SearchCriteria criteria;
    criteria.mode = SearchMode::Words;
    criteria.word = word;
    criteria.startDirectory = tree_.Start();
    return criteria;
  }
};

TEST_F(WordWalkTest, FindsFilesThatHoldTheWordInWalkOrder) {
  using namespace std::string_literals;
  // Many files, so several threads take part; the order must still be the walk's.
  Names expected;
  for (int i = 0; i < 300; ++i) {
    // Files are spread over dir0 to dir6 by i % 7. Every third file holds xaBcx, so 100 of the 300
    // hold the word.
    const std::string name = "dir" + std::to_string(i % 7) + "/f" + std::to_string(1000 + i);
    const bool holds = i % 3 == 0;
    tree_.File(name, holds ? "some text\0with xaBcx inside"s : "nothing here"s);
  }
  // abc between zero bytes still matches ABC when case is ignored, so top.bin is a hit.
  tree_.File("top.bin", "\0\0abc\0"s);
  // The fifo is not counted among the files searched: the 300 files plus top.bin make the 301 of
  // the summary.
  ASSERT_EQ(::mkfifo((tree_.Root() / "pipe").c_str(), 0600), 0);
  // The walk order: the files of a directory, sorted, then its subdirectories.
  expected.push_back("top.bin");
  for (int d = 0; d < 7; ++d) {
    for (int i = 0; i < 300; ++i) {
      if (i % 7 == d && i % 3 == 0) expected.push_back("dir" + std::to_string(d) + "/f" + std::to_string(1000 + i));
    }
  }
  EXPECT_EQ(Run(Words("ABC")), expected);
  // The eight directories are the root and dir0 to dir6.
  EXPECT_EQ(SummaryLine(host_.lines.size(), counts_),
            std::to_string(expected.size()) + " matches in 301 files searched in 8 directories");

  host_.lines.clear();
  SearchCriteria sensitive = Words("ABC");
  sensitive.caseSensitive = true;
  // With case kept, neither xaBcx nor abc equals ABC, so nothing is listed.
  EXPECT_EQ(Run(sensitive), Names{});
}

TEST_F(WordWalkTest, AnExpressionFindsTheFilesWithAMatchingLine) {
  tree_.File("a.log", "boot\nerror 42: disk\n");
  tree_.File("b.log", "ERROR 7: net\n");
  // c.log has error and 42: on separate lines, which an expression never joins.
  tree_.File("c.log", "error\n42: split over lines\n");
  tree_.File("sub/d.log", "warning only\n");
  SearchCriteria criteria = Words("^error [0-9]+:");
  criteria.regex = true;
  EXPECT_EQ(Run(criteria), (Names{"a.log", "b.log"}));
  host_.lines.clear();
  criteria.caseSensitive = true;
  criteria.promptAfterMatch = true;
  // With case kept only a.log is left. The one prompt asked for it carries the matching line
  // between CR LF pairs.
  EXPECT_EQ(Run(criteria), Names{"a.log"});
  ASSERT_EQ(host_.questions.size(), 1u);
  EXPECT_NE(host_.questions[0].find("\r\n\r\nerror 42: disk\r\n"), std::string::npos) << host_.questions[0];
}

TEST_F(WordWalkTest, ThePromptShowsTheLineAndNoStopsAtOnce) {
  tree_.File("a.txt", "first line\nwe found the word here\n");
  tree_.File("b.txt", "word again");
  tree_.File("c.txt", "and word");
  SearchCriteria criteria = Words("word");
  criteria.promptAfterMatch = true;
  // Yes after a.txt goes on and no after b.txt stops the walk. c.txt, which also holds the word,
  // is never searched, so only two files are counted.
  host_.answers = {true, false};
  EXPECT_EQ(Run(criteria), (Names{"a.txt", "b.txt"}));
  ASSERT_EQ(host_.questions.size(), 2u);
  EXPECT_EQ(host_.questions[0], tree_.Start() +
                                    "a.txt\r\n\r\nmatched the string within the following line\r\n\r\n"
                                    "we found the word here\r\n\r\nDo you want to Continue?");
  EXPECT_EQ(counts_.filesSearched, 2);
}

TEST_F(WordWalkTest, CancelStopsTheWordSearch) {
  for (int i = 0; i < 50; ++i) tree_.File("f" + std::to_string(100 + i), "word");
  // With cancelAfterPolls at zero, the checks below expect the walk to end before it reaches all
  // 50 files.
  host_.cancelAfterPolls = 0;
  Run(Words("word"));
  EXPECT_LT(host_.lines.size(), 50u);
  EXPECT_LT(counts_.filesSearched, 50);
}

TEST_F(WordWalkTest, StatusNamesEachFile) {
  tree_.File("one", "x");
  Run(Words("y"));
  // One status line is posted for the single file, naming its full path after "Searching:", even
  // though y is not found in it.
  EXPECT_EQ(host_.statuses, Names{"Searching: " + tree_.Start() + "one"});
}

}  // namespace
}  // namespace lorvane::testing
