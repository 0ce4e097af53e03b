/*
 * Compiles a pattern once and matches it against single lines. Literals are kept as `folded_`
 * (a...z upper-cased when case does not count) and searched with `std::string_view::find` or
 * `FindFolded`. Expressions are handed to RE2 with the chosen encoding and case rule. An
 * expression RE2 refuses keeps its message in `error_` and loses its engine, so `Find` and
 * `Matches` then return nothing. `ReadsAsMultiLine` only scans the expression text.
 */
#include "pattern/pattern.h"

#include <re2/re2.h>

#include <algorithm>
#include <cstring>

namespace lorvane {

namespace {

constexpr char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The first place at or after `from` where `folded` (already upper-cased) stands in `line`
// with a...z taken as A...Z.
std::optional<MatchSpan> FindFolded(std::string_view line, std::string_view folded, std::size_t from) {
  // `folded` is never empty here, because `Find` returns early for an empty pattern, so
  // `folded[0]` can be read.
  if (folded.size() > line.size()) return std::nullopt;
  const char first = folded[0];
  const bool letter = first >= 'A' && first <= 'Z';
  const char lower = letter ? static_cast<char>(first - 'A' + 'a') : first;
  for (std::size_t at = from; at + folded.size() <= line.size(); ++at) {
    // Jumps to the next place the first character stands, in either case.
    const char* base = line.data() + at;
    // Counts the start positions where a whole match still fits. For example, with a line of 10, a
    // literal of 3 and `at` 2, this gives 6 (positions 2 to 7), so `memchr` never looks past the
    // last possible start.
    const std::size_t left = line.size() - folded.size() + 1 - at;
    const void* upperHit = std::memchr(base, first, left);
    const void* lowerHit = letter ? std::memchr(base, lower, left) : nullptr;
    const char* hit = static_cast<const char*>(upperHit);
    if (lowerHit != nullptr && (hit == nullptr || lowerHit < static_cast<const void*>(hit))) {
      hit = static_cast<const char*>(lowerHit);
    }
    if (hit == nullptr) return std::nullopt;
    // The first character already matched in one case or the other, so the comparison starts at
    // `k` 1. On a miss, the loop's `++at` resumes just past this hit.
    at = static_cast<std::size_t>(hit - line.data());
    std::size_t k = 1;
    while (k < folded.size() && UpperAscii(line[at + k]) == folded[k]) ++k;
    if (k == folded.size()) return MatchSpan{at, at + folded.size()};
  }
  return std::nullopt;
}

}  // namespace

struct Pattern::Engine {
  explicit Engine(const re2::RE2::Options& options, std::string_view text)
      : expression(re2::StringPiece(text.data(), text.size()), options) {}
  re2::RE2 expression;
};

Pattern::Pattern(std::string_view text, const PatternOptions& options) : text_(text), options_(options) {
  if (options.syntax == PatternSyntax::Literal) {
    folded_ = text_;
    if (options.sensitivity == CaseSensitivity::Insensitive) {
      std::transform(folded_.begin(), folded_.end(), folded_.begin(), UpperAscii);
    }
    return;
  }
  re2::RE2::Options engineOptions;
  engineOptions.set_encoding(options.utf8 ? re2::RE2::Options::EncodingUTF8 : re2::RE2::Options::EncodingLatin1);
  engineOptions.set_case_sensitive(options.sensitivity == CaseSensitivity::Sensitive);
  engineOptions.set_log_errors(false);
  // Lines are matched one at a time: ^ and $ are the line's ends.
  engineOptions.set_never_nl(false);
  engine_ = std::make_unique<Engine>(engineOptions, text_);
  // `Valid()` means an empty `error_`, so an empty engine message is replaced to keep the pattern
  // invalid.
  if (!engine_->expression.ok()) {
    error_ = engine_->expression.error();
    if (error_.empty()) error_ = "invalid regular expression";
    engine_.reset();
  }
}

// These are defaulted here, where `Engine` is complete, as `std::unique_ptr<Engine>` requires.
Pattern::~Pattern() = default;
Pattern::Pattern(Pattern&&) noexcept = default;
Pattern& Pattern::operator=(Pattern&&) noexcept = default;

std::optional<MatchSpan> Pattern::Find(std::string_view line, std::size_t from) const {
  // `from` equal to the line's length is still searched, since an expression may match the empty
  // end.
  if (text_.empty() || !Valid() || from > line.size()) return std::nullopt;
  if (IsLiteral()) {
    if (options_.sensitivity == CaseSensitivity::Sensitive) {
      const std::size_t at = line.find(folded_, from);
      if (at == std::string_view::npos) return std::nullopt;
      return MatchSpan{at, at + folded_.size()};
    }
    return FindFolded(line, folded_, from);
  }
  re2::StringPiece match;
  const re2::StringPiece whole(line.data(), line.size());
  if (!engine_->expression.Match(whole, from, line.size(), re2::RE2::UNANCHORED, &match, 1)) return std::nullopt;
  // `match` points into `line`, so its distance from `line.data()` is the byte offset.
  const auto begin = static_cast<std::size_t>(match.data() - line.data());
  return MatchSpan{begin, begin + match.size()};
}

bool ReadsAsMultiLine(std::string_view expression) {
  for (std::size_t i = 0; i + 1 < expression.size(); ++i) {
    if (expression[i] == '(' && expression[i + 1] == '?') return false;
    if (expression[i] != '\\') continue;
    if (expression[i + 1] == 'A' || expression[i + 1] == 'z') return false;
    // Skips the escaped character, so `\\A` (an escaped backslash, then A) and `\(?` are not taken
    // for an anchor or flags. A trailing lone backslash is never examined.
    ++i;
  }
  return true;
}

bool Pattern::Matches(std::string_view line) const {
  if (text_.empty() || !Valid()) return false;
  if (IsLiteral()) return Find(line).has_value();
  // `PartialMatch` accepts a match anywhere in the line.
  return re2::RE2::PartialMatch(re2::StringPiece(line.data(), line.size()), engine_->expression);
}

}  // namespace lorvane
