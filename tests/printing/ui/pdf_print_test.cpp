// Jobs printed to the PDF printer offscreen and read back with pdftotext.

#include "pdf_support.h"
#include "platform/profile.h"
#include "printing/page_setup.h"
#include "printing_fixture.h"
#include "test_support.h"
#include "viewer/view_globals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <regex>

namespace lorvane::testing {
namespace {

// Lines a page holds: from the top margin, while a line starts no lower than the bottom
// limit less one line.
int LinesPerPage(const PrintingTest::Layout& layout) {
  // Integer division floors, so this counts the line starts that fit. With lineHeight 100,
  // topMargin 0 and bottomLimit 1050 it gives (1050 - 100 - 0) / 100 + 1 = 10, with lines starting
  // at 0, 100, …, 900.
  return (layout.bottomLimit - layout.lineHeight - layout.topMargin) / layout.lineHeight + 1;
}

// Sets all four margins to the same number of inches and leaves every other setting at its
// default.
PrintSettings Margins(double inches) {
  PrintSettings settings;
  settings.margLeft = settings.margRight = settings.margTop = settings.margBottom = inches;
  return settings;
}

// Prints ten million lines, far more than a stopped job gets through; `asked` ends as the
// last line the printing asked for.
std::string PrintTenMillionLines(PrintJob& job, LineNumber& asked) {
  // The walker records each line number before handing it to visit, so `asked` holds the line
  // where the printing stopped asking.
  return PrintToEnd(job, [&](TextPrinter& printer, PrintMonitor& monitor) {
    return PrintViewerLines(
        printer, LineCount{10'000'000},
        [&](LineNumber first, LineNumber last, const LineVisit& visit) {
          for (LineNumber n = first; n <= last; ++n) {
            asked = n;
            // Returning as soon as visit answers false means no line past the stop is ever asked
            // for, which is what the tests read back through `asked`.
            if (!visit(n, "line")) return;
          }
        },
        LinePrintOptions{}, &monitor);
  });
}

TEST_F(PrintingTest, PaginatesAKnownTextByTheMarginsIntoTheExpectedPages) {
  for (const double margin : {0.0, 1.5}) {
    SCOPED_TRACE(margin);
    // An existing PDF is never overwritten; the next job goes to a new name. Without this removal
    // the second pass would write elsewhere while PdfPath() still read the first pass's file.
    std::filesystem::remove(PdfPath());
    Layout layout;
    ASSERT_EQ(PrintNumberedLines(150, LinePrintOptions{}, Margins(margin), &layout),
              JobEnd::Completed);
    const int perPage = LinesPerPage(layout);
    ASSERT_GT(perPage, 10);
    const std::vector<std::string> pages = PdfPages(PdfPath());
    // Ceiling division of 150 lines by the page height: with 60 lines a page this gives (150 + 59)
    // / 60 = 3 pages.
    ASSERT_EQ(static_cast<int>(pages.size()), (150 + perPage - 1) / perPage);
    // The second page starts right after a full first page, so its first line is perPage + 1.
    EXPECT_EQ(FirstWords(pages)[1], "line " + std::to_string(perPage + 1));
    EXPECT_EQ(PageLines(pages[0]).size(), static_cast<std::size_t>(perPage));
  }
}

TEST_F(PrintingTest, PutsTheFirstLineAtTheLeftAndTopMargins) {
  ASSERT_EQ(PrintNumberedLines(1, LinePrintOptions{}, Margins(1.0)), JobEnd::Completed);
  std::string boxes;
  // pdftotext -bbox writes every word with its box as attributes; the regex takes the first word
  // "line" and captures its left and top edges.
  ASSERT_EQ(testing_support::RunTool({"pdftotext", "-bbox", PdfPath(), "-"}, &boxes), 0);
  std::smatch word;
  ASSERT_TRUE(std::regex_search(boxes, word,
                                std::regex(R"re(xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>line<)re")));
  EXPECT_NEAR(std::stod(word[1]), 72.0, 1.0);   // one inch, in points
  // yMin is the top of the glyph box, which sits somewhere inside the first line's cell rather
  // than exactly on the margin.
  EXPECT_NEAR(std::stod(word[2]), 72.0, 12.0);  // within the line's cell below the margin
}

TEST_F(PrintingTest, NumbersThePagesOfTwoCopiesOneTwoThreeOneTwoThree) {
  Layout layout;
  // Three pages of lines under their page numbers: each page holds two rows fewer.
  PrintJob probe("probe", Margins(0), shared_.globals, printing_, nullptr, JobDialog::None);
  const TextPrinter& printer = probe.Printer();
  const int perPage =
      LinesPerPage({printer.LineHeight(), printer.TopMargin(), printer.BottomLimit(), 0}) - 2;
  probe.Abandon();
  LinePrintOptions options;
  options.copies = 2;
  options.pageNumbers = true;
  // Two full pages plus five lines make three pages for each copy, so the two copies give six
  // pages.
  ASSERT_EQ(PrintNumberedLines(perPage * 2 + 5, options, Margins(0), &layout), JobEnd::Completed);
  const std::vector<std::string> pages = PdfPages(PdfPath());
  EXPECT_EQ(FirstWords(pages), (std::vector<std::string>{"1", "2", "3", "1", "2", "3"}));
  // On the second page, the first printed line comes after the two rows given to the page number,
  // and it carries on from the first page at perPage + 1.
  EXPECT_EQ(PageLines(pages[1]).at(2), "line " + std::to_string(perPage + 1));
}

TEST_F(PrintingTest, EjectsAnExtraPageWhenTheLastLineFillsThePage) {
  Layout layout;
  PrintJob probe("probe", Margins(0.5), shared_.globals, printing_, nullptr, JobDialog::None);
  const TextPrinter& printer = probe.Printer();
  const int perPage =
      LinesPerPage({printer.LineHeight(), printer.TopMargin(), printer.BottomLimit(), 0});
  probe.Abandon();
  // Exactly perPage lines fill the first page to its last row, and the printer then ejects a
  // second page that holds no text.
  ASSERT_EQ(PrintNumberedLines(perPage, LinePrintOptions{}, Margins(0.5), &layout),
            JobEnd::Completed);
  const std::vector<std::string> pages = PdfPages(PdfPath());
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(PageLines(pages[1]).empty());
}

TEST_F(PrintingTest, CutsLinesFiveCharactersShorterWithLineNumbersAndNeverNumbersHex) {
  struct Row {
    const char* name;
    ViewMode mode;
    bool lineNumbers;
    // `cut` is how many fewer characters appear when line numbers take room: the five-character
    // prefix "   1 " in the numbered ASCII row. Hex has no cut because it is never numbered.
    int cut;  // characters less than the line holds
    const char* prefix;
  };
  const Row rows[] = {{"Ascii", ViewMode::Ascii, false, 0, ""},
                      {"Ascii with line numbers", ViewMode::Ascii, true, 5, "   1 "},
                      {"Hex with line numbers asked for", ViewMode::Hex, true, 0, ""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(PdfPath());
    PrintJob job("Lorvane", Margins(1), shared_.globals, printing_, nullptr, JobDialog::None);
    const int chars = job.Printer().CharsPerLine(job.Printer().LeftMargin());
    LinePrintOptions options;
    options.mode = row.mode;
    options.lineNumbers = row.lineNumbers;
    // 400 characters is wider than any line the page holds at a one-inch margin, so every row
    // shows where the printer cuts the line.
    const std::string longLine(400, 'w');
    PrintToEnd(job, [&](TextPrinter& printer, PrintMonitor& monitor) {
      return PrintViewerLines(
          printer, LineCount{1}, [&](LineNumber, LineNumber, const LineVisit& visit) { visit(LineNumber{0}, longLine); },
          options, &monitor);
    });
    const std::vector<std::string> pages = PdfPages(PdfPath());
    ASSERT_FALSE(pages.empty());
    // The margin's blanks run into the line number's own: compare from the first mark.
    const std::string first = PageLines(pages[0]).at(0);
    // With 80 characters per line, the numbered ASCII row expects "   1 " followed by 75 'w'
    // characters, and the other two rows expect 80 'w' characters.
    const std::string expected =
        row.prefix + std::string(static_cast<std::size_t>(chars - row.cut), 'w');
    EXPECT_EQ(first.substr(first.find_first_not_of(' ')),
              expected.substr(expected.find_first_not_of(' ')));
  }
}

TEST_F(PrintingTest, PrintsTheSearchListWithItsHeadingsAndTotal) {
  PrintJob job("Lorvane", Margins(0.5), shared_.globals, printing_, nullptr, JobDialog::None);
  std::vector<std::string> list;
  for (int i = 1; i <= 3; ++i) list.push_back("/srv/data/file" + std::to_string(i) + ".txt");
  SearchListPrint options;
  options.title = SearchListTitle(false);
  options.criteria = SearchListCriteria(false, "*.txt", "/srv/data/");
  // With `last` at LineNumber{2}, all three paths are printed, as the expected total of 3 files
  // shows.
  options.last = LineNumber{2};
  options.lineNumbers = true;
  options.pageNumbers = true;
  PrintToEnd(job, [&](TextPrinter& printer, PrintMonitor& monitor) {
    return PrintSearchList(printer, list, options, &monitor);
  });
  ASSERT_EQ(job.End(), JobEnd::Completed);
  const std::vector<std::string> pages = PdfPages(PdfPath());
  ASSERT_EQ(pages.size(), 1u);
  std::vector<std::string> lines;
  for (const std::string& line : PageLines(pages[0])) {
    if (!line.empty()) lines.push_back(line.substr(line.find_first_not_of(' ')));
  }
  // The page number comes first, then the title and the criteria headings, then the numbered paths
  // and the total line.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "1", "Lorvane - List of Files matching Search Criteria",
                       "FileMask: *.txt   Search Path: /srv/data/", "1 /srv/data/file1.txt",
                       "2 /srv/data/file2.txt", "3 /srv/data/file3.txt",
                       "A Total of 3 files listed"}));
}

