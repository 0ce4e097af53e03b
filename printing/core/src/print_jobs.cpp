/*
 * Lays out the viewer's lines and the disk search's result list on a TextPrinter, and builds the
 * search list's title, criteria and total lines. Both print loops repeat once per copy and check
 * the monitor for Cancel before each line. Each line is cut to the printer's width, with an
 * optional right-aligned line number in front. Whenever PrintLine reports that a page break
 * happened, the page number (or the search heading) is printed again at the top of the new page.
 * The range of lines is clamped to start no lower than 0 and to end no later than the last line.
 */
#include "printing/print_jobs.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace lorvane {
namespace {

// Each criteria field is cut to this many bytes before the parts are joined.
constexpr std::size_t kCriteriaFieldLength = 50;

// With UTF-8 the cut falls at the longest character prefix fitting `charsPerLine` cells; otherwise
// it is that many bytes, a negative width giving 0, and substr stops at the text's end. Hex mode
// turns tabs into single blanks.
std::string PrintableText(std::string_view text, int charsPerLine, ViewMode mode,
                          const std::optional<Utf8Characters>& utf8) {
  const std::size_t length = utf8 ? Utf8PrefixWithin(text, charsPerLine, *utf8)
                                  : static_cast<std::size_t>(std::max(0, charsPerLine));
  std::string line(text.substr(0, length));
  if (mode == ViewMode::Hex) std::replace(line.begin(), line.end(), '\t', ' ');
  return line;
}

void PrintPageNumber(TextPrinter& printer, int page) {
  printer.PrintCentered(std::to_string(page));
  printer.NewLine();
}

}  // namespace

// Adds up cell widths character by character and stops before the one that would pass `cells`.
// With cells 3 and three one-cell characters followed by a two-cell one, used goes 1, 2, 3 and
// then 5, so the cut keeps the bytes of the first three. A wide first character in one cell gives
// 0. The final min keeps a length that ran past the end inside the text.
std::size_t Utf8PrefixWithin(std::string_view text, int cells, const Utf8Characters& characters) {
  std::size_t at = 0;
  int used = 0;
  while (at < text.size()) {
    std::size_t length = 0;
    const char32_t code = characters.codeAt(text.data(), text.size(), at, length);
    used += characters.cells(code);
    if (used > cells) break;
    // A reader that took no byte would hold the cut here for ever.
    at += std::max<std::size_t>(1, length);
  }
  return std::min(at, text.size());
}

// Right-aligned in at least four places, so with the blank after it a number takes the five cells
// the callers keep back; longer numbers take more.
std::string PrintedLineNumber(LineNumber n) {
  char text[32];
  std::snprintf(text, sizeof text, "%4" PRId64, ShownNumber(n));
  return text;
}

JobEnd PrintViewerLines(TextPrinter& printer, LineCount lineCount, const LineWalker& walk,
                        const LinePrintOptions& options, PrintMonitor* monitor) {
  if (!printer.Started()) return JobEnd::NotStarted;
  // Hex mode never prints line numbers, whatever the option says.
  const bool lineNumbers = options.lineNumbers && options.mode != ViewMode::Hex;
  const int charsPerLine = printer.CharsPerLine(printer.LeftMargin()) - (lineNumbers ? 5 : 0);
  bool cancelled = false;
  for (int copy = 1; copy <= options.copies && !cancelled; ++copy) {
    int page = 1;
    if (options.pageNumbers) PrintPageNumber(printer, page);
    const LineNumber first =
        options.selectedLines ? std::max(LineNumber{0}, options.first) : LineNumber{0};
    const LineNumber end = LineAfter(lineCount) - LineCount{1};
    const LineNumber last = options.selectedLines ? std::min(options.last, end) : end;
    // An empty range skips the walk, but the copy still ends with a page.
    if (first <= last) {
      walk(first, last, [&](LineNumber n, std::string_view text) {
        // Returning false asks the walk to stop; `cancelled` also ends the copy loop and skips the
        // closing NewPage.
        if (monitor && monitor->Cancelled()) {
          cancelled = true;
          return false;
        }
        if (lineNumbers) {
          printer.PrintText(PrintedLineNumber(n));
          printer.PrintText(" ");
        }
        if (printer.PrintLine(PrintableText(text, charsPerLine, options.mode, options.utf8)) &&
            options.pageNumbers) {
          PrintPageNumber(printer, ++page);
        }
        return true;
      });
    }
    // Ends the copy's last page, even one left with only the page number on it.
    if (!cancelled) printer.NewPage();
  }
  return cancelled ? JobEnd::Cancelled : JobEnd::Completed;
}

std::string SearchListTitle(bool words) {
  return words ? "Lorvane - List of Files Containing Search String"
               : "Lorvane - List of Files matching Search Criteria";
}

std::string SearchListCriteria(bool words, std::string_view field300, std::string_view field303) {
  field300 = field300.substr(0, kCriteriaFieldLength);
  field303 = field303.substr(0, kCriteriaFieldLength);
  std::string text = words ? "String: '" : "FileMask: ";
  text += field300;
  text += words ? "'   Search Path: " : "   Search Path: ";
  text += field303;
  return text;
}

std::string SearchListTotal(std::size_t count) {
  return "A Total of " + std::to_string(count) + " files listed";
}

JobEnd PrintSearchList(TextPrinter& printer, const std::vector<std::string>& lines,
                       const SearchListPrint& options, PrintMonitor* monitor) {
  if (!printer.Started()) return JobEnd::NotStarted;
  // Printed on the first page of every copy and again on each page that PrintLine starts.
  const auto heading = [&](int page) {
    if (options.pageNumbers) printer.PrintCentered(std::to_string(page));
    printer.PrintCentered(options.title);
    printer.PrintCentered(options.criteria);
    printer.PrintLine(" ");
  };
  // A path longer than the line would not be printed at all; cut it as the viewer's
  // lines are cut.
  const int charsPerLine =
      printer.CharsPerLine(printer.LeftMargin()) - (options.lineNumbers ? 5 : 0);
  const LineNumber end =
      LineAfter(LineCount{static_cast<std::int64_t>(lines.size())}) - LineCount{1};
  for (int copy = 1; copy <= options.copies; ++copy) {
    int page = 1;
    heading(page);
    const LineNumber first = std::max(LineNumber{0}, options.first);
    const LineNumber last = std::min(options.last, end);
    for (LineNumber n = first; n <= last; ++n) {
      // A cancel returns at once: the copy gets no total and no closing page.
      if (monitor && monitor->Cancelled()) return JobEnd::Cancelled;
      if (options.lineNumbers) {
        printer.PrintText(PrintedLineNumber(n));
        printer.PrintText(" ");
      }
      const std::string& line = lines[static_cast<std::size_t>(n.value())];
      if (printer.PrintLine(PrintableText(line, charsPerLine, ViewMode::Ascii, std::nullopt)))
        heading(++page);
    }
    printer.PrintLine(" ");
    // The total counts every line of the list, not only the range printed.
    printer.PrintCentered(SearchListTotal(lines.size()));
    printer.NewPage();
  }
  return JobEnd::Completed;
}

}  // namespace lorvane
