#include "frame/compare.h"

#include "viewer/line_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace lorvane {
namespace {

// How many differing bytes whose lines turn out equal one step looks at.
constexpr int kStepMismatches = 64;
// How much of the reference file one step of the block comparison covers: a few
// milliseconds of reading, so Cancel is noticed quickly however large the files are.
constexpr FileSize kStepBytes = FileSize{4} << 20;
// The same for a step that fetches line texts one by one.
constexpr LineCount kStepLines{1024};
constexpr std::size_t kReadBlock = std::size_t{1} << 20;

// Another viewer window and how its lines line up with the reference's.
struct Other {
  CompareWindow* window = nullptr;
  LineCount count;
  LineCount delta;  // its compared line is the reference line + delta
  bool byBytes = false;
};

// Hex edits are in the bytes the stores read, but an edit that moves the end of the data
// makes its line other than its bytes.
bool BuiltAlike(const LineStore& a, const LineStore& b) {
  const LineBuildOptions x = a.Options().Normalized();
  const LineBuildOptions y = b.Options().Normalized();
  return x.mode == y.mode && x.lineLength == y.lineLength && x.tabLength == y.tabLength &&
         x.expandTabs == y.expandTabs && x.showEdit == y.showEdit && x.replace == y.replace &&
         !a.AnyEditMovesDataEnd() && !b.AnyEditMovesDataEnd();
}

FileOffset EndOfLine(const LineStore& store, LineNumber n) {
  const LineNumber next = n + LineCount{1};
  return next < LineAfter(store.Count()) ? store.StartOfLine(next)
                                         : OffsetAfter(store.IndexedSize());
}

std::optional<CompareFailure> CheckLine(const Other& other, LineNumber line,
                                        const std::string& text) {
  const LineNumber compared = line + other.delta;
  if (compared < LineNumber{0} || compared >= LineAfter(other.count))
    return CompareFailure{other.window, compared, true};
  if (other.window->LineText(compared) != text) return CompareFailure{other.window, compared, false};
  return std::nullopt;
}

class ByteComparer {
 public:

  // The first of `length` bytes at which the two stores differ (`length` when none does).
  FileSize FirstDifference(const LineStore& x, FileOffset xAt, const LineStore& y, FileOffset yAt,
                           FileSize length) {
    FileSize done = 0;
    while (done < length) {
      const auto want = static_cast<std::size_t>(std::min<FileSize>(length - done, kReadBlock));
      // The buffers grow to what the files need, at most one block.
      if (a_.size() < want) {
        a_.resize(want);
        b_.resize(want);
      }
      const std::size_t gotX = x.ReadBytes(xAt + done, a_.data(), want);
      const std::size_t gotY = y.ReadBytes(yAt + done, b_.data(), want);
      const std::size_t both = std::min(gotX, gotY);
      if (std::memcmp(a_.data(), b_.data(), both) != 0) {
        const auto at = std::mismatch(a_.begin(), a_.begin() + static_cast<std::ptrdiff_t>(both),
                                      b_.begin());
        return done + (at.first - a_.begin());
      }
      // A file that shrank since it was read ends the agreement where it ends.
      if (both < want) return done + static_cast<FileSize>(both);
      done += static_cast<FileSize>(want);
    }
    return length;
  }

  // Whether the byte at each offset is the same, or both files end there.
  bool SameNextByte(const LineStore& x, FileOffset xAt, const LineStore& y, FileOffset yAt) {
    unsigned char bx = 0;
    unsigned char by = 0;
    const std::size_t gotX = x.ReadBytes(xAt, &bx, 1);
    const std::size_t gotY = y.ReadBytes(yAt, &by, 1);
    return gotX == gotY && bx == by;
  }

 private:
  std::vector<unsigned char> a_;
  std::vector<unsigned char> b_;
};

// The first reference line in from...to at which `other` differs, if any. A line is cut from
// the bytes that follow its start alone (plus, for a full line, the one byte after it), so
// lines that start on equal bytes and run over equal bytes have equal texts; only around a
// differing byte are the texts themselves compared.
std::optional<LineNumber> FirstDifferenceByBytes(const CompareWindow& reference, const Other& other,
                                                 LineNumber from, LineNumber& to,
                                                 ByteComparer& bytes) {
  const LineStore& r = *reference.Store();
  const LineStore& w = *other.window->Store();
  if (from + other.delta < LineNumber{0}) return from;
  const LineNumber end = std::min(to, LineAfter(other.count) - LineCount{1} - other.delta);
  LineNumber line = from;
  int mismatches = 0;
  while (line <= end) {
    // Bytes that differ without changing the text (those the text-only view drops) can
    // stand on every line; the step then ends early so that Cancel is still noticed soon.
    if (++mismatches > kStepMismatches) {
      to = line - LineCount{1};
      return std::nullopt;
    }
    const FileOffset rs = r.StartOfLine(line);
    const FileOffset re = EndOfLine(r, end);
    const FileOffset ws = w.StartOfLine(line + other.delta);
    const FileOffset we = EndOfLine(w, end + other.delta);
    const FileSize common = std::min(re - rs, we - ws);
    const FileSize agreed = bytes.FirstDifference(r, rs, w, ws, common);
    if (agreed == common && re - rs == we - ws && bytes.SameNextByte(r, re, w, we)) break;
    const LineNumber at = std::clamp(r.LineOfOffset(rs + agreed), line, end);
    const LineNumber last = std::min(end, at + LineCount{1});
    for (LineNumber n = std::max(line, at - LineCount{1}); n <= last; ++n) {
      if (CheckLine(other, n, reference.LineText(n))) return n;
    }
    line = last + LineCount{1};
  }
  // Reference lines past the other window's last line are differences without a note.
  if (end < to) return std::max(end + LineCount{1}, from);
  return std::nullopt;
}

// How far through `end` lines the comparison is once `line` is done.
int Percent(LineNumber line, LineCount end) {
  return static_cast<int>(std::lround(static_cast<double>(ShownNumber(line)) * 100.0 /
                                      static_cast<double>(end.value())));
}

}  // namespace

