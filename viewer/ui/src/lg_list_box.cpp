/*
 * A scrolling list that draws the viewer's lines one row each, in a fixed-pitch font unless
 * another is set, with an optional status row on top showing the current line, offset and size.
 * Its state is the top line, the current line, a selection range and a sideways offset in cells;
 * the scroll bars only mirror it, their actions being turned into new top lines or offsets here.
 * Keys and mouse drags move the current line and the selection, and Repaint compares against the
 * state last painted to redraw only the rows a selection change touched. A Pattern set by the
 * filter pane marks matches behind the text.
 */
#include "viewer/lg_list_box.h"

#include "byte_glyphs.h"
#include "filter_pane.h"
#include "settings/settings.h"
#include "viewer/line_builder.h"
#include "viewer/text_decode.h"

#include <QFocusEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace lorvane {

namespace {

// SetLineCount turns any negative count into this largest 32-bit count.
constexpr LineCount kLargestCount{2147483647};
// How often a held button repeats its selection pass when the pointer rests above or
// below the rows, so the selection keeps growing as the view scrolls.
constexpr int kCapturePassMilliseconds = 50;

// Settings 0 to 15 pick a view palette colour; any other value, such as -1, keeps the system
// colour.
QColor SettingColor(int setting, const QColor& system) {
  if (setting >= 0 && setting < 16) return kViewPalette[static_cast<std::size_t>(setting)];
  return system;
}

}  // namespace

LgListBox::LgListBox(QWidget* parent, Document& document, HorizontalScrollBar horizontal)
    : QAbstractScrollArea(parent), document_(document), horizontal_(horizontal) {
  setObjectName(QStringLiteral("lineList"));
  setFocusPolicy(Qt::StrongFocus);
  // paintEvent fills every part of the dirty region, status row, rows and the space below them, so
  // Qt need not clear the viewport first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setCursor(Qt::ArrowCursor);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(horizontal_ == HorizontalScrollBar::On ? Qt::ScrollBarAsNeeded
                                                                      : Qt::ScrollBarAlwaysOff);
  // Scrolling follows the bar's actions, not its value, so the list computes the new top line
  // itself and a value set by UpdateVScrollPos does not scroll again.
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
          &LgListBox::OnVerticalAction);
  connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
          &LgListBox::OnHorizontalAction);
  captureTimer_ = new QTimer(this);
  captureTimer_->setInterval(kCapturePassMilliseconds);
  connect(captureTimer_, &QTimer::timeout, this, [this] { SelectionPass(false); });
  SetListFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  UpdateVScrollRange();
  UpdateHScrollRange();
}

LgListBox::~LgListBox() = default;

// Lines outside 0 to LastLine read as an empty string, as does a line the store cannot give.
std::string LgListBox::GetLineText(LineNumber line) const {
  if (line < LineNumber{0} || line > LastLine()) return {};
  return Lines().TextAt(line).value_or(std::string());
}

void LgListBox::LineEdited(LineNumber, const std::string&) {}

// An override replaces the whole text until the next key or button press clears it. Otherwise the
// row shows the current line's shown number, its offset and the size; hex tab stops add the size
// as a hex address, and a notice goes in front, separated by " | ".
std::string LgListBox::GetStatusText() const {
  if (!statusOverride_.empty()) return statusOverride_;
  const std::int64_t offset = ShownOffset();
  char buffer[128];
  std::snprintf(buffer, sizeof buffer,
                "Line: %7" PRId64 "  Offset: %7" PRId64 "  Size: %8" PRId64 " chars",
                ShownNumber(currentLine_), offset, static_cast<std::int64_t>(Size()));
  std::string text = buffer;
  if (hexTabStops_) {
    text +=
        " / " + HexAddress(OffsetAfter(Size()), HexAddressGroupsFor(OffsetAfter(Size()))) + " hex";
  }
  if (!statusNotice_.empty()) text = statusNotice_ + " | " + text;
  return text;
}

std::int64_t LgListBox::ShownOffset() const {
  if (currentLine_ == LineNumber{0}) return 0;
  const std::optional<DisplayLine> line = Lines().LineAt(currentLine_);
  if (!line) return 0;
  return Lines().Mode() == ViewMode::Hex ? line->offset.value() : ShownNumber(line->offset);
}

