/*
 * Reads and writes the printer entries of the system profile. These are the default printer's
 * "device" value as device, driver and port joined by commas, the devices and printer ports
 * sections, and the ports list. ReadProfileList does every read, returning either a section's key
 * names or a value split at its commas. OpenPrinterChoice builds the lines a chooser shows, and
 * ChoosePrinter finds the device again from the text before the chosen line's first comma.
 * SeedPrinterSections writes a first set of printers only while no default is named.
 */
#include "printing/printer_profile.h"

#include "base/text.h"
#include "platform/profile.h"

namespace lorvane {
namespace {

// Longest profile value read, passed to the reader as its capacity.
constexpr std::size_t kListCapacity = 256;
// A chosen line is cut to this many bytes before its device name is taken.
constexpr std::size_t kChosenLineLength = 80;

std::string Join(std::string_view a, std::string_view b) {
  std::string text(a);
  text += ',';
  text += b;
  return text;
}

}  // namespace

// The list is always cleared first. Without a key it holds the section's key names, or just
// `fallback` when there are none and it is not empty. With a key, `fallback` goes to the reader
// and the value it returns is split at commas.
std::size_t ReadProfileList(std::string_view section, std::optional<std::string_view> key,
                            std::string_view fallback, std::vector<std::string>& list) {
  list.clear();
  if (!key) {
    list = platform::ReadProfileKeys(platform::kSystemProfile, section);
    if (list.empty() && !fallback.empty()) list.emplace_back(fallback);
    return list.size();
  }
  const std::string text = platform::ReadSystemProfileString(section, *key, fallback, kListCapacity);
  for (const std::string_view item : SplitAtCommas(text)) list.emplace_back(item);
  return list.size();
}

std::optional<DefaultPrinter> GetDefaultPrinter() {
  std::vector<std::string> parts;
  // The "NONE" fallback splits into one part, so a missing entry gives no printer; parts past the
  // third are ignored here.
  if (ReadProfileList(kWindowsSection, "device", "NONE", parts) < 3) return std::nullopt;
  DefaultPrinter printer;
  printer.deviceName = parts[0];
  printer.driverName = parts[1];
  // The driver file is not read from the profile but made from the driver's name.
  printer.driverFile = parts[1] + ".DRV";
  printer.port = parts[2];
  return printer;
}

bool SetDefaultPrinterPort(std::string_view port) {
  const std::optional<DefaultPrinter> printer = GetDefaultPrinter();
  if (!printer) return false;
  // Keeps the device and driver and replaces only the port.
  return platform::WriteSystemProfileString(
      kWindowsSection, "device", Join(Join(printer->deviceName, printer->driverName), port));
}

std::string PrinterLine(std::string_view deviceName, std::string_view port) {
  std::string line(deviceName);
  line += ",  Port=";
  line += port;
  return line;
}

std::optional<PrinterChoice> OpenPrinterChoice() {
  std::vector<std::string> parts;
  // Unlike GetDefaultPrinter, this needs exactly three parts.
  if (ReadProfileList(kWindowsSection, "device", "NONE", parts) != 3) return std::nullopt;
  PrinterChoice choice;
  choice.previous = DefaultPrinter{parts[0], parts[1], parts[1] + ".DRV", parts[2]};
  choice.currentText = PrinterLine(parts[0], parts[2]);
  std::vector<std::string> devices;
  ReadProfileList(kDevicesSection, std::nullopt, "", devices);
  for (const std::string& device : devices) {
    std::vector<std::string> ports;
    // A device needs a driver and a port here; the "NONE Found" fallback splits into one part, so
    // a device with no entry is left out.
    if (ReadProfileList(kPrinterPortsSection, device, "NONE Found", ports) < 2) continue;
    choice.lines.push_back(PrinterLine(device, ports[1]));
  }
  return choice;
}

bool ChoosePrinter(const PrinterChoice& choice, std::string_view chosenLine) {
  chosenLine = chosenLine.substr(0, kChosenLineLength);
  // PrinterLine puts ",  Port=" after the name, so the text before the first comma is the device;
  // a line with no comma is taken whole.
  const std::string device(chosenLine.substr(0, chosenLine.find(',')));
  std::vector<std::string> ports;
  if (ReadProfileList(kPrinterPortsSection, device, "", ports) < 2) return false;
  const std::string& driver = ports[0];
  const std::string& port = ports[1];
  bool ok = platform::WriteSystemProfileString(kWindowsSection, "device",
                                               Join(Join(device, driver), port));
  // Writing each entry before `&& ok` makes every write run even after one failed; any failure
  // makes the result false.
  ok = platform::WriteSystemProfileString(kDevicesSection, device, Join(driver, port)) && ok;
  // The printer that was the default before keeps its devices entry, now with its port set to
  // "None".
  if (choice.previous.deviceName != device) {
    ok = platform::WriteSystemProfileString(kDevicesSection, choice.previous.deviceName,
                                            Join(choice.previous.driverName, "None")) &&
         ok;
  }
  return ok;
}

bool SeedPrinterSections(const std::vector<std::string>& queues, const std::string& pdfPath,
                         const std::vector<std::string>& devicePorts) {
  // A default that is already named leaves every section as it is and returns false.
  if (!platform::ReadSystemProfileString(kWindowsSection, "device", "", kListCapacity).empty()) {
    return false;
  }
  struct Printer {
    std::string name;
    std::string_view driver;
    std::string port;
  };
  std::vector<Printer> printers;
  for (const std::string& queue : queues) {
    // A comma would end the name early wherever a printer entry is read back.
    if (queue.empty() || queue.find(',') != std::string::npos) continue;
    printers.push_back({queue, kCupsDriver, std::string(kCupsPort)});
  }
  // The PDF printer always comes last, so the list is never empty, and the default below is the
  // first usable queue or, failing that, the PDF printer.
  printers.push_back({std::string(kPdfPrinterName), kPdfDriver, pdfPath});

  bool ok = true;
  for (const Printer& printer : printers) {
    ok = platform::WriteSystemProfileString(kDevicesSection, printer.name,
                                            Join(printer.driver, printer.port)) && ok;
    ok = platform::WriteSystemProfileString(kPrinterPortsSection, printer.name,
                                            Join(printer.driver, printer.port)) && ok;
  }
  if (!queues.empty()) ok = platform::WriteSystemProfileString(kPortsSection, kCupsPort, "") && ok;
  ok = platform::WriteSystemProfileString(kPortsSection, pdfPath, "") && ok;
  for (const std::string& port : devicePorts) {
    ok = platform::WriteSystemProfileString(kPortsSection, port, "") && ok;
  }
  const Printer& first = printers.front();
  return platform::WriteSystemProfileString(
             kWindowsSection, "device", Join(Join(first.name, first.driver), first.port)) && ok;
}

}  // namespace lorvane
