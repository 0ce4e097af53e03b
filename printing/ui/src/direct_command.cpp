// The viewer's print straight to a port: the lines as text, under a Task status dialog.

#include "direct_command.h"

#include "job_wait.h"

#include "platform/ui.h"
#include "printing/direct_print.h"
#include "printing/print_dialogs.h"
#include "progress/job.h"
#include "settings/settings.h"
#include "viewer/line_store.h"
#include "viewer/view_window.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace lorvane {
namespace {

// How many lines the port's thread asks the viewer for at a time.
constexpr LineCount kLinesPerFetch{4096};

// The viewer's lines as the port's thread walks them. The viewer stays live meanwhile (its
// status dialog only disables it), so its lines are read where they belong, on its own
// thread, a block at a time; the port's thread only writes them.
LineWalker FetchingWalker(JobContext& context, QPointer<ViewWindow> viewer) {
  return [&context, viewer](LineNumber first, LineNumber last, const LineVisit& visit) {
    for (LineNumber from = first; from <= last;) {
      const LineNumber to = std::min(last, from + kLinesPerFetch - LineCount{1});
      const auto wanted = static_cast<std::size_t>((to - from).value() + 1);
      const std::vector<std::string> block = context.Ask<std::vector<std::string>>(
          [viewer, from, to] {
            std::vector<std::string> texts;
            if (viewer.isNull()) return texts;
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

bool PrintDirectly(ViewWindow& viewer, PrintRequestValues& values, PrintSettings& settings) {
  if (!PrintRequest(RequestForm::Direct, values, settings, &viewer)) return true;
  PortFile port;
  std::string problem;
  if (!port.Open(PortFileName(values.port), problem)) {
    platform::ErrorBox(problem);
    return true;
  }
  DirectPrintOptions options;
  options.copies = values.copies;
  options.selectedLines = values.selectedLines;
  options.first = values.first.value_or(options.first);
  options.last = values.last.value_or(options.last);
  options.mode = viewer.Lines().Mode();
  options.zelkonEdition = viewer.CurrentSettings().IsZelkonEdition();
  const LineCount count = viewer.Lines().Count();
  // Cancel ends the copy being written; the job still runs to its end.
  DirectEnd end = DirectEnd::Cancelled;
  {
    Job job(&viewer);
    job.ShowStatus(StatusKind::Task, "Lorvane", "Please wait, printing...");
    // The port and the result outlive the job: leaving this block joins its thread.
    RunJobAndWait(job, &viewer,
                  [&port, &end, count, options, owner = QPointer<ViewWindow>(&viewer)](JobContext& context) {
                    end = PrintDirect(port, count, FetchingWalker(context, owner), options,
                                      [&context] { return context.StopRequested(); });
                  });
  }
  if (end == DirectEnd::WriteFailed) {
    platform::ErrorBox("Error writing to the printer");
    return false;
  }
  return true;
}

}  // namespace lorvane
