// The filtered view under a viewer's text: every display line a text or an expression
// matches, found by the core's LineFilter on a job off the GUI thread, shown as the hits
// come.
#include "filter_pane.h"

#include "viewer/text_decode.h"
#include "progress/job.h"
#include "viewer/document.h"
#include "viewer/lg_list_box.h"
#include "viewer/line_store.h"
#include "viewer/view_window.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace lorvane {

namespace {

// The colour behind a match, in both lists.
const QColor kMatchBackground(255, 226, 120);
// A field is matched again once typing has paused this long.
constexpr int kTypingPauseMs = 150;

}  // namespace

// Walks the matches from left to right, each search starting where the last match ended, and turns
// every non-empty match into a cell range; empty matches are dropped but still move the search on.
// In byte mode the byte offsets are the cells: "aXbX" searched for "X" gives (1,2) and (3,4).
std::vector<std::pair<int, int>> MatchCells(const Pattern& pattern, std::string_view text, bool characters) {
  std::vector<std::pair<int, int>> cells;
  std::size_t from = 0;
  // The test lets a search start at text.size(), where an empty pattern can still match; the loop
  // ends when Find finds nothing or the start passes the end.
  while (from <= text.size()) {
    const std::optional<MatchSpan> span = pattern.Find(text, from);
    if (!span) break;
    if (span->end > span->begin) {
      // In character mode both ends go through CellOfByte, so a match after a wide or multi-byte
      // character lands on its cell, not its byte.
      const std::size_t first = characters ? CellOfByte(text, span->begin) : span->begin;
      const std::size_t last = characters ? CellOfByte(text, span->end) : span->end;
      cells.emplace_back(static_cast<int>(first), static_cast<int>(last));
    }
    // An empty match at p moves the next search to p + 1, so the loop cannot stay on one spot; a
    // non-empty one resumes at its end, so matches never overlap.
    from = std::max(span->end, span->begin + 1);
  }
  return cells;
}

// Positions are counted from firstCell, the first cell the row shows. With firstCell 5 and
// cellWidth 8, a match on cells (3,7) starts before the view and is painted from the row's left
// for 16 pixels; one on (1,4) gives right -8 and is skipped.
void PaintMatches(QPainter& painter, const QRect& row, const Pattern& pattern, std::string_view text, int cellWidth,
                  int firstCell, bool characters) {
  for (const auto& [first, last] : MatchCells(pattern, text, characters)) {
    const int left = std::max(first - firstCell, 0) * cellWidth;
    const int right = (last - firstCell) * cellWidth;
    if (right > left) painter.fillRect(QRect(row.left() + left, row.top(), right - left, row.height()), kMatchBackground);
  }
}

// The hits as rows "LINE: text"; the text of a row is read when the row is shown.
class FilterHitModel : public QAbstractListModel {
 public:
  // Roles for HitDelegate: the line's raw bytes, undecoded so the pattern's byte offsets index
  // them directly, and the one-based "N: " prefix drawn before them.
  static constexpr int kTextRole = Qt::UserRole;
  static constexpr int kPrefixRole = Qt::UserRole + 1;

  // Only line numbers are stored per hit; each row's text is read from the viewer's LineStore when
  // the row is asked for.
  FilterHitModel(const LineStore& lines, QObject* parent) : QAbstractListModel(parent), lines_(lines) {}

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(hits_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= hits_.size()) return {};
    const LineNumber line = hits_[static_cast<std::size_t>(index.row())];
    if (role == kPrefixRole) return QString::number(line.value() + 1) + QStringLiteral(": ");
    if (role == kTextRole) return QByteArray::fromStdString(lines_.TextAt(line).value_or(std::string()));
    if (role == Qt::DisplayRole) {
      const std::string text = lines_.TextAt(line).value_or(std::string());
      // The text decodes as UTF-8 only when the lines are decoded; otherwise each byte is one
      // Latin-1 character, as the pane encodes the pattern.
      const bool decoded = LinesAreUtf8(lines_);
      return QString::number(line.value() + 1) + QStringLiteral(": ") +
             (decoded ? QString::fromUtf8(text) : QString::fromLatin1(text));
    }
    return {};
  }

  void Clear() {
    beginResetModel();
    hits_.clear();
    endResetModel();
  }
  // lower_bound needs hits_ in ascending order. A batch first drops every hit at or after
  // batch.from, so a run that goes back over lines replaces their hits instead of adding them
  // twice: hits [3, 8, 12] and a batch from 8 with lines [9, 15] give [3, 9, 15]. The order holds
  // only while a batch's lines ascend and none comes before its from.
  void Take(const FilterBatch& batch) {
    const auto kept = static_cast<std::size_t>(
        std::lower_bound(hits_.begin(), hits_.end(), batch.from) - hits_.begin());
    if (kept < hits_.size()) {
      beginRemoveRows({}, static_cast<int>(kept), static_cast<int>(hits_.size()) - 1);
      hits_.resize(kept);
      endRemoveRows();
    }
    // An empty batch still trims, dropping the hits of covered lines that no longer match.
    if (batch.lines.empty()) return;
    beginInsertRows({}, static_cast<int>(hits_.size()), static_cast<int>(hits_.size() + batch.lines.size()) - 1);
    hits_.insert(hits_.end(), batch.lines.begin(), batch.lines.end());
    endInsertRows();
  }
  [[nodiscard]] const std::vector<LineNumber>& Hits() const { return hits_; }

 private:
  const LineStore& lines_;
  std::vector<LineNumber> hits_;
};

