#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane {

// The printer sections of WIN.INI: [windows] "device" names the default printer as
// "device name,driver name,port"; [Devices] holds one key per installed printer,
// [PrinterPorts] each printer's driver and ports, [ports] the ports a user may pick.
inline constexpr std::string_view kWindowsSection = "windows";
inline constexpr std::string_view kDevicesSection = "Devices";
inline constexpr std::string_view kPrinterPortsSection = "PrinterPorts";
inline constexpr std::string_view kPortsSection = "ports";

// The drivers this program knows: a queue of the CUPS scheduler, and a PDF file written
// at the path the port names.
inline constexpr std::string_view kCupsDriver = "CUPS";
inline constexpr std::string_view kCupsPort = "CUPS:";
inline constexpr std::string_view kPdfDriver = "PDF";
inline constexpr std::string_view kPdfPrinterName = "PDF File";

// Reads a WIN.INI value (room for 256 characters, `fallback` when the key is missing)
// and cuts it at every comma; items keep their blanks. With no key, the list is every
// key of the section in file order. Returns the number of items.
std::size_t ReadProfileList(std::string_view section, std::optional<std::string_view> key,
                            std::string_view fallback, std::vector<std::string>& list);

// The default printer as WIN.INI names it now.
struct DefaultPrinter {
  std::string deviceName;
  std::string driverName;
  std::string driverFile;  // the driver name followed by ".DRV"
  std::string port;
};

// The default printer when [windows] "device" has at least three parts.
[[nodiscard]] std::optional<DefaultPrinter> GetDefaultPrinter();

// Makes `port` the default printer's port (the print request's list of ports); false when
// there is no default printer or WIN.INI could not be written.
bool SetDefaultPrinterPort(std::string_view port);

// The line a printer shows in the printer choice: "Office Laser,  Port=LPT1:".
[[nodiscard]] std::string PrinterLine(std::string_view deviceName, std::string_view port);

// What the printer choice shows and keeps while it is open.
struct PrinterChoice {
  DefaultPrinter previous;        // the default printer when the choice opened
  std::string currentText;        // the current printer's line
  std::vector<std::string> lines; // one per installed printer, with its first port
};

// Opens the printer choice: nothing (the choice ends as cancelled) unless [windows]
// "device" has exactly three parts. A [Devices] key without a [PrinterPorts] value that
// names a driver and a port cannot be chosen and is not listed.
[[nodiscard]] std::optional<PrinterChoice> OpenPrinterChoice();

// OK in the printer choice with `chosenLine` (the current printer's line, up to 80
// characters): makes the printer it names the default. A printer other than the
// previous one takes the previous printer's [Devices] port to "None". Returns false,
// writing nothing, when [PrinterPorts] does not name the chosen printer's driver and port.
bool ChoosePrinter(const PrinterChoice& choice, std::string_view chosenLine);

// Seeds the printer sections once, when WIN.INI names no default printer: every queue
// in `queues` (the scheduler's default first) with the driver CUPS, then the printer
// "PDF File" whose port is `pdfPath`; the first of them becomes the default. `devicePorts`
// (printer device files present on the machine) join the list of ports. Returns true
// when it wrote the sections.
bool SeedPrinterSections(const std::vector<std::string>& queues, const std::string& pdfPath,
                         const std::vector<std::string>& devicePorts);

}  // namespace lorvane