// With no lines LastLine is below 0, so the clamps use 0: the current and top lines never end past
// the last line or before the first.
void LgListBox::SetLineCount(LineCount count) {
  if (count < LineCount{0}) count = kLargestCount;
  lineCount_ = count;
  const LineNumber last = std::max(LastLine(), LineNumber{0});
  if (currentLine_ > last) currentLine_ = last;
  if (topLine_ > last) topLine_ = last;
  UpdateVScrollRange();
  UpdateVScrollPos();
}

void LgListBox::SetCurrentLine(LineNumber line, Selection selection) {
  if (line < LineNumber{0}) line = LineNumber{0};  // nothing comes before the first line
  if (line > LastLine()) line = std::max(LastLine(), LineNumber{0});
  currentLine_ = line;
  if (selection == Selection::Drop) selectionStart_ = selectionEnd_ = line;
  if (line < topLine_) {
    topLine_ = line;
  } else if (line >= topLine_ + LineCount{visibleRows_ - 1}) {
    // The current line never sits on the last row: it comes to rest one row above it.
    // With a single row there is no row above, and the line takes the only row there is.
    topLine_ = std::max(LineNumber{0}, line - LineCount{std::max(0, visibleRows_ - 2)});
  }
  UpdateVScrollPos();
  Repaint();
  emit notify(ListNotification::SelChange);
}

// Out-of-range lines are ignored, not clamped.
void LgListBox::SetTopLine(LineNumber line) {
  if (line < LineNumber{0} || line > LastLine()) return;
  topLine_ = line;
  UpdateVScrollPos();
  Repaint();
}

// Up to 32767 lines the bar's positions are line numbers; beyond that both are divided by an even
// divisor. For 100000 lines it is (100000 / 32768) * 2 = 6 and the bar runs 1 to 16666; for 40000
// it is 2, up to 20000. Fewer lines than rows leave a one-position bar; the page step is the rows
// over the divisor, at least 1.
void LgListBox::UpdateVScrollRange() {
  vScrollDivisor_ = 1;
  const std::int64_t count = lineCount_.value();
  std::int64_t maximum;
  if (visibleRows_ > count) {
    maximum = 1;
  } else if (count <= 32767) {
    maximum = count;
  } else {
    // The thumb works in a 16-bit range: line numbers are divided by an even divisor.
    vScrollDivisor_ = (count / 32768) * 2;
    maximum = count / vScrollDivisor_;
  }
  vScrollMaximum_ = static_cast<int>(std::max<std::int64_t>(1, maximum));
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(1, vScrollMaximum_);
  bar->setSingleStep(1);
  bar->setPageStep(static_cast<int>(std::max<std::int64_t>(1, visibleRows_ / vScrollDivisor_)));
}

// With a divisor of 6, shown number 600 puts the thumb at 100.
void LgListBox::UpdateVScrollPos() {
  // The bar's positions run from 1, as the shown line numbers do.
  verticalScrollBar()->setValue(static_cast<int>(ShownNumber(topLine_) / vScrollDivisor_));
}

// The sideways bar counts cells from 0 to the widest line's extent; a page is 10 cells, as Tab and
// Backspace move.
void LgListBox::UpdateHScrollRange() {
  if (horizontal_ == HorizontalScrollBar::Off) return;
  QScrollBar* bar = horizontalScrollBar();
  bar->setRange(0, maxLineExtent_);
  bar->setSingleStep(1);
  bar->setPageStep(10);
}

void LgListBox::UpdateHScrollPos() {
  if (horizontal_ == HorizontalScrollBar::Off) return;
  horizontalScrollBar()->setValue(horizontalOffset_);
}

// Only the values change; the caller repaints.
void LgListBox::SetSelection(LineNumber start, LineNumber end) {
  selectionStart_ = start;
  selectionEnd_ = end;
}

// A narrower extent pulls the offset back inside it.
void LgListBox::SetMaxLineExtent(int extent) {
  maxLineExtent_ = std::max(0, extent);
  if (horizontalOffset_ > maxLineExtent_) horizontalOffset_ = maxLineExtent_;
  UpdateHScrollRange();
  UpdateHScrollPos();
}

void LgListBox::SetHexTabStops(bool on) { hexTabStops_ = on; }

// The status row takes row space, so the number of rows is worked out again.
void LgListBox::SetStatusRow(bool on) {
  statusRow_ = on;
  RecomputeRows();
  ForceFullPaint();
}

void LgListBox::SetStatusNotice(std::string text) {
  if (text == statusNotice_) return;
  statusNotice_ = std::move(text);
  Repaint();
}

