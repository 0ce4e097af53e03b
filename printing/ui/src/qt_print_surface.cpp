#include "printing/qt_print_surface.h"

#include "viewer/text_decode.h"
#include "viewer/view_globals.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace lorvane {
namespace {

char16_t PrintedCharacter(unsigned char byte) {
  if (byte < 0x20 || byte == 0x7F) return u' ';
  const char32_t c = Windows1252CharOf(byte);
  // The five bytes Windows-1252 leaves undefined come back as C1 controls.
  return c >= 0x80 && c <= 0x9F ? u'?' : static_cast<char16_t>(c);
}

// Characters of UTF-8 text that print as blanks: the C0 and C1 controls and DEL.
bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }

}  // namespace

double PrintPointSize(int pointSize) {
  // PointSize holds tenths; the whole points are what the printer font is sized from.
  const int points = pointSize / 10;
  if (points >= kSmallestPrintPoints) return points;
  // A size written in whole points ("12", the default) would read as one point: text
  // nobody can read. Such a value is taken as whole points.
  if (pointSize >= kSmallestPrintPoints) return pointSize;
  return kPrinterFontPoints;
}

PrintFont ChoosePrintFont(std::uint8_t fontType, const ViewerGlobals& viewerFont) {
  if (fontType == 1) {
    return PrintFont{MakeFont(viewerFont.printFontDescription), PrintPointSize(viewerFont.pointSize)};
  }
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::TypeWriter);
  return PrintFont{font, kPrinterFontPoints};
}

QtPrintSurface::QtPrintSurface(QPagedPaintDevice& device, QFont font, double pointSize,
                               LineText text)
    : device_(device), text_(text) {
  if (!painter_.begin(&device_)) return;
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pointSize * device_.logicalDpiY() / 72.0))));
  font_ = font;
  raw_ = QRawFont::fromFont(font);
  painter_.setFont(font);
  painter_.setPen(Qt::black);
  QString characters(256, u' ');
  for (int b = 0; b < 256; ++b) characters[b] = PrintedCharacter(static_cast<unsigned char>(b));
  const QList<quint32> indexes = raw_.glyphIndexesForString(characters);
  const quint32 fallback = raw_.glyphIndexesForString(QStringLiteral("?")).value(0);
  for (int b = 0; b < 256 && b < indexes.size(); ++b) {
    glyphs_[b] = indexes[b] != 0 ? indexes[b] : fallback;
  }
  const QList<QPointF> advances = raw_.advancesForGlyphIndexes(
      QList<quint32>(glyphs_.begin(), glyphs_.end()), QRawFont::SeparateAdvances);
  for (int b = 0; b < 256 && b < advances.size(); ++b) advances_[b] = advances[b].x();
  ascent_ = static_cast<int>(std::lround(raw_.ascent()));
  cellWidth_ = advances_[' '];
  fixedPitch_ = advances_['i'] == cellWidth_ && advances_['W'] == cellWidth_;
  fonts_.push_back(raw_);
}

QtPrintSurface::~QtPrintSurface() { Finish(); }

PrintSurface::Metrics QtPrintSurface::Measure() const {
  Metrics m;
  m.lineHeight = static_cast<int>(std::lround(raw_.ascent() + raw_.descent() + raw_.leading()));
  m.charWidth = static_cast<int>(std::lround(raw_.averageCharWidth()));
  m.pageWidth = device_.width();
  m.pageHeight = device_.height();
  m.dpiX = device_.logicalDpiX();
  m.dpiY = device_.logicalDpiY();
  return m;
}

int QtPrintSurface::TextWidth(std::string_view text) const {
  if (text_ == LineText::Utf8) return static_cast<int>(std::lround(LayUtf8(text, 0, 0, nullptr)));
  qreal width = 0;
  for (unsigned char byte : text) width += advances_[byte];
  return static_cast<int>(std::lround(width));
}

void QtPrintSurface::OpenPendingPage() {
  if (!pagePending_) return;
  pagePending_ = false;
  device_.newPage();
}

void QtPrintSurface::DrawText(int x, int y, std::string_view text) {
  if (!painter_.isActive() || text.empty()) return;
  OpenPendingPage();
  const qreal baseline = y + ascent_;
  if (text_ == LineText::Utf8) {
    DrawUtf8(x, baseline, text);
    return;
  }
  runIndexes_.resize(0);
  runPositions_.resize(0);
  qreal pen = x;
  for (unsigned char byte : text) {
    if (byte > 0x20 && byte != 0x7F) {
      runIndexes_.push_back(glyphs_[byte]);
      runPositions_.push_back(QPointF(pen, baseline));
    }
    pen += advances_[byte];
  }
  if (runIndexes_.isEmpty()) return;
  QGlyphRun run;
  run.setRawFont(raw_);
  run.setGlyphIndexes(runIndexes_);
  run.setPositions(runPositions_);
  painter_.drawGlyphRun(QPointF(0, 0), run);
}