TEST_F(PrintingTest, PrintsInTheViewersFontWhenTheFontTypeSaysSo) {
  ViewerGlobals& globals = shared_.globals;
  globals.printFontDescription = DescribeFont(StockFixedFont());
  // The size is given in tenths of a point, so 140 is 14 points. At 1200 dots an inch that is 14 *
  // 1200 / 72 = 233 dots.
  globals.pointSize = 140;
  PrintSettings settings = Margins(0.5);
  // fontType 1 switches printing from the printer's own font to the viewer's font described above.
  settings.fontType = 1;
  Layout layout;
  ASSERT_EQ(PrintNumberedLines(3, LinePrintOptions{}, settings, &layout), JobEnd::Completed);
  // 14 points at 1200 dots an inch: the line is at least as high as the font.
  EXPECT_GE(layout.lineHeight, 14 * 1200 / 72);
  std::string fonts;
  ASSERT_EQ(testing_support::RunTool({"pdffonts", PdfPath()}, &fonts), 0);
  // pdffonts lists a Courier entry when the printer's font is used, so its absence shows the
  // viewer's font was used. " yes " is taken from the embedded column.
  EXPECT_EQ(fonts.find("Courier "), std::string::npos) << fonts;  // the viewer's font, embedded
  EXPECT_NE(fonts.find(" yes "), std::string::npos) << fonts;
  EXPECT_EQ(PageLines(PdfPages(PdfPath()).at(0)),
            (std::vector<std::string>{"line 1", "line 2", "line 3"}));
}

