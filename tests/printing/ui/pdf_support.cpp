/*
 * Reads a PDF's text back through the pdftotext tool and cuts it up for comparison in tests.
 * PdfPages splits the tool's output at form feeds, PageLines splits one page at newlines and trims
 * it, and FirstWords runs PageLines over each page to take its first inked line. A failed tool run
 * gives no pages, so each later step sees empty input.
 */
#include "pdf_support.h"

#include "test_support.h"

namespace lorvane::testing {

std::vector<std::string> PdfPages(const std::string& path) {
  std::string text;
  if (testing_support::RunTool({"pdftotext", "-layout", path, "-"}, &text) != 0) return {};
  std::vector<std::string> pages;
  std::size_t start = 0;
  // Only text that ends in a form feed becomes a page. For "A\fB\f" the pages are "A" and "B", and
  // any text after the last form feed is dropped.
  for (std::size_t ff = text.find('\f'); ff != std::string::npos; ff = text.find('\f', start)) {
    pages.push_back(text.substr(start, ff - start));
    start = ff + 1;
  }
  return pages;
}

std::vector<std::string> PageLines(const std::string& page) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The `<=` keeps the last line of a page that has no final newline. Empty lines inside the page
  // stay, so positions match the page.
  while (start <= page.size()) {
    std::size_t nl = page.find('\n', start);
    if (nl == std::string::npos) nl = page.size();
    std::string line = page.substr(start, nl - start);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
    start = nl + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::vector<std::string> FirstWords(const std::vector<std::string>& pages) {
  std::vector<std::string> words;
  for (const std::string& page : pages) {
    std::string first;
    for (const std::string& line : PageLines(page)) {
      // Lines of blanks only are skipped. A page with no inked line still adds an empty string, so
      // the result keeps one entry per page.
      if (line.find_first_not_of(' ') == std::string::npos) continue;
      first = line.substr(line.find_first_not_of(' '));
      break;
    }
    words.push_back(first);
  }
  return words;
}

}  // namespace lorvane::testing