std::size_t QtPrintSurface::FontIndex(const QRawFont& font) const {
  const auto found = std::find(fonts_.begin(), fonts_.end(), font);
  if (found != fonts_.end()) return static_cast<std::size_t>(found - fonts_.begin());
  fonts_.push_back(font);
  return fonts_.size() - 1;
}

QtPrintSurface::CharGlyphs QtPrintSurface::LayOut(char32_t code) const {
  CharGlyphs glyphs;
  const int cells = CharCells(code);
  // A character of no cells (the byte-order mark) takes no room on the page either.
  if (cells == 0) return glyphs;
  // The layout picks the font that has the character when the surface's font lacks it,
  // as the viewer's own drawing does.
  QTextLayout layout(QString::fromUcs4(&code, 1), font_);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid()) return glyphs;
  const qreal natural = line.horizontalAdvance();
  glyphs.advance = natural;
  qreal shift = 0;
  if (fixedPitch_) {
    // Columns stay where the viewer shows them: a character fills its cells, centred in
    // them when its glyph is narrower.
    const qreal slot = cells * cellWidth_;
    shift = std::max<qreal>(0, (slot - natural) / 2);
    glyphs.advance = slot;
  }
  const qreal baseline = line.y() + line.ascent();
  for (const QGlyphRun& run : layout.glyphRuns()) {
    CharGlyphs::Part part;
    part.font = FontIndex(run.rawFont());
    part.indexes = run.glyphIndexes();
    for (const QPointF& at : run.positions())
      part.offsets.push_back(QPointF(at.x() + shift, at.y() - baseline));
    glyphs.parts.push_back(std::move(part));
  }
  return glyphs;
}

const QtPrintSurface::CharGlyphs& QtPrintSurface::GlyphsOf(char32_t code) const {
  const auto found = characters_.find(code);
  if (found != characters_.end()) return found->second;
  return characters_.emplace(code, LayOut(code)).first->second;
}

qreal QtPrintSurface::LayUtf8(std::string_view text, qreal x, qreal baseline,
                              std::vector<Run>* runs) const {
  qreal pen = x;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      if (runs && byte > 0x20 && byte != 0x7F) {
        (*runs)[0].indexes.push_back(glyphs_[byte]);
        (*runs)[0].positions.push_back(QPointF(pen, baseline));
      }
      pen += advances_[byte];
      ++at;
      continue;
    }
    std::size_t length = 0;
    const char32_t code = Utf8CodeAt(text.data(), text.size(), at, length);
    at += std::max<std::size_t>(1, length);
    if (IsControl(code)) {
      pen += cellWidth_;
      continue;
    }
    const CharGlyphs& glyphs = GlyphsOf(code);
    if (runs) {
      if (runs->size() < fonts_.size()) runs->resize(fonts_.size());
      for (const CharGlyphs::Part& part : glyphs.parts) {
        Run& run = (*runs)[part.font];
        for (qsizetype i = 0; i < part.indexes.size() && i < part.offsets.size(); ++i) {
          run.indexes.push_back(part.indexes[i]);
          run.positions.push_back(QPointF(pen, baseline) + part.offsets[i]);
        }
      }
    }
    pen += glyphs.advance;
  }
  return pen - x;
}

void QtPrintSurface::DrawUtf8(qreal x, qreal baseline, std::string_view text) {
  runs_.resize(fonts_.size());
  for (Run& run : runs_) {
    run.indexes.resize(0);
    run.positions.resize(0);
  }
  LayUtf8(text, x, baseline, &runs_);
  // Glyphs index into their own font: each raw font's glyphs are a run of their own.
  for (std::size_t f = 0; f < runs_.size(); ++f) {
    if (runs_[f].indexes.isEmpty()) continue;
    QGlyphRun run;
    run.setRawFont(fonts_[f]);
    run.setGlyphIndexes(runs_[f].indexes);
    run.setPositions(runs_[f].positions);
    painter_.drawGlyphRun(QPointF(0, 0), run);
  }
}

void QtPrintSurface::EndPage() {
  if (!painter_.isActive()) return;
  // The device starts every document with a page open; a page is only begun when
  // something is drawn on it or when a further page is ended, so the document never ends
  // with an empty page that no one asked for.
  OpenPendingPage();
  pagePending_ = true;
}

void QtPrintSurface::Finish() {
  if (painter_.isActive()) painter_.end();
}

}  // namespace lorvane
