// Files decoded as UTF-8 printed to the PDF printer offscreen and read back with pdftotext.

#include "pdf_support.h"
#include "platform/profile.h"
#include "printing/print_commands.h"
#include "printing_fixture.h"
#include "test_support.h"
#include "viewer/line_store.h"
#include "viewer/text_decode.h"
#include "viewer/view_globals.h"

#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <string>

namespace lorvane::testing {
namespace {

// A printed line without the margin's blanks before it.
std::string Inked(const std::string& line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : line.substr(first);
}

// A printed line without any blank: pdftotext may read the gap that a wide character
// leaves in its two cells as one.
std::string Unspaced(std::string line) {
  std::erase(line, ' ');
  return line;
}

PrintSettings Margins(double inches) {
  PrintSettings settings;
  settings.margLeft = settings.margRight = settings.margTop = settings.margBottom = inches;
  return settings;
}

class Utf8Printing : public PrintingTest {
 protected:
  void SetUp() override {
    PrintingTest::SetUp();
    shared_.globals.printFontDescription = DescribeFont(StockFixedFont());
    shared_.globals.pointSize = 100;
  }

  // Prints one UTF-8 line through a job of its own and gives the first line of the page
  // as pdftotext reads it.
  std::string PrintOneLine(const std::string& line) {
    std::filesystem::remove(PdfPath());
    PrintJob job("Lorvane", Margins(1), shared_.globals, printing_, nullptr, JobDialog::None,
                 LineText::Utf8);
    LinePrintOptions options;
    options.utf8 = Utf8Characters{&Utf8CodeAt, &CharCells};
    PrintToEnd(job, [&](TextPrinter& printer, PrintMonitor& monitor) {
      return PrintViewerLines(
          printer, LineCount{1},
          [&](LineNumber, LineNumber, const LineVisit& visit) { visit(LineNumber{0}, line); },
          options, &monitor);
    });
    EXPECT_EQ(job.End(), JobEnd::Completed);
    const std::vector<std::string> pages = PdfPages(PdfPath());
    return pages.empty() ? std::string() : PageLines(pages[0]).at(0);
  }

  // The characters per line of a job with the margins PrintOneLine prints with.
  int CellsPerLine() {
    PrintJob job("Lorvane", Margins(1), shared_.globals, printing_, nullptr, JobDialog::None,
                 LineText::Utf8);
    return job.Printer().CharsPerLine(job.Printer().LeftMargin());
  }

  // Runs the viewer's Print command, answering its request with Print, until the job has
  // ended.
  void PrintFromViewer(ViewWindow& viewer) {
    WhenModal([](QWidget* dialog) { Control<QPushButton>(dialog, "printButton")->click(); });
    PrintViewer(viewer, printing_);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !printing_.Active(); }, 60'000));
  }
};

TEST_F(Utf8Printing, PrintsTheCharactersOfEveryScriptInThePrintersFontAndInTheViewers) {
  struct Script {
    const char* name;
    const char* line;
    bool wide;
  };
  const Script scripts[] = {
      {"French", "Où est le garçon ? Déjà l'été, ça va.", false},
      {"Cyrillic", "Съешь же ещё этих мягких булок", false},
      {"Greek", "Καλημέρα κόσμε, ζωή", false},
      {"Japanese, wide", "日本語のテキストを印刷する", true},
  };
  std::string text;
  for (const Script& script : scripts) text += std::string(script.line) + "\n";
  ViewWindow& viewer = OpenViewer(WriteFile("scripts.txt", text));
  ASSERT_TRUE(LinesAreUtf8(viewer.Lines()));
  for (const char* fontType : {"0", "1"}) {
    SCOPED_TRACE(std::string("FontType ") + fontType);
    std::filesystem::remove(PdfPath());
    platform::WriteProfileString(settings_.settingsPath, "Print", "FontType", fontType);
    PrintFromViewer(viewer);
    const std::vector<std::string> pages = PdfPages(PdfPath());
    ASSERT_EQ(pages.size(), 1u);
    const std::vector<std::string> lines = PageLines(pages[0]);
    ASSERT_EQ(lines.size(), std::size(scripts));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (scripts[i].wide) {
        EXPECT_EQ(Unspaced(lines[i]), scripts[i].line) << scripts[i].name;
      } else {
        EXPECT_EQ(Inked(lines[i]), scripts[i].line) << scripts[i].name;
      }
    }
    // The base font of the PDF holds Windows-1252 only: the characters come in fonts
    // embedded with them.
    std::string fonts;
    ASSERT_EQ(testing_support::RunTool({"pdffonts", PdfPath()}, &fonts), 0);
    EXPECT_EQ(fonts.find("Courier"), std::string::npos) << fonts;
  }
}

TEST_F(Utf8Printing, CutsALongLineByCellsAndNeverInsideACharacter) {
  struct Row {
    const char* name;
    std::string lead;
    std::string character;
    int cells;  // of the character
  };
  // With and without a lead of one cell, one of the wide rows leaves a last cell that
  // half a wide character would need.
  const Row rows[] = {{"letters of two bytes and one cell", "", "ж", 1},
                      {"wide characters", "", "日", 2},
                      {"wide characters after one cell", "x", "日", 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int cells = CellsPerLine();
    ASSERT_GT(cells, 20);
    std::string line = row.lead;
    for (int i = 0; i < 400; ++i) line += row.character;
    std::string expected = row.lead;
    const int fit = (cells - static_cast<int>(row.lead.size())) / row.cells;
    for (int i = 0; i < fit; ++i) expected += row.character;
    EXPECT_EQ(Unspaced(PrintOneLine(line)), expected);
  }
}

TEST_F(Utf8Printing, DrawsABadByteAsTheReplacementCharacterAndControlsAsBlanks) {
  // A bad byte, a C0 control and a C1 control (U+0085, two bytes) among letters.
  EXPECT_EQ(Inked(PrintOneLine("x\xFFy\x01z\xC2\x85w")), "x\xEF\xBF\xBDy z w");
}

}  // namespace
}  // namespace lorvane::testing
