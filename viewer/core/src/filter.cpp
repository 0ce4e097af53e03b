#include "viewer/filter.h"

#include "pattern/pattern.h"
#include "viewer/line_builder.h"
#include "viewer/line_store.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lorvane {

namespace {

// About this many bytes of lines make one stretch: enough that a worker spends its time
// matching rather than taking work, few enough that the first hits show at once.
constexpr FileSize kStretchBytes = FileSize{1} << 20;
// Lines a worker matches between two looks at the stop token on the line-by-line path.
constexpr std::size_t kStopCheckLines = 4096;

struct Stretch {
  LineNumber first;
  LineNumber end;  // the line after the last
};

// Whether the text lines of this store show their bytes as they are, but for tabs, zero
// bytes and the line feed (with a carriage return before it) that ends a line: only then
// can matches be looked for in the file's bytes.
bool BytesShowAsText(const LineStore& store) {
  const LineBuildOptions& options = store.Options();
  if (store.Mode() != ViewMode::Ascii && store.Mode() != ViewMode::RawAscii) return false;
  // Decoded lines are other bytes than the file's.
  if (EncodingShowsUtf8(options.encoding)) return false;
  return !options.showEdit && !options.replace && !store.HasEdits();
}

// The longest stretch of a literal without a space: wherever the literal stands in a line
// whose bytes show as text, this run stands in the line's bytes, since the only characters
// a line shows for other bytes (tabs spread out, zero bytes) are spaces.
std::string SpaceFreeRun(const Pattern& pattern) {
  if (!pattern.IsLiteral() || !pattern.Valid()) return {};
  return std::string(LongestRunWithoutSpaces(pattern.Text()));
}

// The longest run of plain characters (no space) that every match of an expression must
// hold, or nothing when none is sure. Only the part before the first group, class, escape
// or flag is read, and nothing at all when the expression has an alternative anywhere: a
// character there that no quantifier makes optional or repeats stands in every match, in
// order, next to its neighbours in the run.
std::string RequiredRun(const Pattern& pattern) {
  if (pattern.IsLiteral() || !pattern.Valid()) return {};
  const std::string_view text = pattern.Text();
  if (text.find('|') != std::string_view::npos) return {};
  const bool folded = pattern.Options().sensitivity == CaseSensitivity::Insensitive;
  std::string best;
  std::string run;
  auto endRun = [&] {
    if (run.size() > best.size()) best = run;
    run.clear();
  };
  for (const char c : text) {
    if (c == '{' && !run.empty()) run.pop_back();  // counted, perhaps down to none
    if (c == '(' || c == '[' || c == '\\' || c == '{') break;
    if (c == '*' || c == '?') {
      // The character before is optional: it is no part of the run.
      if (!run.empty()) run.pop_back();
      endRun();
      continue;
    }
    if (c == '+') {
      endRun();  // repeated: what follows need not stand right after it
      continue;
    }
    const auto b = static_cast<unsigned char>(c);
    // Dots, anchors and spaces end a run; without case only letters of plain ASCII are
    // sure to fold as a...z and A...Z do.
    if (c == '.' || c == '^' || c == '$' || c == ' ' || b < 32 || (folded && b > 126)) {
      endRun();
      continue;
    }
    run.push_back(c);
  }
  endRun();
  return best;
}

constexpr char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

void FoldInPlace(char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) bytes[i] = FoldAscii(bytes[i]);
}

// Whether any byte below 14 but the line feed stands in the bytes: zero bytes and tabs show
// otherwise than they are, a carriage return may be dropped, and the other control bytes
// are rare enough in text to be taken the slow way too. One pass, sixteen bytes at a time.
bool HasControlBytes(const char* bytes, std::size_t count) {
  std::size_t i = 0;
#ifdef __SSE2__
  const __m128i thirteen = _mm_set1_epi8(13);
  const __m128i lineFeed = _mm_set1_epi8('\n');
  for (; i + 64 <= count; i += 64) {
    __m128i bad = _mm_setzero_si128();
    for (std::size_t k = 0; k < 64; k += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + k));
      const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, thirteen), v);
      bad = _mm_or_si128(bad, _mm_andnot_si128(_mm_cmpeq_epi8(v, lineFeed), low));
    }
    if (_mm_movemask_epi8(bad) != 0) return true;
  }
