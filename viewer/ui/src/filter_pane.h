#pragma once

#include "pattern/pattern.h"
#include "viewer/filter.h"
#include "viewer/types.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QPainter;
class QRect;
class QShowEvent;
class QTimer;

namespace lorvane {

class FilterHitModel;
class Job;
class LgListBox;
class ViewWindow;

// Where the matches of `pattern` stand in a line of text, as cells [first, last) of the
// row that shows it: a byte a cell, or with `characters` (decoded UTF-8 lines) a
// character a cell, two for a wide one.
[[nodiscard]] std::vector<std::pair<int, int>> MatchCells(const Pattern& pattern, std::string_view text,
                                                          bool characters);

// Paints the match colour behind the matches of `pattern` in the row `row` that shows
// `text` from its cell `firstCell` on, `cellWidth` pixels a cell.
void PaintMatches(QPainter& painter, const QRect& row, const Pattern& pattern, std::string_view text, int cellWidth,
                  int firstCell, bool characters);

// The filtered view of one viewer: a field for the text, whether it is an expression and
// whether case counts, and the list of every display line it matches with its line number,
// filled in the background as the hits come. Choosing a hit moves the viewer to its line;
// the matches stand out in both lists. It follows the viewer's lines: a reload filters
// again from the first line, lines appended to a growing file are filtered as they come.
class FilterPane : public QWidget {
  Q_OBJECT

 public:
  FilterPane(ViewWindow& viewer, QWidget* parent);
  ~FilterPane() override;

  // The viewer's lines changed from `first` on (line 0: they were replaced); the filter
  // goes on from there.
  void LinesChanged(LineNumber first);
  // Stops the work before the viewer changes lines in place (a hex edit or its save);
  // LinesChanged takes it up again.
  void StopWork();

  // What is shown, for the window and its tests.
  [[nodiscard]] std::size_t HitCount() const;
  [[nodiscard]] LineNumber HitLine(std::size_t row) const;
  [[nodiscard]] bool Running() const;

 signals:
  // A run of the filter ended (every line published so far was matched, or it was stopped).
  void filterFinished();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Restart();
  void StartJob();
  void TakeBatch(const FilterBatch& batch);
  void JobFinished(bool stopped);
  void StopJob();
  void ShowCount(int percent);
  void GoToHit(const QModelIndex& index);

  ViewWindow& viewer_;
  // The viewer's list, which may go before the pane when the window is destroyed.
  QPointer<LgListBox> list_;
  QLineEdit* field_ = nullptr;
  QCheckBox* regex_ = nullptr;
  QCheckBox* case_ = nullptr;
  QLabel* message_ = nullptr;
  QLabel* count_ = nullptr;
  QListView* hits_ = nullptr;
  FilterHitModel* model_ = nullptr;
  QTimer* typed_ = nullptr;
  std::unique_ptr<Pattern> pattern_;
  std::unique_ptr<LineFilter> filter_;
  QPointer<Job> job_;
  // Lines that changed while a run was reading: the next run goes back to the first.
  std::optional<LineNumber> changedMeanwhile_;
};

}  // namespace lorvane
