#pragma once

#include "printing/printer_profile.h"

#include <QPageLayout>

#include <string>

class QPrinter;

namespace lorvane {

// The smallest margin of the "PDF File" printer: a quarter inch, what most printers
// that later print such a file cannot reach.
inline constexpr double kPdfMinimumMarginPt = 18.0;

// The page a job on `printer` lays out: the paper and orientation kept in WIN.INI by the
// printer's setup (else the queue's default paper), with the printer's own smallest
// margins as both the layout's margins and its minimum margins.
[[nodiscard]] QPageLayout PrinterPageLayout(const DefaultPrinter& printer);

// Keeps the paper size and orientation chosen in the setup of the printer `deviceName`
// in WIN.INI, in a section named after the printer, as a printer driver keeps its own
// settings, so that every later run uses them.
bool SavePageSetup(const std::string& deviceName, const QPageLayout& layout);

// Sets up `device` for the printer's setup dialog: the paper and orientation in use.
void ConfigurePrinterDevice(QPrinter& device, const DefaultPrinter& printer);

}  // namespace lorvane