std::string CompareOutcome::Message() const {
  switch (result) {
    case CompareResult::TooFewViewers: return "You must have at least 2 files being viewed!";
    case CompareResult::ReferenceIsImage:
      return "The active window shows an image: make a file viewer window active to compare";
    case CompareResult::Difference:
      return "Compare Failed on line " + std::to_string(ShownNumber(line));
    case CompareResult::NoDifference: return "Compare - No differences found between all open files";
    case CompareResult::Cancelled:
      return "Compare cancelled at line " + std::to_string(ShownNumber(line));
  }
  return {};
}

CompareOutcome Comparison::Run(CompareMode mode, const std::vector<CompareWindow*>& windows,
                               CompareWindow* reference, CompareProgress& progress) {
  CompareOutcome outcome;
  std::vector<CompareWindow*> viewers;
  for (CompareWindow* window : windows) {
    if (window != nullptr && window->IsViewer()) viewers.push_back(window);
  }
  for (CompareWindow* viewer : viewers) viewer->ShowNote(std::string());
  if (viewers.size() < 2) {
    outcome.result = CompareResult::TooFewViewers;
    return outcome;
  }
  if (reference == nullptr || !reference->IsViewer()) {
    outcome.result = CompareResult::ReferenceIsImage;
    return outcome;
  }

  progress.Open();
  const LineNumber current = reference->CurrentLine();
  const LineCount end = reference->Lines();
  const LineNumber lastLine = LineAfter(end) - LineCount{1};
  LineNumber start{0};
  if (mode == CompareMode::Continue) {
    start = current;
    if (lastDifference_ == current) {
      start = current + LineCount{1};
      for (CompareWindow* viewer : viewers) viewer->SelectLine(start);
    }
  }

  std::vector<Other> others;
  bool anyByLine = false;
  for (CompareWindow* viewer : viewers) {
    if (viewer == reference) continue;
    Other other;
    other.window = viewer;
    other.count = viewer->Lines();
    other.delta = mode == CompareMode::FromStart ? LineCount{0} : viewer->CurrentLine() - start;
    const LineStore* r = reference->Store();
    const LineStore* w = viewer->Store();
    // Hex lines carry their address, so equal bytes make equal lines only at equal places.
    other.byBytes = r != nullptr && w != nullptr && BuiltAlike(*r, *w) &&
                    (r->Mode() != ViewMode::Hex || other.delta == LineCount{0});
    anyByLine = anyByLine || !other.byBytes;
    others.push_back(other);
  }

  ByteComparer bytes;
  int lastPercent = 0;
  for (LineNumber first = start; first <= lastLine;) {
    // A window whose lines went away while the program breathed is compared by its texts.
    for (Other& other : others) {
      if (other.byBytes && (reference->Store() == nullptr || other.window->Store() == nullptr)) {
        other.byBytes = false;
        anyByLine = true;
      }
    }
    LineNumber last = std::min(lastLine, first + kStepLines - LineCount{1});
    if (!anyByLine) {
      const LineStore& r = *reference->Store();
      last = std::clamp(r.LineOfOffset(r.StartOfLine(first) + kStepBytes), first, lastLine);
    }

    // A window may end the step early; a difference another window found beyond that
    // point is found again in the next step, after the lines before it.
    // Where the step found a difference; past the reference's last line while it found none.
    const LineNumber none = lastLine + LineCount{1};
    LineNumber stop = none;
    for (const Other& other : others) {
      if (!other.byBytes) continue;
      const std::optional<LineNumber> differs =
          FirstDifferenceByBytes(*reference, other, first, last, bytes);
      if (differs && *differs < stop) stop = *differs;
    }
    if (stop > last) stop = none;
    if (anyByLine) {
      const LineNumber upTo = std::min(stop - LineCount{1}, last);
      for (LineNumber line = first; line <= upTo; ++line) {
        const std::string text = reference->LineText(line);
        const bool differs = std::any_of(others.begin(), others.end(), [&](const Other& other) {
          return !other.byBytes && CheckLine(other, line, text);
        });
        if (differs) {
          stop = line;
          break;
        }
      }
    }

    const int percent = Percent(std::min(stop, last), end);
    if (percent != lastPercent) {
      lastPercent = percent;
      progress.ShowPercent(percent);
    }
    if (stop != none) {
      const LineNumber line = stop;
      const std::string text = reference->LineText(line);
      for (const Other& other : others) {
        const std::optional<CompareFailure> failure = CheckLine(other, line, text);
        if (!failure) continue;
        outcome.failures.push_back(*failure);
        if (!failure->missing) {
          other.window->ShowNote(" Compare: Failed on this file, line: " +
                                 std::to_string(ShownNumber(failure->line)));
        }
      }
      lastDifference_ = line;
      reference->ShowNote(" Compare: Original File line: " + std::to_string(ShownNumber(line)));
      reference->SelectLine(line);
      for (const Other& other : others) other.window->SelectLine(line + other.delta);
      progress.Close();
      outcome.result = CompareResult::Difference;
      outcome.line = line;
      return outcome;
    }
    if (progress.CancelRequested()) {
      for (CompareWindow* viewer : viewers) viewer->SelectLine(start);
      progress.Close();
      outcome.result = CompareResult::Cancelled;
      outcome.line = last;
      return outcome;
    }
    first = last + LineCount{1};
  }
  progress.Close();
  outcome.result = CompareResult::NoDifference;
  return outcome;
}

}  // namespace lorvane
