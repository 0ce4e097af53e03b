// The disk search dialog's Print List (menu command 200), from a real search of a folder.

#include "disksearch/disk_search_dialog.h"
#include "pdf_support.h"
#include "printing/print_commands.h"
#include "printing_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <fstream>

namespace lorvane::testing {
namespace {

TEST_F(PrintingTest, PrintListPrintsTheFoundFilesUnderTheirHeadingWithTheTotal) {
  const std::filesystem::path tree = dir_ / "tree";
  std::filesystem::create_directories(tree);
  // Three files, each holding its own name, for the "*.txt" mask to find.
  for (const char* name : {"alpha.txt", "beta.txt", "gamma.txt"}) std::ofstream(tree / name) << name;
  DiskSearchServices services;
  // Print List goes through the test's settings file and printing_, so it reaches the PDF printer.
  services.printList = SearchListPrinter(SettingsStore(settings_.settingsPath), shared_.globals, printing_);
  SearchList list;
  FileManSearchDialog dialog(nullptr, services, list, SearchMode::Directory, "*.txt", tree.string() + "/");
  dialog.show();
  ASSERT_TRUE(dialog.PrintAction()->isEnabled());
  dialog.StartSearch();
  // The search runs as a job; its hits are listed once it has ended.
  QSignalSpy ended(&dialog, &FileManSearchDialog::searchEnded);
  // The spy is made after the search has started, so a search that has already ended is caught by
  // Searching() being false. Otherwise its signal would be missed.
  ASSERT_TRUE(!dialog.Searching() || ended.wait(30000));
  ASSERT_EQ(dialog.Lines().size(), 3u);

  QString title;
  WhenModal([&title](QWidget* request) {
    title = request->windowTitle();
    EXPECT_FALSE(Control<QCheckBox>(request, "lineNumbersCheck")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(request, "selectedLinesCheck")->isChecked());
    Control<QCheckBox>(request, "lineNumbersCheck")->setChecked(true);
    Control<QPushButton>(request, "printButton")->click();
  });
  dialog.PrintAction()->trigger();
  // The pages are drawn after the command has returned; the box comes when the job ends.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !printing_.Active(); }, 60'000));
  EXPECT_EQ(title, QStringLiteral("Lorvane - Print List of Files matching Search Criteria"));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Printed to the PDF file " + PdfPath()}));

  const std::vector<std::string> pages = PdfPages(PdfPath());
  ASSERT_EQ(pages.size(), 1u);
  std::vector<std::string> lines;
  for (const std::string& line : PageLines(pages[0])) {
    // Empty lines are dropped and leading blanks cut, so the margin does not affect the
    // comparisons.
    if (!line.empty()) lines.push_back(line.substr(line.find_first_not_of(' ')));
  }
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Lorvane - List of Files matching Search Criteria");
  EXPECT_EQ(lines[1], "FileMask: *.txt   Search Path: " + tree.string() + "/");
  // rfind at position 0 checks a prefix only: the line number and the path. The rest of each file
  // line is not compared.
  EXPECT_EQ(lines[2].rfind("1 " + (tree / "alpha.txt").string(), 0), 0u) << lines[2];
  EXPECT_EQ(lines[4].rfind("3 " + (tree / "gamma.txt").string(), 0), 0u) << lines[4];
  // The total line follows the three numbered file lines.
  EXPECT_EQ(lines[5], "A Total of 3 files listed");
}

}  // namespace
}  // namespace lorvane::testing
