/*
 * Keeps result lines ordered without regard to ASCII letter case, recovers a file name from a
 * result line, formats the summary, and steps a cursor through a search list. SortedResults keeps
 * lines_ and paths_ as parallel vectors, inserted at the same index. SearchList's position_ counts
 * the items already stepped onto, so the current item is position_ - 1.
 */
#include "disksearch/search_list.h"

#include "disksearch/disk_search.h"

#include <algorithm>

namespace lorvane {
namespace {

unsigned char Folded(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

}  // namespace

std::string ResultFileName(std::string_view line) {
  // The name ends at the first double blank, which ResultLine puts before the date, and an archive
  // tag is then dropped.
  std::string_view name = line.substr(0, line.find("  "));
  for (const std::string_view tag : {std::string_view(" <zip>"), std::string_view(" <lzh>")}) {
    if (name.ends_with(tag)) {
      name.remove_suffix(tag.size());
      break;
    }
  }
  return std::string(name);
}

std::string SummaryLine(std::size_t matches, const SearchCounts& counts) {
  return std::to_string(matches) + " matches in " + std::to_string(counts.filesSearched) +
         " files searched in " + std::to_string(counts.directories) + " directories";
}

bool ResultLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Folded(x) < Folded(y); });
}

std::size_t SortedResults::Insert(const SearchHit& hit) {
  // Walks mostly deliver lines in order already, so look at the end first.
  if (lines_.empty() || !ResultLess(hit.line, lines_.back())) {
    lines_.push_back(hit.line);
    paths_.push_back(hit.path);
    return lines_.size() - 1;
  }
  // upper_bound puts a line after any that compare equal, so such hits keep their arrival order.
  const auto at = std::upper_bound(lines_.begin(), lines_.end(), hit.line,
                                   [](const std::string& a, const std::string& b) { return ResultLess(a, b); });
  const auto index = static_cast<std::size_t>(at - lines_.begin());
  lines_.insert(at, hit.line);
  paths_.insert(paths_.begin() + static_cast<std::ptrdiff_t>(index), hit.path);
  return index;
}

void SearchList::Replace(std::vector<std::string> lines, std::vector<std::string> paths,
                         std::int64_t position, std::optional<SearchedWord> word) {
  lines_ = std::move(lines);
  paths_ = std::move(paths);
  // Every line gets a path, empty when too few were given, and the position is clamped to 0
  // through the line count.
  paths_.resize(lines_.size());
  position_ = std::clamp<std::int64_t>(position, 0, static_cast<std::int64_t>(lines_.size()));
  word_ = std::move(word);
}

SearchListStep SearchList::Next() {
  if (lines_.empty()) return {{}, "Search list is empty", {}};
  if (position_ < static_cast<std::int64_t>(lines_.size())) {
    ++position_;
    return {paths_[static_cast<std::size_t>(position_ - 1)], {}, word_};
  }
  return {{}, "You have reached the last item in the search list", {}};
}

SearchListStep SearchList::Previous() {
  if (lines_.empty()) return {{}, "Search list is empty", {}};
  // Position 1 is the first item, so stepping back needs at least 2.
  if (position_ < 2) return {{}, "You have reached the first item in the search list", {}};
  --position_;
  return {paths_[static_cast<std::size_t>(position_ - 1)], {}, word_};
}

}  // namespace lorvane
