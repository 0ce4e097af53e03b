#include "printing/qt_print_surface.h"

#include "viewer/view_globals.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QPagedPaintDevice>

#include <cmath>

namespace lorvane {
namespace {

// Windows-1252 where it differs from Latin-1; 0 for the five bytes it leaves undefined.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t PrintedCharacter(unsigned char byte) {
  if (byte < 0x20 || byte == 0x7F) return u' ';
  if (byte >= 0x80 && byte < 0xA0) {
    const char16_t c = kCp1252High[byte - 0x80];
    return c == 0 ? u'?' : c;
  }
  return byte;
}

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

QtPrintSurface::QtPrintSurface(QPagedPaintDevice& device, QFont font, double pointSize)
    : device_(device) {
  if (!painter_.begin(&device_)) return;
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pointSize * device_.logicalDpiY() / 72.0))));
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
  runIndexes_.resize(0);
  runPositions_.resize(0);
  qreal pen = x;
  const qreal baseline = y + ascent_;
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
