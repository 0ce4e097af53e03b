#pragma once

#include "pattern/pattern.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lorvane {

// Finds a word in bytes. Every byte is ordinary, a zero byte included. Without case
// sensitivity only a-z and A-Z are folded, as the rest of the program does.
//
// With PatternSyntax::Regex the word is a regular expression (RE2 syntax, each byte a
// character), matched within each line of a file as grep -E matches it; without case
// sensitivity the engine folds the letters of Latin-1.
class WordMatcher {
 public:
  WordMatcher(std::string_view word, bool caseSensitive, PatternSyntax syntax = PatternSyntax::Literal);
  ~WordMatcher();
  WordMatcher(const WordMatcher&) = delete;
  WordMatcher& operator=(const WordMatcher&) = delete;

  [[nodiscard]] bool IsExpression() const { return line_ != nullptr; }
  // False for an expression the engine refuses; Error() then has its words.
  [[nodiscard]] bool Valid() const;
  [[nodiscard]] std::string Error() const;

  [[nodiscard]] std::size_t Length() const { return word_.size(); }
  // The offset of the first occurrence in `data`, or nothing. A literal word only.
  [[nodiscard]] std::optional<std::size_t> Find(std::string_view data) const;
  // The first match in the first line of `lines` that has one: `lines` is whole lines
  // joined by line feeds (with none after the last). An expression only.
  [[nodiscard]] std::optional<MatchSpan> FindInLines(std::string_view lines) const;

 private:
  std::string word_;  // folded when case is ignored
  std::array<std::uint8_t, 256> fold_{};
  std::array<std::size_t, 256> skip_{};
  // The expression as each line is matched, and the same read with ^ and $ at every line
  // end, which finds the candidates in many lines at once (nothing when it could not).
  std::unique_ptr<Pattern> line_;
  std::unique_ptr<Pattern> block_;
};

// What a word search found in one file.
struct WordHit {
  std::string context;  // the printable text around the first occurrence
};

// Why a file's search ended without a hit.
enum class WordScanEnd { NotFound, Unreadable, Stopped };

// Reads the regular file `path` in large blocks and looks for the word, carrying the
// last Length() - 1 bytes of each block into the next so a word across two blocks is
// found; an expression carries the unfinished last line instead (a line longer than
// kLongestLine is matched that many bytes at a time). Never opens anything but a regular file and never blocks on one that turned into
// something else. `stop` is read between blocks; when it turns true the scan ends.
inline constexpr std::size_t kLongestLine = std::size_t{1} << 20;
struct WordScan {
  std::optional<WordHit> hit;
  WordScanEnd end = WordScanEnd::NotFound;
  std::int64_t size = 0;  // of the file opened, when it was opened
  std::int64_t modified = 0;
  int error = 0;  // Unreadable: the errno of the call that failed
};
[[nodiscard]] WordScan ScanFileForWord(const std::string& path, const WordMatcher& matcher,
                                      const std::atomic<bool>* stop = nullptr);
// The same for `name` inside the open directory `directoryFd`.
[[nodiscard]] WordScan ScanFileForWordAt(int directoryFd, const char* name, const WordMatcher& matcher,
                                        const std::atomic<bool>* stop = nullptr);

// The printable text around a hit at `offset` of length `length` in `data`: the run of
// printable bytes that holds it, at most `reach` bytes either side.
[[nodiscard]] std::string PrintableAround(std::string_view data, std::size_t offset,
                                          std::size_t length, std::size_t reach = 60);

}  // namespace lorvane