TEST_F(PrintingTest, EjectsTheExtraPageInTheViewersFontToo) {
  ViewerGlobals& globals = shared_.globals;
  globals.printFontDescription = DescribeFont(StockFixedFont());
  globals.pointSize = 120;
  PrintSettings settings = Margins(0.5);
  settings.fontType = 1;
  // The probe takes its metrics with the same viewer font and margins as the real job, so perPage
  // matches what that job lays out.
  PrintJob probe("probe", settings, shared_.globals, printing_, nullptr, JobDialog::None);
  const TextPrinter& printer = probe.Printer();
  const int perPage =
      LinesPerPage({printer.LineHeight(), printer.TopMargin(), printer.BottomLimit(), 0});
  probe.Abandon();
  ASSERT_EQ(PrintNumberedLines(perPage, LinePrintOptions{}, settings), JobEnd::Completed);
  const std::vector<std::string> pages = PdfPages(PdfPath());
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(PageLines(pages[0]).back(), "line " + std::to_string(perPage));
  EXPECT_TRUE(PageLines(pages[1]).empty());
}

TEST_F(PrintingTest, KeepsThePageSetupOfAPrinterForTheRestOfTheRun) {
  // The job prints on A5 landscape. Saving A4 portrait afterwards must not change the PDF that was
  // already written.
  SavePageSetup("PDF File", QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape,
                                             QMarginsF()));
  ASSERT_EQ(PrintNumberedLines(1, LinePrintOptions{}, Margins(0)), JobEnd::Completed);
  SavePageSetup("PDF File", QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                             QMarginsF()));
  std::string info;
  ASSERT_EQ(testing_support::RunTool({"pdfinfo", PdfPath()}, &info), 0);
  // pdfinfo reports the page size in points; A5 landscape is 595 wide by 420 high.
  EXPECT_NE(info.find("595 x 420 pts (A5)"), std::string::npos) << info;  // A5 on its side
}

