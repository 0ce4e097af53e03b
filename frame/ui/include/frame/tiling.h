#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <vector>

class QMdiArea;
class QMdiSubWindow;

namespace lorvane {

enum class TileDirection {
  Horizontal,  // full-width strips, one window above another
  Vertical,    // full-height strips, windows side by side
};

// The rectangles of `count` windows tiled in `area`, in order; the last strip takes what
// the division leaves over, so the strips fill the area exactly.
[[nodiscard]] std::vector<QRect> TileRects(QSize area, int count, TileDirection direction);

// The rectangles of `count` cascaded windows in `area`, each `step` pixels right of and
// below the one before. Every window keeps at least two thirds of the area each way; when
// the steps would take that from them they start again at the top-left corner.
[[nodiscard]] std::vector<QRect> CascadeRects(QSize area, int count, int step);

// Cascades the open, not minimised sub-windows of `area` in creation order.
void CascadeSubWindows(QMdiArea& area);

// Tiles the open, not minimised sub-windows of `area` in creation order.
void TileSubWindows(QMdiArea& area, TileDirection direction);

// Lines the minimised sub-windows up along the bottom edge of `area`, left to right.
void ArrangeIcons(QMdiArea& area);

}  // namespace lorvane
