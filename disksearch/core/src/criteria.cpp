/*
 * Turns the search dialog's entries into SearchCriteria. CheckFilters checks the size and date
 * filters, and CheckTexts copies the options, resolves the start path and prepares the word,
 * regular expression or name mask. Each check returns its first error message, or an empty string
 * when everything passes; fields filled before an error stay filled. DayNumber gives dates a day
 * count that can be compared, and DefaultSearchPath gives the home directory, or "/" without one.
 */
#include "disksearch/criteria.h"

#include "base/text.h"
#include "pattern/pattern.h"

#include <cstdlib>
#include <limits>
#include <optional>

namespace lorvane {
namespace {

// Texts are read from the dialog's fields with these capacities.
constexpr std::size_t kNumberCapacity = 50;
constexpr std::size_t kMaskCapacity = 255;

// A whole decimal number of 0 or more, blanks around it allowed; nothing otherwise.
std::optional<std::int64_t> WholeNumber(std::string_view text) {
  // Only the first kNumberCapacity bytes are read, as the field holds no more; blanks are trimmed
  // after that cut.
  text = Trim(text.substr(0, kNumberCapacity), Blanks::SpacesAndTabs);
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Stops before value * 10 + digit could pass the int64 maximum, so an entry of twenty nines
    // yields nothing instead of wrapping around.
    if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<int> InRange(std::string_view text, int low, int high) {
  const auto value = WholeNumber(text);
  if (!value || *value < low || *value > high) return std::nullopt;
  return static_cast<int>(*value);
}

}  // namespace

std::string CheckFilters(const SearchEntries& entries, SearchCriteria& criteria) {
  // Both boxes checked is refused before any criteria field is touched.
  if (entries.atLeastChecked && entries.atMostChecked) {
    return "Choose either Min Size or Max Size, not both!";
  }
  // Reset first, so a size filter from an earlier search does not carry over when neither box is
  // checked.
  criteria.sizeFilter = SizeFilter::None;
  if (entries.atLeastChecked) {
    const auto size = WholeNumber(entries.atLeastText);
    if (!size) return "Minimum size is invalid, enter a valid size in bytes";
    criteria.sizeFilter = SizeFilter::AtLeast;
    criteria.sizeLimit = *size;
  }
  if (entries.atMostChecked) {
    const auto size = WholeNumber(entries.atMostText);
    if (!size) return "Maximum size is invalid, enter a valid size in bytes";
    criteria.sizeFilter = SizeFilter::AtMost;
    criteria.sizeLimit = *size;
  }
  criteria.dateFilter = entries.dateChecked;
  if (entries.dateChecked) {
    const auto month = InRange(entries.month, 1, 12);
    if (!month) return "Month is invalid, enter 1 - 12";
    // The day is checked only against 1-31, not against the month, so 2/31 gets through.
    const auto day = InRange(entries.day, 1, 31);
    if (!day) return "Day is invalid, enter 1 - 31";
    const auto year = InRange(entries.year, 1900, 2999);
    if (!year) return "Year is invalid, enter 1900 - 2999";
    criteria.month = *month;
    criteria.day = *day;
    criteria.year = *year;
  }
  return {};
}

std::string CheckTexts(const SearchEntries& entries, SearchCriteria& criteria) {
  criteria.mode = entries.mode;
  criteria.allDrives = entries.allDrives;
  criteria.caseSensitive = entries.caseSensitive;
  // A regular expression applies only to a word search; in the other modes the box is ignored.
  criteria.regex = entries.mode == SearchMode::Words && entries.regex;
  criteria.promptAfterMatch = entries.promptAfterMatch;
  criteria.searchArchives = entries.searchArchives;
  const std::string_view text = std::string_view(entries.text).substr(0, kMaskCapacity);
  if (text.empty()) return "You must enter a valid search criteria";
  std::string path = entries.path;
  // An empty path is allowed only for an all-drives search, whose roots come from the host.
  if (path.empty() && !entries.allDrives) return "Search Path is not in a valid format";
  // "~" stands for the home directory, as in a shell.
  if (path == "~" || path.starts_with("~/")) {
    const char* home = std::getenv("HOME");
    // With HOME unset or empty, the "~" stays as typed.
    if (home != nullptr && *home != '\0') path = std::string(home) + path.substr(1);
  }
  // Adds the final "/" the walk joins names onto: "/tmp" becomes "/tmp/". An empty path stays
  // empty.
  if (!path.empty() && path.back() != '/') path += '/';
  criteria.startDirectory = path;
  if (criteria.regex) {
    criteria.word = std::string(text);
    PatternOptions options;
    options.syntax = PatternSyntax::Regex;
    options.sensitivity = criteria.caseSensitive ? CaseSensitivity::Sensitive : CaseSensitivity::Insensitive;
    // The pattern is built only to check it here, and its error text goes into the message.
    if (const Pattern pattern(criteria.word, options); !pattern.Valid()) {
      return "Invalid regular expression: " + pattern.Error();
    }
  } else if (entries.mode == SearchMode::Words) {
    criteria.word = std::string(text.substr(0, kMaxWordLength));
  } else {
    SplitMask(text, criteria.namePattern, criteria.extPattern);
  }
  return {};
}

// Example: "abc*.t*x" gives name "abc" and extension "t". "*.TXT" gives "*" and "TXT", because a
// star at position 0 is kept. "readme" gives "readme" and "*".
void SplitMask(std::string_view mask, std::string& namePattern, std::string& extPattern) {
  const std::size_t dot = mask.find('.');
  const std::size_t star = mask.find('*');
  if (dot != std::string_view::npos) {
    // A star after the first character and before the dot ends the name pattern.
    const std::size_t nameEnd = (star != std::string_view::npos && star >= 1 && star < dot) ? star : dot;
    namePattern = std::string(mask.substr(0, nameEnd));
    const std::string_view rest = mask.substr(dot + 1);
    const std::size_t restStar = rest.find('*');
    extPattern = std::string(restStar != std::string_view::npos && restStar >= 1
                                 ? rest.substr(0, restStar)
                                 : rest);
  } else {
    namePattern = std::string(star != std::string_view::npos && star >= 1 ? mask.substr(0, star) : mask);
    extPattern = "*";
  }
}

// Counts years from March, so January and February belong to the year before and a leap day falls
// at its end. Example: 1/1/1601 gives 366 and 3/1/1601 gives 425, which are 59 days apart.
std::int64_t DayNumber(int day, int month, int year) {
  std::int64_t m = 0;
  std::int64_t y = 0;
  if (month >= 3) {
    m = month - 3;
    y = year - 1600;
  } else {
    m = month + 9;
    y = year - 1601;
  }
  return (y % 100) * 1461 / 4 + (y / 100) * 146097 / 4 + (153 * m + 2) / 5 + day + 59;
}

std::string DefaultSearchPath() {
  const char* home = std::getenv("HOME");
  std::string path = (home != nullptr && *home != '\0') ? home : "/";
  if (path.back() != '/') path += '/';
  return path;
}

}  // namespace lorvane
