#pragma once

#include "printing/text_printer.h"

#include <QFont>
#include <QPainter>
#include <QRawFont>

#include <array>

class QPagedPaintDevice;

namespace lorvane {

struct ViewerGlobals;

// A text job's surface on a printer or a PDF file. Lines are display bytes: each byte is
// drawn as its Windows-1252 character, control bytes as blanks. The glyph of every byte
// value is looked up once, so a line is one glyph run with no text shaping.
class QtPrintSurface : public PrintSurface {
 public:
  // `pointSize` in points; the font is sized for the device's resolution.
  QtPrintSurface(QPagedPaintDevice& device, QFont font, double pointSize);
  ~QtPrintSurface() override;

  [[nodiscard]] bool Active() const { return painter_.isActive(); }
  [[nodiscard]] Metrics Measure() const override;
  [[nodiscard]] int TextWidth(std::string_view text) const override;
  void DrawText(int x, int y, std::string_view text) override;
  void EndPage() override;
  // Ends the painting; the last page ended by EndPage is the last page of the document.
  void Finish();

 private:
  void OpenPendingPage();

  QPagedPaintDevice& device_;
  QPainter painter_;
  QRawFont raw_;
  std::array<quint32, 256> glyphs_{};
  std::array<qreal, 256> advances_{};
  int ascent_ = 0;
  bool pagePending_ = false;
  QList<quint32> runIndexes_;
  QList<QPointF> runPositions_;
};

inline constexpr double kPrinterFontPoints = 10;
// Below this a printed size is taken as a mistake of units, not as the user's wish.
inline constexpr int kSmallestPrintPoints = 4;

// The font a job prints with: the printer's own (a fixed-pitch font at 10 points) or,
// with `FontType` 1, the viewer's font at `PointSize`.
struct PrintFont {
  QFont font;
  double pointSize = kPrinterFontPoints;
};
// The points a `PointSize` setting prints at: its tenths as whole points, or, when that
// would be under 4 points, the value itself as whole points (10 points when even that is
// too small).
[[nodiscard]] double PrintPointSize(int pointSize);
[[nodiscard]] PrintFont ChoosePrintFont(std::uint8_t fontType, const ViewerGlobals& viewerFont);

}  // namespace lorvane
