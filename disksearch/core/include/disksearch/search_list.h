#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane {

struct SearchCounts;
struct SearchHit;

// The file name of a result line: the text before its first double space, less a
// trailing " <zip>" or " <lzh>" tag.
[[nodiscard]] std::string ResultFileName(std::string_view line);

// The dialog's line under its list: "N matches in N files searched in N directories".
[[nodiscard]] std::string SummaryLine(std::size_t matches, const SearchCounts& counts);

// The order of the result list: ascending, a-z and A-Z compared alike.
[[nodiscard]] bool ResultLess(std::string_view a, std::string_view b);

// Result lines kept in the list's order whatever order they come in, each with the file
// it names; a line goes after the lines that compare equal to it.
class SortedResults {
 public:
  // Returns the index where the hit went.
  std::size_t Insert(const SearchHit& hit);
  [[nodiscard]] const std::vector<std::string>& Lines() const { return lines_; }
  // The file of each line, in the same order.
  [[nodiscard]] const std::vector<std::string>& Paths() const { return paths_; }
  [[nodiscard]] std::size_t Size() const { return lines_.size(); }
  void Clear() {
    lines_.clear();
    paths_.clear();
  }

 private:
  std::vector<std::string> lines_;
  std::vector<std::string> paths_;
};

// The word a word search looked for: a viewer opened on one of its hits shows the first
// place the word stands and searches on for it.
struct SearchedWord {
  std::string text;
  bool caseSensitive = false;
  bool regex = false;  // the text is a regular expression
  bool operator==(const SearchedWord&) const = default;
};

// One step through the search list: a file to open, or a message for the error box.
struct SearchListStep {
  std::string fileName;
  std::string message;
  std::optional<SearchedWord> word;  // the list came from a word search
};

// The result lines of the last disk search that ended with lines in its list, kept for
// the whole run of the program (the services object holds it) and walked by the frame's
// Next and Previous commands.
class SearchList {
 public:
  [[nodiscard]] const std::vector<std::string>& Lines() const { return lines_; }
  // 1-based number of the current line; 0 when none.
  [[nodiscard]] std::int64_t Position() const { return position_; }
  [[nodiscard]] bool Empty() const { return lines_.empty(); }

  // The file of each line, in the same order.
  [[nodiscard]] const std::vector<std::string>& Paths() const { return paths_; }
  // The word of the search that made the list; nothing for a file search.
  [[nodiscard]] const std::optional<SearchedWord>& Word() const { return word_; }

  // Takes the lines of a dialog's list and the file of each; `position` is 1-based, 0
  // for none.
  void Replace(std::vector<std::string> lines, std::vector<std::string> paths, std::int64_t position,
               std::optional<SearchedWord> word = std::nullopt);
  void Clear() { Replace({}, {}, 0); }

  [[nodiscard]] SearchListStep Next();
  [[nodiscard]] SearchListStep Previous();

 private:
  std::vector<std::string> lines_;
  std::vector<std::string> paths_;
  std::int64_t position_ = 0;
  std::optional<SearchedWord> word_;
};

}  // namespace lorvane
