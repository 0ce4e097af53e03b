#pragma once

#include "viewer/types.h"

#include <optional>
#include <string>
#include <vector>

namespace lorvane {

class LineStore;

// One window of the frame as the comparison sees it: the position, line-text, status-text
// and select-line messages of a viewer.
class CompareWindow {
 public:
  virtual ~CompareWindow() = default;

  // Image windows take part in nothing.
  [[nodiscard]] virtual bool IsViewer() const = 0;
  [[nodiscard]] virtual LineNumber CurrentLine() const = 0;
  [[nodiscard]] virtual LineCount Lines() const = 0;
  [[nodiscard]] virtual std::string LineText(LineNumber line) const = 0;
  virtual void ShowNote(const std::string& note) = 0;
  virtual void SelectLine(LineNumber line) = 0;
  // The lines behind the window, which lets two windows built alike be compared by the
  // bytes behind their lines; null when the shown text may differ from the file's (edits
  // waiting to be saved).
  [[nodiscard]] virtual const LineStore* Store() const { return nullptr; }
};

// The status dialog of a comparison.
class CompareProgress {
 public:
  virtual ~CompareProgress() = default;
  virtual void Open() = 0;
  virtual void ShowPercent(int percent) = 0;
  // Lets the program breathe and tells whether the user asked to stop.
  [[nodiscard]] virtual bool CancelRequested() = 0;
  virtual void Close() = 0;
};

enum class CompareMode { FromStart, Continue };

enum class CompareResult {
  TooFewViewers,     // fewer than two viewer windows
  ReferenceIsImage,  // the active window shows an image
  Difference,        // stopped on a line where a window differs
  NoDifference,      // every line of the range agreed
  Cancelled,         // the user stopped it
};

// A window that differed on the line the comparison stopped at.
struct CompareFailure {
  const CompareWindow* window = nullptr;
  LineNumber line;       // its compared line
  bool missing = false;  // it has no such line (no note is shown for it)
};

struct CompareOutcome {
  CompareResult result = CompareResult::NoDifference;
  // The reference window's line: where it differed, or where it was cancelled.
  LineNumber line;
  std::vector<CompareFailure> failures;

  // The text the user is told at the end.
  [[nodiscard]] std::string Message() const;
};

// Compare All Views and Continue Compare: the reference window's lines against the lines
// of every other viewer window, stopping at the first line where any differs. Lines are
// display lines. Two windows whose lines are built alike are compared by the bytes behind
// their lines, in large blocks, and only around a differing byte line by line.
class Comparison {
 public:
  // `windows` in creation order, the reference among them.
  CompareOutcome Run(CompareMode mode, const std::vector<CompareWindow*>& windows,
                     CompareWindow* reference, CompareProgress& progress);

  // The reference line the last comparison stopped at for a difference; none before one.
  [[nodiscard]] std::optional<LineNumber> LastDifferenceLine() const { return lastDifference_; }

 private:
  std::optional<LineNumber> lastDifference_;
};

}  // namespace lorvane