namespace {

// Draws a hit row with its matches on the match colour. The row is drawn as text, with
// whatever fallback fonts its characters need, so a match is placed by the width of the text
// before it.
class HitDelegate : public QStyledItemDelegate {
 public:
  // The delegate holds a reference to the pane's pattern pointer, not to a Pattern, so each paint
  // sees the pattern Restart last made, or none after a reset.
  HitDelegate(const std::unique_ptr<Pattern>& pattern, QObject* parent)
      : QStyledItemDelegate(parent), pattern_(pattern) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->save();
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    const QString prefix = index.data(FilterHitModel::kPrefixRole).toString();
    const QByteArray text = index.data(FilterHitModel::kTextRole).toByteArray();
    // Without a pattern the text shows as Latin-1; with one, as its options say, so the decoding
    // here agrees with how the pattern was encoded.
    const bool utf8 = pattern_ && pattern_->Options().utf8;
    auto shown = [utf8](const QByteArray& bytes) { return utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes); };
    const QString row = prefix + shown(text);
    const QFontMetrics metrics(option.font);
    const int left = option.rect.x() + 2;
    if (pattern_) {
      const std::string_view line(text.constData(), static_cast<std::size_t>(text.size()));
      std::size_t from = 0;
      while (const std::optional<MatchSpan> span = pattern_->Find(line, from)) {
        if (span->end > span->begin) {
          // Each edge is the advance of the prefix plus the decoded text up to that byte, so a
          // match lines up even where fallback fonts give characters uneven widths.
          const int x0 = metrics.horizontalAdvance(prefix + shown(text.left(static_cast<qsizetype>(span->begin))));
          const int x1 = metrics.horizontalAdvance(prefix + shown(text.left(static_cast<qsizetype>(span->end))));
          painter->fillRect(QRect(left + x0, option.rect.y(), x1 - x0, option.rect.height()), kMatchBackground);
        }
        // The progress rule of MatchCells: an empty match moves one byte on, and a start past the
        // end stops the walk.
        from = std::max(span->end, span->begin + 1);
        if (from > line.size()) break;
      }
    }
    painter->setFont(option.font);
    painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
    const QRect textRect = option.rect.adjusted(2, 0, 0, 0);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, row);
    painter->restore();
  }

 private:
  // Stays valid while the pane lives: the delegate is owned by hits_, a child of the pane.
  const std::unique_ptr<Pattern>& pattern_;
};

}  // namespace