// Cut to 50 bytes; it shows at the next paint, as nothing is repainted here.
void LgListBox::SetStatusOverride(std::string text) {
  if (text.size() > 50) text.resize(50);
  statusOverride_ = std::move(text);
}

// The glyphs follow the font, and the row height follows the glyphs.
void LgListBox::SetListFont(const QFont& font) {
  font_ = font;
  glyphs_ = std::make_unique<ByteGlyphs>(font_);
  RecomputeRows();
}

int LgListBox::CellWidth() const { return glyphs_->CellWidth(); }

bool LgListBox::ShowsCharacters() const {
  return LinesAreUtf8(Lines());
}

// In byte mode the byte offset is the cell itself.
std::size_t LgListBox::CellOfByteInLine(std::string_view text, std::size_t byte) const {
  return ShowsCharacters() ? CellOfByte(text, byte) : byte;
}

// Walks whole UTF-8 sequences up to the byte, adding each character's cells, after capping the
// byte at the text's length. For "éa", with é two bytes long, byte 2 gives the cells of é alone,
// and so does byte 1, since the step over é passes it.
std::size_t CellOfByte(std::string_view text, std::size_t byte) {
  std::size_t cell = 0;
  std::size_t at = 0;
  byte = std::min(byte, text.size());
  while (at < byte) {
    std::size_t length = 1;
    const char32_t c = Utf8CodeAt(text.data(), text.size(), at, length);
    cell += static_cast<std::size_t>(CharCells(c));
    at += length;
  }
  return cell;
}

// Measured in the widget's own font, in which the status text is drawn, not the list font.
int LgListBox::StatusRowHeight() const { return fontMetrics().height() + 2; }

// The lines get what the status row leaves, at least one row even when nothing fits: a 400-pixel
// viewport with a 20-pixel status row and 18-pixel rows holds (400 - 20) / 18 = 21 rows.
// clientHeight_ is kept for SelectionPass.
void LgListBox::RecomputeRows() {
  rowHeight_ = glyphs_->Height() + 2;
  clientHeight_ = viewport()->height();
  int lineArea = clientHeight_ - (statusRow_ ? StatusRowHeight() : 0);
  visibleRows_ = std::max(1, lineArea / rowHeight_);
}

// Rows count from 1; with a status row, row 1 is that row and line rows start below it. With
// 18-pixel rows and a 20-pixel status row, row 3 starts at 18 + 20 = 38.
int LgListBox::RowTop(int row) const {
  if (!statusRow_) return (row - 1) * rowHeight_;
  return row == 1 ? 0 : (row - 2) * rowHeight_ + StatusRowHeight();
}

int LgListBox::RowBottom(int row) const {
  if (statusRow_ && row == 1) return StatusRowHeight();
  return RowTop(row) + rowHeight_;
}

// A partial redraw is used only when the top line is unchanged and the selection moved; anything
// else, no change at all included, repaints the whole viewport. The old selection's rows are
// redrawn as well so its highlight is cleared.
void LgListBox::Repaint() {
  bool sameTop = topLine_ == lastPaintedTop_;
  bool selectionMoved = selectionStart_ != lastPaintedSelectionStart_ ||
                        selectionEnd_ != lastPaintedSelectionEnd_;
  if (!(sameTop && selectionMoved)) {
    viewport()->update();
    return;
  }
  // Only the selection changed: redraw the rows of the old and the new selection (and the
  // status row, which shows the current line).
  if (statusRow_) viewport()->update(0, 0, viewport()->width(), StatusRowHeight());
  InvalidateLineRows(lastPaintedSelectionStart_, lastPaintedSelectionEnd_);
  InvalidateLineRows(selectionStart_, selectionEnd_);
}

// The range is cut to the shown lines, the partly visible row under the last full one included:
// with the top at 100 and 20 rows, a selection 90 to 105 redraws the rows of 100 to 105, and one
// wholly above the top redraws nothing.
void LgListBox::InvalidateLineRows(LineNumber first, LineNumber last) {
  LineNumber from = std::max(first, topLine_);
  LineNumber to = std::min(last, topLine_ + LineCount{visibleRows_});
  if (from > to) return;
  int statusRows = statusRow_ ? 1 : 0;
  int top = RowTop(static_cast<int>((from - topLine_).value()) + 1 + statusRows);
  int bottom = RowBottom(static_cast<int>((to - topLine_).value()) + 1 + statusRows);
  viewport()->update(0, top, viewport()->width(), bottom - top);
}

