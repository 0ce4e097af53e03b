/*
 * Turns bytes and UTF-8 text into glyphs placed on a grid of equal cells. The constructor maps
 * each of the 256 byte values through CellCharacter to a pair of raw font and glyph index once,
 * and other characters are resolved on first use and cached. Both drawing methods clear the
 * per-font buffers, gather glyph indexes and pixel positions for the row, then FlushRuns gives the
 * painter one glyph run per font.
 */
#include "byte_glyphs.h"

#include "viewer/text_decode.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace lorvane {

namespace {

constexpr char32_t kUndefinedStandIn = 0xFFFD;

}  // namespace

// Bytes 0x00...0x1F map to U+2400...U+241F, so byte 0x0A shows as U+240A; 0x7F lies outside that
// range and gets its own picture.
char32_t CellCharacter(unsigned char byte) {
  if (byte < 0x20) return 0x2400 + byte;  // the Control Pictures block
  if (byte == 0x7F) return 0x2421;
  const char32_t c = Windows1252CharOf(byte);
  // The five bytes Windows-1252 leaves undefined come back as C1 controls.
  return c >= 0x80 && c <= 0x9F ? kUndefinedStandIn : c;
}

std::u32string ClipboardCharacters(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    out.push_back(Windows1252CharOf(static_cast<unsigned char>(ch)));
  }
  return out;
}

ByteGlyphs::ByteGlyphs(const QFont& font) : font_(font) {
  QFontMetrics metrics(font);
  // The widest of the digits and capitals decides the cell, so no glyph of an ordinary
  // character overlaps its neighbour even with a proportional font.
  int width = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
  for (char c : std::string_view("0123456789ABCDEFMW")) {
    width = std::max(width, metrics.horizontalAdvance(QLatin1Char(c)));
  }
  cellWidth_ = width;
  ascent_ = metrics.ascent();
  height_ = metrics.height();

  for (int b = 0; b < 256; ++b) glyphs_[static_cast<std::size_t>(b)] = LookUp(CellCharacter(static_cast<unsigned char>(b)));
  runIndexes_.resize(fonts_.size());
  runPositions_.resize(fonts_.size());
}

ByteGlyphs::Glyph ByteGlyphs::LookUp(char32_t c) const {
  // A Glyph with font -1 pushes nothing into the runs, yet both drawing methods still advance the
  // pen, so the cell stays empty.
  if (c == U' ' || c == 0xA0) return {};  // blanks draw nothing
  QString text = QString::fromUcs4(&c, 1);
  QTextLayout layout(text, font_);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  if (runs.isEmpty() || runs.front().glyphIndexes().isEmpty()) return {};
  const QRawFont raw = runs.front().rawFont();
  // Each distinct fallback font gets one index. The buffers grow with fonts_ because
  // DrawCharacters may call this in the middle of a row; resizing keeps the entries already
  // gathered.
  auto found = std::find(fonts_.begin(), fonts_.end(), raw);
  int fontIndex = static_cast<int>(found - fonts_.begin());
  if (found == fonts_.end()) {
    fonts_.push_back(raw);
    runIndexes_.resize(fonts_.size());
    runPositions_.resize(fonts_.size());
  }
  return Glyph{fontIndex, runs.front().glyphIndexes().front()};
}

void ByteGlyphs::FlushRuns(QPainter& painter) const {
  for (std::size_t f = 0; f < fonts_.size(); ++f) {
    if (runIndexes_[f].empty()) continue;
    QGlyphRun run;
    run.setRawFont(fonts_[f]);
    run.setGlyphIndexes(runIndexes_[f]);
    run.setPositions(runPositions_[f]);
    painter.drawGlyphRun(QPointF(0, 0), run);
  }
}

void ByteGlyphs::DrawCharacters(QPainter& painter, int left, int baseline, int right, std::string_view text,
                                std::size_t skipCells) const {
  for (auto& v : runIndexes_) v.clear();
  for (auto& v : runPositions_) v.clear();
  std::size_t cell = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t length = 1;
    const char32_t c = Utf8CodeAt(text.data(), text.size(), at, length);
    at += length;
    const auto cells = static_cast<std::size_t>(CharCells(c));
    // Skipped characters only advance the cell counter, and a wide one straddling the boundary is
    // skipped whole. With skipCells 3, cell width 8 and left 10, a character at cell 5 lands at x
    // = 10 + 2 * 8 = 26.
    if (cell < skipCells) {
      cell += cells;
      continue;
    }
    const int x = left + static_cast<int>(cell - skipCells) * cellWidth_;
    if (x >= right) break;
    cell += cells;
    Glyph g;
    if (c < 0x80) {
      g = glyphs_[c];
    } else if (c <= 0x9F) {
      g = glyphs_[0x81];  // a C1 control: the stand-in of an undefined byte
    } else {
      auto known = characters_.find(c);
      if (known == characters_.end()) known = characters_.emplace(c, LookUp(c)).first;
      g = known->second;
    }
    if (g.font < 0) continue;
    const auto f = static_cast<std::size_t>(g.font);
    runIndexes_[f].push_back(g.index);
    runPositions_[f].push_back(QPointF(x, baseline));
  }
  FlushRuns(painter);
}

void ByteGlyphs::Draw(QPainter& painter, int left, int baseline, int right,
                      std::string_view bytes, const HexTabStopArray* tabStops) const {
  for (auto& v : runIndexes_) v.clear();
  for (auto& v : runPositions_) v.clear();
  int x = 0;
  for (char ch : bytes) {
    if (left + x >= right) break;
    auto b = static_cast<unsigned char>(ch);
    if (tabStops != nullptr && b == '\t') {
      // The next stop to the right of the pen, as a tabbed text output places it.
      auto next = std::find_if(tabStops->begin(), tabStops->end(), [x](int s) { return s > x; });
      // Without a later stop a tab advances one cell. With stops 40 and 64 and the pen at 48, the
      // tab moves it to 64.
      x = next != tabStops->end() ? *next : x + cellWidth_;
      continue;
    }
    const Glyph& g = glyphs_[b];
    if (g.font >= 0) {
      auto f = static_cast<std::size_t>(g.font);
      runIndexes_[f].push_back(g.index);
      runPositions_[f].push_back(QPointF(left + x, baseline));
    }
    x += cellWidth_;
  }
  FlushRuns(painter);
}

}  // namespace lorvane
