#pragma once

#include "settings/settings.h"

#include <string>
#include <string_view>

namespace lorvane {

// How the bytes of a printed text stand for characters: one character a byte, drawn from
// the legacy table (Windows-1252), or UTF-8, as the lines of a file decoded from another
// encoding are held.
enum class LineText { Bytes, Utf8 };

// What a text job draws on: a printer, a PDF file, or a recording fake in tests. Sizes
// and positions are device pixels; y is the top of a line's cell.
class PrintSurface {
 public:
  struct Metrics {
    int lineHeight = 0;  // character height + external leading
    int charWidth = 0;   // average character width
    int pageWidth = 0;   // printable width
    int pageHeight = 0;  // printable height
    int dpiX = 0;        // pixels per logical inch
    int dpiY = 0;
  };

  virtual ~PrintSurface() = default;
  [[nodiscard]] virtual Metrics Measure() const = 0;
  [[nodiscard]] virtual int TextWidth(std::string_view text) const = 0;
  virtual void DrawText(int x, int y, std::string_view text) = 0;
  // Ends the page being drawn; the page is ejected even when nothing was drawn on it.
  virtual void EndPage() = 0;
};

// What the job tells its cancel dialog, and how it learns of a cancel.
class PrintMonitor {
 public:
  virtual ~PrintMonitor() = default;
  virtual void SetCaption(std::string_view caption) = 0;
  // Keeps the windows alive and answers whether the user cancelled the job.
  [[nodiscard]] virtual bool Cancelled() = 0;
};

// Lays text out in lines and pages on a surface: margins in inches turned into device
// pixels, a page broken when the next line would cross the bottom limit. Without a
// surface (a job that could not start) every operation prints nothing.
class TextPrinter {
 public:
  TextPrinter(PrintSurface* surface, const PrintSettings& settings, PrintMonitor* monitor);
  virtual ~TextPrinter() = default;
  TextPrinter(const TextPrinter&) = delete;
  TextPrinter& operator=(const TextPrinter&) = delete;

  [[nodiscard]] bool Started() const { return surface_ != nullptr; }

  // Moves to the start of the next line; breaks the page when the line after it would not
  // fit above the bottom limit. Returns true when the page was broken.
  virtual bool NewLine();
  virtual void NewPage();
  [[nodiscard]] virtual int TextWidth(std::string_view text) const;
  // Draws the text at the current position when it fits before the right limit; a text
  // that does not fit is not drawn at all.
  virtual void PrintText(std::string_view text);
  virtual bool PrintLine(std::string_view text);
  // As PrintText, from the 1-based character column (never left of the left margin).
  virtual void PrintAt(int column, std::string_view text);
  virtual bool PrintLineAt(int column, std::string_view text);

  bool PrintCentered(std::string_view text);
  // Whether one character of one line fits between the margins; margins that leave no
  // room would print nothing but blank pages.
  [[nodiscard]] bool HasRoom() const;
  [[nodiscard]] int CharsPerLine(int leftMargin) const;

  [[nodiscard]] int LineHeight() const { return lineHeight_; }
  [[nodiscard]] int CharWidth() const { return charWidth_; }
  [[nodiscard]] int LeftMargin() const { return leftMargin_; }
  [[nodiscard]] int TopMargin() const { return topMargin_; }
  [[nodiscard]] int RightLimit() const { return rightLimit_; }
  [[nodiscard]] int BottomLimit() const { return bottomLimit_; }
  [[nodiscard]] int X() const { return x_; }
  [[nodiscard]] int Y() const { return y_; }
  [[nodiscard]] int PagesEnded() const { return pagesEnded_; }

 private:
  PrintSurface* surface_;
  PrintMonitor* monitor_;
  int lineHeight_ = 0;
  int charWidth_ = 1;
  int pageWidth_ = 0;
  int leftMargin_ = 0;
  int topMargin_ = 0;
  int rightLimit_ = 0;
  int bottomLimit_ = 0;
  int x_ = 0;
  int y_ = 0;
  int pagesEnded_ = 0;
};

// A margin in inches as device pixels, to the nearest whole pixel.
[[nodiscard]] int MarginPixels(double inches, int pixelsPerInch);

}  // namespace lorvane