TEST_F(PrintingTest, PrintsInThePrintersOwnFontByDefault) {
  ASSERT_EQ(PrintNumberedLines(1, LinePrintOptions{}, Margins(0)), JobEnd::Completed);
  std::string fonts;
  ASSERT_EQ(testing_support::RunTool({"pdffonts", PdfPath()}, &fonts), 0);
  EXPECT_NE(fonts.find("Courier"), std::string::npos) << fonts;
}

TEST_F(PrintingTest, NeverOverwritesAPdfThatIsAlreadyThere) {
  const std::string mine = WriteFile("out.pdf", "the user's own file");
  PrintJob job("Lorvane", Margins(0), shared_.globals, printing_, nullptr, JobDialog::None);
  // PrintToEnd returns where the job went, which here is the new name out-2.pdf next to the
  // existing out.pdf.
  EXPECT_EQ(PrintToEnd(job, [](TextPrinter& printer, PrintMonitor& monitor) {
    return PrintViewerLines(printer, LineCount{2}, NumberedLineWalker(), LinePrintOptions{}, &monitor);
  }),
            "the PDF file " + (dir_ / "out-2.pdf").string());
  EXPECT_EQ(testing_support::ReadFile(mine), "the user's own file");
  EXPECT_EQ(FirstWords(PdfPages((dir_ / "out-2.pdf").string())).at(0), "line 1");
}

TEST_F(PrintingTest, CancelStopsTheJobAtOnceAndLeavesNoFile) {
  PrintJob job("Lorvane", Margins(0), shared_.globals, printing_, nullptr, JobDialog::Show);
  ASSERT_NE(job.Dialog(), nullptr);
  QPushButton* cancel = job.Dialog()->findChild<QPushButton*>(QStringLiteral("cancelButton"));
  ASSERT_NE(cancel, nullptr);
  // A zero-delay timer fires only once the event loop runs, which happens during the printing, so
  // the click lands mid-job.
  QTimer::singleShot(0, cancel, &QPushButton::click);
  QString title;
  QObject::connect(job.Dialog(), &QWidget::windowTitleChanged,
                   [&](const QString& changed) { title = changed; });
  LineNumber asked{-1};
  EXPECT_EQ(PrintTenMillionLines(job, asked), "");
  EXPECT_EQ(job.End(), JobEnd::Cancelled);
  EXPECT_EQ(title, QStringLiteral("Printing Cancelled..."));
  // The last line of ten million is 9,999,999 counting from zero, so a smaller `asked` shows the
  // walk stopped early.
  EXPECT_LT(asked, LineNumber{9'999'999});
  EXPECT_FALSE(std::filesystem::exists(PdfPath()));
}

TEST_F(PrintingTest, ClosingTheWindowThatPrintsStopsTheJobAndLeavesNoFile) {
  QWidget owner;
  owner.show();
  PrintJob job("Lorvane", Margins(0), shared_.globals, printing_, &owner, JobDialog::Show);
  ASSERT_TRUE(job.Started());
  // The owner closes 50 ms into the job, while lines are still being printed.
  QTimer::singleShot(50, &owner, &QWidget::close);
  LineNumber asked{-1};
  EXPECT_EQ(PrintTenMillionLines(job, asked), "");
  EXPECT_EQ(job.End(), JobEnd::Cancelled);
  EXPECT_LT(asked, LineNumber{9'999'999});
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_FALSE(std::filesystem::exists(PdfPath()));
}

