/*
 * Tests the PDF surface: pages are drawn through DrawText and EndPage, and Create must come before
 * them and Finish last. Text reads one page back with pdftotext and drops the trailing newlines,
 * form feeds and blanks it adds. Pages reads the count from pdfinfo's "Pages:" line and gives -1
 * when that line is missing.
 */
#include "printing/pdf_text_surface.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace lorvane::testing {
namespace {

using testing_support::RunTool;
using testing_support::TempDir;

std::string Text(const std::string& pdf, int page) {
  std::string text;
  EXPECT_EQ(RunTool({"pdftotext", "-layout", "-f", std::to_string(page), "-l",
                     std::to_string(page), pdf, "-"},
                    &text),
            0);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\f' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

int Pages(const std::string& pdf) {
  std::string info;
  EXPECT_EQ(RunTool({"pdfinfo", pdf}, &info), 0);
  const std::size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// Two EndPage calls and then one more drawing make three pages: Finish writes out the third,
// unended page. The parentheses and backslashes in the title and text come out unchanged, and the
// high bytes read as Windows-1252.
TEST(PdfTextSurface, WritesEveryEndedPageAndShowsBytesAsWindows1252) {
  TempDir dir;
  const std::string pdf = dir.File("out.pdf");
  PdfTextSurface surface(PageGeometry{}, "title (with) \\ marks");
  std::string problem;
  ASSERT_TRUE(surface.Create(pdf, problem)) << problem;
  surface.DrawText(0, 0, "(a\\b) \x80 caf\xE9");
  surface.EndPage();
  surface.EndPage();  // a page with nothing on it is still a page
  surface.DrawText(0, 0, "third");
  ASSERT_TRUE(surface.Finish());
  EXPECT_EQ(Pages(pdf), 3);
  EXPECT_EQ(Text(pdf, 1), "(a\\b) \u20AC caf\u00E9");
  EXPECT_EQ(Text(pdf, 2), "");
  EXPECT_EQ(Text(pdf, 3), "third");
}

// Finish right after an EndPage adds no empty page.
TEST(PdfTextSurface, EndsTheDocumentWithTheLastPageEnded) {
  TempDir dir;
  const std::string pdf = dir.File("out.pdf");
  PdfTextSurface surface(PageGeometry{}, "t");
  std::string problem;
  ASSERT_TRUE(surface.Create(pdf, problem));
  surface.DrawText(0, 0, "only");
  surface.EndPage();
  ASSERT_TRUE(surface.Finish());
  EXPECT_EQ(Pages(pdf), 1);
}

// The printable area of 576 by 756 points gives 5760 by 7560 tenths; 72 points an inch gives 720
// tenths an inch, so six lines an inch are 120 tenths each; four characters at 60 tenths measure
// 240.
TEST(PdfTextSurface, MeasuresTenthsOfAPointOfTheSheetsPrintableArea) {
  PageGeometry letter{612, 792, 18, 18, 576, 756};
  PdfTextSurface surface(letter, "t");
  const PrintSurface::Metrics m = surface.Measure();
  EXPECT_EQ(m.pageWidth, 5760);
  EXPECT_EQ(m.pageHeight, 7560);
  EXPECT_EQ(m.dpiX, 720);
  EXPECT_EQ(m.lineHeight, 120);  // six lines an inch
  EXPECT_EQ(surface.TextWidth("abcd"), 240);
}

// Create refuses a file that already exists, says why, and leaves its content alone.
TEST(PdfTextSurface, NeverCreatesOverAFileThatIsThere) {
  TempDir dir;
  const std::string mine = dir.Write("mine.pdf", "keep");
  PdfTextSurface surface(PageGeometry{}, "t");
  std::string problem;
  EXPECT_FALSE(surface.Create(mine, problem));
  EXPECT_FALSE(problem.empty());
  EXPECT_EQ(testing_support::ReadFile(mine), "keep");
}

}  // namespace
}  // namespace lorvane::testing
