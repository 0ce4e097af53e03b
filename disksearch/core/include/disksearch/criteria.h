#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lorvane {

// What a disk search looks for, and whether it enters subdirectories.
enum class SearchMode : int {
  Files = 0,      // files whose name matches the mask, optionally inside ZIP and LZH files
  Words = 1,      // files whose contents hold the word
  Directory = 2,  // like Files, in one directory only
};

enum class SizeFilter { None, AtLeast, AtMost };

// A validated search, as the dialog and the command line hand it to the walk.
struct SearchCriteria {
  SearchMode mode = SearchMode::Files;
  std::string namePattern = "*";  // Files, Directory: a prefix of the name part, or "*"
  std::string extPattern = "*";   // Files, Directory: a prefix of the extension, or "*"
  std::string word;               // Words: 1 to 25 bytes; an expression up to 255
  bool regex = false;             // Words: the word is a regular expression, matched per line
  std::string startDirectory;     // ends with "/"; unused when allDrives is set
  bool allDrives = false;
  bool caseSensitive = false;
  bool promptAfterMatch = false;
  bool searchArchives = false;
  SizeFilter sizeFilter = SizeFilter::None;
  std::int64_t sizeLimit = 0;  // bytes
  bool dateFilter = false;     // keep files dated on or after day/month/year
  int day = 1;
  int month = 1;
  int year = 1980;
};

// The entries of the disk search dialog as typed, before validation.
struct SearchEntries {
  SearchMode mode = SearchMode::Files;
  std::string text;  // the mask, or the word
  std::string path;  // the start directory
  bool allDrives = false;
  bool caseSensitive = false;
  bool regex = false;  // Words: "Regular expression"
  bool promptAfterMatch = false;
  bool searchArchives = false;
  bool atLeastChecked = false;  // "Select only files w/size >"
  std::string atLeastText;
  bool atMostChecked = false;  // "Select only files w/size <"
  std::string atMostText;
  bool dateChecked = false;  // "Select only files dated on or after:"
  std::string month;
  std::string day;
  std::string year;
};

// The longest word searched for; longer text is cut. An expression is not cut (that would
// change what it means) but read up to the field's capacity.
inline constexpr std::size_t kMaxWordLength = 25;

// The size and date checks, in the dialog's order, filling `criteria`. Returns the
// message that stops the start, or an empty text when they pass.
[[nodiscard]] std::string CheckFilters(const SearchEntries& entries, SearchCriteria& criteria);

// The text checks (mask or word, then the path, then whether the engine takes an
// expression: "Invalid regular expression: " and its words), filling `criteria`; run after
// the result list has been emptied. Returns the message that stops the start, or an empty
// text.
[[nodiscard]] std::string CheckTexts(const SearchEntries& entries, SearchCriteria& criteria);

// The check that the start directory is there: a path that is missing or names no
// directory gets the path message. Nothing to check when all drives are searched.
[[nodiscard]] std::string CheckStartDirectory(const SearchCriteria& criteria);

// Splits a mask at its first "." and "*" into a name pattern and an extension pattern.
// Both parts are taken whole, however long (names are long today).
void SplitMask(std::string_view mask, std::string& namePattern, std::string& extPattern);

// Days from 1 January 1600; a day beyond the end of its month runs into the next month.
[[nodiscard]] std::int64_t DayNumber(int day, int month, int year);

// The start directory the dialog offers: the home directory with its final "/".
[[nodiscard]] std::string DefaultSearchPath();

}  // namespace lorvane
