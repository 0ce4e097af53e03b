#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lorvane {

// Whether letters of different case match in a search.
enum class CaseSensitivity { Insensitive, Sensitive };

// Which characters count as blanks around a value. Fields typed into a dialog are trimmed
// of spaces and tabs only; lines of a settings file or a program-manager command also lose
// stray line ends.
enum class Blanks { SpacesAndTabs, SpacesTabsAndLineEnds };

[[nodiscard]] constexpr bool IsBlank(char c, Blanks blanks) {
  if (c == ' ' || c == '\t') return true;
  return blanks == Blanks::SpacesTabsAndLineEnds && (c == '\r' || c == '\n');
}

// The text without the blanks at either end.
[[nodiscard]] std::string_view Trim(std::string_view text, Blanks blanks);
// The text without the blanks in front (a number read from a settings value may have
// anything behind it that makes it no number).
[[nodiscard]] std::string_view TrimStart(std::string_view text, Blanks blanks);

// The longest stretch of `text` without a space (the first of equal ones): wherever a text
// stands in a line whose other bytes only ever show as spaces, this stretch stands in its bytes.
[[nodiscard]] std::string_view LongestRunWithoutSpaces(std::string_view text);

// The fields between commas, as they are (nothing trimmed); an empty text is one empty field.
[[nodiscard]] std::vector<std::string_view> SplitAtCommas(std::string_view text);

// ASCII letters only change case: names in files and archives are bytes, not text of a locale.
[[nodiscard]] constexpr char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
[[nodiscard]] std::string LowerAscii(std::string text);
[[nodiscard]] bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace lorvane
