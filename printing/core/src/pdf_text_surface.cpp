#include "printing/pdf_text_surface.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace lorvane {
namespace {

// Courier is 600 units of 1000 wide for every character, so 10 points give 6 points a
// character; lines are 12 points apart and the baseline sits 10 points below a line's top.
constexpr int kFontSizePt = 10;
constexpr int kCharWidth = 60;   // tenths of a point
constexpr int kLineHeight = 120;
constexpr int kBaseline = 100;

// Object numbers: 1 the catalog, 2 the page tree, 3 the font, 4 the document information;
// pages and their contents follow in pairs.
constexpr int kFirstPageObject = 5;

// The five bytes Windows-1252 leaves undefined show as a question mark.
bool Undefined(unsigned char b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

// Numbers in a PDF always have a decimal point, whatever the locale of the program says
// (under de_DE printf would write "595,00", which no reader takes as one number).
void AppendFixed(std::string& out, double value, int decimals) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) {
    out += '0';
    return;
  }
  out.append(text, end);
}

void AppendNumber(std::string& out, double tenths) { AppendFixed(out, tenths / 10.0, 1); }

void AppendString(std::string& out, std::string_view text) {
  out += '(';
  for (unsigned char b : text) {
    if (b < 0x20 || b == 0x7F) b = ' ';
    else if (Undefined(b)) b = '?';
    if (b == '(' || b == ')' || b == '\\') out += '\\';
    out += static_cast<char>(b);
  }
  out += ')';
}

}  // namespace

PdfTextSurface::PdfTextSurface(const PageGeometry& page, std::string title)
    : page_(page), title_(std::move(title)) {}

PdfTextSurface::~PdfTextSurface() {
  if (file_) std::fclose(file_);
}

long PdfTextSurface::Tell() const { return std::ftell(file_); }

bool PdfTextSurface::Create(const std::string& path, std::string& problem) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    problem = std::strerror(errno);
    return false;
  }
  return Attach(fd, problem);
}

bool PdfTextSurface::Attach(int fd, std::string& problem) {
  if (file_) std::fclose(file_);
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    problem = std::strerror(errno);
    ::close(fd);
    return false;
  }
  buffer_.resize(1 << 20);
  std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
  offsets_.assign(kFirstPageObject - 1, 0);
  std::fputs("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", file_);
  return true;
}

PrintSurface::Metrics PdfTextSurface::Measure() const {
  Metrics m;
  m.lineHeight = kLineHeight;
  m.charWidth = kCharWidth;
  m.pageWidth = static_cast<int>(page_.printableWidthPt * 10);
  m.pageHeight = static_cast<int>(page_.printableHeightPt * 10);
  m.dpiX = m.dpiY = kDotsPerInch;
  return m;
}

int PdfTextSurface::TextWidth(std::string_view text) const {
  return static_cast<int>(text.size()) * kCharWidth;
}

void PdfTextSurface::DrawText(int x, int y, std::string_view text) {
  if (!file_ || text.empty()) return;
  // PDF measures up from the bottom of the sheet.
  const double left = page_.leftPt * 10 + x;
  const double baseline = (page_.heightPt - page_.topPt) * 10 - (y + kBaseline);
  content_ += "1 0 0 1 ";
  AppendNumber(content_, left);
  content_ += ' ';
  AppendNumber(content_, baseline);
  content_ += " Tm ";
  AppendString(content_, text);
  content_ += " Tj\n";
  contentEmpty_ = false;
}

void PdfTextSurface::BeginObject(int number) {
  if (static_cast<int>(offsets_.size()) < number) offsets_.resize(static_cast<std::size_t>(number), 0);
  offsets_[static_cast<std::size_t>(number - 1)] = Tell();
  std::fprintf(file_, "%d 0 obj\n", number);
}

void PdfTextSurface::WritePage() {
  const int pageObject = kFirstPageObject + 2 * static_cast<int>(pageObjects_.size());
  const int contentObject = pageObject + 1;
  BeginObject(pageObject);
  std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
  AppendFixed(page, page_.widthPt, 2);
  page += ' ';
  AppendFixed(page, page_.heightPt, 2);
  page += "] /Resources << /Font << /F1 3 0 R >> >> /Contents " + std::to_string(contentObject) +
          " 0 R >>\nendobj\n";
  std::fwrite(page.data(), 1, page.size(), file_);
  const std::string begin = "BT /F1 " + std::to_string(kFontSizePt) + " Tf\n";
  const std::string end = "ET\n";
  BeginObject(contentObject);
  std::fprintf(file_, "<< /Length %zu >>\nstream\n", begin.size() + content_.size() + end.size());
  std::fwrite(begin.data(), 1, begin.size(), file_);
  std::fwrite(content_.data(), 1, content_.size(), file_);
  std::fwrite(end.data(), 1, end.size(), file_);
  std::fputs("endstream\nendobj\n", file_);
  pageObjects_.push_back(pageObject);
  content_.clear();
  contentEmpty_ = true;
}

void PdfTextSurface::EndPage() {
  if (!file_) return;
  WritePage();
  ++pagesEnded_;
}

bool PdfTextSurface::Finish() {
  if (!file_) return !failed_;
  // Drawing after the last page ended asks for one more page; a document needs one.
  if (!contentEmpty_ || pageObjects_.empty()) WritePage();
  BeginObject(1);
  std::fputs("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n", file_);
  BeginObject(2);
  std::fprintf(file_, "<< /Type /Pages /Count %zu /Kids [", pageObjects_.size());
  for (int object : pageObjects_) std::fprintf(file_, " %d 0 R", object);
  std::fputs(" ] >>\nendobj\n", file_);
  BeginObject(3);
  std::fputs("<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>\nendobj\n",
             file_);
  BeginObject(4);
  std::string title;
  AppendString(title, title_);
  std::fprintf(file_, "<< /Title %s /Creator (Lorvane) >>\nendobj\n", title.c_str());
  const long xref = Tell();
  std::fprintf(file_, "xref\n0 %zu\n0000000000 65535 f \n", offsets_.size() + 1);
  for (long offset : offsets_) std::fprintf(file_, "%010ld 00000 n \n", offset);
  std::fprintf(file_, "trailer\n<< /Size %zu /Root 1 0 R /Info 4 0 R >>\nstartxref\n%ld\n%%%%EOF\n",
               offsets_.size() + 1, xref);
  if (std::ferror(file_)) failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace lorvane
