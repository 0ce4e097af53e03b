#include "printing/print_jobs.h"
#include "fake_surface.h"
#include "viewer/text_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lorvane::testing {
namespace {

// Lines "line 1" ... "line n", walked as a viewer walks its store; records the highest
// line asked for.
struct Lines {
  explicit Lines(int count) {
    for (int i = 1; i <= count; ++i) text.push_back("line " + std::to_string(i));
  }
  // Captures this, so the Lines object must outlive the walker.
  LineWalker Walker() {
    return [this](LineNumber first, LineNumber last, const LineVisit& visit) {
      for (LineNumber n = first; n <= last; ++n) {
        // Recorded before the visit, so a line whose visit stops the walk still counts as asked
        // for.
        highest = std::max(highest, n);
        if (!visit(n, text.at(static_cast<std::size_t>(n.value())))) return;
      }
    };
  }
  LineCount Count() const { return LineCount{static_cast<std::int64_t>(text.size())}; }
  std::vector<std::string> text;
  // Before the first line until a line is asked for.
  LineNumber highest{-1};
};

// With no margins a 200-pixel page holds the 10-pixel lines at 0, 10, ..., 190: 20 lines.
constexpr int kLinesPerPage = 20;

// At 18 lines a page, 40 lines take 3 pages (18, 18 and 4) per copy, so 2 copies make 6, numbered
// 1 to 3 twice.
TEST(PrintViewerLines, NumbersThePagesOfEveryCopyFromOne) {
  FakeSurface surface;
  TextPrinter printer(&surface, PrintSettings{}, nullptr);
  // With page numbers each page holds its number, a blank row and 18 lines.
  Lines lines(40);
  LinePrintOptions options;
  options.copies = 2;
  options.pageNumbers = true;
  ASSERT_EQ(PrintViewerLines(printer, lines.Count(), lines.Walker(), options, nullptr),
            JobEnd::Completed);
  ASSERT_EQ(surface.pagesEnded, 6);
  std::vector<std::string> numbers;
  for (int page = 1; page <= 6; ++page) numbers.push_back(surface.Rows(page).at(0));
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3", "1", "2", "3"}));
  EXPECT_EQ(surface.Rows(2).at(1), "line 19");
  EXPECT_EQ(surface.Rows(3).back(), "line 40");
}

// A last line that fills its page is followed by one more page: an empty one, or one with only its
// number when pages are numbered (18 lines then fill a page).
TEST(PrintViewerLines, EjectsOneMorePageWhenTheLastLineFillsAPage) {
  struct Row {
    const char* name;
    int lineCount;
    bool pageNumbers;
    int pages;
    std::vector<std::string> lastPage;
  };
  const Row rows[] = {
      {"one line short of a page", kLinesPerPage - 1, false, 1, {}},
      {"a full page", kLinesPerPage, false, 2, {}},
      {"a full page with page numbers", kLinesPerPage - 2, true, 2, {"2"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeSurface surface;
    TextPrinter printer(&surface, PrintSettings{}, nullptr);
    Lines lines(row.lineCount);
    LinePrintOptions options;
    options.pageNumbers = row.pageNumbers;
    PrintViewerLines(printer, lines.Count(), lines.Walker(), options, nullptr);
    EXPECT_EQ(surface.pagesEnded, row.pages);
    if (row.pages > 1) {
      EXPECT_EQ(surface.Rows(row.pages), row.lastPage);
    }
  }
}

TEST(PrintViewerLines, CutsLinesToTheCharactersPerLineAndFiveFewerWithLineNumbers) {
  struct Row {
    const char* name;
    ViewMode mode;
    bool lineNumbers;
    std::string firstRow;
  };
  // 0.3 inch right margin: right limit 470, (470 - 0 - 5) div 5 = 93 characters a line.
  const std::string longLine = std::string(100, 'x') + "\tend";
  const Row rows[] = {
      {"Ascii without line numbers", ViewMode::Ascii, false, std::string(93, 'x')},
      {"Ascii with line numbers", ViewMode::Ascii, true, "   1 " + std::string(88, 'x')},
      {"Hex never numbers its lines", ViewMode::Hex, true, std::string(93, 'x')},
  };
  // The line number takes five columns, four right-aligned digits and a blank, leaving 93 - 5 =
  // 88; the tab and "end" lie past the cut in every row.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeSurface surface;
    PrintSettings settings;
    settings.margRight = 0.3;
    TextPrinter printer(&surface, settings, nullptr);
    Lines lines(1);
    lines.text[0] = longLine;
    LinePrintOptions options;
    options.mode = row.mode;
    options.lineNumbers = row.lineNumbers;
    PrintViewerLines(printer, lines.Count(), lines.Walker(), options, nullptr);
    EXPECT_EQ(surface.Rows(1).at(0), row.firstRow);
  }
}

// UTF-8 read and measured as the viewer reads and measures it.
const Utf8Characters kViewerUtf8{&Utf8CodeAt, &CharCells};

// The fake page, measuring UTF-8 text by its cells instead of its bytes.
class CellSurface : public FakeSurface {
 public:
  // Walks the text one character at a time, Utf8CodeAt setting how many bytes it took, and sums
  // the cells, so wide characters measure two character widths.
  int TextWidth(std::string_view text) const override {
    int cells = 0;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t length = 0;
      cells += CharCells(Utf8CodeAt(text.data(), text.size(), at, length));
      at += length;
    }
    return cells * metrics.charWidth;
  }
};

// Utf8PrefixWithin gives the byte length of the longest prefix that fits the cells: with 2 cells,
// "a" takes 1 and the ideograph would reach 3, so 1 byte; with 5 cells, 1 + 2 + 2 = 5 fits all 7
// bytes.
TEST(Utf8PrefixWithin, EndsBetweenCharactersAndCountsWideOnesAsTwoCells) {
  struct Row {
    const char* name;
    std::string text;
    int cells;
    std::size_t bytes;
  };
  const Row rows[] = {
      {"ASCII", "abcdef", 4, 4},
      {"two-byte letters, a cell each", "\xC3\xA9\xC3\xA9\xC3\xA9", 2, 4},
      {"a wide character that would end past the cut stays out", "a\xE6\x97\xA5\xE6\x9C\xAC", 2, 1},
      {"wide characters that fit", "a\xE6\x97\xA5\xE6\x9C\xAC", 5, 7},
      {"a bad byte is one cell of its own", "\xFFxyz", 2, 2},
      {"the bytes of a cut-off character are a cell each", "ab\xE6\x97", 3, 3},
      {"no cells", "abc", 0, 0},
      {"text shorter than the cells", "ab", 10, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Utf8PrefixWithin(row.text, row.cells, kViewerUtf8), row.bytes);
  }
}

TEST(PrintViewerLines, CutsUtf8LinesByCellsAndNeverInsideACharacter) {
  struct Row {
    const char* name;
    std::string line;
    std::string firstRow;
  };
  // 93 cells a line, as above.
  std::string cyrillic;
  for (int i = 0; i < 100; ++i) cyrillic += "\xD0\xB6";  // zhe, two bytes, one cell
  std::string wide;
  for (int i = 0; i < 50; ++i) wide += "\xE6\x97\xA5";  // a CJK ideograph, two cells
  // After one x, 46 ideographs come to exactly 93 cells, so the x and the same 46 ideographs fit.
  const Row rows[] = {
      {"one-cell letters of two bytes", cyrillic, cyrillic.substr(0, 93 * 2)},
      // 46 ideographs take 92 cells; the 47th would need the 93rd and a 94th.
      {"wide characters", wide, wide.substr(0, 46 * 3)},
      {"a wide character after one cell", "x" + wide, "x" + wide.substr(0, 46 * 3)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CellSurface surface;
    PrintSettings settings;
    settings.margRight = 0.3;
    TextPrinter printer(&surface, settings, nullptr);
    Lines lines(1);
    lines.text[0] = row.line;
    LinePrintOptions options;
    options.utf8 = kViewerUtf8;
    PrintViewerLines(printer, lines.Count(), lines.Walker(), options, nullptr);
    EXPECT_EQ(surface.Rows(1).at(0), row.firstRow);
  }
}

// Each tab in a hex line becomes a single blank.
TEST(PrintViewerLines, TurnsTabsIntoBlanksInHex) {
  FakeSurface surface;
  TextPrinter printer(&surface, PrintSettings{}, nullptr);
  Lines lines(1);
  lines.text[0] = "0000:0000\t41 42\tAB";
  LinePrintOptions options;
  options.mode = ViewMode::Hex;
  PrintViewerLines(printer, lines.Count(), lines.Walker(), options, nullptr);
  EXPECT_EQ(surface.Rows(1).at(0), "0000:0000 41 42 AB");
}

// The selection runs from index 3 to 899, but the store has 5 lines, so only indexes 3 and 4
// print, and the walker is never asked past index 4.
TEST(PrintViewerLines, PrintsTheSelectionAndNeverAsksForLinesPastTheLast) {
  FakeSurface surface;
  TextPrinter printer(&surface, PrintSettings{}, nullptr);
  Lines lines(5);
  LinePrintOptions options;
  options.selectedLines = true;
  options.first = LineNumber{3};
  options.last = LineNumber{899};
  PrintViewerLines(printer, lines.Count(), lines.Walker(), options, nullptr);
  EXPECT_EQ(surface.Rows(1), (std::vector<std::string>{"line 4", "line 5"}));
  EXPECT_EQ(lines.highest, LineNumber{4});
}

TEST(PrintViewerLines, StopsAtOnceWhenCancelled) {
  FakeSurface surface;
  TextPrinter printer(&surface, PrintSettings{}, nullptr);
  CountingMonitor monitor(3);
  Lines lines(100);
  LinePrintOptions options;
  options.copies = 5;
  EXPECT_EQ(PrintViewerLines(printer, lines.Count(), lines.Walker(), options, &monitor),
            JobEnd::Cancelled);
  EXPECT_EQ(surface.drawn.size(), 3u);
  EXPECT_EQ(lines.highest, LineNumber{3});
  EXPECT_EQ(surface.pagesEnded, 0);
}

// With no surface the job does not start, and the walker is never called.
TEST(PrintViewerLines, PrintsNothingWhenTheJobDidNotStart) {
  TextPrinter printer(nullptr, PrintSettings{}, nullptr);
  Lines lines(3);
  EXPECT_EQ(PrintViewerLines(printer, lines.Count(), lines.Walker(), LinePrintOptions{}, nullptr),
            JobEnd::NotStarted);
  EXPECT_EQ(lines.highest, LineNumber{-1});
}

// Each page opens with four heading rows (number, title, criteria, blank), leaving 16 rows for
// files on the 20-row page 1; page 2 holds the heading, files 17 to 20, a blank and the total.
TEST(PrintSearchList, PrintsTheHeadingOnEveryPageAndTheTotalAtTheEnd) {
  FakeSurface surface;
  TextPrinter printer(&surface, PrintSettings{}, nullptr);
  std::vector<std::string> list;
  for (int i = 1; i <= 20; ++i) list.push_back("/home/u/file" + std::to_string(i) + ".txt");
  SearchListPrint options;
  options.title = SearchListTitle(false);
  options.criteria = SearchListCriteria(false, "*.txt", "/home/u/");
  options.first = LineNumber{0};
  options.last = LineNumber{19};
  options.pageNumbers = true;
  ASSERT_EQ(PrintSearchList(printer, list, options, nullptr), JobEnd::Completed);
  ASSERT_EQ(surface.pagesEnded, 2);
  const std::vector<std::string> heading2 = {"2", "Lorvane - List of Files matching Search Criteria",
                                             "FileMask: *.txt   Search Path: /home/u/", " "};
  const std::vector<std::string> page2 = surface.Rows(2);
  ASSERT_GE(page2.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(page2.begin(), page2.begin() + 4), heading2);
  EXPECT_EQ(surface.Rows(1).at(0), "1");
  EXPECT_EQ(surface.Rows(1).at(4), "/home/u/file1.txt");
  EXPECT_EQ(page2.back(), "A Total of 20 files listed");
  EXPECT_EQ(page2.at(page2.size() - 2), " ");
}

// Without page numbers the heading starts at the title; a word search heads with its quoted
// string, and line numbers take four right-aligned columns and a blank.
TEST(PrintSearchList, NumbersLinesInFourColumnsAndHeadsAWordSearchWithItsString) {
  FakeSurface surface;
  TextPrinter printer(&surface, PrintSettings{}, nullptr);
  const std::vector<std::string> list = {"a.txt", "b.txt", "c.txt"};
  SearchListPrint options;
  options.title = SearchListTitle(true);
  options.criteria = SearchListCriteria(true, "needle", "/srv/");
  options.first = LineNumber{0};
  options.last = LineNumber{2};
  options.lineNumbers = true;
  PrintSearchList(printer, list, options, nullptr);
  const std::vector<std::string> rows = surface.Rows(1);
  EXPECT_EQ(rows, (std::vector<std::string>{"Lorvane - List of Files Containing Search String",
                                            "String: 'needle'   Search Path: /srv/", " ",
                                            "   1 a.txt", "   2 b.txt", "   3 c.txt", " ",
                                            "A Total of 3 files listed"}));
  EXPECT_EQ(surface.pagesEnded, 1);
}

// With zero copies nothing is drawn and no page is ended.
TEST(PrintSearchList, PrintsNoCopyWhenZeroCopiesAreAskedFor) {
  FakeSurface surface;
  TextPrinter printer(&surface, PrintSettings{}, nullptr);
  SearchListPrint options;
  options.copies = 0;
  options.last = LineNumber{0};
  PrintSearchList(printer, {"a"}, options, nullptr);
  EXPECT_TRUE(surface.drawn.empty());
  EXPECT_EQ(surface.pagesEnded, 0);
}

// The 60-character mask is cut to 50, and the short path is kept whole.
TEST(SearchListCriteria, TakesEachFieldUpToFiftyCharacters) {
  const std::string longField(60, 'm');
  EXPECT_EQ(SearchListCriteria(false, longField, "/p/"),
            "FileMask: " + std::string(50, 'm') + "   Search Path: /p/");
}

}  // namespace
}  // namespace lorvane::testing
