/*
 * The viewer's and the file search's Print commands, with the request dialog shown. PrintViewer
 * reads the saved print settings, fills the request from the viewer's selection or its whole text,
 * then sends it to PrintDirectly when the viewer's print type is "Direct", and otherwise through a
 * PrintJob. PrintSearchListCommand does the same for a list of found files. Each PrintJob is made
 * with new and lets go of itself once it ends, telling the user the file name when the pages went
 * to a PDF. The settings the dialog changed are written back to the store.
 */
#include "printing/print_commands.h"

#include "direct_command.h"
#include "viewer_lines.h"

#include "disksearch/disk_search_dialog.h"
#include "platform/ui.h"
#include "printing/direct_print.h"
#include "printing/print_dialogs.h"
#include "printing/print_job.h"
#include "printing/print_jobs.h"
#include "settings/settings.h"
#include "viewer/lg_list_box.h"
#include "viewer/line_store.h"
#include "viewer/view_window.h"

#include <algorithm>
#include <filesystem>

namespace lorvane {
namespace {

// Tells the user where a PDF went; a queue's job needs no word.
void ReportWhere(const std::string& where) {
  // Only a destination whose text begins "the PDF file " gets a message; a queue's returns here
  // silently.
  if (where.rfind("the PDF file ", 0) != 0) return;
  platform::ShowMessageBox({"Printed to " + where, "Lorvane", platform::BoxIcon::Information});
}

// Prints with `job`, which lets go of itself once it has ended.
void PrintAndReport(PrintJob* job, PrintJob::PageWork pages) {
  // deleteLater defers the job's deletion until control is back in the event loop, so the job is
  // not destroyed inside its own end callback.
  job->Print(std::move(pages), [job](const std::string& where) {
    ReportWhere(where);
    job->deleteLater();
  });
}

// Cancel in the dialog returns with no job made; the dialog changes the settings only when Print
// is pressed.
void PrintThroughPrinter(ViewWindow& viewer, PrintService& service, PrintRequestValues& values,
                         PrintSettings& settings) {
  if (!PrintRequest(RequestForm::Full, values, settings, &viewer)) return;
  // Copied into the settings so the numbering choices are saved with them.
  settings.lineNumbers = values.lineNumbers;
  settings.pageNumbers = values.pageNumbers;
  const LineText text = LineTextOf(viewer.Lines());
  auto* job = new PrintJob("Lorvane", settings, viewer.Shared().globals, service, &viewer,
                           JobDialog::Show, text);
  job->SetStatus("Please wait, printing...");
  LinePrintOptions options;
  options.copies = values.copies;
  options.selectedLines = values.selectedLines;
  options.first = values.first.value_or(options.first);
  options.last = values.last.value_or(options.last);
  options.lineNumbers = values.lineNumbers;
  options.pageNumbers = values.pageNumbers;
  options.mode = viewer.Lines().Mode();
  options.utf8 = CharactersOf(text);
  // The lines are read where they are, on the job's thread: the job's modal dialog keeps
  // every command from the viewer until the pages are drawn, and the viewer stops the
  // drawing before its lines change or go.
  const LineStore& lines = viewer.Lines();
  // The options are copied into the page work; the lines are held by reference.
  PrintAndReport(job, [&lines, options](TextPrinter& printer, PrintMonitor& monitor) {
    return PrintViewerLines(printer, lines.Count(), WalkerOf(lines), options, &monitor);
  });
  // The job's worker, when there is one, is handed to the viewer.
  if (Job* worker = job->Worker()) viewer.ReadBy(worker);
}

}  // namespace

// The store is copied into the callback, while the font and the service are held by reference and
// must outlive it.
std::function<void(FileManSearchDialog& dialog)> SearchListPrinter(const SettingsStore& store,
                                                                   const ViewerGlobals& viewerFont,
                                                                   PrintService& service) {
  return [store, &viewerFont, &service](FileManSearchDialog& dialog) {
    PrintSearchListCommand(store, viewerFont, service, &dialog, dialog.Lines(),
                           dialog.Mode() == SearchMode::Words, dialog.FieldText(), dialog.PathText());
  };
}

void PrintViewer(ViewWindow& viewer, PrintService& service) {
  const SettingsStore store = viewer.Store();
  PrintSettings settings = store.ReadPrintSettings();
  EnsurePrinterSections();
  const LgListBox& list = viewer.List();
  PrintRequestValues values;
  values.first = LineNumber{0};
  values.last = LineAfter(viewer.Lines().Count()) - LineCount{1};
  if (list.SelectionStart() != list.SelectionEnd()) {
    values.title = "Lorvane - Print Selected Text";
    values.selectedLines = true;
    values.first = std::min(list.SelectionStart(), list.SelectionEnd());
    values.last = std::max(list.SelectionStart(), list.SelectionEnd());
  } else {
    values.title = "Lorvane - Print Request";
  }
  values.lineNumbersLabel = "Print Line Numbers";
  values.pageNumbersLabel = "Print Page Numbers";
  values.lineNumbers = settings.lineNumbers;
  values.pageNumbers = settings.pageNumbers;
  if (viewer.CurrentSettings().printType == "Direct") {
    // In the Direct case the settings are saved only through the callback, once the print ends, so
    // a failed write to the port keeps the old ones.
    PrintDirectly(viewer, values, settings, [store](const PrintSettings& kept) { store.WritePrintSettings(kept); });
    return;
  }
  PrintThroughPrinter(viewer, service, values, settings);
  // Written as soon as the job is set going, whether or not Print was pressed.
  store.WritePrintSettings(settings);
}

void PrintSearchListCommand(const SettingsStore& store, const ViewerGlobals& viewerFont,
                            PrintService& service, QWidget* owner,
                            const std::vector<std::string>& lines, bool words,
                            const std::string& field300, const std::string& field303) {
  // An empty list returns before any dialog or settings read.
  if (lines.empty()) return;
  PrintSettings settings = store.ReadPrintSettings();
  EnsurePrinterSections();
  PrintRequestValues values;
  values.title = "Lorvane - Print List of Files matching Search Criteria";
  values.lineNumbersLabel = "Print Line Numbers";
  values.pageNumbersLabel = "Print Page Numbers";
  values.first = LineNumber{0};
  // The range covers the whole list: from 0 to one before LineAfter of its size.
  values.last = LineAfter(LineCount{static_cast<std::int64_t>(lines.size())}) - LineCount{1};
  const bool requested = PrintRequest(RequestForm::Full, values, settings, owner);
  // Written before checking the answer, so settings are saved even when the dialog is cancelled.
  store.WritePrintSettings(settings);
  if (!requested) return;
  // Made without a LineText, unlike the viewer's job.
  auto* job = new PrintJob("Lorvane", settings, viewerFont, service, owner, JobDialog::Show);
  job->SetStatus("Please wait, Printing Search List");
  SearchListPrint options;
  options.title = SearchListTitle(words);
  options.criteria = SearchListCriteria(words, field300, field303);
  options.copies = values.copies;
  options.first = values.first.value_or(options.first);
  options.last = values.last.value_or(options.last);
  options.lineNumbers = values.lineNumbers;
  options.pageNumbers = values.pageNumbers;
  // The list is the dialog's, which may go on changing; the job prints its own copy.
  PrintAndReport(job, [list = lines, options](TextPrinter& printer, PrintMonitor& monitor) {
    return PrintSearchList(printer, list, options, &monitor);
  });
}

}  // namespace lorvane
