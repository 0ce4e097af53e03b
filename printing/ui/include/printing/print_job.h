#pragma once

#include "printing/print_file.h"
#include "printing/print_jobs.h"
#include "printing/print_service.h"
#include "printing/printer_profile.h"
#include "printing/text_printer.h"
#include "progress/job.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QFile;
class QProcess;
class QLabel;
class QPdfWriter;
class QWidget;

namespace lorvane {

class PdfTextSurface;
class QtPrintSurface;
struct ViewerGlobals;

// Dialog "AbortPrint": the job's status text (control 3) and Cancel (2). Cancel only
// marks the job cancelled; the job then stops before its next line.
class AbortPrintDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AbortPrintDialog(QWidget* parent);
  void SetStatus(const QString& text);
  [[nodiscard]] bool CancelPressed() const { return cancelled_; }

 signals:
  // Cancel or Esc was pressed, the first time.
  void cancelPressed();

 protected:
  void reject() override;

 private:
  QLabel* status_;
  bool cancelled_ = false;
};

// Whether a job shows its cancel dialog (the command line form shows none).
enum class JobDialog { Show, None };

// One print job on the default printer of WIN.INI, from start to end. Pages are drawn
// into a PDF document: the "PDF File" printer's document is the output itself (at its
// port's path, or beside it when that file exists), a CUPS queue gets it with `lp` once
// the job has ended. A cancelled or failed job sends nothing and leaves no file behind.
// Pages are drawn in the printer's own font (FontType 0) or in the viewer's (1), never
// nearer the paper's edge than the printer can print. Text of bytes prints a character a
// byte (Windows-1252); UTF-8 text, the lines of a decoded file, prints its characters,
// falling back to a font that has them. Margins that leave no room for a
// line, and a page the job cannot write, are told to the user.
//
// The job is made, started and ended on the GUI thread; only its pages are drawn on a
// worker thread (see Print). While they are, the cancel dialog stands application-modal:
// no command reaches a window, so whatever the pages are read from stays as it is. The
// job holds `service` from its start to its end: a second job of the same service does
// not start meanwhile. It is a child of its parent window: a window that goes while it
// prints takes the job along, which then stops and waits for its worker.
class PrintJob final : public QObject {
 public:
  // Prints on `printer`, or on the default printer of WIN.INI when none is given;
  // `viewerFont` holds the viewers' print font and point size for FontType 1. `text` says
  // how the bytes the pages are given stand for characters.
  PrintJob(std::string documentName, const PrintSettings& settings, const ViewerGlobals& viewerFont,
           PrintService& service, QWidget* parent, JobDialog dialog,
           LineText text = LineText::Bytes, std::optional<DefaultPrinter> printer = std::nullopt);
  // A job still drawing is stopped and waited for; nothing is printed.
  ~PrintJob() override;
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // False when the job could not start; the user has been told why.
  [[nodiscard]] bool Started() const { return started_; }
  // The job did not start because the margins leave no room to print.
  [[nodiscard]] bool Refused() const { return refused_; }
  // The job's layout, to look at before Print; its pages are drawn only by Print.
  [[nodiscard]] const TextPrinter& Printer() const { return *text_; }
  void SetStatus(const std::string& text);
  [[nodiscard]] AbortPrintDialog* Dialog() const { return dialog_.data(); }

  // Starts drawing the pages and returns at once. `ended` is called on this thread when
  // the job has ended, with where the output went ("the PDF file ...", "the printer
  // ..."), empty when nothing was printed; failures have been shown by then. The job may
  // be let go of (deleteLater) from `ended`.
  //
  // `pages` runs on a worker thread, with the job's printer and a monitor that carries
  // its captions to the cancel dialog and tells it of Cancel; it must read nothing the
  // GUI thread changes meanwhile. The job ends once the document is written and, for a
  // queue, `lp` has ended; the caller's event loop goes on meanwhile. A job that did not
  // start calls `pages` and `ended` before Print returns, on a printer that prints
  // nothing. When the parent window is closed meanwhile, the job is cancelled.
  using PageWork = std::function<JobEnd(TextPrinter& printer, PrintMonitor& monitor)>;
  using Ended = std::function<void(const std::string& where)>;
  void Print(PageWork pages, Ended ended);
  // True from Print until `ended` was called.
  [[nodiscard]] bool Running() const { return printing_; }
  // The job drawing the pages, while it does. Whoever owns what the pages are read from
  // may delete it before that changes: the drawing is then stopped and waited for, and
  // the print ends as cancelled.
  [[nodiscard]] Job* Worker() const { return job_.data(); }
  // How the pages ended, and how many were ended, once the job has ended.
  [[nodiscard]] JobEnd End() const { return end_; }
  [[nodiscard]] int PagesEnded() const { return pagesEnded_; }

