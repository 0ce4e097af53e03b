// Hex lines of a file beyond 4 GB, whose addresses have a third group, printed through the
// PDF printer and directly to a port: every line keeps its columns, on both sides of the
// 4 GB mark.

#include "pdf_support.h"
#include "printing/direct_print.h"
#include "printing_fixture.h"
#include "test_support.h"
#include "viewer/document.h"
#include "viewer/line_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <regex>
#include <sstream>

namespace lorvane::testing {
namespace {

// The lines as a viewer's print walks them.
LineWalker StoreWalker(const LineStore& store) {
  return [&store](LineNumber first, LineNumber last, const LineVisit& visit) {
    store.VisitLines(first, last,
                     [&visit](LineNumber n, const DisplayLine& line) { return visit(n, line.text); });
  };
}

// The three lines around the mark, as printed: the address, two blanks, 16 bytes with a
// blank after each, "|", a blank and the character field.
const std::vector<std::string> kPrinted = {
    "0000:FFFF:FFF0  00 00 00 00 00 00 00 00 00 00 00 61 63 72 6F 73 | ...........acros",
    "0001:0000:0000  73 20 74 68 65 20 6D 61 72 6B 00 00 00 00 00 00 | s the mark......",
    "0001:0000:0010  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 | ................",
};

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

class HexBeyondFourGigabytes : public PrintingTest {
 protected:
  void SetUp() override {
    PrintingTest::SetUp();
    // A sparse file: "across the mark" straddles the 4 GB mark, zeros all around.
    file_ = (dir_ / "big.bin").string();
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string text = "across the mark";
    const off_t mark = off_t{1} << 32;
    ASSERT_EQ(::pwrite(fd, text.data(), text.size(), mark - 5), static_cast<ssize_t>(text.size()));
    ASSERT_EQ(::ftruncate(fd, mark + 4096), 0);
    ::close(fd);
    ASSERT_TRUE(LoadDocument(file_, {.mode = ViewMode::Hex}, store_).Ok());
    ASSERT_EQ(store_.HexAddressGroups(), 3);
    mark_ = store_.LineOfOffset(FileOffset{mark});
  }

  std::string file_;
  LineStore store_;
  LineNumber mark_;
};

TEST_F(HexBeyondFourGigabytes, DirectPrintWritesEveryLineWithItsColumnsInPlace) {
  const std::string portPath = (dir_ / "port").string();
  PortFile port;
  std::string problem;
  ASSERT_TRUE(port.Open(portPath, problem)) << problem;
  DirectPrintOptions options;
  options.mode = ViewMode::Hex;
  options.selectedLines = true;
  options.first = mark_ - LineCount{1};
  options.last = mark_ + LineCount{1};
  ASSERT_EQ(PrintDirect(port, store_.Count(), StoreWalker(store_), options, {}), DirectEnd::Printed);
  ASSERT_TRUE(port.Close());
  EXPECT_EQ(testing_support::ReadFile(portPath),
            kPrinted[0] + "\r\n" + kPrinted[1] + "\r\n" + kPrinted[2] + "\r\n");
}

TEST_F(HexBeyondFourGigabytes, PdfPrintPutsEveryByteColumnAtOnePlaceOnEveryLine) {
  LinePrintOptions options;
  options.mode = ViewMode::Hex;
  options.selectedLines = true;
  options.first = mark_ - LineCount{1};
  options.last = mark_ + LineCount{1};
  int charsPerLine = 0;
  {
    PrintJob job("Lorvane", PrintSettings{}, shared_.globals, printing_, nullptr, JobDialog::None);
    charsPerLine = job.Printer().CharsPerLine(job.Printer().LeftMargin());
    PrintToEnd(job, [this, options](TextPrinter& printer, PrintMonitor& monitor) {
      return PrintViewerLines(printer, store_.Count(), StoreWalker(store_), options, &monitor);
    });
    ASSERT_EQ(job.End(), JobEnd::Completed);
  }
  // The whole wider line fits the page, so nothing of the character field is cut.
  ASSERT_GE(charsPerLine, static_cast<int>(kPrinted[0].size()));
  const std::vector<std::string> pages = PdfPages(PdfPath());
  ASSERT_EQ(pages.size(), 1u);
  const std::vector<std::string> lines = PageLines(pages[0]);
  ASSERT_EQ(lines.size(), kPrinted.size()) << pages[0];
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(Words(lines[i]), Words(kPrinted[i]));

  // Where each word was drawn: its left edge by line (top) and by place in the line.
  std::string boxes;
  ASSERT_EQ(testing_support::RunTool({"pdftotext", "-bbox", PdfPath(), "-"}, &boxes), 0);
  std::map<double, std::vector<std::pair<double, double>>> rows;  // yMin -> (xMin, xMax)
  const std::regex word(R"re(xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)")re");
  for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word); it != std::sregex_iterator(); ++it) {
    rows[std::stod((*it)[2])].emplace_back(std::stod((*it)[1]), std::stod((*it)[3]));
  }
  ASSERT_EQ(rows.size(), 3u) << boxes;
  const std::vector<std::pair<double, double>>& first = rows.begin()->second;
  // Address, 16 bytes, "|", then the character field (whose blanks split it further).
  constexpr std::size_t kColumns = 19;
  ASSERT_EQ(first.size(), kColumns);
  for (const auto& [top, words] : rows) {
    ASSERT_GE(words.size(), kColumns) << "line at " << top;
    for (std::size_t k = 0; k < kColumns; ++k) EXPECT_NEAR(words[k].first, first[k].first, 0.5) << k;
    // The first byte stands clear of the whole 14-character address.
    EXPECT_GT(words[1].first, words[0].second);
  }
  // The bytes stand three characters apart, as on the screen.
  const double cell = (first[0].second - first[0].first) / 14;
  for (std::size_t k = 2; k <= 17; ++k) EXPECT_NEAR(first[k].first - first[k - 1].first, 3 * cell, 0.5) << k;
}

}  // namespace
}  // namespace lorvane::testing