void LgListBox::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRegion dirty = event->region();
  const int width = viewport()->width();
  const int height = viewport()->height();
  const QPalette& pal = palette();
  const QColor systemText = pal.color(QPalette::Text);
  const QColor systemBack = pal.color(QPalette::Base);
  QColor text = systemText, back = systemBack;
  QColor selText = pal.color(QPalette::HighlightedText), selBack = pal.color(QPalette::Highlight);
  // Settings colours apply to the lines only; the status row keeps the system colours.
  if (colors_ != nullptr) {
    text = SettingColor(colors_->textColor, systemText);
    back = SettingColor(colors_->backColor, systemBack);
    selText = SettingColor(colors_->selText, selText);
    selBack = SettingColor(colors_->selColor, selBack);
  }

  int statusRows = 0;
  if (statusRow_) {
    statusRows = 1;
    const int statusHeight = StatusRowHeight();
    QRect rect(0, 0, width, statusHeight);
    if (dirty.intersects(rect)) {
      painter.fillRect(rect, systemBack);
      std::string status = GetStatusText();
      QString shown = static_cast<std::size_t>(horizontalOffset_) < status.size()
                          ? QString::fromLatin1(status.substr(static_cast<std::size_t>(horizontalOffset_)))
                          : QString();
      painter.setPen(systemText);
      painter.setFont(font());
      painter.drawText(rect.adjusted(0, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                       shown);
      painter.setPen(Qt::black);
      painter.drawLine(0, statusHeight - 1, width, statusHeight - 1);
    }
  }

  HexTabStopArray stops = ComputeHexTabStops(glyphs_->CellWidth(), Lines().HexAddressGroups());
  int bottomDrawn = statusRow_ ? StatusRowHeight() : 0;
  // The loop goes one row past the full rows to fill the partly visible bottom row, which gets
  // background only, never text or selection.
  for (int i = 1; i <= visibleRows_ + 1; ++i) {
    const int row = i + statusRows;
    const int top = RowTop(row);
    if (top >= height) break;
    QRect rect(0, top, width, RowBottom(row) - top);
    // bottomDrawn is set before the dirty test so the fill below the rows starts at the right
    // place even when rows are skipped.
    bottomDrawn = rect.bottom() + 1;
    if (!dirty.intersects(rect)) continue;
    const LineNumber line = topLine_ + LineCount{i - 1};
    const bool fullRow = i <= visibleRows_;
    const bool selected = fullRow && line >= selectionStart_ && line <= selectionEnd_;
    painter.fillRect(rect, selected ? selBack : back);
    if (!fullRow || line < LineNumber{0} || line > LastLine()) continue;
    std::string lineText = GetLineText(line);
    if (ShowsCharacters()) {
      // Matches are painted before the text so the characters stay on top.
      if (highlight_ != nullptr) {
        PaintMatches(painter, rect, *highlight_, lineText, glyphs_->CellWidth(), horizontalOffset_, true);
      }
      painter.setPen(selected ? selText : text);
      glyphs_->DrawCharacters(painter, 0, top + 1 + glyphs_->Ascent(), width, lineText,
                              static_cast<std::size_t>(horizontalOffset_));
      continue;
    }
    // A row scrolled past its end keeps only its background.
    if (static_cast<std::size_t>(horizontalOffset_) >= lineText.size()) continue;
    // Hex tab stops place the cells otherwise: matches stand out in the text modes.
    if (highlight_ != nullptr && !hexTabStops_) {
      PaintMatches(painter, rect, *highlight_, lineText, glyphs_->CellWidth(), horizontalOffset_, false);
    }
    painter.setPen(selected ? selText : text);
    glyphs_->Draw(painter, 0, top + 1 + glyphs_->Ascent(), width,
                  std::string_view(lineText).substr(static_cast<std::size_t>(horizontalOffset_)),
                  hexTabStops_ ? &stops : nullptr);
  }
  if (bottomDrawn < height) painter.fillRect(QRect(0, bottomDrawn, width, height - bottomDrawn), back);

  // Kept for Repaint, which compares the next state with these.
  lastPaintedTop_ = topLine_;
  lastPaintedSelectionStart_ = selectionStart_;
  lastPaintedSelectionEnd_ = selectionEnd_;
}

// The list keeps only the pointer; the filter pane passes nullptr before its pattern is replaced
// or freed.
void LgListBox::SetHighlight(const Pattern* pattern) {
  highlight_ = pattern;
  ForceFullPaint();
  viewport()->update();
}

