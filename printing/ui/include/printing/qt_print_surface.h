#pragma once

#include "printing/text_printer.h"

#include <QFont>
#include <QPainter>
#include <QRawFont>

#include <array>
#include <unordered_map>
#include <vector>

class QPagedPaintDevice;

namespace lorvane {

struct ViewerGlobals;

// A text job's surface on a printer or a PDF file. Text of bytes draws each byte as its
// Windows-1252 character; UTF-8 text draws its characters. Control characters are blanks.
// The glyph of every byte value is looked up once, so a line of bytes is one glyph run
// with no text shaping; in UTF-8 text ASCII takes the same path, and any other character
// is laid out once, in the font or in the font that falls back for it, and kept. A
// character of no known font draws as the layout's missing glyph, invalid UTF-8 as U+FFFD.
class QtPrintSurface : public PrintSurface {
 public:
  // `pointSize` in points; the font is sized for the device's resolution.
  QtPrintSurface(QPagedPaintDevice& device, QFont font, double pointSize,
                 LineText text = LineText::Bytes);
  ~QtPrintSurface() override;

  [[nodiscard]] bool Active() const { return painter_.isActive(); }
  [[nodiscard]] Metrics Measure() const override;
  [[nodiscard]] int TextWidth(std::string_view text) const override;
  void DrawText(int x, int y, std::string_view text) override;
  void EndPage() override;
  // Ends the painting; the last page ended by EndPage is the last page of the document.
  void Finish();

 private:
  // The glyphs of one character other than ASCII, placed from the pen and the baseline.
  struct CharGlyphs {
    struct Part {
      std::size_t font = 0;  // in fonts_
      QList<quint32> indexes;
      QList<QPointF> offsets;
    };
    std::vector<Part> parts;
    qreal advance = 0;
  };
  // A glyph run of one raw font, gathered while a line is drawn.
  struct Run {
    QList<quint32> indexes;
    QList<QPointF> positions;
  };

  void OpenPendingPage();
  [[nodiscard]] const CharGlyphs& GlyphsOf(char32_t code) const;
  [[nodiscard]] CharGlyphs LayOut(char32_t code) const;
  [[nodiscard]] std::size_t FontIndex(const QRawFont& font) const;
  // Sets UTF-8 text from the pen at `x` and returns its width; with `runs` its glyphs are
  // gathered there, a run for each raw font. Measuring and drawing both come here, so a
  // line is as wide as it was measured.
  qreal LayUtf8(std::string_view text, qreal x, qreal baseline, std::vector<Run>* runs) const;
  void DrawUtf8(qreal x, qreal baseline, std::string_view text);

  QPagedPaintDevice& device_;
  LineText text_;
  QPainter painter_;
  QFont font_;
  QRawFont raw_;
  std::array<quint32, 256> glyphs_{};
  std::array<qreal, 256> advances_{};
  int ascent_ = 0;
  bool pagePending_ = false;
  QList<quint32> runIndexes_;
  QList<QPointF> runPositions_;
  // A fixed-pitch font sets each character in its cells, as the viewer shows it.
  bool fixedPitch_ = false;
  qreal cellWidth_ = 0;
  // The raw fonts of UTF-8 characters (the surface's own first) and their glyphs, kept
  // for the job: measuring a line looks them up as drawing it does.
  mutable std::vector<QRawFont> fonts_;
  mutable std::unordered_map<char32_t, CharGlyphs> characters_;
  std::vector<Run> runs_;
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
