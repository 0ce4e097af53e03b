#pragma once

#include "viewer/types.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane {

class LineStore;
class Pattern;

// Whether the hits of a filter carry the text of their lines (a printer of the hits wants
// it; a list that fetches the rows it shows does not).
enum class FilterText { LineNumbersOnly, WithText };

// The hits of one stretch of lines, handed on in line order. A batch covers lines
// [from, end): a receiver drops any hit it holds at or after `from` (a growing file's last
// line is matched again once it has grown) and takes these.
struct FilterBatch {
  LineNumber from;
  LineNumber end;
  std::vector<LineNumber> lines;
  // With FilterText::WithText: the text of hit k is [textEnds[k-1], textEnds[k]) of `text`.
  std::string text;
  std::vector<std::size_t> textEnds;

  [[nodiscard]] std::string_view TextOf(std::size_t k) const {
    const std::size_t begin = k == 0 ? 0 : textEnds[k - 1];
    return std::string_view(text).substr(begin, textEnds[k] - begin);
  }
};

// Receives the batches on the thread that runs the filter; returning false stops it.
using FilterSink = std::function<bool(const FilterBatch&)>;

// The lines of a store that a pattern matches, in line order, found on all cores: the
// lines are cut into stretches of a few megabytes, each worker matches one stretch at a
// time, and the batches are handed on in order as soon as the stretches before them are
// done. Only the lines the store has published are read, so the filter may run while the
// index still grows; Run again goes on after the last line done, for lines published
// since (a followed file that grew). The store and the pattern must outlive the filter;
// the store's lines must not be re-indexed while Run works (IndexAppended waits for it).
class LineFilter {
 public:
  LineFilter(const LineStore& store, const Pattern& pattern, FilterText text);
  ~LineFilter();
  LineFilter(const LineFilter&) = delete;
  LineFilter& operator=(const LineFilter&) = delete;

  // Matches the lines from where the last run ended up to the last one published, and
  // those published meanwhile. Returns false when stopped (by `stop` or by the sink); the
  // next run then goes on from the first line not handed on.
  bool Run(const FilterSink& sink, const std::stop_token& stop = {});

  // The line the next run starts at.
  [[nodiscard]] LineNumber Next() const { return next_; }
  // Makes the next run start at `line` at the latest: a file that grew after ending inside
  // its last line has that line indexed again (IndexAppended), so it is matched again.
  void GoBackTo(LineNumber line) { next_ = std::min(next_, std::max(line, LineNumber{0})); }
  // The number of workers used (at least 1).
  [[nodiscard]] unsigned Workers() const { return workers_; }
  void SetWorkers(unsigned workers) { workers_ = workers == 0 ? 1 : workers; }

 private:
  const LineStore& store_;
  const Pattern& pattern_;
  FilterText text_;
  LineNumber next_;
  unsigned workers_;
  // The expression as it is looked for in whole stretches of lines, when it can be.
  std::unique_ptr<Pattern> blockPattern_;
};

// The hits of lines [first, last] found one line at a time from each line's display text,
// with no shortcut: the reference the filter is checked against.
[[nodiscard]] std::vector<LineNumber> FilterLinesOneByOne(const LineStore& store, const Pattern& pattern,
                                                          LineNumber first, LineNumber last);

}  // namespace lorvane