#endif
  for (; i < count; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 14 && b != '\n') return true;
  }
  return false;
}

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// The first place `needle` (two bytes or more) stands in bytes [0, count). Sixteen places
// are tried at once by their first and last bytes; only those where both agree are
// compared whole.
std::size_t FindNeedle(const char* bytes, std::size_t count, std::string_view needle) {
  const std::size_t m = needle.size();
  if (m > count) return kNotFound;
  std::size_t i = 0;
#ifdef __SSE2__
  const __m128i first = _mm_set1_epi8(needle.front());
  const __m128i last = _mm_set1_epi8(needle.back());
  for (; i + m - 1 + 16 <= count; i += 16) {
    const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + m - 1));
    auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
    while (mask != 0) {
      const auto at = i + static_cast<std::size_t>(std::countr_zero(mask));
      if (std::memcmp(bytes + at + 1, needle.data() + 1, m - 2) == 0) return at;
      mask &= mask - 1;
    }
  }
#endif
  const void* found = memmem(bytes + i, count - i, needle.data(), m);
  return found == nullptr ? kNotFound : static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
}

// Matches the lines of one stretch. Each worker has its own, with its buffers.
class StretchMatcher {
 public:
  StretchMatcher(const LineStore& store, const Pattern& pattern, const Pattern* blockPattern, FilterText text)
      : store_(store),
        pattern_(pattern),
        blockPattern_(blockPattern),
        text_(text),
        fromBytes_(BytesShowAsText(store)),
        ascii_(store.Mode() == ViewMode::Ascii),
        expandTabs_(store.Options().expandTabs),
        folded_(pattern.Options().sensitivity == CaseSensitivity::Insensitive),
        builder_(store.Options()) {
    run_ = pattern.IsLiteral() ? SpaceFreeRun(pattern) : RequiredRun(pattern);
    if (folded_) FoldInPlace(run_.data(), run_.size());
  }

  FilterBatch Match(const Stretch& stretch, const std::stop_token& stop) {
    FilterBatch batch;
    batch.from = stretch.first;
    batch.end = stretch.first;
    if (!fromBytes_ || !MatchBytes(stretch, batch, stop)) {
      batch.lines.clear();
      batch.text.clear();
      batch.textEnds.clear();
      MatchLineByLine(stretch, batch, stop);
    }
    return batch;
  }

 private:
  void Add(FilterBatch& batch, LineNumber line, std::string_view text) {
    batch.lines.push_back(line);
    if (text_ == FilterText::WithText) {
      batch.text.append(text);
      batch.textEnds.push_back(batch.text.size());
    }
  }

  void MatchLineByLine(const Stretch& stretch, FilterBatch& batch, const std::stop_token& stop) {
    std::size_t seen = 0;
    store_.VisitLines(stretch.first, stretch.end - LineCount{1}, [&](LineNumber line, const DisplayLine& shown) {
      if (++seen % kStopCheckLines == 0 && stop.stop_requested()) return false;
      if (pattern_.Matches(shown.text)) Add(batch, line, shown.text);
      batch.end = line + LineCount{1};
      return true;
    });
  }

  // The text line `k` of the stretch shows: its bytes when they show as they are, else
  // the line builder's text of them (kept in `built_`).
  std::string_view TextOfLine(std::size_t k) {
    const auto begin = static_cast<std::size_t>(bounds_[k] - bounds_[0]);
    const auto end = static_cast<std::size_t>(bounds_[k + 1] - bounds_[0]);
    const char* bytes = bytes_.data() + begin;
    std::size_t length = end - begin;
    const bool plain = std::memchr(bytes, '\0', length) == nullptr &&
                       (!expandTabs_ || std::memchr(bytes, '\t', length) == nullptr);
    if (!plain) {
      builder_.Reset();
      for (std::size_t i = 0; i < length; ++i) {
        if (builder_.Feed(static_cast<unsigned char>(bytes[i])) != TextLineBuilder::Step::Placed) break;
      }
      built_ = builder_.Text();
      return built_;
    }
    // A line feed ends an Ascii line and is not shown, nor the carriage return before it.
    if (ascii_ && length > 0 && bytes[length - 1] == '\n') {
      --length;
      if (length > 0 && bytes[length - 1] == '\r') --length;
    }
    return std::string_view(bytes, length);
  }

