/*
 * Keeps a pen position in device pixels on a PrintSurface, with margins turned from inches into
 * pixels. Each line moves the pen down by one line height, and a page ends when the next line
 * would not fit above the bottom limit. With no surface nothing is drawn, and HasRoom is false.
 * Text that would pass the right limit is dropped whole rather than clipped.
 */
#include "printing/text_printer.h"

#include <algorithm>
#include <cmath>

namespace lorvane {

// 0.5 inch at 300 dpi gives 150 pixels; a NaN or infinite product gives 0, and anything else is
// clamped to ±1,000,000.
int MarginPixels(double inches, int pixelsPerInch) {
  // A margin typed as a huge number (or read as "inf") must not overflow the layout's
  // arithmetic.
  const double pixels = std::round(inches * pixelsPerInch);
  if (!std::isfinite(pixels)) return 0;
  return static_cast<int>(std::clamp(pixels, -1.0e6, 1.0e6));
}

TextPrinter::TextPrinter(PrintSurface* surface, const PrintSettings& settings,
                         PrintMonitor* monitor)
    : surface_(surface), monitor_(monitor) {
  if (!surface_) return;
  const PrintSurface::Metrics m = surface_->Measure();
  // Kept at least 1, so CharsPerLine and PrintCentered never divide by zero.
  lineHeight_ = std::max(1, m.lineHeight);
  charWidth_ = std::max(1, m.charWidth);
  pageWidth_ = m.pageWidth;
  leftMargin_ = MarginPixels(settings.margLeft, m.dpiX);
  topMargin_ = MarginPixels(settings.margTop, m.dpiY);
  rightLimit_ = m.pageWidth - MarginPixels(settings.margRight, m.dpiX);
  bottomLimit_ = m.pageHeight - MarginPixels(settings.margBottom, m.dpiY);
  x_ = leftMargin_;
  y_ = topMargin_;
}

bool TextPrinter::NewLine() {
  x_ = leftMargin_;
  y_ += lineHeight_;
  // True tells the caller that a new page was started, so it can print a page number or heading
  // there.
  if (y_ > bottomLimit_ - lineHeight_) {
    NewPage();
    y_ = topMargin_;
    return true;
  }
  return false;
}

void TextPrinter::NewPage() {
  if (!surface_) return;
  if (monitor_) monitor_->SetCaption("Spooling");
  surface_->EndPage();
  ++pagesEnded_;
  if (monitor_) monitor_->SetCaption("Printing");
  x_ = leftMargin_;
  y_ = topMargin_;
}

int TextPrinter::TextWidth(std::string_view text) const {
  if (!surface_ || text.empty()) return 0;
  return surface_->TextWidth(text);
}

void TextPrinter::PrintText(std::string_view text) {
  if (!surface_) return;
  const int width = TextWidth(text);
  // Text that does not fit whole is not drawn, and the pen stays where it was.
  if (x_ + width > rightLimit_) return;
  surface_->DrawText(x_, y_, text);
  x_ += width;
}

bool TextPrinter::PrintLine(std::string_view text) {
  PrintText(text);
  return NewLine();
}

void TextPrinter::PrintAt(int column, std::string_view text) {
  if (!surface_) return;
  // Columns count from 1 at the page's left edge; a column left of the margin, 0 or negative
  // included, starts at the margin.
  const int x0 = std::max(leftMargin_, charWidth_ * (column - 1));
  const int width = TextWidth(text);
  if (x0 + width > rightLimit_) return;
  surface_->DrawText(x0, y_, text);
  x_ = x0 + width;
}

bool TextPrinter::PrintLineAt(int column, std::string_view text) {
  PrintAt(column, text);
  return NewLine();
}

bool TextPrinter::PrintCentered(std::string_view text) {
  // A page 2400 pixels wide with 24-pixel characters has 100 cells, so a 20-byte text starts in
  // column 40; the width is counted in bytes.
  const int column = (pageWidth_ / charWidth_ - static_cast<int>(text.size())) / 2;
  return PrintLineAt(column, text);
}

bool TextPrinter::HasRoom() const {
  if (!surface_) return false;
  // There must be room for at least one character across and one line down.
  return rightLimit_ - leftMargin_ >= charWidth_ && bottomLimit_ - topMargin_ >= lineHeight_;
}

int TextPrinter::CharsPerLine(int leftMargin) const {
  // One character width is kept back: with a right limit of 2300, a margin of 150 and 24-pixel
  // characters, (2300 − 150 − 24) / 24 gives 88.
  return (rightLimit_ - leftMargin - charWidth_) / charWidth_;
}

}  // namespace lorvane