// The field, both check boxes and the count share one row, with the message and the hit list
// below; the hit list takes the viewer list's font so a hit looks like its line in the viewer.
FilterPane::FilterPane(ViewWindow& viewer, QWidget* parent) : QWidget(parent), viewer_(viewer), list_(&viewer.List()) {
  setObjectName(QStringLiteral("filterPane"));
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("filterText"));
  field_->setPlaceholderText(QStringLiteral("Filter"));
  regex_ = new QCheckBox(QStringLiteral("Regular e&xpression"), this);
  regex_->setObjectName(QStringLiteral("filterRegex"));
  case_ = new QCheckBox(QStringLiteral("Match &case"), this);
  case_->setObjectName(QStringLiteral("filterCase"));
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("filterMessage"));
  message_->hide();
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("filterCount"));
  hits_ = new QListView(this);
  hits_->setObjectName(QStringLiteral("filterHits"));
  // Every row is one text line in the same font, so the view may size all rows from one, which
  // keeps long hit lists quick.
  hits_->setUniformItemSizes(true);
  hits_->setFont(list_->ListFont());
  hits_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  model_ = new FilterHitModel(viewer.Lines(), this);
  hits_->setModel(model_);
  // pattern_ already exists, empty, when the body runs, so the delegate can keep its address.
  hits_->setItemDelegate(new HitDelegate(pattern_, hits_));

  auto* row = new QHBoxLayout;
  row->addWidget(field_, 1);
  row->addWidget(regex_);
  row->addWidget(case_);
  row->addWidget(count_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addLayout(row);
  layout->addWidget(message_);
  layout->addWidget(hits_, 1);

  // Each edit restarts the single-shot timer, so Restart runs once typing has paused for
  // kTypingPauseMs; Enter stops the timer and restarts at once, so no second restart follows from
  // the pending timeout.
  typed_ = new QTimer(this);
  typed_->setSingleShot(true);
  typed_->setInterval(kTypingPauseMs);
  connect(typed_, &QTimer::timeout, this, &FilterPane::Restart);
  connect(field_, &QLineEdit::textChanged, typed_, qOverload<>(&QTimer::start));
  connect(field_, &QLineEdit::returnPressed, this, [this] {
    typed_->stop();
    Restart();
  });
  // A check box change restarts at once, with no pause.
  connect(regex_, &QCheckBox::toggled, this, &FilterPane::Restart);
  connect(case_, &QCheckBox::toggled, this, &FilterPane::Restart);
  connect(hits_, &QListView::clicked, this, &FilterPane::GoToHit);
  connect(hits_, &QListView::activated, this, &FilterPane::GoToHit);
  // Focus given to the pane goes on to the field, which SetFilterShown uses.
  setFocusProxy(field_);
}

// The job goes first because its work reads filter_ and pattern_, which go with the pane; the
// list, if it still exists, then drops its highlight so it keeps no pointer to the freed pattern.
FilterPane::~FilterPane() {
  StopJob();
  if (list_) list_->SetHighlight(nullptr);
}

std::size_t FilterPane::HitCount() const { return model_->Hits().size(); }
LineNumber FilterPane::HitLine(std::size_t row) const { return model_->Hits().at(row); }
// job_ reads null once the job object is deleted; a job that has ended but is not yet deleted
// counts as not running.
bool FilterPane::Running() const { return job_ != nullptr && job_->Running(); }

void FilterPane::StopWork() { StopJob(); }

void FilterPane::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Hiding the pane with its window (minimised by the program) ends the work of its job;
  // shown again, it goes on where that ended.
  if (filter_ && !Running() && filter_->Next() < LineAfter(viewer_.Lines().Count())) StartJob();
}

void FilterPane::StopJob() {
  // Deleting the job stops its work and waits for its thread, so that the filter it reads
  // may go.
  delete job_.data();
  job_ = nullptr;
}

// Every change of text or option starts over. The job is stopped before filter_ and pattern_ are
// replaced, since it reads both, and the list loses its highlight before the old pattern is freed.
void FilterPane::Restart() {
  StopJob();
  changedMeanwhile_.reset();
  filter_.reset();
  list_->SetHighlight(nullptr);
  model_->Clear();
  PatternOptions options;
  options.syntax = regex_->isChecked() ? PatternSyntax::Regex : PatternSyntax::Literal;
  options.sensitivity = case_->isChecked() ? CaseSensitivity::Sensitive : CaseSensitivity::Insensitive;
  // Decoded lines are UTF-8, and so is what is looked for in them; other lines are bytes,
  // a character each.
  options.utf8 = LinesAreUtf8(viewer_.Lines());
  // The field is encoded as the lines are, so the pattern's bytes compare with the lines' bytes.
  const QByteArray text = options.utf8 ? field_->text().toUtf8() : field_->text().toLatin1();
  pattern_ = std::make_unique<Pattern>(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), options);
  if (!pattern_->Valid()) {
    // The engine's words under the field, and no hits: a box on every key would be a pest.
    message_->setText(QString::fromStdString(pattern_->Error()));
    message_->show();
    count_->clear();
    // With no pattern the delegate paints no marks, and the list has had no highlight since the
    // start of Restart.
    pattern_.reset();
    list_->Repaint();
    return;
  }
  message_->clear();
  message_->hide();
  // An empty field is tested only after validity, and filters nothing: the list is repainted whole
  // without marks and the count is blank.
  if (text.isEmpty()) {
    pattern_.reset();
    count_->clear();
    list_->ForceFullPaint();
    list_->Repaint();
    return;
  }
  // The list and the filter share the one pattern the pane owns; the filter collects line numbers
  // only, the text being read when a row is shown.
  list_->SetHighlight(pattern_.get());
  filter_ = std::make_unique<LineFilter>(viewer_.Lines(), *pattern_, FilterText::LineNumbersOnly);
  StartJob();
}

