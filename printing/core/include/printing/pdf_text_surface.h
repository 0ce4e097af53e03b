#pragma once

#include "printing/text_printer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace lorvane {

// Where a page is printable, in points (1/72 inch) from its top left corner.
struct PageGeometry {
  double widthPt = 595.0;  // the whole sheet
  double heightPt = 842.0;
  double leftPt = 0;       // the printable area
  double topPt = 0;
  double printableWidthPt = 595.0;
  double printableHeightPt = 842.0;
};

// A text job's surface written straight into a PDF file in the printer's own font: the
// standard Courier of every PDF reader (nothing embedded), 10 points at six lines an
// inch, each byte shown as its Windows-1252 character (the font's WinAnsi encoding).
// Device pixels are tenths of a point.
class PdfTextSurface : public PrintSurface {
 public:
  static constexpr int kDotsPerInch = 720;

  PdfTextSurface(const PageGeometry& page, std::string title);
  ~PdfTextSurface() override;
  PdfTextSurface(const PdfTextSurface&) = delete;
  PdfTextSurface& operator=(const PdfTextSurface&) = delete;

  // Creates `path`, which must not exist yet. False (with the system's reason in
  // `problem`) when it cannot be created.
  [[nodiscard]] bool Create(const std::string& path, std::string& problem);
  // Writes into the file open for writing on `fd`, which the surface then owns.
  [[nodiscard]] bool Attach(int fd, std::string& problem);

  [[nodiscard]] Metrics Measure() const override;
  [[nodiscard]] int TextWidth(std::string_view text) const override;
  void DrawText(int x, int y, std::string_view text) override;
  void EndPage() override;
  // Writes the document's end; the last page ended is its last page. False when a write
  // to the file failed.
  [[nodiscard]] bool Finish();

 private:
  void WritePage();
  long Tell() const;
  void BeginObject(int number);

  PageGeometry page_;
  std::string title_;
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  std::string content_;         // the page being drawn
  bool contentEmpty_ = true;
  std::vector<long> offsets_;   // of every object, by number - 1
  std::vector<int> pageObjects_;
  int pagesEnded_ = 0;
  bool failed_ = false;
};

}  // namespace lorvane
