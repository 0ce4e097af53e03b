// The viewer's print straight to a port: the lines as text, under a Task status dialog.

#include "direct_command.h"
#include "viewer_lines.h"

#include "platform/ui.h"
#include "printing/direct_print.h"
#include "printing/print_dialogs.h"
#include "progress/job.h"
#include "settings/settings.h"
#include "viewer/line_store.h"
#include "viewer/view_window.h"

#include <QPointer>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace lorvane {
namespace {

// How many lines the port's thread asks the viewer for at a time.
constexpr LineCount kLinesPerFetch{4096};

// The viewer's lines as the port's thread walks them. The viewer stays live meanwhile (its
// status dialog only disables it), so its lines are read where they belong, on its own
// thread, a block at a time; the port's thread only writes them. Lines that are no longer
// of the form `text` the job began with are not there to print either.
LineWalker FetchingWalker(JobContext& context, QPointer<ViewWindow> viewer, LineText text) {
  return [&context, viewer, text](LineNumber first, LineNumber last, const LineVisit& visit) {
    for (LineNumber from = first; from <= last;) {
      const LineNumber to = std::min(last, from + kLinesPerFetch - LineCount{1});
      const auto wanted = static_cast<std::size_t>((to - from).value() + 1);
      const std::vector<std::string> block = context.Ask<std::vector<std::string>>(
          [viewer, from, to, text] {
            std::vector<std::string> texts;
            if (viewer.isNull() || LineTextOf(viewer->Lines()) != text) return texts;
            viewer->Lines().VisitLines(from, to, [&texts](LineNumber, const DisplayLine& line) {
              texts.push_back(line.text);
              return true;
            });
            return texts;
          },
          {});
      // Stopped, or the viewer lost lines since: what is left is not there to print.
      if (block.size() != wanted) return;
      for (std::size_t i = 0; i < block.size(); ++i) {
        if (!visit(from + LineCount{static_cast<std::int64_t>(i)}, block[i])) return;
      }
      from = to + LineCount{1};
    }
  };
}

}  // namespace

void PrintDirectly(ViewWindow& viewer, PrintRequestValues& values, PrintSettings& settings,
                   std::function<void(const PrintSettings&)> keepOptions) {
  if (!PrintRequest(RequestForm::Direct, values, settings, &viewer)) {
    keepOptions(settings);
    return;
  }
  auto port = std::make_shared<PortFile>();
  std::string problem;
  if (!port->Open(PortFileName(values.port), problem)) {
    platform::ErrorBox(problem);
    keepOptions(settings);
    return;
  }
  DirectPrintOptions options;
  options.copies = values.copies;
  options.selectedLines = values.selectedLines;
  options.first = values.first.value_or(options.first);
  options.last = values.last.value_or(options.last);
  options.mode = viewer.Lines().Mode();
  options.zelkonEdition = viewer.CurrentSettings().IsZelkonEdition();
  // Decoded lines go to the port as UTF-8, as Save writes them.
  const LineText text = LineTextOf(viewer.Lines());
  options.utf8 = CharactersOf(text);
  const LineCount count = viewer.Lines().Count();
  // Cancel ends the copy being written; the job still runs to its end. The port and the
  // result are shared with the worker: they stay until both have let go of them.
  auto end = std::make_shared<DirectEnd>(DirectEnd::Cancelled);
  auto* job = new Job(&viewer);
  job->ShowStatus(StatusKind::Task, "Lorvane", "Please wait, printing...");
  // The end is told once: when the work ends, or when the viewer is closed meanwhile and
  // the job goes with it (having waited for its thread).
  auto told = std::make_shared<bool>(false);
  auto conclude = [end, told, keep = std::move(keepOptions), kept = settings] {
    if (std::exchange(*told, true)) return;
    if (*end == DirectEnd::WriteFailed) {
      platform::ErrorBox("Error writing to the printer");
      return;  // a failed write keeps the old options
    }
    keep(kept);
  };
  QObject::connect(job, &Job::finished, job, [job, conclude](bool /*stopped*/) {
    conclude();
    job->deleteLater();
  });
  QObject::connect(job, &QObject::destroyed, [conclude] { conclude(); });
  job->Start([port, end, count, options, text,
              owner = QPointer<ViewWindow>(&viewer)](JobContext& context) {
    *end = PrintDirect(*port, count, FetchingWalker(context, owner, text), options,
                       [&context] { return context.StopRequested(); });
  });
}

}  // namespace lorvane