// Does nothing without a filter or while a job runs. A job that has ended but whose deleteLater
// has not yet run is deleted here before the new one is made.
void FilterPane::StartJob() {
  if (!filter_ || Running()) return;
  delete job_.data();
  job_ = new Job(this);
  viewer_.ReadBy(job_);
  connect(job_, &Job::progress, this, [this](double percent, const QString&) { ShowCount(static_cast<int>(percent)); });
  connect(job_, &Job::finished, this, &FilterPane::JobFinished);
  ShowCount(0);
  // The work captures plain pointers to the filter and the lines; the filter outlives the work
  // because StopJob, run before filter_ is reset or the pane goes, waits for the job's thread.
  LineFilter* filter = filter_.get();
  const LineStore* lines = &viewer_.Lines();
  job_->Start([this, filter, lines](JobContext& work) {
    filter->Run(
        [this, lines, &work](const FilterBatch& batch) {
          // The lambda holds its own copy of the batch, made when it is created, so nothing in it
          // refers to the filter's batch after this callback returns.
          work.Deliver([this, batch] { TakeBatch(batch); });
          const auto count = static_cast<double>(std::max<std::int64_t>(1, lines->Count().value()));
          work.Progress(100.0 * static_cast<double>(batch.end.value()) / count, {});
          return true;
        },
        work.StopToken());
  });
}

// -1 makes ShowCount show " ..." instead of a percentage while the job runs.
void FilterPane::TakeBatch(const FilterBatch& batch) {
  model_->Take(batch);
  ShowCount(-1);
}

// 1 hit gives "1 matching line"; 42 hits at 30 percent while running give "42 matching lines
// (30%)"; once no job runs the count stands alone.
void FilterPane::ShowCount(int percent) {
  const std::size_t count = model_->Hits().size();
  QString text = count == 1 ? QStringLiteral("1 matching line") : QStringLiteral("%1 matching lines").arg(count);
  if (Running() && percent >= 0) text += QStringLiteral(" (%1%)").arg(std::min(percent, 100));
  else if (Running()) text += QStringLiteral(" ...");
  count_->setText(text);
}

// The job is deleted later because this slot runs from the job's own finished signal. A run that
// was not stopped is followed by another when lines changed meanwhile or lines remain past where
// the filter reached; filterFinished is emitted only when no further run starts.
void FilterPane::JobFinished(bool stopped) {
  job_->deleteLater();
  job_ = nullptr;
  ShowCount(-1);
  if (!stopped && filter_) {
    // Lines published or grown while the run read are matched by another.
    if (changedMeanwhile_) filter_->GoBackTo(*std::exchange(changedMeanwhile_, std::nullopt));
    if (filter_->Next() < LineAfter(viewer_.Lines().Count())) {
      StartJob();
      return;
    }
  }
  emit filterFinished();
}

void FilterPane::LinesChanged(LineNumber first) {
  if (first <= LineNumber{0}) {
    // New lines altogether (a reload or a rebuild): the filter starts again.
    if (pattern_) Restart();
    return;
  }
  if (!filter_) return;
  if (Running()) {
    changedMeanwhile_ = std::min(changedMeanwhile_.value_or(first), first);
    return;
  }
  filter_->GoBackTo(first);
  StartJob();
}

// The viewer's side: the pane is made when View > Filter turns it on and taken down, its
// work stopped, when it is turned off.
void ViewWindow::SetFilterShown(bool on) {
  // Deleting the pane runs its destructor, which stops the job and clears the list's highlight;
  // focus then returns to the list.
  EnsureSetUp();
  if (on == FilterShown()) return;
  if (!on) {
    delete std::exchange(filterPane_, nullptr);
    list_->setFocus();
    return;
  }
  // The pane goes at the end of the window's layout; setFocus reaches the field through the focus
  // proxy.
  filterPane_ = new FilterPane(*this, this);
  layout()->addWidget(filterPane_);
  filterPane_->show();
  filterPane_->setFocus();
}

void ViewWindow::FilterLinesChanged(LineNumber first) {
  if (filterPane_ != nullptr) filterPane_->LinesChanged(first);
}

// Invalid indexes are ignored; a row maps to its hit's line number.
void FilterPane::GoToHit(const QModelIndex& index) {
  if (!index.isValid()) return;
  viewer_.ShowLineWhenIndexed(model_->Hits().at(static_cast<std::size_t>(index.row())));
}

}  // namespace lorvane
