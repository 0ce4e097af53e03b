/*
 * Support shared by the printing tests. Before each test, PrintingTest points CUPS at a socket in
 * the test folder and makes a PDF printer the WIN.INI default; after it, the old CUPS_SERVER is
 * put back. PrintToEnd runs a job's pages while a local event loop serves its events.
 * PrintNumberedLines uses both to print generated lines and can report the job's page layout.
 */
#include "printing_fixture.h"

#include "platform/profile.h"

#include <QEventLoop>
#include <QTimer>

#include <cstdlib>

namespace lorvane::testing {

LineWalker NumberedLineWalker() {
  return [](LineNumber first, LineNumber last, const LineVisit& visit) {
    for (LineNumber n = first; n <= last; ++n) {
      // A visit that returns false ends the walk. The text carries ShownNumber(n), not the stored
      // number.
      if (!visit(n, "line " + std::to_string(ShownNumber(n)))) return;
    }
  };
}

std::string PrintToEnd(PrintJob& job, PrintJob::PageWork pages) {
  // The test's own loop stands in for the application's: it serves the job's events as
  // they come, as the program's main loop does.
  QEventLoop loop;
  bool ended = false;
  std::string where;
  job.Print(std::move(pages), [&](const std::string& to) {
    // Setting ended lets the check below skip exec when Print has already finished, since a quit
    // before exec would be lost.
    ended = true;
    where = to;
    loop.quit();
  });
  // The longest job of the tests draws ten million lines before it is stopped.
  QTimer::singleShot(600'000, &loop, &QEventLoop::quit);
  if (!ended) loop.exec();
  EXPECT_TRUE(ended);
  return where;
}

void PrintingTest::SetUp() {
  ViewerTest::SetUp();
  // The old value is kept so TearDown can restore it, or unset the variable if there was none.
  if (const char* old = std::getenv("CUPS_SERVER")) {
    hadCupsServer_ = true;
    oldCupsServer_ = old;
  }
  setenv("CUPS_SERVER", (dir_ / "no-scheduler.sock").c_str(), 1);
  UsePdfPrinter(PdfPath());
}

void PrintingTest::TearDown() {
  if (hadCupsServer_) setenv("CUPS_SERVER", oldCupsServer_.c_str(), 1);
  else unsetenv("CUPS_SERVER");
  ViewerTest::TearDown();
}

void PrintingTest::UsePdfPrinter(const std::string& path) {
  // The PDF path is written as the default device, as the device's entry, as its ports entry and
  // as a known port.
  platform::WriteSystemProfileString("windows", "device", "PDF File,PDF," + path);
  platform::WriteSystemProfileString("Devices", "PDF File", "PDF," + path);
  platform::WriteSystemProfileString("PrinterPorts", "PDF File", "PDF," + path);
  platform::WriteSystemProfileString("ports", path, "");
}

JobEnd PrintingTest::PrintNumberedLines(int count, const LinePrintOptions& options,
                                        const PrintSettings& settings, Layout* layout) {
  PrintJob job("Lorvane", settings, shared_.globals, printing_, nullptr, JobDialog::None);
  EXPECT_TRUE(job.Started());
  // The layout is read from the job's printer before any page is printed.
  if (layout) {
    const TextPrinter& printer = job.Printer();
    *layout = Layout{printer.LineHeight(), printer.TopMargin(), printer.BottomLimit(),
                     printer.CharsPerLine(printer.LeftMargin())};
  }
  PrintToEnd(job, [count, options](TextPrinter& printer, PrintMonitor& monitor) {
    return PrintViewerLines(printer, LineCount{count}, NumberedLineWalker(), options, &monitor);
  });
  return job.End();
}

}  // namespace lorvane::testing