void LgListBox::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  RecomputeRows();
  ForceFullPaint();
  // The scroll range depends on how many rows fit, so it follows the size.
  UpdateVScrollRange();
  UpdateVScrollPos();
}

void LgListBox::scrollContentsBy(int, int) {
  // Scrolling is driven by the scroll bar actions below; the bars only mirror the state.
}

// Steps move from topLine_, not from the bar: one line, or a page of rows - 1 so one line stays in
// view. The thumb maps back through the divisor: position 1 is the first line, the maximum puts
// the last line on the bottom row (1000 lines and 20 rows give top 980), and other positions give
// LineFromShown(position * divisor).
void LgListBox::OnVerticalAction(int action) {
  QScrollBar* bar = verticalScrollBar();
  LineNumber top = topLine_;
  bool forward = false;
  bool thumb = false;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      top += LineCount{1};
      forward = true;
      break;
    case QAbstractSlider::SliderSingleStepSub: top -= LineCount{1}; break;
    case QAbstractSlider::SliderPageStepAdd:
      top += LineCount{visibleRows_ - 1};
      forward = true;
      break;
    case QAbstractSlider::SliderPageStepSub: top -= LineCount{visibleRows_ - 1}; break;
    case QAbstractSlider::SliderToMinimum:
    case QAbstractSlider::SliderToMaximum:
    case QAbstractSlider::SliderMove: thumb = true; break;
    default: return;
  }
  if (thumb) {
    const int position = bar->sliderPosition();
    if (position <= 1) {
      top = LineNumber{0};
    } else if (position >= vScrollMaximum_) {
      top = visibleRows_ > lineCount_.value() ? LineNumber{0}
                                              : LineAfter(lineCount_) - LineCount{visibleRows_};
    } else {
      top = LineFromShown(position * vScrollDivisor_);
    }
  }
  // A negative top becomes the last line after a forward step and the first after any other; the
  // top is then capped at the last line.
  if (top < LineNumber{0}) top = forward ? LastLine() : LineNumber{0};
  if (top > LastLine()) top = LastLine();
  SetTopLine(top);
  // The thumb is set back to the top line actually reached, which the clamps may have moved.
  bar->setSliderPosition(static_cast<int>(ShownNumber(topLine_) / vScrollDivisor_));
}

// Steps are 1 cell or a page of 10, and the result is kept between 0 and the widest line's extent.
void LgListBox::OnHorizontalAction(int action) {
  QScrollBar* bar = horizontalScrollBar();
  int offset = horizontalOffset_;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: offset += 1; break;
    case QAbstractSlider::SliderSingleStepSub: offset -= 1; break;
    case QAbstractSlider::SliderPageStepAdd: offset += 10; break;
    case QAbstractSlider::SliderPageStepSub: offset -= 10; break;
    case QAbstractSlider::SliderToMinimum:
    case QAbstractSlider::SliderToMaximum:
    case QAbstractSlider::SliderMove: offset = bar->sliderPosition(); break;
    default: return;
  }
  SetHorizontalOffset(std::clamp(offset, 0, maxLineExtent_));
  bar->setSliderPosition(horizontalOffset_);
}

// An unchanged offset neither moves the bar nor repaints.
void LgListBox::SetHorizontalOffset(int offset) {
  if (offset == horizontalOffset_) return;
  horizontalOffset_ = offset;
  UpdateHScrollPos();
  Repaint();
}

