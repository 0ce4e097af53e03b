/*
 * Keeps each printer's chosen paper and orientation in the system profile under its device name,
 * and builds page layouts from them. ConfigurePrinterDevice first gives a device the queue's own
 * default paper, when the printer is a real queue, then lays any saved paper and orientation over
 * it. PrinterPageLayout runs that on a PDF device and adds the smallest margins, taken from the
 * queue's own printer when it reports any. SavePageSetup writes back what a setup dialog left on a
 * device, so the next ConfigurePrinterDevice reads it again. Named paper is kept by its size key,
 * custom paper as points.
 */
#include "printing/page_setup.h"

#include "platform/profile.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <charconv>
#include <optional>

namespace lorvane {
namespace {

constexpr std::string_view kPaperKey = "PaperSize";
constexpr std::string_view kOrientationKey = "Orientation";
// The capacity handed to each profile read of the saved paper and orientation.
constexpr std::size_t kValueCapacity = 64;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A size no name stands for is kept as "width x height" in points, written the same in
// every locale.
std::string PointsText(double value) {
  // Fixed notation with two decimals through to_chars ignores the locale, so 612.0 is written
  // "612.00" everywhere; a failed conversion writes "0".
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  return ec == std::errc() ? std::string(text, end) : std::string("0");
}

std::string PaperText(const QPageSize& size) {
  // Named sizes are kept by their key; only a custom size becomes a point pair such as
  // "612.00x792.00".
  if (size.id() != QPageSize::Custom) return size.key().toStdString();
  const QSizeF points = size.size(QPageSize::Point);
  return PointsText(points.width()) + "x" + PointsText(points.height());
}

// Tries each named size's key first, skipping Custom; otherwise splits at the first 'x' and reads
// both sides as points. "612.00x792.00" gives a 612 by 792 point custom size; empty text, text
// with no 'x', or a side that fails to parse gives nothing.
std::optional<QPageSize> PaperFromText(const std::string& text) {
  if (text.empty()) return std::nullopt;
  for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
    const auto pageId = static_cast<QPageSize::PageSizeId>(id);
    if (pageId != QPageSize::Custom && QPageSize::key(pageId).toStdString() == text) {
      return QPageSize(pageId);
    }
  }
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  double width = 0;
  double height = 0;
  const char* begin = text.data();
  const auto w = std::from_chars(begin, begin + x, width);
  const auto h = std::from_chars(begin + x + 1, begin + text.size(), height);
  // Written as negated ranges so that a NaN side, which fails every comparison, is refused too; a
  // negative or zero side is refused as well.
  if (w.ec != std::errc() || h.ec != std::errc() || !(width > 0 && width < 20000) ||
      !(height > 0 && height < 20000)) {
    return std::nullopt;
  }
  return QPageSize(QSizeF(width, height), QPageSize::Point);
}

// Each part stays empty when nothing usable was saved, so the device keeps what it had.
struct SavedSetup {
  std::optional<QPageSize> paper;
  std::optional<QPageLayout::Orientation> orientation;
};

SavedSetup ReadSetup(const std::string& deviceName) {
  SavedSetup setup;
  setup.paper = PaperFromText(
      platform::ReadSystemProfileString(deviceName, kPaperKey, "", kValueCapacity));
  const std::string orientation =
      platform::ReadSystemProfileString(deviceName, kOrientationKey, "", kValueCapacity);
  // Only the exact words "Landscape" and "Portrait" count; anything else leaves the orientation
  // unset.
  if (orientation == "Landscape") setup.orientation = QPageLayout::Landscape;
  else if (orientation == "Portrait") setup.orientation = QPageLayout::Portrait;
  return setup;
}

// Any driver other than kPdfDriver is taken to be a print queue.
bool IsQueue(const DefaultPrinter& printer) { return printer.driverName != kPdfDriver; }

}  // namespace

bool SavePageSetup(const std::string& deviceName, const QPageLayout& layout) {
  // Both values are written even when the first write fails; the result is true only when both
  // succeed.
  const bool paper = platform::WriteSystemProfileString(deviceName, kPaperKey, PaperText(layout.pageSize()));
  const bool orientation = platform::WriteSystemProfileString(
      deviceName, kOrientationKey,
      layout.orientation() == QPageLayout::Landscape ? "Landscape" : "Portrait");
  return paper && orientation;
}

void ConfigurePrinterDevice(QPrinter& device, const DefaultPrinter& printer) {
  if (IsQueue(printer)) {
    const QPrinterInfo queue = QPrinterInfo::printerInfo(Q(printer.deviceName));
    if (!queue.isNull() && queue.defaultPageSize().isValid()) device.setPageSize(queue.defaultPageSize());
  }
  // Read after the queue's default so that a saved paper or orientation wins over it.
  const SavedSetup saved = ReadSetup(printer.deviceName);
  if (saved.paper) device.setPageSize(*saved.paper);
  if (saved.orientation) device.setPageOrientation(*saved.orientation);
}

QPageLayout PrinterPageLayout(const DefaultPrinter& printer) {
  // A PDF device set up as ConfigurePrinterDevice sets it gives the paper and orientation the
  // layout starts from.
  QPrinter device(QPrinter::HighResolution);
  device.setOutputFormat(QPrinter::PdfFormat);
  ConfigurePrinterDevice(device, printer);
  const QPageSize paper = device.pageLayout().pageSize();
  const QPageLayout::Orientation orientation = device.pageLayout().orientation();
  QMarginsF minimum(kPdfMinimumMarginPt, kPdfMinimumMarginPt, kPdfMinimumMarginPt,
                    kPdfMinimumMarginPt);
  // Start from kPdfMinimumMarginPt on every side; a queue may replace it below.
  if (IsQueue(printer)) {
    // The queue's own printer knows where it cannot print (its PPD's imageable area).
    QPrinter native(QPrinter::HighResolution);
    native.setPrinterName(Q(printer.deviceName));
    if (native.isValid() && native.outputFormat() == QPrinter::NativeFormat) {
      native.setPageSize(paper);
      native.setPageOrientation(orientation);
      const QMarginsF reported = native.pageLayout().minimumMargins();
      // Margins reported in other units are turned into points by building a layout in those units
      // and asking it for points.
      const QMarginsF points = native.pageLayout().units() == QPageLayout::Point
                                   ? reported
                                   : QPageLayout(paper, orientation, reported,
                                                 native.pageLayout().units())
                                         .marginsPoints();
      // A queue that reports no limit at all (no PPD) keeps the quarter inch.
      if (!points.isNull()) minimum = points;
    }
  }
  // The minimum margins go in before the margins, as the layout measures margins against its
  // minimum; the margins end equal to the minimum.
  QPageLayout layout(paper, orientation, QMarginsF(), QPageLayout::Point, QMarginsF());
  layout.setMinimumMargins(minimum);
  layout.setMargins(minimum);
  return layout;
}

}  // namespace lorvane
