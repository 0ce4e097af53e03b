// The viewer's print straight to a port: the lines as text, under a Task status dialog.

#include "direct_command.h"

#include "platform/ui.h"
#include "printing/direct_print.h"
#include "printing/print_dialogs.h"
#include "progress/status_dialog.h"
#include "settings/settings.h"
#include "viewer/line_store.h"
#include "viewer/view_window.h"


namespace lorvane {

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
  options.first = values.first;
  options.last = values.last;
  options.mode = viewer.Lines().Mode();
  options.zelkonEdition = viewer.CurrentSettings().IsZelkonEdition();
  const LineStore& lines = viewer.Lines();
  StatusDialog status(StatusKind::Task);
  if (status.Open(&viewer)) {
    status.SetCaption("Lorvane");
    status.Update(0, "Please wait, printing...");
  }
  const DirectEnd end = PrintDirect(
      port, lines.Count(),
      [&lines](LineNumber first, LineNumber last, const LineVisit& visit) {
        lines.VisitLines(first, last, [&visit](LineNumber n, const DisplayLine& line) {
          return visit(n, line.text);
        });
      },
      options, [&status] { return status.PollCancel(); });
  status.Close();
  if (end == DirectEnd::WriteFailed) {
    platform::ErrorBox("Error writing to the printer");
    return false;
  }
  return true;
}

}  // namespace lorvane