void LgListBox::KeyDown(int key) {
  statusOverride_.clear();
  const bool haveLines = lineCount_ > LineCount{0};
  switch (key) {
    case Qt::Key_Left:
      if (horizontalOffset_ > 0) SetHorizontalOffset(horizontalOffset_ - 1);
      break;
    case Qt::Key_Right:
      if (horizontalOffset_ < maxLineExtent_) SetHorizontalOffset(horizontalOffset_ + 1);
      break;
    case Qt::Key_Tab:
      SetHorizontalOffset(std::min(horizontalOffset_ + 10, maxLineExtent_));
      break;
    case Qt::Key_Backspace:
      SetHorizontalOffset(std::max(horizontalOffset_ - 10, 0));
      break;
    case Qt::Key_Up: SetCurrentLine(currentLine_ - LineCount{1}, Selection::Drop); break;
    case Qt::Key_Down:
      if (currentLine_ < LastLine()) SetCurrentLine(currentLine_ + LineCount{1}, Selection::Drop);
      break;
    case Qt::Key_Home:
      SetHorizontalOffset(0);
      SetCurrentLine(LineNumber{0}, Selection::Drop);
      break;
    case Qt::Key_End:
      if (haveLines) {
        SetHorizontalOffset(0);
        SetCurrentLine(LastLine(), Selection::Drop);
      }
      break;
    case Qt::Key_PageUp:
      if (haveLines) {
        const LineCount step{visibleRows_ > 1 ? visibleRows_ - 1 : 1};
        SetCurrentLine(std::max(LineNumber{0}, currentLine_ - step), Selection::Drop);
      }
      break;
    case Qt::Key_PageDown:
      if (haveLines) {
        const LineCount step{visibleRows_ > 1 ? visibleRows_ - 1 : 1};
        SetCurrentLine(std::min(LastLine(), currentLine_ + step), Selection::Drop);
      }
      break;
    default:
      break;
  }
  selectionStart_ = selectionEnd_ = currentLine_;
  Repaint();
}

// Tab would otherwise move the focus before keyPressEvent saw it; Backtab scrolls forward just as
// Tab does, while Backspace reaches keyPressEvent as usual.
bool LgListBox::event(QEvent* e) {
  // Tab and Backspace scroll sideways here instead of moving the focus.
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      KeyDown(Qt::Key_Tab);
      return true;
    }
  }
  return QAbstractScrollArea::event(e);
}

void LgListBox::keyPressEvent(QKeyEvent* event) { KeyDown(event->key()); }

// Clicks on an empty list or on the status row select nothing and start no capture.
void LgListBox::ButtonDown(int y) {
  statusOverride_.clear();
  if (lineCount_ == LineCount{0} || (statusRow_ && y < StatusRowHeight())) return;
  lastMouseY_ = y;
  capturing_ = true;
  SelectionPass(true);
  captureTimer_->start();
}

// Above the lines the current line moves to one above the top, below the viewport to one past the
// last full row, which scrolls the view; SetCurrentLine clamps both at the ends.
void LgListBox::SelectionPass(bool firstPass) {
  if (!capturing_) return;
  const int y = lastMouseY_;
  const int linesTop = statusRow_ ? StatusRowHeight() : 0;
  if (y < linesTop) {
    SetCurrentLine(topLine_ - LineCount{1}, Selection::Keep);
  } else if (y >= clientHeight_) {
    SetCurrentLine(topLine_ + LineCount{visibleRows_}, Selection::Keep);
  } else {
    LineNumber line = topLine_ + LineCount{(y - linesTop) / rowHeight_};
    if (line != currentLine_ && line <= LastLine()) {
      SetCurrentLine(line, Selection::Keep);
    } else if (firstPass && selectionStart_ != selectionEnd_) {
      // A click on the current line (or past the last) still collapses a wider selection.
      SetCurrentLine(line, Selection::Keep);
    }
  }
  // The first pass anchors the selection on the clicked line.
  if (firstPass) selectionStart_ = selectionEnd_ = currentLine_;
  // A current line at or above the start moves the start, one below it moves the end: an anchor at
  // 10 dragged to 14 selects 10 to 14.
  if (currentLine_ <= selectionStart_) {
    selectionStart_ = currentLine_;
  } else {
    selectionEnd_ = currentLine_;
  }
  Repaint();
}

// Releasing stops the repeating pass; a current line below the selection's end moves the end down
// to it.
void LgListBox::ButtonUp() {
  if (!capturing_) return;
  captureTimer_->stop();
  capturing_ = false;
  if (currentLine_ > selectionEnd_) selectionEnd_ = currentLine_;
  Repaint();
}

void LgListBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  ButtonDown(static_cast<int>(event->position().y()));
}

void LgListBox::mouseMoveEvent(QMouseEvent* event) {
  if (!capturing_) return;
  lastMouseY_ = static_cast<int>(event->position().y());
  SelectionPass(false);
}

void LgListBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  ButtonUp();
}

// ButtonDown runs first, so the double-clicked line is current and selected when DblClk goes out.
void LgListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  ButtonDown(static_cast<int>(event->position().y()));
  emit notify(ListNotification::DblClk);
}

void LgListBox::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  Repaint();
}

// Losing focus is reported to the owner as KillFocus, while gaining it only repaints.
void LgListBox::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  emit notify(ListNotification::KillFocus);
}

}  // namespace lorvane