  // Ends the job now: pages still being drawn are stopped and waited for. Nothing is
  // printed and no file is left.
  void Abandon();

 private:
  // What the worker hands back once the pages are drawn.
  struct Outcome {
    JobEnd end = JobEnd::Cancelled;
    int pages = 0;
    bool ended = false;
    bool written = false;
  };

  bool Start(const PrintSettings& settings, std::optional<DefaultPrinter> printer);
  bool OpenSurface(const PrintSettings& settings, std::string& problem);
  bool FinishSurface();
  // Ends the pages and writes the document out (any thread); false when it failed.
  bool EndSurface();
  // Lets go of the surfaces, on the thread that made them.
  void ReleaseSurface();
  // The worker has returned, or was stopped and waited for (`stopped`).
  void PagesDrawn(bool stopped);
  // Deletes the job drawing the pages, which stops its worker and waits for it.
  void StopDrawing();
  // The end on the GUI thread, once the surface is finished: removes what a cancelled or
  // failed job made, or hands the document to its queue.
  void Conclude(bool written, bool cancelled);
  // Hands the document to the CUPS queue with `lp`; the job ends when lp has (not when
  // the printer has).
  void SendToQueue(const std::string& path);
  void QueueEnded(bool ran);
  // Takes the dialog away and tells the caller.
  void Complete(const std::string& where);
  void ShowProgress(const std::string& caption);
  void Stop();
  // Shows the caption and status asked for last, when they differ from what the dialog
  // shows and the last change is old enough (or `now`): a title bar redrawn for every
  // page of a long job would keep the window manager busy.
  void ShowPending(bool now);

  std::string documentName_;
  const ViewerGlobals& viewerFont_;
  PrintService& service_;
  QWidget* parent_;
  JobDialog dialogKind_;
  LineText lineText_;
  DefaultPrinter printer_;
  bool toQueue_ = false;
  bool holdsService_ = false;
  std::string spoolDir_;    // the folder made for a queue's job
  PrintFile output_;        // the PDF being written; only a file this job created is removed
  std::unique_ptr<QFile> outputDevice_;
  std::unique_ptr<QPdfWriter> writer_;
  // Text of bytes in the printer's own font is written straight into the PDF, whose base
  // font holds Windows-1252 and nothing more; the viewer's font, and UTF-8 text in either
  // font, are drawn through Qt, which embeds the fonts it draws with.
  std::unique_ptr<PdfTextSurface> textSurface_;
  std::unique_ptr<QtPrintSurface> fontSurface_;
  class Relay;
  std::unique_ptr<Relay> relay_;
  std::unique_ptr<TextPrinter> text_;
  // A child of the parent window, which may take it along when it goes.
  QPointer<AbortPrintDialog> dialog_;
  QElapsedTimer sinceShown_;
  std::string wantedCaption_;
  std::string shownCaption_;
  std::string wantedStatus_;
  std::string shownStatus_;
  PageWork pages_;
  Ended ended_;
  Outcome outcome_;
  // Deleting it stops the worker and waits for it (see StopDrawing).
  QPointer<Job> job_;
  std::unique_ptr<QObject> closeWatch_;
  std::unique_ptr<QProcess> lp_;
  bool started_ = false;
  bool refused_ = false;
  bool finished_ = false;
  bool printing_ = false;
  bool drawing_ = false;  // from Print until PagesDrawn
  JobEnd end_ = JobEnd::NotStarted;
  int pagesEnded_ = 0;
};

// Shows a failure of the printer in a box captioned "Printer Error".
void ShowPrinterProblem(const std::string& text);

// What the user is told when the margins leave no line on the page.
inline constexpr std::string_view kNoRoomText = "The margins leave no room to print on the page";
// What the user is told when the job's output could not be written whole.
inline constexpr std::string_view kWriteFailedText = "Unable to write the print file";

// Makes sure WIN.INI names printers: seeds the printer sections from the CUPS queues and
// the "PDF File" printer in the user's documents folder when it names none.
void EnsurePrinterSections();

}  // namespace lorvane
