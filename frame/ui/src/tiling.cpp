/*
 * Computes window rectangles and applies them to the visible sub-windows of an MDI area. Tiling
 * gives each window an equal strip, and the last strip takes the remainder. Cascading offsets the
 * windows diagonally by one title-bar height and starts a new round when they would shrink below
 * two thirds of the area. Minimised windows are left out of both layouts, and ArrangeIcons lines
 * them up from the bottom-left corner.
 */
#include "frame/tiling.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>

namespace lorvane {

std::vector<QRect> TileRects(QSize area, int count, TileDirection direction) {
  std::vector<QRect> rects;
  if (count <= 0 || area.isEmpty()) return rects;
  rects.reserve(static_cast<std::size_t>(count));
  const int total = direction == TileDirection::Horizontal ? area.height() : area.width();
  // The remainder goes to the last strip; for a height of 100 split three ways the strips start at
  // 0, 33 and 66, with lengths 33, 33 and 34.
  const int strip = total / count;
  for (int i = 0; i < count; ++i) {
    const int start = i * strip;
    const int length = i + 1 == count ? total - start : strip;
    if (direction == TileDirection::Horizontal) {
      rects.emplace_back(0, start, area.width(), length);
    } else {
      rects.emplace_back(start, 0, length, area.height());
    }
  }
  return rects;
}

std::vector<QRect> CascadeRects(QSize area, int count, int step) {
  std::vector<QRect> rects;
  if (count <= 0 || area.isEmpty()) return rects;
  step = std::max(step, 1);
  const QSize least(area.width() * 2 / 3, area.height() * 2 / 3);
  const int room = std::min(area.width() - least.width(), area.height() - least.height());
  // For example, a 300x300 area with step 20 has 100 pixels of room, so six windows fit in a
  // round, each 200x200; windows seven and eight start again at offsets 0 and 20.
  const int perRound = std::min(count, std::max(1, room / step + 1));
  const QSize size(area.width() - (perRound - 1) * step, area.height() - (perRound - 1) * step);
  rects.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int k = i % perRound;
    rects.emplace_back(QPoint(k * step, k * step), size);
  }
  return rects;
}

namespace {

// Hidden and minimised windows keep their place and are not counted in the layout.
bool IsTileable(const QMdiSubWindow* window) {
  return window->isVisible() && !window->isMinimized();
}

QList<QMdiSubWindow*> NormalWindows(QMdiArea& area) {
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* window : area.subWindowList(QMdiArea::CreationOrder)) {
    if (IsTileable(window)) windows.append(window);
  }
  // A maximised window would drag every other one into the maximised state with it.
  for (QMdiSubWindow* window : windows) {
    if (window->isMaximized()) window->showNormal();
  }
  return windows;
}

}  // namespace

void CascadeSubWindows(QMdiArea& area) {
  const QList<QMdiSubWindow*> windows = NormalWindows(area);
  if (windows.isEmpty()) return;
  // One step is the height of a window's title bar, so that every title stays in view.
  const int step = std::max(16, windows.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight,
                                                                      nullptr, windows.front()));
  const std::vector<QRect> rects =
      CascadeRects(area.viewport()->size(), static_cast<int>(windows.size()), step);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    QMdiSubWindow* window = windows[static_cast<qsizetype>(i)];
    window->setGeometry(rects[i]);
    window->raise();
  }
}

void TileSubWindows(QMdiArea& area, TileDirection direction) {
  const QList<QMdiSubWindow*> windows = NormalWindows(area);
  // Leave room for the row of icons when some windows are minimised.
  QSize size = area.viewport()->size();
  // Only the first minimised window found is subtracted, so this leaves room for a single row of
  // icons whatever their number.
  for (QMdiSubWindow* window : area.subWindowList()) {
    if (window->isVisible() && window->isMinimized()) {
      size.setHeight(std::max(0, size.height() - window->height()));
      break;
    }
  }
  const std::vector<QRect> rects = TileRects(size, static_cast<int>(windows.size()), direction);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    windows[static_cast<qsizetype>(i)]->setGeometry(rects[i]);
  }
}

void ArrangeIcons(QMdiArea& area) {
  const QSize size = area.viewport()->size();
  int x = 0;
  int y = size.height();
  int rowHeight = 0;
  for (QMdiSubWindow* window : area.subWindowList(QMdiArea::CreationOrder)) {
    if (!window->isVisible() || !window->isMinimized()) continue;
    const QSize icon = window->size();
    // The first icon's height sets the row height for every row, and rows grow upward from the
    // bottom edge.
    if (rowHeight == 0) {
      rowHeight = icon.height();
      y = size.height() - rowHeight;
    }
    // A row always takes at least one icon, even one wider than the area.
    if (x > 0 && x + icon.width() > size.width()) {
      x = 0;
      y -= rowHeight;
    }
    window->move(x, y);
    x += icon.width();
  }
}

}  // namespace lorvane
