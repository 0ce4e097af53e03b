#pragma once

#include "viewer/document.h"
#include "viewer/line_store.h"
#include "viewer/types.h"
#include "viewer/view_globals.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QTimer;

namespace lorvane {

class ByteGlyphs;
class Pattern;
struct Settings;

// The notification codes a line list reports to its parent, numbered as a list box's.
enum class ListNotification : int { SelChange = 1, DblClk = 2, KillFocus = 5 };

// Whether moving the current line keeps the selected range or collapses it to the line.
enum class Selection { Drop, Keep };

enum class HorizontalScrollBar { Off, On };

// The 16 colours the colour settings 0...15 choose from; 16 means the system's colour.
inline constexpr std::array<QColor, 16> kViewPalette = {
    QColor(0, 0, 0),       QColor(0, 0, 175),     QColor(0, 175, 0),     QColor(175, 0, 0),
    QColor(255, 0, 0),     QColor(0, 175, 175),   QColor(175, 175, 0),   QColor(192, 192, 192),
    QColor(95, 95, 95),    QColor(0, 255, 255),   QColor(0, 255, 0),     QColor(175, 0, 175),
    QColor(175, 175, 175), QColor(255, 0, 255),   QColor(255, 255, 0),   QColor(255, 255, 255)};

// The control that shows the lines of one file. It keeps no rows of its own: it owns the
// file's LineStore and asks it for the text of each visible row when it paints, one byte
// per cell. Vertical positions are whole lines, horizontal ones characters.
// The cell where byte `byte` of UTF-8 display text is drawn: a cell per character, two for
// a wide one, one per bad byte. Spans found in a line's bytes map to cells through this.
[[nodiscard]] std::size_t CellOfByte(std::string_view text, std::size_t byte);

class LgListBox : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kControlId = 1000;

  // Shows `document`, which the caller owns and keeps alive while the list lives.
  LgListBox(QWidget* parent, Document& document, HorizontalScrollBar horizontal = HorizontalScrollBar::On);
  ~LgListBox() override;

  // The colour settings are read from these at every paint; without them the system's
  // colours are used.
  void SetColorSource(const Settings* settings) { colors_ = settings; }

  [[nodiscard]] LineStore& Lines() { return document_.Lines(); }
  [[nodiscard]] const LineStore& Lines() const { return document_.Lines(); }

  // The text of line n, from the first to the last line; empty otherwise.
  [[nodiscard]] virtual std::string GetLineText(LineNumber line) const;
  // Called after a hex edit; the list itself has nothing to do.
  virtual void LineEdited(LineNumber line, const std::string& text);
  [[nodiscard]] virtual std::string GetStatusText() const;
  // The offset the status row shows for the current line: where it begins counted from 1
  // in the text modes, its hex address in Hex; 0 on the first line.
  [[nodiscard]] std::int64_t ShownOffset() const;
  virtual void SetLineCount(LineCount count);
  virtual void SetCurrentLine(LineNumber line, Selection selection);
  virtual void UpdateVScrollRange();
  virtual void UpdateVScrollPos();
  virtual void UpdateHScrollRange();
  virtual void UpdateHScrollPos();

  void SetTopLine(LineNumber line);
  [[nodiscard]] LineNumber CurrentLine() const { return currentLine_; }
  // Invalidates the rows that need drawing (all of them after a scroll or a full-paint
  // request, only those of the old and new selection when only the selection changed).
  void Repaint();
  // The next paint draws every row.
  void ForceFullPaint() { lastPaintedTop_ = kNotPainted; }

  // Acts on one key as the keyboard handler does; `key` is a Qt::Key.
  void KeyDown(int key);

