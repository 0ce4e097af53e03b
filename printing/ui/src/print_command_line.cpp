// `lorvane --print`: the viewer's print for scripts, with no dialog and no display.

#include "printing/print_commands.h"

#include "viewer_lines.h"

#include "printing/print_dialogs.h"
#include "printing/print_job.h"
#include "printing/print_jobs.h"
#include "printing/printer_profile.h"
#include "settings/settings.h"
#include "viewer/document.h"
#include "viewer/view_globals.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

namespace lorvane {
namespace {

struct PrintArguments {
  std::optional<std::string> printer;
  int copies = 1;
  bool lineNumbers = false;
  bool pageNumbers = false;
  std::optional<ViewMode> mode;
  std::string file;
};

// Returns an error text, empty when the words parse.
std::string Parse(const std::vector<std::string>& args, PrintArguments& out) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    const bool hasValue = i + 1 < args.size();
    if (word == "--printer" && hasValue) {
      out.printer = args[++i];
    } else if (word == "--copies" && hasValue) {
      const std::string& text = args[++i];
      char* end = nullptr;
      const long copies = std::strtol(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0' || copies > 9999) {
        return "--copies needs a number from 1 to 9999, not \"" + text + "\"";
      }
      if (copies < 1) return std::string(kTooFewCopiesText);
      out.copies = static_cast<int>(copies);
    } else if (word == "--line-numbers") {
      out.lineNumbers = true;
    } else if (word == "--page-numbers") {
      out.pageNumbers = true;
    } else if (word == "--mode" && hasValue) {
      out.mode = ViewModeFromWord(args[++i]);
      if (!out.mode) return "unknown mode \"" + args[i] + "\" (use ascii, raw, text or hex)";
    } else if (word.rfind("--", 0) == 0 && word != "--") {
      return "unknown or incomplete option \"" + word + "\"";
    } else if (out.file.empty()) {
      out.file = word == "--" && hasValue ? args[++i] : word;
    } else {
      return "only one FILE can be printed at a time";
    }
  }
  if (out.file.empty()) return "no FILE to print";
  return {};
}

// The printer a script names: one of WIN.INI's printers, with its driver and first port.
std::optional<DefaultPrinter> NamedPrinter(const std::string& name) {
  std::vector<std::string> devices;
  ReadProfileList(kDevicesSection, std::nullopt, "", devices);
  for (const std::string& device : devices) {
    if (device != name) continue;
    std::vector<std::string> ports;
    if (ReadProfileList(kPrinterPortsSection, device, "", ports) < 2) return std::nullopt;
    return DefaultPrinter{device, ports[0], ports[0] + ".DRV", ports[1]};
  }
  return std::nullopt;
}

// The viewer's font, as the viewer windows would make it, for FontType 1.
void LoadViewerFont(const SettingsStore& store, ViewerGlobals& globals) {
  const std::string font = store.Text("Font", "");
  if (font.empty()) {
    globals.printFontDescription = DescribeFont(StockFixedFont());
  } else {
    ReadFontSetting(font, globals.printFontDescription);
  }
  globals.pointSize = store.Integer("PointSize", "12");
}

// Tells how an ended job went; returns the command's exit code.
int Reported(const PrintJob& job, const std::string& file, const LineStore& lines, const std::string& where) {
  const int pages = job.PagesEnded();
  if (where.empty()) return 1;
  if (lines.ChangedSinceIndexed()) {
    std::fprintf(stderr, "lorvane --print: %s\n", ChangedWhileReadMessage(file).c_str());
    return 1;
  }
  std::printf("lorvane: printed %s (%d page%s) to %s\n", file.c_str(), pages, pages == 1 ? "" : "s",
              where.c_str());
  return 0;
}

}  // namespace

int RunPrintCommand(const SettingsStore& store, const std::vector<std::string>& args) {
  PrintArguments request;
  if (const std::string problem = Parse(args, request); !problem.empty()) {
    std::fprintf(stderr, "lorvane --print: %s\n", problem.c_str());
    return 2;
  }
  // No display is needed: pages are drawn into a PDF document.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The application keeps a reference to argc and argv: they live as long as it does.
  int argc = 1;
  char name[] = "lorvane";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);

  Settings settings;
  store.ReadSetUp(settings);
  if (request.mode) settings.viewType = *request.mode;

  EnsurePrinterSections();
  std::optional<DefaultPrinter> printer;
  if (request.printer) {
    printer = NamedPrinter(*request.printer);
    if (!printer) {
      std::fprintf(stderr, "lorvane --print: there is no printer \"%s\" in %s\n",
                   request.printer->c_str(), "WIN.INI");
      return 1;
    }
  } else {
    printer = GetDefaultPrinter();
    if (!printer) {
      std::fprintf(stderr, "lorvane --print: WIN.INI names no default printer\n");
      return 1;
    }
  }

  LineStore lines;
  const LoadResult loaded = LoadDocument(request.file, settings.BuildOptions(), lines);
  if (!loaded.Ok()) {
    std::fprintf(stderr, "lorvane --print: %s\n", LoadErrorMessage(loaded, request.file).c_str());
    return 1;
  }
  const PrintSettings printSettings = store.ReadPrintSettings();
  ViewerGlobals viewerFont;
  if (printSettings.fontType == 1) LoadViewerFont(store, viewerFont);

  // This run's printing: the one job of the command.
  PrintService service;
  const LineText text = LineTextOf(lines);
  PrintJob job("Lorvane", printSettings, viewerFont, service, nullptr, JobDialog::None, text,
               printer);
  // The job has said why on stderr; margins that leave no room are the caller's input,
  // refused as the other words that cannot be printed are.
  if (!job.Started()) return job.Refused() ? 2 : 1;
  LinePrintOptions options;
  options.copies = request.copies;
  options.lineNumbers = request.lineNumbers;
  options.pageNumbers = request.pageNumbers;
  options.mode = settings.viewType;
  options.utf8 = CharactersOf(text);
  // No window shows while the job's thread draws the pages; the application's own event
  // loop runs until the job has ended, and the command with it.
  int code = 1;
  bool ended = false;
  job.Print(
      [&lines, options](TextPrinter& pages, PrintMonitor& monitor) {
        return PrintViewerLines(pages, lines.Count(), WalkerOf(lines), options, &monitor);
      },
      [&](const std::string& where) {
        ended = true;
        code = Reported(job, request.file, lines, where);
        QCoreApplication::exit(code);
      });
  if (!ended) QApplication::exec();
  return code;
}

}  // namespace lorvane