  // The stretch read from the file's bytes in one block. False (and the batch to be made
  // line by line) when the file no longer holds what was indexed there.
  bool MatchBytes(const Stretch& stretch, FilterBatch& batch, const std::stop_token& stop) {
    const auto count = static_cast<std::size_t>((stretch.end - stretch.first).value());
    bounds_.resize(count + 1);
    store_.LineBounds(stretch.first, count, bounds_.data());
    const FileSize span = bounds_[count] - bounds_[0];
    if (span < 0) return false;
    bytes_.resize(static_cast<std::size_t>(span));
    if (store_.ReadBytes(bounds_[0], bytes_.data(), bytes_.size()) != bytes_.size()) return false;
    if (stop.stop_requested()) return true;

    // An expression with no run every match holds is looked for in the whole stretch.
    if (run_.empty() && blockPattern_ != nullptr && LinesAreTheirBytes(count)) {
      MatchBlockExpression(stretch, count, batch);
      return true;
    }
    if (run_.empty()) {
      for (std::size_t k = 0; k < count; ++k) {
        if (k % kStopCheckLines == 0 && stop.stop_requested()) return true;
        const std::string_view text = TextOfLine(k);
        if (pattern_.Matches(text)) Add(batch, stretch.first + LineCount{static_cast<std::int64_t>(k)}, text);
        batch.end = stretch.first + LineCount{static_cast<std::int64_t>(k + 1)};
      }
      return true;
    }

    // A literal's longest run without a space, or a run every match of an expression holds,
    // is looked for in the bytes, and only the lines it stands in are matched.
    const char* haystack = bytes_.data();
    if (folded_) {
      foldedBytes_.assign(bytes_.begin(), bytes_.end());
      FoldInPlace(foldedBytes_.data(), foldedBytes_.size());
      haystack = foldedBytes_.data();
    }
    const std::size_t total = bytes_.size();
    std::size_t at = 0;
    std::size_t line = 0;
    while (at < total) {
      std::size_t hit = kNotFound;
      if (run_.size() == 1) {
        const void* found = std::memchr(haystack + at, run_[0], total - at);
        if (found != nullptr) hit = static_cast<std::size_t>(static_cast<const char*>(found) - haystack);
      } else {
        hit = FindNeedle(haystack + at, total - at, run_);
        if (hit != kNotFound) hit += at;
      }
      if (hit == kNotFound || !MatchLineOfHit(stretch, count, hit, line, at, batch)) break;
    }
    batch.end = stretch.end;
    return true;
  }

  // Matches the line of the stretch that holds byte `hit` of its bytes (at or after line
  // `line`), then moves `line` and `at` to the start of the next one; false when the stretch
  // has no next line.
  bool MatchLineOfHit(const Stretch& stretch, std::size_t count, std::size_t hit, std::size_t& line, std::size_t& at,
                      FilterBatch& batch) {
    // The line the hit falls in: the last whose start is at or before it.
    const FileOffset offset = bounds_[0] + static_cast<FileSize>(hit);
    line = static_cast<std::size_t>(std::upper_bound(bounds_.begin() + static_cast<std::ptrdiff_t>(line),
                                                     bounds_.begin() + static_cast<std::ptrdiff_t>(count), offset) -
                                    bounds_.begin()) - 1;
    const std::string_view text = TextOfLine(line);
    if (pattern_.Matches(text)) Add(batch, stretch.first + LineCount{static_cast<std::int64_t>(line)}, text);
    ++line;
    if (line >= count) return false;
    at = static_cast<std::size_t>(bounds_[line] - bounds_[0]);
    return true;
  }

  // Whether every line of the stretch is its bytes up to a line feed that ends it (the
  // last may end the file instead): no line is cut short, and no byte shows otherwise.
  bool LinesAreTheirBytes(std::size_t count) const {
    const char* bytes = bytes_.data();
    if (HasControlBytes(bytes, bytes_.size())) return false;
    for (std::size_t k = 0; k + 1 < count; ++k) {
      const auto end = static_cast<std::size_t>(bounds_[k + 1] - bounds_[0]);
      if (end == 0 || bytes[end - 1] != '\n') return false;
    }
    return true;
  }

  // An expression looked for in the whole stretch at once, with ^ and $ taken at the line
  // feeds: every match within a line is then a match in the stretch, so no line before the
  // first match in the stretch can match, and the line that holds it is matched on its own.
  void MatchBlockExpression(const Stretch& stretch, std::size_t count, FilterBatch& batch) {
    const char* bytes = bytes_.data();
    const std::size_t total = bytes_.size();
    std::size_t at = 0;
    std::size_t line = 0;
    while (at <= total && line < count) {
      const std::optional<MatchSpan> found = blockPattern_->Find(std::string_view(bytes + at, total - at));
      if (!found || !MatchLineOfHit(stretch, count, at + found->begin, line, at, batch)) break;
    }
    batch.end = stretch.end;
  }

  const LineStore& store_;
  const Pattern& pattern_;
  const Pattern* blockPattern_;
  FilterText text_;
  bool fromBytes_;
  bool ascii_;
  bool expandTabs_;
  bool folded_;
  std::string run_;
  TextLineBuilder builder_;
  std::string built_;
  std::vector<FileOffset> bounds_;
  std::vector<char> bytes_;
  std::vector<char> foldedBytes_;
};