  [[nodiscard]] LineCount ShownLineCount() const { return lineCount_; }
  [[nodiscard]] LineNumber TopLine() const { return topLine_; }
  [[nodiscard]] int VisibleRows() const { return visibleRows_; }
  [[nodiscard]] int RowHeight() const { return rowHeight_; }
  [[nodiscard]] int StatusRowHeight() const;
  [[nodiscard]] LineNumber SelectionStart() const { return selectionStart_; }
  [[nodiscard]] LineNumber SelectionEnd() const { return selectionEnd_; }
  void SetSelection(LineNumber start, LineNumber end);
  [[nodiscard]] int HorizontalOffset() const { return horizontalOffset_; }
  [[nodiscard]] int MaxLineExtent() const { return maxLineExtent_; }
  void SetMaxLineExtent(int extent);
  [[nodiscard]] std::int64_t VScrollDivisor() const { return vScrollDivisor_; }
  [[nodiscard]] int VScrollMaximum() const { return vScrollMaximum_; }

  void SetHexTabStops(bool on);
  [[nodiscard]] bool HexTabStops() const { return hexTabStops_; }
  void SetStatusRow(bool on);
  [[nodiscard]] bool StatusRow() const { return statusRow_; }
  void SetStatusOverride(std::string text);
  [[nodiscard]] const std::string& StatusOverride() const { return statusOverride_; }
  // A standing notice shown before the status text until it is taken away (not by keys,
  // unlike the override): the viewer's word that its file changed on disk.
  void SetStatusNotice(std::string text);
  [[nodiscard]] const std::string& StatusNotice() const { return statusNotice_; }
  [[nodiscard]] FileSize Size() const { return document_.Size(); }
  [[nodiscard]] FileTypeCode TypeCode() const { return document_.TypeCode(); }

  // The font of the line rows (the viewer owns the choice).
  void SetListFont(const QFont& font);
  [[nodiscard]] const QFont& ListFont() const { return font_; }
  // Width of one character cell of the list font, in pixels.
  [[nodiscard]] int CellWidth() const;
  // Whether rows are UTF-8 characters (a decoded encoding in a text mode) rather than one
  // byte a cell.
  [[nodiscard]] bool ShowsCharacters() const;
  // The cell where byte `byte` of a row's text is drawn, however the rows are shown.
  [[nodiscard]] std::size_t CellOfByteInLine(std::string_view text, std::size_t byte) const;

  // The matches of `pattern` are painted on a colour of their own (null: none). The
  // caller keeps the pattern alive until it sets another.
  void SetHighlight(const Pattern* pattern);

 signals:
  void notify(lorvane::ListNotification code);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void RecomputeRows();
  void OnVerticalAction(int action);
  void OnHorizontalAction(int action);
  void SetHorizontalOffset(int offset);
  void ButtonDown(int y);
  void SelectionPass(bool firstPass);
  void ButtonUp();
  [[nodiscard]] int RowTop(int row) const;
  [[nodiscard]] int RowBottom(int row) const;
  void InvalidateLineRows(LineNumber first, LineNumber last);
  [[nodiscard]] LineNumber LastLine() const { return LineAfter(lineCount_) - LineCount{1}; }

  // Before any line: what was last painted when nothing was.
  static constexpr LineNumber kNotPainted{-1};

  // The document shown; its owner keeps it alive while the list lives.
  Document& document_;
  const Settings* colors_ = nullptr;
  QFont font_;
  std::unique_ptr<ByteGlyphs> glyphs_;
  HorizontalScrollBar horizontal_;

  int clientHeight_ = 0;
  int visibleRows_ = 1;
  int rowHeight_ = 14;
  LineCount lineCount_;
  LineNumber currentLine_;
  LineNumber topLine_;
  LineNumber lastPaintedTop_ = kNotPainted;
  int vScrollMaximum_ = 1;
  int maxLineExtent_ = 999;
  bool hexTabStops_ = false;
  int horizontalOffset_ = 0;
  std::int64_t vScrollDivisor_ = 1;
  bool capturing_ = false;
  bool statusRow_ = false;
  LineNumber selectionStart_;
  LineNumber selectionEnd_;
  LineNumber lastPaintedSelectionStart_ = kNotPainted;
  LineNumber lastPaintedSelectionEnd_ = kNotPainted;
  std::string statusOverride_;
  std::string statusNotice_;

  QTimer* captureTimer_ = nullptr;
  int lastMouseY_ = 0;
  const Pattern* highlight_ = nullptr;
};

}  // namespace lorvane
