#pragma once

#include "viewer/view_globals.h"

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

class QPainter;

namespace lorvane {

// The character a byte shows as: Windows-1252, with a visible stand-in for the control
// bytes and for the five bytes that code page leaves undefined, so every byte takes
// exactly one cell.
[[nodiscard]] char32_t CellCharacter(unsigned char byte);
// The Unicode text of display bytes for the clipboard: Windows-1252 where it defines a
// character, the byte's own code point (control characters included) otherwise.
[[nodiscard]] std::u32string ClipboardCharacters(std::string_view bytes);

// Draws display bytes one per cell with a given font. The glyph of each of the 256 byte
// values is looked up once (including the fallback font Qt picks for a glyph the font
// lacks), so drawing a row is a handful of glyph runs placed on a fixed grid.
class ByteGlyphs {
 public:
  explicit ByteGlyphs(const QFont& font);

  [[nodiscard]] int CellWidth() const { return cellWidth_; }
  [[nodiscard]] int Ascent() const { return ascent_; }
  [[nodiscard]] int Height() const { return height_; }

  // Draws `bytes` with its first cell at `left` and its baseline at `baseline`, skipping
  // cells that start at or beyond `right`. With `tabStops`, a tab byte moves to the next
  // stop (pixels from `left`) instead of showing a glyph.
  void Draw(QPainter& painter, int left, int baseline, int right, std::string_view bytes,
            const HexTabStopArray* tabStops) const;
  // Draws UTF-8 display text a character a cell (two cells for a wide one), its first
  // `skipCells` cells scrolled out of view to the left. Control characters show as the
  // legacy table shows their bytes. Glyphs are looked up once per character and kept.
  void DrawCharacters(QPainter& painter, int left, int baseline, int right, std::string_view text,
                      std::size_t skipCells) const;

 private:
  struct Glyph {
    int font = -1;  // index into fonts_, -1 when nothing is drawn
    quint32 index = 0;
  };
  // The glyph a character is drawn with, found through Qt's font fallback.
  Glyph LookUp(char32_t c) const;
  void FlushRuns(QPainter& painter) const;

  QFont font_;
  mutable std::unordered_map<char32_t, Glyph> characters_;

  mutable std::vector<QRawFont> fonts_;
  std::array<Glyph, 256> glyphs_{};
  int cellWidth_ = 8;
  int ascent_ = 10;
  int height_ = 12;
  // Per-font buffers of the row being drawn, kept to save allocations.
  mutable std::vector<QList<quint32>> runIndexes_;
  mutable std::vector<QList<QPointF>> runPositions_;
};

}  // namespace lorvane
