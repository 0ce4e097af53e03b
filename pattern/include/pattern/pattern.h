#pragma once

#include "base/text.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lorvane {

// How the text of a pattern is read.
enum class PatternSyntax { Literal, Regex };

struct PatternOptions {
  PatternSyntax syntax = PatternSyntax::Literal;
  // Without case, a literal takes only the letters a...z as A...Z (the lines are bytes of
  // no locale); an expression folds case as its engine does for the text's encoding.
  CaseSensitivity sensitivity = CaseSensitivity::Insensitive;
  // The pattern and the lines are UTF-8; otherwise each byte is a character of its own.
  bool utf8 = false;
};

// Where a match lies in a line: [begin, end), in bytes.
struct MatchSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// A pattern compiled once. Matching never changes it, so one pattern serves any number of
// threads at once. An empty pattern matches nothing, literal or not.
class Pattern {
 public:
  Pattern(std::string_view text, const PatternOptions& options);
  ~Pattern();
  Pattern(Pattern&&) noexcept;
  Pattern& operator=(Pattern&&) noexcept;
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  // False for an expression its engine refuses; Error() then has the engine's words.
  [[nodiscard]] bool Valid() const { return error_.empty(); }
  [[nodiscard]] const std::string& Error() const { return error_; }
  [[nodiscard]] const std::string& Text() const { return text_; }
  [[nodiscard]] const PatternOptions& Options() const { return options_; }
  [[nodiscard]] bool IsLiteral() const { return options_.syntax == PatternSyntax::Literal; }

  // The first match that begins at or after `from`; nothing when there is none (or the
  // pattern is empty or not valid).
  [[nodiscard]] std::optional<MatchSpan> Find(std::string_view line, std::size_t from = 0) const;
  [[nodiscard]] bool Matches(std::string_view line) const;

 private:
  struct Engine;
  std::string text_;
  PatternOptions options_;
  std::string error_;
  // The literal as it is compared: upper-cased a...z when case does not count.
  std::string folded_;
  std::unique_ptr<Engine> engine_;
};

// Whether "(?m)" before `expression` gives a pattern that matches a stretch of lines
// (joined by line feeds) wherever the expression matches one of them: not when it names the
// ends of the whole text (\A, \z) or sets flags of its own, which could turn multi-line off.
[[nodiscard]] bool ReadsAsMultiLine(std::string_view expression);

}  // namespace lorvane
