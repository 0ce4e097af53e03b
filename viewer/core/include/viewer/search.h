#pragma once

#include "base/text.h"
#include "pattern/pattern.h"
#include "viewer/types.h"

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace lorvane {

class LineStore;

// What an in-file search looks for. The numbers travel as the argument of the Search and
// RepeatSearch messages.
enum class SearchKind : int {
  PlainText = 0,  // the search text in the lines of a text mode
  HexPairs = 1,   // the hex pattern in the hexadecimal field of hex lines
  HexChars = 2,   // the search text in the character field of hex lines
  HexBoth = 3,    // either of the two
};

// The kind a message argument names; anything unknown reads as PlainText.
[[nodiscard]] SearchKind SearchKindFromNumber(long long number);


inline constexpr std::size_t kMaxSearchText = 40;
inline constexpr std::size_t kMaxHexPattern = 12;
// An expression may be longer than a text: cutting one would change what it means.
inline constexpr std::size_t kMaxSearchExpression = 255;

// The last in-file search, kept for the whole run (never stored in the settings).
struct SearchRequest {
  std::string searchText;  // up to 40 characters
  std::string hexPattern;  // hex pairs separated by spaces, as typed; up to 12 characters
  SearchKind kind = SearchKind::PlainText;
  CaseSensitivity caseSensitivity = CaseSensitivity::Insensitive;
  // The search text is a regular expression (RE2 syntax), matched within each display
  // line; the hex pattern stays literal.
  bool regex = false;
  bool accepted = false;  // the last search dialog was closed with OK
};

// The pattern the search text of `request` stands for.
// `utf8` when the lines searched are decoded text (the search text then UTF-8 as well).
[[nodiscard]] Pattern SearchTextPattern(const SearchRequest& request, bool utf8 = false);

// The message that stops a search whose expression its engine refuses: "Invalid regular
// expression: " and the engine's words. Empty when the text is literal or valid.
[[nodiscard]] std::string SearchExpressionError(const SearchRequest& request);

// Whether `pattern` occurs in `text`. An empty pattern never occurs. Without case
// sensitivity only the letters a...z are taken as A...Z.
[[nodiscard]] bool Contains(std::string_view text, std::string_view pattern,
                            CaseSensitivity sensitivity);

// Walks lines `start` to the last as the viewer's search does, carrying the end of each
// line into the next so that a match across a line end is found on the line where it
// starts (a literal text or hex pattern only: an expression is matched within each line). Returns the hit line, or nothing. Lines of the wrong shape for the kind (hex
// kinds over text lines) are read only as far as they go. Once `stop` is requested (from
// any thread) the walk ends within a block or a line and finds nothing; the caller tells
// that from a hit that is not there by asking the token. An expression the engine refuses
// finds nothing: callers check SearchExpressionError first.
[[nodiscard]] std::optional<LineNumber> FindInLines(const LineStore& store,
                                                    const SearchRequest& request,
                                                    LineNumber start, SearchKind kind,
                                                    const std::stop_token& stop = {});

// The same walk done line by line with no shortcuts; the reference the fast paths of
// FindInLines are checked against.
[[nodiscard]] std::optional<LineNumber> FindInLinesOneByOne(const LineStore& store,
                                                            const SearchRequest& request,
                                                            LineNumber start, SearchKind kind);

// Whether the search runs from the first line (Search) or after the current line (RepeatSearch).
enum class SearchStart { FromTop, AfterCurrent };

// The error text for a search that found nothing in the file `fileName`.
[[nodiscard]] std::string SearchFailureMessage(SearchStart start, const std::string& fileName);

}  // namespace lorvane