// Cuts lines [first, end) into stretches of about kStretchBytes each.
std::vector<Stretch> PlanStretches(const LineStore& store, LineNumber first, LineNumber end) {
  std::vector<Stretch> plan;
  LineNumber at = first;
  while (at < end) {
    const FileOffset start = store.StartOfLine(at);
    LineNumber next = store.LineOfOffset(start + kStretchBytes) + LineCount{1};
    next = std::clamp(next, at + LineCount{1}, end);
    plan.push_back({at, next});
    at = next;
  }
  return plan;
}

}  // namespace

LineFilter::LineFilter(const LineStore& store, const Pattern& pattern, FilterText text)
    : store_(store), pattern_(pattern), text_(text), workers_(std::max(1u, std::thread::hardware_concurrency())) {
  // An expression over Ascii lines can be looked for in whole stretches of short lines,
  // with ^ and $ at the line feeds. Not when it names the ends of the text itself or sets
  // its own flags, which could take that back.
  const std::string& expression = pattern.Text();
  const bool blockable = !pattern.IsLiteral() && pattern.Valid() && store.Mode() == ViewMode::Ascii &&
                         BytesShowAsText(store) && ReadsAsMultiLine(expression);
  if (blockable) {
    auto block = std::make_unique<Pattern>("(?m)" + expression, pattern.Options());
    if (block->Valid()) blockPattern_ = std::move(block);
  }
}

LineFilter::~LineFilter() = default;

bool LineFilter::Run(const FilterSink& sink, const std::stop_token& stop) {
  bool completed = true;
  for (;;) {
    const LineNumber end = LineAfter(store_.Count());
    if (next_ >= end || !pattern_.Valid()) break;
    const std::vector<Stretch> plan = PlanStretches(store_, next_, end);

    std::mutex mutex;
    std::condition_variable_any changed;
    std::vector<std::optional<FilterBatch>> done(plan.size());
    std::size_t taken = 0;
    std::size_t handedOn = 0;
    bool quit = false;
    // Workers run ahead of the hand-over by a few stretches at most, so that a slow
    // receiver does not make the hits of the whole file pile up.
    const std::size_t ahead = std::size_t{4} * workers_;
    std::stop_source workersStop;

    auto work = [&] {
      StretchMatcher matcher(store_, pattern_, blockPattern_.get(), text_);
      for (;;) {
        std::size_t k = 0;
        {
          std::unique_lock lock(mutex);
          changed.wait(lock, [&] { return quit || taken >= plan.size() || taken < handedOn + ahead; });
          if (quit || taken >= plan.size()) return;
          k = taken++;
        }
        FilterBatch batch = matcher.Match(plan[k], workersStop.get_token());
        {
          std::lock_guard lock(mutex);
          done[k] = std::move(batch);
        }
        changed.notify_all();
      }
    };

    const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(workers_, plan.size()));
    std::vector<std::jthread> pool;
    if (threads > 1) {
      pool.reserve(threads);
      for (unsigned i = 0; i < threads; ++i) pool.emplace_back(work);
    }
    StretchMatcher inline_(store_, pattern_, blockPattern_.get(), text_);
    for (std::size_t k = 0; k < plan.size() && completed; ++k) {
      FilterBatch batch;
      if (pool.empty()) {
        if (stop.stop_requested()) {
          completed = false;
          break;
        }
        batch = inline_.Match(plan[k], stop);
      } else {
        std::unique_lock lock(mutex);
        if (!changed.wait(lock, stop, [&] { return done[k].has_value(); })) {
          completed = false;
          break;
        }
        batch = std::move(*done[k]);
        done[k].reset();
        handedOn = k + 1;
        lock.unlock();
        changed.notify_all();
      }
      // A stretch left part-way (the run was stopped) is not handed on.
      if (batch.end != plan[k].end || stop.stop_requested()) {
        completed = false;
        break;
      }
      if (!sink(batch)) completed = false;
      next_ = plan[k].end;
    }
    {
      std::lock_guard lock(mutex);
      quit = true;
    }
    workersStop.request_stop();
    changed.notify_all();
    pool.clear();
    if (!completed) break;
  }
  return completed;
}

std::vector<LineNumber> FilterLinesOneByOne(const LineStore& store, const Pattern& pattern, LineNumber first,
                                            LineNumber last) {
  std::vector<LineNumber> hits;
  for (LineNumber line = std::max(first, LineNumber{0}); line <= last; ++line) {
    const std::optional<std::string> text = store.TextAt(line);
    if (!text) break;
    if (pattern.Matches(*text)) hits.push_back(line);
  }
  return hits;
}

}  // namespace lorvane
