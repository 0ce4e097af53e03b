/*
 * String helpers that return views into the caller's text, so their results stay valid only while
 * that text does. Case folding touches ASCII letters only.
 */
#include "base/text.h"

#include <algorithm>

namespace lorvane {

std::string_view TrimStart(std::string_view text, Blanks blanks) {
  while (!text.empty() && IsBlank(text.front(), blanks)) text.remove_prefix(1);
  return text;
}

std::string_view Trim(std::string_view text, Blanks blanks) {
  text = TrimStart(text, blanks);
  while (!text.empty() && IsBlank(text.back(), blanks)) text.remove_suffix(1);
  return text;
}

std::string_view LongestRunWithoutSpaces(std::string_view text) {
  std::string_view best;
  std::size_t i = 0;
  while (i < text.size()) {
    // With no further space, find gives npos, which is cut to the text's end. The strict > keeps
    // the first of equal runs: "ab cde fgh" gives "cde".
    const std::size_t end = std::min(text.find(' ', i), text.size());
    if (end - i > best.size()) best = text.substr(i, end - i);
    // Steps past the space; two spaces in a row give an empty run, which never wins.
    i = end + 1;
  }
  return best;
}

std::vector<std::string_view> SplitAtCommas(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      // The part after the last comma is always pushed, so "a,,b" gives "a", "", "b", and "a,"
      // ends with an empty field.
      fields.push_back(text.substr(start));
      return fields;
    }
    fields.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

std::string LowerAscii(std::string text) {
  for (char& c : text) c = LowerAscii(c);
  return text;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Sizes are compared first, so std::equal never reads past the end of b.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace lorvane
