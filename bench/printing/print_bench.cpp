// print_bench FILE OUT.pdf: prints every line of FILE to a PDF through the real job with
// its cancel dialog, twice: once to the end (how long, and the longest the windows went
// without their events being handled), and once cancelled part-way (how soon the job
// stopped after Cancel was pressed). Prints one line of key=value results.

#include "platform/profile.h"
#include "printing/print_job.h"
#include "printing/print_jobs.h"
#include "settings/settings.h"
#include "viewer/document.h"
#include "viewer/viewer_state.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

using namespace lorvane;

struct Result {
  double seconds = 0;
  double longestGapMs = 0;
  double cancelLatencyMs = -1;
  int pages = 0;
};

Result PrintOnce(const LineStore& lines, int cancelAfterMs) {
  Result result;
  QElapsedTimer clock;
  clock.start();
  const ViewerGlobals viewerFont;
  PrintService service;
  PrintJob job("Lorvane", PrintSettings{}, viewerFont, service, nullptr, JobDialog::Show);
  if (!job.Started()) return result;
  job.SetStatus("Please wait, printing...");
  // A timer that fires whenever the event loop gets a turn shows how live the windows are.
  qint64 last = clock.elapsed();
  QTimer beat;
  QObject::connect(&beat, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    result.longestGapMs = std::max<double>(result.longestGapMs, static_cast<double>(now - last));
    last = now;
  });
  beat.start(1);
  qint64 pressedAt = -1;
  if (cancelAfterMs >= 0) {
    QTimer::singleShot(cancelAfterMs, [&] {
      pressedAt = clock.elapsed();
      job.Dialog()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    });
  }
  // The application's loop runs until the job has ended.
  job.Print([&lines](TextPrinter& printer, PrintMonitor& monitor) {
    return PrintViewerLines(
        printer, lines.Count(),
        [&lines](LineNumber first, LineNumber last_, const LineVisit& visit) {
          lines.VisitLines(first, last_, [&visit](LineNumber n, const DisplayLine& line) {
            return visit(n, line.text);
          });
        },
        LinePrintOptions{}, &monitor);
  }, [](const std::string& /*where*/) { QCoreApplication::exit(0); });
  QCoreApplication::exec();
  if (pressedAt >= 0 && job.End() == JobEnd::Cancelled) {
    result.cancelLatencyMs = static_cast<double>(clock.elapsed() - pressedAt);
  }
  result.pages = job.PagesEnded();
  result.seconds = static_cast<double>(clock.elapsed()) / 1000.0;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: print_bench FILE OUT.pdf\n");
    return 2;
  }
  QApplication app(argc, argv);
  const std::string out = argv[2];
  std::filesystem::remove(out);
  platform::WriteSystemProfileString("windows", "device", "PDF File,PDF," + out);
  LineStore lines;
  Settings settings;
  if (!LoadDocument(argv[1], settings.BuildOptions(), lines).Ok()) {
    std::fprintf(stderr, "print_bench: cannot load %s\n", argv[1]);
    return 1;
  }
  const Result whole = PrintOnce(lines, -1);
  std::filesystem::remove(out);
  const Result cancelled = PrintOnce(lines, static_cast<int>(whole.seconds * 1000 / 3));
  std::filesystem::remove(out);
  std::printf("print_seconds=%.3f pages=%d longest_gap_ms=%.1f cancel_latency_ms=%.1f\n",
              whole.seconds, whole.pages, whole.longestGapMs, cancelled.cancelLatencyMs);
  return 0;
}
