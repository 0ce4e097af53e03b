#pragma once

#include "printing/text_printer.h"
#include "base/types.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane {

// Walks lines first...last (both within the source) in order, calling `visit` with each
// line's number and text until it returns false.
using LineVisit = std::function<bool(LineNumber, std::string_view)>;
using LineWalker = std::function<void(LineNumber first, LineNumber last, const LineVisit& visit)>;

// How the characters of UTF-8 lines are told apart and measured. The viewer knows both and
// hands them in, so that a printed line ends where the viewer sees a character end.
struct Utf8Characters {
  // The character at `text[at]` and, in `length`, the bytes it takes (at least one).
  char32_t (*codeAt)(const char* text, std::size_t size, std::size_t at,
                     std::size_t& length) = nullptr;
  // The cells a character takes: two for East Asian wide ones.
  int (*cells)(char32_t code) = nullptr;
};

// The bytes of the longest start of UTF-8 `text` whose characters take at most `cells`,
// never ending inside a character.
[[nodiscard]] std::size_t Utf8PrefixWithin(std::string_view text, int cells,
                                           const Utf8Characters& characters);

// What the print request chose for a viewer's lines.
struct LinePrintOptions {
  int copies = 1;
  bool selectedLines = false;  // print first...last, else every line
  LineNumber first{0};
  LineNumber last{-1};
  bool lineNumbers = false;
  bool pageNumbers = false;
  ViewMode mode = ViewMode::Ascii;
  // Set for UTF-8 lines, which are cut by cells; otherwise a byte is a character of one
  // cell.
  std::optional<Utf8Characters> utf8;
};

enum class JobEnd { Completed, Cancelled, NotStarted };

// The viewer's print through a printer: per copy, the page number centred above a blank
// line when asked for, then each line (its number right-aligned in four columns first,
// except in Hex), cut to the characters that fit (by cells for UTF-8 lines), with the
// page number renewed on every page; every copy ends with its own page. Lines past
// `lineCount` are never asked for. Stops at once when the monitor reports a cancel.
JobEnd PrintViewerLines(TextPrinter& printer, LineCount lineCount, const LineWalker& walk,
                        const LinePrintOptions& options, PrintMonitor* monitor);

// The disk search list as printed: a heading on every page, the lines of the chosen
// range, then the total.
struct SearchListPrint {
  std::string title;     // "Lorvane - List of Files ..."
  std::string criteria;  // "FileMask: ...   Search Path: ..." or "String: '...'   Search Path: ..."
  int copies = 1;
  LineNumber first{0};  // rows of the list
  LineNumber last{-1};
  bool lineNumbers = false;
  bool pageNumbers = false;
};

JobEnd PrintSearchList(TextPrinter& printer, const std::vector<std::string>& lines,
                       const SearchListPrint& options, PrintMonitor* monitor);

// The title and criteria line of a search list heading; `words` for a search for words
// inside files. Both fields are taken up to 50 characters.
[[nodiscard]] std::string SearchListTitle(bool words);
[[nodiscard]] std::string SearchListCriteria(bool words, std::string_view field300,
                                             std::string_view field303);
[[nodiscard]] std::string SearchListTotal(std::size_t count);

// A line's number as printed before it: the number shown for it, right-aligned in four
// columns.
[[nodiscard]] std::string PrintedLineNumber(LineNumber n);

}  // namespace lorvane