TEST_F(PrintingTest, SaysWhichPrinterHasVanishedAndPrintsNothing) {
  // The device entry names a queue, driver and port. No queue called "Gone Laser" exists, so the
  // job cannot start.
  platform::WriteSystemProfileString("windows", "device", "Gone Laser,CUPS,CUPS:");
  PrintJob job("Lorvane", Margins(0), shared_.globals, printing_, nullptr, JobDialog::Show);
  EXPECT_FALSE(job.Started());
  EXPECT_EQ(job.Dialog(), nullptr);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                            "The printer \"Gone Laser\" is no longer installed. Nothing was printed."}));
  // Printing through a job that never started puts nothing on paper, and End still reports
  // NotStarted.
  PrintToEnd(job, [](TextPrinter& printer, PrintMonitor& monitor) {
    return PrintViewerLines(printer, LineCount{3}, NumberedLineWalker(), LinePrintOptions{}, &monitor);
  });
  EXPECT_EQ(job.End(), JobEnd::NotStarted);
}

TEST_F(PrintingTest, SaysInWordsWhenThePrinterCannotBeOpenedAndPrintsNothing) {
  const std::string blocker = WriteFile("not-a-folder", "a file");
  // A plain file standing where a folder is expected makes opening fail with "Not a directory".
  // The file itself must stay untouched.
  UsePdfPrinter(blocker + "/out.pdf");
  PrintJob job("Lorvane", Margins(0), shared_.globals, printing_, nullptr, JobDialog::Show);
  EXPECT_FALSE(job.Started());
  EXPECT_EQ(job.Dialog(), nullptr);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Unable to open the printer \"PDF File\" on " +
                                                  blocker + "/out.pdf for printing: Not a directory. "
                                                  "Nothing was printed."}));
  EXPECT_EQ(boxes_.at(0).caption, "Printer Error");
  EXPECT_EQ(testing_support::ReadFile(blocker), "a file");
}

TEST_F(PrintingTest, RefusesASecondJobWhileOneIsActive) {
  PrintJob first("Lorvane", Margins(0), shared_.globals, printing_, nullptr, JobDialog::None);
  ASSERT_TRUE(first.Started());
  PrintJob second("Lorvane", Margins(0), shared_.globals, printing_, nullptr, JobDialog::None);
  EXPECT_FALSE(second.Started());
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"printing is already active"}));
  // Abandoning the first job ends it so that it does not stay active after the test.
  first.Abandon();
}

TEST_F(PrintingTest, ChangesTheCancelDialogsCaptionAFewTimesASecondAtMostAndEndsOnTheLastOne) {
  PrintJob job("Lorvane", Margins(0), shared_.globals, printing_, nullptr, JobDialog::Show);
  ASSERT_NE(job.Dialog(), nullptr);
  int changes = 0;
  QString last;
  QObject::connect(job.Dialog(), &QWidget::windowTitleChanged, [&](const QString& title) {
    ++changes;
    last = title;
  });
  QElapsedTimer timer;
  timer.start();
  // 40000 lines give well over 500 pages, so far more caption changes are requested than the limit
  // allows.
  ASSERT_FALSE(PrintToEnd(job, [](TextPrinter& printer, PrintMonitor& monitor) {
                  return PrintViewerLines(printer, LineCount{40000}, NumberedLineWalker(), LinePrintOptions{},
                                          &monitor);
                }).empty());
  ASSERT_EQ(job.End(), JobEnd::Completed);
  const int pages = job.PagesEnded();
  const qint64 ms = timer.elapsed();
  ASSERT_GT(pages, 500);
  // Each page asks for "Spooling" and then "Printing"; the title follows four times a
  // second at most, and shows the last caption asked for when the job ends.
  EXPECT_LE(changes, 2 + 2 * static_cast<int>(ms / 250)) << pages << " pages in " << ms << " ms";
  EXPECT_EQ(last, QStringLiteral("Printing"));
}

}  // namespace
}  // namespace lorvane::testing
